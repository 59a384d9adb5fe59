#pragma once
// The system-wide hot key of a window: ALT plus the key a stored name gives.

#include "platform/AppContext.h"

#include <string_view>

class CHotKey {
public:
    explicit CHotKey(const CAppContext& app);
    // Whatever is still held goes with the object.
    ~CHotKey();
    CHotKey(const CHotKey&) = delete;
    CHotKey& operator=(const CHotKey&) = delete;

    // Releases the key held for the window, then registers the one the stored
    // name stands for (the empty name is ALT+E). Whether the system gave it.
    bool Register(HWND window, std::wstring_view storedName);
    // Lets the key go; the window must still exist.
    void Release();
    bool IsRegistered() const { return m_registered; }

private:
    const CAppContext& m_app;
    HWND m_window = nullptr;
    // The identifier the key is registered under for the window.
    int m_nHotKeyId = 0;
    bool m_registered = false;
};
