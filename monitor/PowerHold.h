#pragma once
// One power request held by a part: PowerCreateRequest and PowerSetRequest, or,
// where requests are refused (Wine answers ERROR_CALL_NOT_IMPLEMENTED), the
// thread's execution state, which does the same job.

#include "platform/Services.h"

class CPowerHold {
public:
    // What is kept: the system running, or the display on as well. A display
    // request alone would not keep the system from sleeping under it.
    enum class Keep { System, SystemAndDisplay };

    // One request of each type kept, or the execution state with their flags,
    // unless one is held; false when neither can be had.
    bool Take(ISystemServices& services, const wchar_t* reason, Keep keep);
    void Release(ISystemServices& services);
    bool IsHeld() const { return m_held; }

private:
    bool m_held = false;
    HANDLE m_request = nullptr;  // null when the execution state stands in
    unsigned m_typesSet = 0;     // of the request's types, in their order
};
