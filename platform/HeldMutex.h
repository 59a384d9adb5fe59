#pragma once
// A named mutex held for the life of the object, when it could be had at once.

#include "platform/Services.h"

class HeldMutex {
public:
    HeldMutex(ISystemServices& services, const wchar_t* name)
        : m_services(services), m_mutex(services.TakeMutex(name, m_error))
    {
    }
    ~HeldMutex()
    {
        if (m_mutex)
            m_services.GiveBackMutex(m_mutex);
    }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;

    explicit operator bool() const { return m_mutex != nullptr; }
    // Why it is not held.
    DWORD Error() const { return m_error; }

private:
    ISystemServices& m_services;
    DWORD m_error = ERROR_SUCCESS;
    HANDLE m_mutex;
};
