#pragma once
// The thread's COM apartment (single-threaded) for as long as the object lives.
// The shell's ShellExecute expects one on the thread that calls it.

#include <windows.h>
#include <objbase.h>

class CComApartment {
public:
    CComApartment()
        : m_entered(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    // Every successful entry, "already entered" included, is left once.
    ~CComApartment()
    {
        if (m_entered)
            ::CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

private:
    bool m_entered;
};
