#pragma once
// The program's one window: it holds the settings form, the tray icon, the hot
// key and the display-off action, and hands each message to the part it is for.
// Hidden for most of its life.

#include "app/Settings.h"
#include "monitor/HotKey.h"
#include "platform/DialogBase.h"
#include "platform/Handles.h"
#include "ui/SettingsForm.h"
#include "ui/TrayIcon.h"

class CQuelmoDlg : public CDialogBase {
public:
    CQuelmoDlg();
    ~CQuelmoDlg() override;

    // Waits a second plus the delay, switches the display off, and locks the
    // workstation when the stored "Lock" says so.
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
    void OnSave();
    void OnMinimize();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void AddSystemMenuItem();
    void DrawMinimizedIcon();
    void ShowFromTray();

    HICON m_hIcon = nullptr;  // shared resource icon: the system owns it
    // The icon drawn at the small-icon size, for the title bar and the tray, rather
    // than the large one shrunk by the shell.
    UniqueIcon m_hSmallIcon;
    CSettings m_settings;
    CSettingsForm m_form;
    CTrayIcon m_trayIcon;
    CHotKey m_hotKey;
};
