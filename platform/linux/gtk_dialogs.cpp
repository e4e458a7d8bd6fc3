/*
 * Shows message boxes and file choosers, each run in a nested main loop until it is answered. The
 * public calls build a widget, pass it through run() and destroy it afterwards. While it runs, the
 * dialog is on the open_ stack, where closeAll() finds it, and the openChanged_ callback is told
 * before and after. Text is converted to UTF-8 on the way into the toolkit and file names are
 * converted back on the way out.
 */
#include "platform/linux/gtk_dialogs.h"

#include "persist/utf8.h"

namespace {

void addFilter(GtkWidget* chooser, const char* name, const char* pattern) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
}

// A name typed without an extension gets ".klot", as the Windows dialog's default extension
// gives it.
std::string withDefaultExtension(std::string path) {
    // Only the part after the last slash is searched, so a dot in a folder's name does not count:
    // "/a.b/scene" becomes "/a.b/scene.klot", while "/a/scene.txt" stays as it is.
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.find('.') == std::string::npos) {
        path += ".klot";
    }
    return path;
}

// The chooser opens in the scene file's folder with its name filled in: typed over to save
// elsewhere, chosen as it is to open the file the exit saves to. Without one it opens in the
// working directory.
void showSceneFile(GtkWidget* chooser, bool save, const std::string& file) {
    auto* files = GTK_FILE_CHOOSER(chooser);
    if (file.empty()) {
        gchar* workingDirectory = g_get_current_dir();
        gtk_file_chooser_set_current_folder(files, workingDirectory);
        g_free(workingDirectory);
        return;
    }
    gchar* folder = g_path_get_dirname(file.c_str());
    gchar* name = g_path_get_basename(file.c_str());
    gtk_file_chooser_set_current_folder(files, folder);
    // A name to save under need not exist yet, so it is only filled in as text; opening selects
    // the file itself.
    if (save) {
        gtk_file_chooser_set_current_name(files, name);
    } else {
        gtk_file_chooser_select_filename(files, file.c_str());
    }
    g_free(name);
    g_free(folder);
}

}  // namespace

int GtkDialogs::run(GtkWidget* widget) {
    auto* dialog = GTK_DIALOG(widget);
    gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
    gtk_window_set_position(GTK_WINDOW(widget), GTK_WIN_POS_CENTER);
    // Pushed before the callback, so that what it reads from open() already includes this dialog.
    open_.push_back(dialog);
    if (openChanged_) {
        openChanged_();
    }
    const int response = gtk_dialog_run(dialog);
    // Dialogs opened from inside the nested loop have returned before this one does, so the last
    // entry is its own.
    open_.pop_back();
    // Hidden first, so that nothing shows the overlay over a dialog still on screen.
    gtk_widget_hide(widget);
    if (openChanged_) {
        openChanged_();
    }
    return response;
}

int GtkDialogs::runBox(const std::wstring& text, const std::wstring& caption, GtkMessageType type,
                       GtkButtonsType buttons) {
    // The text goes in through "%s", so a percent sign in it is not read as a format.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s",
                                            toUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), toUtf8(caption).c_str());
    const int response = run(box);
    gtk_widget_destroy(box);
    return response;
}

std::optional<std::wstring> GtkDialogs::runFileChooser(bool save, const std::wstring& sceneFile) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        save ? "Save As" : "Open", nullptr,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    showSceneFile(chooser, save, toUtf8(sceneFile));
    addFilter(chooser, "Klot", "*.klot");
    if (!save) {
        addFilter(chooser, "Text", "*.TXT");
        addFilter(chooser, "All", "*");
    }
    std::optional<std::wstring> path;
    // Cancelling, closing the window and closeAll() give other responses and leave the path empty.
    // The chooser is destroyed only after its file name has been read.
    if (run(chooser) == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            path = fromUtf8(save ? withDefaultExtension(file) : std::string(file));
            g_free(file);
        }
    }
    gtk_widget_destroy(chooser);
    return path;
}

void GtkDialogs::showMessage(const std::wstring& text, const std::wstring& caption) {
    runBox(text, caption, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK);
}

bool GtkDialogs::askYesNo(const std::wstring& text, const std::wstring& caption) {
    return runBox(text, caption, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO) == GTK_RESPONSE_YES;
}

std::optional<std::wstring> GtkDialogs::chooseSaveFile(const std::wstring& sceneFile) {
    return runFileChooser(true, sceneFile);
}

std::optional<std::wstring> GtkDialogs::chooseOpenFile(const std::wstring& sceneFile) {
    return runFileChooser(false, sceneFile);
}

void GtkDialogs::closeAll() {
    // A response only tells the dialog's nested loop to quit; run() pops its entry later, once
    // control is back there, so the list does not change during this walk.
    for (GtkDialog* dialog : open_) {
        gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
    }
}
