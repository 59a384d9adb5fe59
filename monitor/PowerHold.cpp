#include "monitor/PowerHold.h"

namespace {
// The system's first: a display kept on with the system asleep is no use.
constexpr POWER_REQUEST_TYPE kTypes[] = {PowerRequestSystemRequired, PowerRequestDisplayRequired};
}  // namespace

bool CPowerHold::Take(ISystemServices& services, const wchar_t* reason, Keep keep)
{
    if (m_held)
        return true;
    const unsigned types = keep == Keep::System ? 1 : 2;
    m_request = services.CreatePowerRequest(reason);
    if (m_request) {
        while (m_typesSet < types && services.SetPowerRequest(m_request, kTypes[m_typesSet]))
            ++m_typesSet;
        // Held, or given back with what was set of it.
        m_held = true;
        if (m_typesSet == types)
            return true;
        Release(services);
    }
    if (services.SetExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | (types == 2 ? ES_DISPLAY_REQUIRED : 0)))
        return m_held = true;
    services.TraceFailure("SetThreadExecutionState", ::GetLastError());
    return false;
}

void CPowerHold::Release(ISystemServices& services)
{
    if (!m_held)
        return;
    if (m_request) {
        // Last first.
        while (m_typesSet > 0)
            services.ClearPowerRequest(m_request, kTypes[--m_typesSet]);
        services.ClosePowerRequest(m_request);
        m_request = nullptr;
    } else {
        services.SetExecutionState(ES_CONTINUOUS);
    }
    m_held = false;
}
