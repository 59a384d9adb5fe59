/*
 * Stores the quoted start command as a registry Run value, trying the machine-wide key first and
 * the user's key only when that write fails, and deletes it from both.
 */
#include "monitor/AutoStart.h"

#include "monitor/AutoRunCommand.h"
#include "platform/WindowInfo.h"

#include <utility>

bool GetModulePath(std::wstring& path)
{
    // Held in a local first, so that a failure leaves the caller's path untouched.
    std::wstring found = ModuleFilePath(::GetModuleHandleW(nullptr));
    if (found.empty())
        return false;
    path = std::move(found);
    return true;
}

CAutoStart::CAutoStart(const CAppContext& app)
    : m_app(app)
{
}

bool CAutoStart::Enable(HWND owner, std::wstring programPath) const
{
    // If this fails the path stays empty, no command is built, and the message box below reports
    // it.
    if (programPath.empty())
        GetModulePath(programPath);
    if (const auto command = BuildAutoRunCommand(programPath)) {
        ISystemServices& services = m_app.Services();
        // The machine-wide key needs rights a normal user lacks; the user's own Run key
        // starts the program just as well for that user.
        if (services.WriteRunValue(HKEY_LOCAL_MACHINE, kRunKeyPath, kAutoRunValueName, *command) == ERROR_SUCCESS ||
            services.WriteRunValue(HKEY_CURRENT_USER, kRunKeyPath, kAutoRunValueName, *command) == ERROR_SUCCESS)
            return true;
    }
    m_app.MessageBox(owner, L"Failed to set at startup", MB_OK);
    return false;
}

void CAutoStart::Disable() const
{
    ISystemServices& services = m_app.Services();
    // Which key holds the value depends on the rights Enable ran with, so both are tried.
    services.DeleteRunValue(HKEY_LOCAL_MACHINE, kRunKeyPath, kAutoRunValueName);
    services.DeleteRunValue(HKEY_CURRENT_USER, kRunKeyPath, kAutoRunValueName);
}
