#pragma once
// Start with Windows: a "Quelmo" value under a Run key, holding the program's
// quoted path followed by "  hide".

#include "platform/AppContext.h"

#include <string>

inline constexpr wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kAutoRunValueName[] = L"Quelmo";

// The running executable's full path, never cut short; false, with path
// unchanged, when it cannot be had.
bool GetModulePath(std::wstring& path);

class CAutoRun {
public:
    explicit CAutoRun(const CAppContext& app);

    // Writes the entry for programPath, or for the running executable when that is
    // empty: machine-wide when Windows allows it, otherwise for this user, and
    // removes a copy from the other key, which would start the program twice.
    // False once the user has been told (in a message box over owner) that it failed.
    bool Enable(HWND owner, std::wstring programPath) const;
    // Removes the entry wherever it may be: the machine-wide key in both registry
    // views, and this user's key. False once the user has been told that one of
    // them stays (a machine-wide entry needs the rights of whoever wrote it).
    bool Disable(HWND owner) const;

private:
    const CAppContext& m_app;
};
