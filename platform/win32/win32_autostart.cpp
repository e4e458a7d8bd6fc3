#ifdef _WIN32

#include "app/autostart.h"
#include "platform/win32/win32_shell.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* RUN_VALUE = L"Klotterin";
// Where Task Manager and Settings switch the Run value off without removing it.
constexpr const wchar_t* APPROVAL_KEY =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The full path of this program, however long; nothing when it cannot be had.
std::optional<std::wstring> programPath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < path.size()) {
            return std::wstring(path.data(), length);
        }
        path.resize(path.size() * 2);
    }
}

std::optional<std::wstring> runValue() {
    DWORD bytes = 0;
    // A REG_EXPAND_SZ value comes expanded, as REG_SZ.
    const DWORD types = RRF_RT_REG_SZ;
    if (RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, types, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, types, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value.data());
}

std::optional<std::vector<uint8_t>> approvalMark() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, APPROVAL_KEY, RUN_VALUE, RRF_RT_REG_BINARY, nullptr,
                     nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<uint8_t> mark(bytes);
    if (RegGetValueW(HKEY_CURRENT_USER, APPROVAL_KEY, RUN_VALUE, RRF_RT_REG_BINARY, nullptr,
                     mark.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    mark.resize(bytes);
    return mark;
}

}  // namespace

bool Win32Platform::startsWithDesktop() {
    const std::optional<std::wstring> value = runValue();
    const std::optional<std::wstring> program = programPath();
    return value && program && commandStartsProgram(*value, *program) &&
           startupApprovalAllows(approvalMark());
}

bool Win32Platform::setStartWithDesktop(bool on) {
    if (!on) {
        const LSTATUS removed = RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE);
        return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
    }
    const std::optional<std::wstring> program = programPath();
    if (!program) {
        return false;
    }
    const std::wstring value = runValueFor(*program);
    if (RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) !=
        ERROR_SUCCESS) {
        return false;
    }
    // Without a mark the value is enabled, as a new one is.
    const LSTATUS unmarked = RegDeleteKeyValueW(HKEY_CURRENT_USER, APPROVAL_KEY, RUN_VALUE);
    return unmarked == ERROR_SUCCESS || unmarked == ERROR_FILE_NOT_FOUND;
}

#endif  // _WIN32
