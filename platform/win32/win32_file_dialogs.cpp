#ifdef _WIN32

#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <commdlg.h>

#include <cwchar>

namespace {

// Room for the longest path Windows takes; on the heap, as 64 KiB would strain the stack.
constexpr DWORD PATH_BUFFER = 32768;

constexpr wchar_t NAME_TOO_LONG[] = L"The file name is too long.";

std::wstring dialogProblem(DWORD error) {
    switch (error) {
        case FNERR_BUFFERTOOSMALL:
            return NAME_TOO_LONG;
        case FNERR_INVALIDFILENAME:
            return L"The file name is not valid.";
        default:
            wchar_t text[64];
            std::swprintf(text, 64, L"The file dialog failed (error 0x%04lX).", error);
            return text;
    }
}

// Wine 8's dialog joins the current folder and the typed name in a MAX_PATH array on its own
// stack without a bound, then appends the extension the same way (comdlg32, FILEDLG95_OnOpen):
// a longer name overwrites its return address. Under Wine the dialog's OK command is therefore
// checked before the dialog sees it; Windows itself needs no such guard.
bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct WineGuard {
    const wchar_t* caption;
    WNDPROC dialogProc = nullptr;
};

constexpr wchar_t WINE_GUARD_PROPERTY[] = L"Klotterin.WineGuard";
// A dot and the four letters of "klot", the longest extension the filters add.
constexpr LRESULT LONGEST_EXTENSION = 5;

bool fitsWineDialog(HWND dialog) {
    // Both lengths count a terminating zero: one stands for the separator, one for the end.
    const LRESULT folder = SendMessageW(dialog, CDM_GETFOLDERPATH, 0, 0);
    const LRESULT name = SendMessageW(dialog, CDM_GETSPEC, 0, 0);
    return folder + name + LONGEST_EXTENSION <= MAX_PATH;
}

// Wine opens the dialog at the screen's top-left corner: it is put in the middle of the work
// area of the monitor the pointer is on.
void centreOnPointersMonitor(HWND dialog) {
    POINT pointer{};
    RECT frame{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetCursorPos(&pointer) || !GetWindowRect(dialog, &frame) ||
        !GetMonitorInfoW(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const RECT& area = monitor.rcWork;
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK guardedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* guard = static_cast<WineGuard*>(GetPropW(dialog, WINE_GUARD_PROPERTY));
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !fitsWineDialog(dialog)) {
        MessageBoxW(dialog, NAME_TOO_LONG, guard->caption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (message == WM_SHOWWINDOW && wParam == TRUE) {
        centreOnPointersMonitor(dialog);
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(dialog, WINE_GUARD_PROPERTY);
    }
    return CallWindowProcW(guard->dialogProc, dialog, message, wParam, lParam);
}

// The hook runs a child dialog inside the file dialog, whose window procedure it wraps.
UINT_PTR CALLBACK wineDialogHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* request = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* guard = reinterpret_cast<WineGuard*>(request->lCustData);
        HWND dialog = GetParent(child);
        SetPropW(dialog, WINE_GUARD_PROPERTY, guard);
        guard->dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(guardedDialogProc)));
    }
    return 0;
}

std::optional<std::wstring> runFileDialog(const Win32Shell& shell, bool save,
                                          const std::wstring& sceneFile) {
    // In the scene file's folder with its name filled in.
    const size_t slash = sceneFile.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : sceneFile.substr(0, slash);
    std::wstring file = sceneFile.substr(slash == std::wstring::npos ? 0 : slash + 1);
    file.resize(PATH_BUFFER, L'\0');
    const wchar_t* caption = save ? L"Save" : L"Load";
    WineGuard guard{caption};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = shell.hiddenOwner;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = PATH_BUFFER;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrDefExt = L"klot";
    // The working directory is where the default save file lives; a dialog must not move it.
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (underWine()) {
        // A hooked dialog is no longer resizable unless asked to be.
        dialog.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
        dialog.lpfnHook = wineDialogHook;
        dialog.lCustData = reinterpret_cast<LPARAM>(&guard);
    }
    BOOL chosen;
    if (save) {
        dialog.lpstrFilter = L"Klot\0*.klot\0";
        dialog.nFilterIndex = 0;
        chosen = GetSaveFileNameW(&dialog);
    } else {
        dialog.lpstrFilter = L"Klot\0*.klot\0Text\0*.TXT\0All\0*.*\0";
        dialog.nFilterIndex = 1;
        dialog.Flags |= OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameW(&dialog);
    }
    if (chosen == TRUE) {
        file.resize(std::wcslen(file.c_str()));
        return file;
    }
    // Zero means cancelled; anything else is a failure the user should hear of, unless Esc
    // ended the dialog to end the program.
    if (const DWORD error = CommDlgExtendedError(); error != 0 && shell.scene->running()) {
        showBox(shell.hiddenOwner, dialogProblem(error).c_str(), caption, MB_OK);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> Win32Platform::chooseSaveFile(const std::wstring& sceneFile) {
    return runFileDialog(shell_, true, sceneFile);
}

std::optional<std::wstring> Win32Platform::chooseOpenFile(const std::wstring& sceneFile) {
    return runFileDialog(shell_, false, sceneFile);
}

#endif  // _WIN32
