#pragma once
// The program's one window: it holds the settings form, the tray icon, the hot
// key and the monitor-off action, and hands each message to the part it is for.
// Hidden for most of its life.

#include "app/Settings.h"
#include "app/SettingsSave.h"
#include "monitor/Covers.h"
#include "monitor/DarkDisplay.h"
#include "monitor/DisplayState.h"
#include "monitor/DisplayTimeout.h"
#include "monitor/HotKey.h"
#include "monitor/KeepAwake.h"
#include "monitor/MonitorOff.h"
#include "monitor/OffAtLock.h"
#include "monitor/Session.h"
#include "monitor/StayOff.h"
#include "platform/DialogBase.h"
#include "platform/Handles.h"
#include "ui/SettingsForm.h"
#include "ui/TrayIcon.h"

class CQuelmoDlg : public CDialogBase, private IMonitorOffOwner, private IOffAtLockOwner {
public:
    CQuelmoDlg();
    ~CQuelmoDlg() override;

    // A second plus the delay from now, switches the display off, and locks the
    // workstation when the stored "Lock" says so. Returns at once; a run already
    // under way is followed by this one. With "Blank"'s covers up, it lifts them
    // at once instead.
    void TurnOffMonitor();
    void RegisterConfiguredHotKey();
    void LoadSettings();
    // False once the user has been told that the profile could not be written;
    // then nothing else of the save has been done.
    bool SaveSettings();

    // Handlers, by the message or command that reaches them.
    bool OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnHotKey(UINT hotKeyId, UINT modifiers, UINT virtualKey);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void ShowTrayMenu();
    void OnTraySettings();
    void OnTrayExit();
    void OnEndSession(bool ending);
    void OnSave();
    void OnMinimize();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // The delay the form holds; the lock choice as stored, not as ticked.
    int DelaySeconds() override { return m_form.m_nSpin; }
    bool LockChosen() override { return m_settings.Lock() != FALSE; }
    void LockFailed() override;
    // The settings that choose how, as stored now: read at each command as "Lock" is.
    void Darken(HWND window, MonitorOffCause cause) override;
    bool OffAtLockChosen() override { return m_settings.On<kOffAtLockSetting>(); }

    // What the program holds outside itself: the pending runs, the icon, the hot
    // key, the power request, the display timeouts, the session notifications.
    void ReleaseAll();
    // A wake or an unlock: someone is at the PC, whatever the display reported.
    void PutBackForThePerson();

    // The hot key and the menu's command: covers up are lifted, and nothing waits.
    void Command(UINT hotKey);
    void AddSystemMenuItem();
    void DrawMinimizedIcon();
    void ShowFromTray();

    HICON m_hIcon = nullptr;  // shared resource icon: the system owns it
    // The icon drawn at the small-icon size, for the title bar and the tray, rather
    // than the large one shrunk by the shell.
    UniqueIcon m_smallIcon;
    CSettings m_settings;
    CSettingsForm m_form;
    CSettingsSave m_save;
    CTrayIcon m_trayIcon;
    CHotKey m_hotKey;
    CDisplayState m_displayState;
    CSession m_session;
    CKeepAwake m_keepAwake;
    CMonitorOff m_monitorOff;
    COffAtLock m_offAtLock;  // switches off through m_monitorOff
    CStayOff m_stayOff;      // so does this
    CDisplayTimeout m_displayTimeout;
    CCovers m_covers;
    CDarkDisplay m_darkDisplay;
};
