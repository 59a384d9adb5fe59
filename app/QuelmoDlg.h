#pragma once
// The program's one window: it holds the settings form, the tray icon, the hot
// key and the dark episode of the display, and hands each message to the part
// it is for. Hidden for most of its life.

#include "app/Settings.h"
#include "app/SettingsSave.h"
#include "monitor/DarkEpisode.h"
#include "monitor/HotKey.h"
#include "platform/DialogBase.h"
#include "platform/Handles.h"
#include "ui/SettingsForm.h"
#include "ui/TrayIcon.h"

class CQuelmoDlg : public CDialogBase, private IDarkOwner {
public:
    CQuelmoDlg();
    ~CQuelmoDlg() override;

    // A second plus the delay from now, makes the display dark, and locks the
    // workstation when the stored "Lock" says so. Returns at once; a run already
    // under way is followed by this one. With "Blank"'s covers up, it lifts them
    // instead (the hot key's ALT, a key, may have done so already).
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
    // The delay the form holds; the rest as stored, not as ticked.
    int DelaySeconds() override { return m_form.m_nSpin; }
    DarkSettings Settings() override;
    void LockFailed() override;

    // What the program holds outside itself: the dark episode's, the icon, the hot key.
    void ReleaseAll();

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
    CDarkEpisode m_episode;
};
