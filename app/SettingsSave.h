#pragma once
// The save of the settings form, and the start-up box it decides by: the
// profile first, then the start-with-Windows entry, and when Windows would not
// take the entry, the box and the profile put back to what Windows will do. A
// plain object the main window calls; the messages are the user's only news.

#include "app/Settings.h"
#include "ui/SettingsForm.h"

class CQuelmoApp;

class CSettingsSave {
public:
    CSettingsSave(CQuelmoApp& app, const CSettings& settings, CSettingsForm& form);

    // The start-up box as Windows will act, whenever the window loads or shows
    // the form: ticked only when "Run" is stored and Startup apps does not keep
    // the entry off.
    void ShowRunAsWindowsWillDo(HWND dialog, bool toControl);
    // The form's values (already taken from the controls) stored, then the
    // entry. False once the user has been told that the profile could not be
    // written; then nothing else of the save has been done.
    bool Save(HWND dialog);

private:
    CQuelmoApp& m_app;
    const CSettings& m_settings;
    CSettingsForm& m_form;
    // The box as the window last showed or saved it: a tick is new only against
    // this, and only a new one switches the entry on again in Startup apps.
    BOOL m_runShown = FALSE;
    // Shown unticked only because Startup apps keeps the entry off: a save that
    // leaves it so changes nothing about start-up.
    bool m_heldOffByWindows = false;
};
