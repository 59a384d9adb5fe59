// The floor of the benchmark: the least a program can do and still do Quelmo's job at
// start-up. Same dialog, manifest and icon; four profile reads; the tray icon; the hot
// key; a plain modal dialog. Whatever Quelmo costs above this is ours to explain.

#include "platform/Handles.h"
#include "res/resource.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr int kHotKeyId = 1;
NOTIFYICONDATAW g_icon{};

DWORD ReadDword(HKEY key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    return value;
}

// The same values Quelmo reads, under a name of the floor's own.
void ReadProfile()
{
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quelmo\\QuelmoFloor\\Property", 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return;
    const UniqueKey key(opened);
    ReadDword(key.get(), L"Lock");
    ReadDword(key.get(), L"Run");
    ReadDword(key.get(), L"Spin");
    wchar_t hot[32] = {};
    DWORD size = sizeof hot - sizeof hot[0];
    ::RegQueryValueExW(key.get(), L"Hot", nullptr, nullptr, reinterpret_cast<BYTE*>(hot), &size);
}

INT_PTR CALLBACK FloorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
        ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        g_icon.cbSize = sizeof g_icon;
        g_icon.hWnd = dialog;
        g_icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
        g_icon.uCallbackMessage = kTrayMessage;
        g_icon.hIcon = icon;
        lstrcpynW(g_icon.szTip, L"QuelmoFloor", ARRAYSIZE(g_icon.szTip));
        ::Shell_NotifyIconW(NIM_ADD, &g_icon);
        ::RegisterHotKey(dialog, kHotKeyId, MOD_ALT, 'E');
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        ::UnregisterHotKey(dialog, kHotKeyId);
        ::Shell_NotifyIconW(NIM_DELETE, &g_icon);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // The dialog holds an up-down control, whose class must be registered first.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    ReadProfile();
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_QUELMO_DIALOG), nullptr, FloorDialog, 0);
    return 0;
}
