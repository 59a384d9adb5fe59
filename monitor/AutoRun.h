#pragma once
// Start with Windows: a "Quelmo" value under a Run key, holding the program's
// quoted path followed by "  hide".

#include "platform/AppContext.h"

#include <string>

// Pointers to literals: those are packed in with the others, where an array
// constant would be aligned.
inline constexpr const wchar_t* kRunKeyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Explorer keeps the Startup apps switches of those entries, all in the
// 64-bit view; those of the machine key's 32-bit view under "Run32".
inline constexpr const wchar_t* kStartupApprovedKeyPath =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr const wchar_t* kStartupApproved32KeyPath =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run32";
inline constexpr const wchar_t* kAutoRunValueName = L"Quelmo";

// The running executable's full path, never cut short; false, with path
// unchanged, when it cannot be had.
bool GetModulePath(std::wstring& path);

class CAutoRun {
public:
    explicit CAutoRun(const CAppContext& app);

    // Makes one entry start programPath, or the running executable when that is
    // empty: machine-wide when Windows allows it, otherwise a machine-wide entry
    // of an elevated run that already starts it, otherwise one for this user; and
    // removes the copies elsewhere, which would start the program twice. With
    // switchOn (a new tick) the Startup apps switches of the entries are turned
    // back on where the user may: that tick is the latest choice, and an entry
    // whose own switch stays off starts nothing, so it counts as not made.
    // Without it the switches stay as the user last set them in Windows.
    // False once the user has been told (in a message box over owner) that it failed.
    bool Enable(HWND owner, std::wstring programPath, bool switchOn) const;
    // Whether Windows keeps every entry there is from starting, by its Startup
    // apps switch (Task Manager, Settings): then it will not start the program.
    // False when there is no entry.
    bool SwitchedOff() const;
    // Removes the entry wherever it may be: the machine-wide key in both registry
    // views, and this user's key, with their Startup apps records. False once the
    // user has been told that an entry stays (a machine-wide entry needs the
    // rights of whoever wrote it).
    bool Disable(HWND owner) const;

private:
    const CAppContext& m_app;
};
