#include "monitor/KeepAwake.h"

#include <cstring>

namespace {
// What powercfg /requests shows as the reason.
constexpr wchar_t kReason[] = L"Quelmo:关闭显示器时保持计算机运行";
// GUID_CONSOLE_DISPLAY_STATE's values.
constexpr DWORD kDisplayOff = 0;
constexpr DWORD kDisplayOn = 1;
}  // namespace

CKeepAwake::CKeepAwake(const CAppContext& app)
    : m_app(app)
{
}

CKeepAwake::~CKeepAwake()
{
    Release();
}

bool CKeepAwake::Take()
{
    ISystemServices& services = m_app.Services();
    m_request.reset(services.CreatePowerRequest(kReason));
    if (m_request && services.SetPowerRequest(m_request.get()))
        return true;
    // A request refused (Wine answers ERROR_CALL_NOT_IMPLEMENTED): the thread's
    // execution state does the same job.
    m_request.reset();
    if (services.SetExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED))
        return true;
    services.TraceFailure("SetThreadExecutionState", ::GetLastError());
    return false;
}

void CKeepAwake::Hold(HWND window)
{
    ISystemServices& services = m_app.Services();
    if (!m_held) {
        if (!Take())
            return;
        m_held = true;
        m_window = window;
        m_displayWentOff = false;
        // Without it the display's return goes unseen, and the wait below ends the request.
        m_displayNotification = services.RegisterDisplayStateNotification(window);
        if (!m_displayNotification)
            services.TraceFailure("RegisterPowerSettingNotification", ::GetLastError());
    }
    if (m_displayWentOff)
        return;
    // The wait counts from the latest command. Without a timer nothing would end
    // a request for a display that stays on, so none is kept.
    if (!services.StartTimer(m_window, kKeepAwakeTimerId, kNoOffWaitMs)) {
        services.TraceFailure("SetTimer", ::GetLastError());
        Release();
    }
}

void CKeepAwake::OnPowerBroadcast(WPARAM event, LPARAM data)
{
    if (!m_held || event != PBT_POWERSETTINGCHANGE || !data)
        return;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (!IsEqualGUID(setting->PowerSetting, GUID_CONSOLE_DISPLAY_STATE) || setting->DataLength < sizeof(DWORD))
        return;
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof state);
    if (state == kDisplayOff) {
        m_displayWentOff = true;
        m_app.Services().StopTimer(m_window, kKeepAwakeTimerId);
    } else if (state == kDisplayOn && m_displayWentOff) {
        // Dimmed (2) is not on. Nor is the first report, made at registration
        // while the display is still on.
        Release();
    }
}

void CKeepAwake::Release()
{
    if (!m_held)
        return;
    ISystemServices& services = m_app.Services();
    services.StopTimer(m_window, kKeepAwakeTimerId);
    if (m_displayNotification)
        services.UnregisterPowerNotification(m_displayNotification);
    m_displayNotification = nullptr;
    if (m_request)
        services.ClearPowerRequest(m_request.get());
    else
        services.SetExecutionState(ES_CONTINUOUS);
    m_request.reset();
    m_held = false;
}
