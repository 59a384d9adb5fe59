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

class CAutoStart {
public:
    explicit CAutoStart(const CAppContext& app);

    // Writes the entry for programPath, or for the running executable when that is
    // empty: machine-wide when Windows allows it, otherwise for this user. False
    // once the user has been told (in a message box over owner) that it failed.
    bool Enable(HWND owner, std::wstring programPath) const;
    // Removes the entry wherever it was written, silently.
    void Disable() const;

private:
    const CAppContext& m_app;
};
