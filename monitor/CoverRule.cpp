/*
 * Measures the area screen boxes share to pick a monitor, and keeps held mouse buttons as bits
 * between calls to tell when a click ends.
 */
#include "monitor/CoverRule.h"

namespace {
long long Common(const ScreenBox& a, const ScreenBox& b)
{
    const long long width = (a.right < b.right ? a.right : b.right) - (a.left > b.left ? a.left : b.left);
    const long long height = (a.bottom < b.bottom ? a.bottom : b.bottom) - (a.top > b.top ? a.top : b.top);
    // Both sides are tested, since two negative ones would multiply to a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}
}  // namespace

bool Overlap(const ScreenBox& a, const ScreenBox& b)
{
    return Common(a, b) > 0;
}

int MonitorOfArea(const ScreenBox* monitors, int count, const ScreenBox& area)
{
    int best = -1;
    long long bestOverlap = 0;
    for (int i = 0; i < count; ++i) {
        const long long overlap = Common(monitors[i], area);
        // Strictly greater, so a tie keeps the lower index and no overlap keeps -1.
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    return best;
}

int MonitorAt(const ScreenBox* monitors, int count, long x, long y)
{
    return MonitorOfArea(monitors, count, ScreenBox{x, y, x + 1, y + 1});
}

bool CClickRule::Released(unsigned flags)
{
    // Each button's up flag is the bit above its down flag.
    constexpr unsigned kDowns = 0x155u;
    const unsigned downs = flags & kDowns;
    const unsigned ups = (flags >> 1) & kDowns;
    // Taken before m_down changes: 0x1 then 0x2 gives true, while a lone 0x2 finds nothing held
    // and gives false.
    const bool clicked = m_down != 0 || downs != 0;
    m_down = (m_down | downs) & ~ups;
    return clicked && m_down == 0;
}
