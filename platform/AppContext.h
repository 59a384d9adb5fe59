#pragma once
// What the parts of the program need of the application: its module, the calls
// that leave the program, and the caption of its message boxes. The application
// hands it to each part; no part fetches it from a global.

#include "platform/Services.h"

#include <string>

class CAppContext {
public:
    CAppContext() = default;
    virtual ~CAppContext() = default;
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;

    HINSTANCE Instance() const { return m_hInstance; }
    ISystemServices& Services() const { return *m_services; }
    // Tests put a recording double here; nullptr brings back the real calls.
    void SetServices(ISystemServices* services) { m_services = services ? services : &m_realServices; }

    // A message box captioned with the application's name.
    int ShowMessage(HWND owner, const std::wstring& text, UINT type) const
    {
        return Services().ShowMessageBox(owner, text, m_strAppName, type);
    }

    HINSTANCE m_hInstance = nullptr;
    // The executable's file name without its extension.
    std::wstring m_strAppName;

private:
    Win32Services m_realServices;
    ISystemServices* m_services = &m_realServices;
};
