#pragma once
// The program's settings in its profile, each stored value named once here.
// Nothing is cached here: a value is read at the moment it is used, so the hot
// key and the lock choice are the stored ones, never an unsaved choice in the
// form. (The delay is the form's: the value loaded at start or last saved.)

#include "platform/Profile.h"

#include <string>

class CSettings {
public:
    explicit CSettings(const CProfile& profile) : m_profile(profile) {}

    BOOL Lock() const;
    BOOL Run() const;
    // Whether to keep the system awake while the display is off; set by hand or
    // by the .reg files, never written here.
    BOOL Awake() const;
    // Whether to switch the display off when the workstation locks; set by hand
    // or by the .reg files, never written here.
    BOOL OffAtLock() const;
    // Seconds of extra delay, as stored (the form validates, the action clamps).
    int Spin() const;
    // The hot-key name; empty stands for ALT+E.
    std::wstring Hot() const;
    // The program path for the start-with-Windows entry, when one was set by hand
    // (never written here) as text naming an existing file; empty otherwise.
    std::wstring Directory() const;

    // Lock, Run, Spin, then Hot. False at the first write that fails; the rest
    // are not tried, so a failed save changes as little as it can. Values
    // written before it stay (there is no undo), and the caller reports the
    // whole save as failed.
    bool Save(BOOL lock, BOOL run, int spin, const std::wstring& hot) const;
    // Corrects "Run" alone, when the start-up entry turned out otherwise.
    void SaveRun(BOOL run) const;

private:
    const CProfile& m_profile;
};
