#pragma once
// The application object's base: what the program was started with, its
// name, and the settings profile in the current user's registry.

#include "platform/Handles.h"
#include "platform/Services.h"

#include <string>
#include <string_view>

class CDialogBase;

class CAppBase {
public:
    CAppBase() = default;
    virtual ~CAppBase() = default;
    CAppBase(const CAppBase&) = delete;
    CAppBase& operator=(const CAppBase&) = delete;

    // The whole life of the program: records how it was started, then runs InitInstance.
    int Run(HINSTANCE instance, std::wstring_view fullCommandLine);
    // Records the instance and the arguments, and names the application after its executable.
    void InitFromModule(HINSTANCE instance, std::wstring_view fullCommandLine);

    virtual BOOL InitInstance() = 0;
    virtual int ExitInstance() { return 0; }

    void SetRegistryKey(std::wstring_view key) { m_strRegistryKey = key; }

    // Profile under HKCU\Software\<registry key>\<application name>\<section>;
    // an empty section is the application key itself.
    UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
    std::wstring GetProfileString(const wchar_t* section, const wchar_t* entry,
                                  const wchar_t* defaultValue = L"") const;
    BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const;
    BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;

    ISystemServices& Services() { return *m_services; }
    // Tests put a recording double here; nullptr brings back the real calls.
    void SetServices(ISystemServices* services) { m_services = services ? services : &m_realServices; }

    HINSTANCE m_hInstance = nullptr;
    // What follows the program's name on the command line, without the blanks after the name.
    std::wstring m_strCmdLine;
    std::wstring m_strAppName;
    std::wstring m_strRegistryKey;
    CDialogBase* m_pMainWnd = nullptr;

private:
    UniqueKey OpenSectionKey(const wchar_t* section) const;

    Win32Services m_realServices;
    ISystemServices* m_services = &m_realServices;
};

// The program's one application object; the program defines it.
CAppBase* AfxGetApp();

// A message box over the main window, captioned with the application's name.
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);
