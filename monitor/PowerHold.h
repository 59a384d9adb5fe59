#pragma once
// One power request held by a part: PowerCreateRequest and PowerSetRequest, or,
// where requests are refused (Wine answers ERROR_CALL_NOT_IMPLEMENTED), the
// thread's execution state, which does the same job.

#include "platform/Services.h"

class CPowerHold {
public:
    // The request of the type, or the execution state with the flag, unless one is
    // held; false when neither can be had.
    bool Take(ISystemServices& services, const wchar_t* reason, POWER_REQUEST_TYPE type, EXECUTION_STATE flag);
    void Release(ISystemServices& services);
    bool IsHeld() const { return m_held; }

private:
    bool m_held = false;
    POWER_REQUEST_TYPE m_type = PowerRequestSystemRequired;
    HANDLE m_request = nullptr;  // null when the execution state stands in
};
