#pragma once
// The application object's base: what the program was started with, its name,
// and the settings profile in the current user's registry.

#include "platform/AppContext.h"
#include "platform/Profile.h"

#include <string>
#include <string_view>

class CDialogBase;

class CAppBase : public CAppContext {
public:
    // The whole life of the program: records how it was started, then runs InitInstance.
    int Run(HINSTANCE instance, std::wstring_view fullCommandLine);
    // Records the instance and the arguments, and names the application after its executable.
    void InitFromModule(HINSTANCE instance, std::wstring_view fullCommandLine);

    virtual BOOL InitInstance() = 0;
    virtual int ExitInstance() { return 0; }

    void SetRegistryKey(std::wstring_view key);

    const CProfile& Profile() const { return m_profile; }
    UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const
    {
        return m_profile.GetInt(section, entry, defaultValue);
    }
    std::wstring GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue = L"") const
    {
        return m_profile.GetString(section, entry, defaultValue);
    }
    BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const
    {
        return m_profile.WriteInt(section, entry, value);
    }
    BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const
    {
        return m_profile.WriteString(section, entry, value);
    }

    // The main window when it exists: the owner of the application's message boxes.
    HWND MainWindow() const;

    // What follows the program's name on the command line, without the blanks after the name.
    std::wstring m_strCmdLine;
    std::wstring m_strRegistryKey;
    CDialogBase* m_pMainWnd = nullptr;

private:
    CProfile m_profile;
};
