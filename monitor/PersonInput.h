#pragma once
// What the person rule reads, taken from Windows: the monitors, the pointer
// and a raw input event, for StayOff's watch and the covers alike.

#include "monitor/PersonRule.h"
#include "platform/Services.h"

// A rectangle as the rules read it.
inline ScreenBox BoxOf(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}
// The monitors' areas, at most CNudgeRule::kMaxMonitors of them, with their
// names when asked for; their number.
int ScreenBoxes(ISystemServices& services, ScreenBox* boxes, MonitorName* names = nullptr);
// The rule anchored where the pointer is now, among the monitors.
void AnchorAtPointer(ISystemServices& services, CNudgeRule& rule, const ScreenBox* monitors, int count);
// A raw input event as the rule reads it; one that could not be read (null)
// is not to be placed, and reads as a person.
WatchedInput ToWatched(const RawInputEvent* event);
