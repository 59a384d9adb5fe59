#pragma once
// The program's one window: the settings form, the owner of the tray icon and
// the window the hot key is registered for. Hidden for most of its life.

#include "platform/ControlBase.h"
#include "platform/DialogBase.h"
#include "platform/Handles.h"
#include "ui/HyperLink.h"

#include <shellapi.h>

#include <string>

inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;

class CQuelmoDlg : public CDialogBase {
public:
    CQuelmoDlg();
    ~CQuelmoDlg() override;

    // Waits a second plus the delay, switches the display off, and locks the
    // workstation when the stored "Lock" says so.
    void TurnOffMonitor();
    void RegisterConfiguredHotKey();
    void LoadSettings();
    void SaveSettings();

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
    void FillHotKeyList();
    void SetDelayRange();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void DrawMinimizedIcon();

public:
    HICON m_hIcon = nullptr;  // shared resource icon: the system owns it
    // The icon drawn at the small-icon size, for the title bar and the tray, rather
    // than the large one shrunk by the shell.
    UniqueIcon m_hSmallIcon;
    CHyperLink m_linkSite;
    CHyperLink m_linkMail;
    NOTIFYICONDATAW m_nid;
    int m_nHotKeyId = 0;
    BOOL m_bLock = FALSE;
    BOOL m_bRun = FALSE;
    CComboBox m_comboHot;
    std::wstring m_strHot;
    int m_nSpin = 0;

private:
    // Sent to every top-level window when Explorer recreates the notification area.
    UINT m_uTaskbarCreated = 0;
};
