#pragma once

// The toolkit's message boxes and file dialogs, modal in its own loop: passes wait meanwhile,
// as on Windows.

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

class GtkDialogs {
public:
    void showMessage(const std::wstring& text, const std::wstring& caption);
    // True for Yes.
    bool askYesNo(const std::wstring& text, const std::wstring& caption);
    // Nothing when cancelled.
    std::optional<std::wstring> chooseSaveFile();
    std::optional<std::wstring> chooseOpenFile();
    // Ends every box and dialog open, as Esc ends the program from inside one.
    void closeAll();

private:
    int run(GtkWidget* widget);
    int runBox(const std::wstring& text, const std::wstring& caption, GtkMessageType type,
               GtkButtonsType buttons);
    std::optional<std::wstring> runFileChooser(bool save);

    // Open now, innermost last.
    std::vector<GtkDialog*> open_;
};
