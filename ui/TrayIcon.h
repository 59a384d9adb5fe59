#pragma once
// The program's icon in the notification area: its record, adding it (and again
// when Explorer restarts), removing it with the object, what its callback means,
// and its popup menu.

#include "platform/AppContext.h"

#include <shellapi.h>

#include <string>

// The shell's message to the window about the icon. It has the value of
// DM_SETDEFID, so only a callback (a mouse or notify-icon message in lParam)
// belongs to the icon; anything else is the dialog's own business.
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;

enum class TrayEvent {
    NotFromTray,     // not an icon callback at all
    LeftButtonDown,  // shows or hides the window
    RightButtonUp,   // opens the menu
    Other,           // an icon callback the program ignores
};

TrayEvent DecodeTrayNotify(LPARAM lParam);

class CTrayIcon {
public:
    explicit CTrayIcon(const CAppContext& app);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Adds the icon for the window with the program's tip; whether the shell took
    // it. When it did not (Explorer may be busy at sign-in), a one-shot timer on the
    // window tries again a few seconds later, a bounded number of times.
    bool Add(HWND window, HICON icon);
    bool IsAdded() const { return m_added; }
    void OnRetryTimer();
    // Explorer announces a new, empty notification area with this message.
    bool IsTaskbarCreated(UINT message) const { return m_taskbarCreated != 0 && message == m_taskbarCreated; }
    // Puts the icon back into the new notification area.
    void OnTaskbarCreated();
    void Remove();
    // The session ends and takes the icon with it: Explorer is not asked, since
    // it may not answer while the session goes down.
    void Abandon();

    // A balloon from the icon; shown once the icon is there if it is not yet.
    void ShowBalloon(const std::wstring& title, const std::wstring& text);

    // The tray menu at the cursor, its first item labelled; the item chosen comes
    // to the window as WM_COMMAND.
    void ShowMenu(const std::wstring& monitorOffLabel) const;

    // Its timer on the window; each part's identifier is its own.
    static constexpr UINT_PTR kTimerId = 1;
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id)
    {
        if (id != kTimerId)
            return false;
        OnRetryTimer();
        return true;
    }

    static constexpr UINT kRetryIntervalMs = 3000;
    static constexpr int kRetries = 40;  // two minutes

private:
    bool AddRecord();
    void ShowPendingBalloon();

    const CAppContext& m_app;
    NOTIFYICONDATAW m_nid{};
    bool m_added = false;
    int m_retriesLeft = 0;
    UINT m_taskbarCreated = 0;
    bool m_balloonPending = false;
    std::wstring m_balloonTitle;
    std::wstring m_balloonText;
};
