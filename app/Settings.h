#pragma once
// The program's settings in its profile, each read through its entry in the
// table. Nothing is cached here: a value is read at the moment it is used, so
// the hot key and the lock choice are the stored ones, never an unsaved choice
// in the form. (The delay is the form's: the value loaded at start or last saved.)

#include "app/SettingsTable.h"
#include "platform/Profile.h"

#include <string>

class CSettings {
public:
    explicit CSettings(const CProfile& profile) : m_profile(profile) {}

    // A number as stored; a setting that is a choice is on when it is not 0.
    // The entry is a template argument, so its fields are constants where they
    // are read and the table itself takes no room in the program.
    template <const Setting& S>
    int Number() const
    {
        return static_cast<int>(m_profile.GetInt(S.section, S.name, S.fallback));
    }
    template <const Setting& S>
    bool On() const
    {
        return Number<S>() != 0;
    }
    template <const Setting& S>
    std::wstring Text() const
    {
        return m_profile.GetString(S.section, S.name, L"");
    }

    BOOL Lock() const { return Number<kLockSetting>(); }
    BOOL Run() const { return Number<kRunSetting>(); }
    // Seconds of extra delay, as stored (the form validates, the action clamps).
    int Spin() const { return Number<kSpinSetting>(); }
    // The hot-key name; empty stands for ALT+E.
    std::wstring Hot() const { return Text<kHotSetting>(); }
    // The program path for the start-with-Windows entry, when one was set by hand
    // (never written here) as text naming an existing file; empty otherwise.
    std::wstring Directory() const;

    // Lock, Run, Spin, then Hot. False at the first write that fails; the rest
    // are not tried, so a failed save changes as little as it can. Values
    // written before it stay (there is no undo), and the caller reports the
    // whole save as failed. The advanced settings are never written.
    bool Save(BOOL lock, BOOL run, int spin, const std::wstring& hot) const;
    // Corrects "Run" alone, when the start-up entry turned out otherwise.
    void SaveRun(BOOL run) const;

private:
    template <const Setting& S>
    bool Write(int value) const
    {
        return m_profile.WriteInt(S.section, S.name, value) != FALSE;
    }

    const CProfile& m_profile;
};
