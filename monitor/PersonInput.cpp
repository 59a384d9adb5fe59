/*
 * Turns what the system services report into the plain values CNudgeRule works on, so the rule
 * itself needs no Windows types.
 */
#include "monitor/PersonInput.h"

#include <cstring>

int ScreenBoxes(ISystemServices& services, ScreenBox* boxes, MonitorName* names)
{
    // The same four LONGs: copied as they are.
    static_assert(sizeof(RECT) == sizeof(ScreenBox) && alignof(RECT) == alignof(ScreenBox));
    RECT rects[CNudgeRule::kMaxMonitors];
    const UINT count = services.MonitorRects(rects, CNudgeRule::kMaxMonitors, names);
    std::memcpy(boxes, rects, count * sizeof(RECT));
    return static_cast<int>(count);
}

void AnchorAtPointer(ISystemServices& services, CNudgeRule& rule, const ScreenBox* monitors, int count)
{
    const POINT pointer = services.CursorPos();
    rule.Anchor(pointer.x, pointer.y, services.SystemDpi(), monitors, count);
}

WatchedInput ToWatched(const RawInputEvent* event)
{
    WatchedInput input;
    // A null event keeps the defaults: pointerOnly stays false, so CNudgeRule::IsPerson answers
    // true.
    if (event) {
        input.mouse = event->kind == RawInputEvent::Kind::Mouse;
        input.buttons = input.mouse ? event->buttonFlags : 0u;
        // A wheel turn sets a flag here too, so only a plain move passes.
        input.pointerOnly = input.mouse && event->buttonFlags == 0;
        input.absolute = event->absolute;
        input.dx = event->dx;
        input.dy = event->dy;
    }
    return input;
}
