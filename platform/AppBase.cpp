#include "platform/AppBase.h"

#include "platform/CommandLine.h"
#include "platform/DialogBase.h"
#include "platform/WindowInfo.h"

int CAppBase::Run(HINSTANCE instance, std::wstring_view fullCommandLine)
{
    InitFromModule(instance, fullCommandLine);
    // The program lives inside InitInstance (its dialog's modal loop); there is no
    // application message loop after it, whatever it returns.
    InitInstance();
    return ExitInstance();
}

void CAppBase::InitFromModule(HINSTANCE instance, std::wstring_view fullCommandLine)
{
    m_hInstance = instance;
    m_strCmdLine = ArgumentsAfterProgramName(fullCommandLine);
    m_strAppName = AppNameFromModulePath(ModuleFilePath(instance));
    m_profile.SetLocation(m_strRegistryKey, m_strAppName);
}

void CAppBase::SetRegistryKey(std::wstring_view key)
{
    m_strRegistryKey = key;
    m_profile.SetLocation(m_strRegistryKey, m_strAppName);
}

HWND CAppBase::MainWindow() const
{
    HWND window = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    return window && ::IsWindow(window) ? window : nullptr;
}
