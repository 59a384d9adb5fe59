#pragma once
// The display-off action: a second for the user to let go of the keys (whose
// release would wake the display), the chosen delay, the display off, and the
// workstation locked when that is chosen.

#include "platform/Services.h"

// The waits before the display goes off: 1000 ms, then the delay (0..100 s).
void WaitBeforeDisplayOff(ISystemServices& services, int delaySeconds);

// lockChosen is asked once the display is off, so the choice stored at that
// moment counts. The window hands the command to the default window procedure.
template <class LockChoice>
void TurnDisplayOff(ISystemServices& services, HWND window, int delaySeconds, LockChoice&& lockChosen)
{
    WaitBeforeDisplayOff(services, delaySeconds);
    services.SendDisplayOff(window);
    if (lockChosen())
        services.LockWorkstation();
}
