#include "monitor/PowerHold.h"

bool CPowerHold::Take(ISystemServices& services, const wchar_t* reason, POWER_REQUEST_TYPE type,
                      EXECUTION_STATE flag)
{
    if (m_held)
        return true;
    m_type = type;
    m_request = services.CreatePowerRequest(reason);
    if (m_request && services.SetPowerRequest(m_request, type))
        return m_held = true;
    if (m_request)
        services.ClosePowerRequest(m_request);
    m_request = nullptr;
    if (services.SetExecutionState(ES_CONTINUOUS | flag))
        return m_held = true;
    services.TraceFailure("SetThreadExecutionState", ::GetLastError());
    return false;
}

void CPowerHold::Release(ISystemServices& services)
{
    if (!m_held)
        return;
    if (m_request) {
        services.ClearPowerRequest(m_request, m_type);
        services.ClosePowerRequest(m_request);
    } else {
        services.SetExecutionState(ES_CONTINUOUS);
    }
    m_request = nullptr;
    m_held = false;
}
