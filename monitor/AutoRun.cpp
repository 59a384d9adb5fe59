#include "monitor/AutoRun.h"

#include "app/QuelmoApp.h"
#include "monitor/AutoRunCommand.h"
#include "platform/WindowInfo.h"

#include <windows.h>

#include <utility>

bool GetModulePath(std::wstring& path)
{
    std::wstring found = ModuleFilePath(::GetModuleHandleW(nullptr));
    if (found.empty())
        return false;
    path = std::move(found);
    return true;
}

bool CQuelmoApp::SetAutoRun()
{
    std::wstring path = GetProfileString(L"", L"Directory", L"");
    if (path.empty())
        GetModulePath(path);
    if (const auto command = BuildAutoRunCommand(path)) {
        ISystemServices& services = Services();
        // The machine-wide key needs rights a normal user lacks; the user's own Run key
        // starts the program just as well for that user.
        if (services.WriteRunValue(HKEY_LOCAL_MACHINE, kAutoRunValueName, *command) == ERROR_SUCCESS ||
            services.WriteRunValue(HKEY_CURRENT_USER, kAutoRunValueName, *command) == ERROR_SUCCESS)
            return true;
    }
    AfxMessageBox(L"Failed to set at startup", MB_OK);
    return false;
}

void RemoveAutoRun()
{
    ISystemServices& services = theApp.Services();
    services.DeleteRunValue(HKEY_LOCAL_MACHINE, kAutoRunValueName);
    services.DeleteRunValue(HKEY_CURRENT_USER, kAutoRunValueName);
}
