// A program built as the shipped one is, that passes every check of the
// release check but one: it imports a DLL that is not a KnownDLL, which the
// check must reject.

#include <windows.h>
#include <wtsapi32.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return ::WTSRegisterSessionNotification(nullptr, NOTIFY_FOR_THIS_SESSION);
}
