#pragma once

// The toolkit's message boxes and file dialogs, modal in its own loop: passes wait meanwhile,
// as on Windows.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GtkDialogs {
public:
    void showMessage(const std::wstring& text, const std::wstring& caption);
    // True for Yes.
    bool askYesNo(const std::wstring& text, const std::wstring& caption);
    // In the folder of the scene's file, with its name filled in; nothing when cancelled.
    std::optional<std::wstring> chooseSaveFile(const std::wstring& sceneFile);
    std::optional<std::wstring> chooseOpenFile(const std::wstring& sceneFile);
    // Ends every box and dialog open, as Esc ends the program from inside one.
    void closeAll();
    // Open now, innermost last: the shell keeps them above the klots.
    const std::vector<GtkDialog*>& open() const { return open_; }
    // Called as one opens, before it shows, and after one has closed: a shell whose overlay
    // cannot stack below a given window moves it aside meanwhile.
    void followOpen(std::function<void()> changed) { openChanged_ = std::move(changed); }

private:
    int run(GtkWidget* widget);
    int runBox(const std::wstring& text, const std::wstring& caption, GtkMessageType type,
               GtkButtonsType buttons);
    std::optional<std::wstring> runFileChooser(bool save, const std::wstring& sceneFile);

    // Open now, innermost last.
    std::vector<GtkDialog*> open_;
    std::function<void()> openChanged_;
};
