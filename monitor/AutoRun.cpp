#include "monitor/AutoRun.h"

#include "monitor/AutoRunCommand.h"
#include "platform/WindowInfo.h"

#include <utility>

namespace {
// A 32-bit program on 64-bit Windows writes the machine-wide key's 32-bit view, a
// 64-bit one the 64-bit view; an entry may be in either. (32-bit Windows has one
// view and ignores these.) The user's Run key is the same in both views.
constexpr REGSAM kMachineViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
}  // namespace

bool GetModulePath(std::wstring& path)
{
    std::wstring found = ModuleFilePath(::GetModuleHandleW(nullptr));
    if (found.empty())
        return false;
    path = std::move(found);
    return true;
}

CAutoRun::CAutoRun(const CAppContext& app)
    : m_app(app)
{
}

bool CAutoRun::Enable(HWND owner, std::wstring programPath) const
{
    if (programPath.empty())
        GetModulePath(programPath);
    if (const auto command = BuildAutoRunCommand(programPath)) {
        ISystemServices& services = m_app.Services();
        const LONG machine = services.WriteRunValue(HKEY_LOCAL_MACHINE, kRunKeyPath, kAutoRunValueName, *command);
        if (machine == ERROR_SUCCESS) {
            services.DeleteRunValue(HKEY_CURRENT_USER, 0, kRunKeyPath, kAutoRunValueName);
            return true;
        }
        // The machine-wide key needs rights a normal user lacks; the user's own Run key
        // starts the program just as well for that user.
        services.TraceFailure("Run value of the machine", static_cast<DWORD>(machine));
        const LONG user = services.WriteRunValue(HKEY_CURRENT_USER, kRunKeyPath, kAutoRunValueName, *command);
        if (user == ERROR_SUCCESS) {
            // An entry an elevated run left goes too, where this user may remove it.
            for (const REGSAM view : kMachineViews)
                services.DeleteRunValue(HKEY_LOCAL_MACHINE, view, kRunKeyPath, kAutoRunValueName);
            return true;
        }
        services.TraceFailure("Run value of the user", static_cast<DWORD>(user));
    }
    m_app.ShowMessage(owner, L"Failed to set at startup", MB_OK);
    return false;
}

bool CAutoRun::Disable(HWND owner) const
{
    ISystemServices& services = m_app.Services();
    bool removed = true;
    const auto remove = [&](HKEY root, REGSAM view) {
        const LONG status = services.DeleteRunValue(root, view, kRunKeyPath, kAutoRunValueName);
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
            return;
        services.TraceFailure("Run value removal", static_cast<DWORD>(status));
        removed = false;
    };
    for (const REGSAM view : kMachineViews)
        remove(HKEY_LOCAL_MACHINE, view);
    remove(HKEY_CURRENT_USER, 0);
    if (!removed)
        m_app.ShowMessage(owner, L"Failed to remove from startup", MB_OK);
    return removed;
}
