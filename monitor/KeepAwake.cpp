#include "monitor/KeepAwake.h"

namespace {
// What powercfg /requests shows as the reason.
constexpr wchar_t kReason[] = L"Quelmo:关闭显示器时保持计算机运行";
}  // namespace

CKeepAwake::CKeepAwake(const CAppContext& app, const CDisplayState& display)
    : m_app(app), m_display(display)
{
}

CKeepAwake::~CKeepAwake()
{
    Release();
}

void CKeepAwake::Hold(HWND window)
{
    if (!m_held) {
        if (m_display.IsOff() ||
            !m_power.Take(m_app.Services(), kReason, CPowerHold::Keep::System))
            return;
        m_held = true;
        m_window = window;
        m_displayWentOff = false;
    }
    if (m_displayWentOff)
        return;
    // The wait counts from the latest command. Without a timer nothing would end
    // a request for a display that stays on, so none is kept.
    ISystemServices& services = m_app.Services();
    if (!services.StartTimer(m_window, kTimerId, kNoOffWaitMs)) {
        services.TraceFailure("SetTimer", ::GetLastError());
        Release();
    }
}

void CKeepAwake::OnDisplayOff()
{
    if (!m_held || m_displayWentOff)
        return;
    m_displayWentOff = true;
    m_app.Services().StopTimer(m_window, kTimerId);
}

void CKeepAwake::Release()
{
    if (!m_held)
        return;
    ISystemServices& services = m_app.Services();
    services.StopTimer(m_window, kTimerId);
    m_power.Release(services);
    m_held = false;
}
