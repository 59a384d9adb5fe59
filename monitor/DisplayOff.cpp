/*
 * Spends a fixed second, then the chosen delay, through the services.
 */
#include "monitor/DisplayOff.h"

#include "monitor/MonitorDelay.h"

void WaitBeforeDisplayOff(ISystemServices& services, int delaySeconds)
{
    services.Wait(1000);
    services.Wait(DelayMilliseconds(delaySeconds));
}
