#pragma once
// Fitting the hyperlink control's rectangle to its text (window-free).

// A rectangle in the parent's client coordinates, as RECT holds it.
struct LinkRect {
    long left;
    long top;
    long right;
    long bottom;
};

bool operator==(const LinkRect& a, const LinkRect& b);
bool operator!=(const LinkRect& a, const LinkRect& b);

// The static-control style bits that decide the fit (SS_CENTER, SS_RIGHT,
// SS_CENTERIMAGE), named here so that no Windows header is needed.
inline constexpr unsigned long kStaticCenter = 0x1;
inline constexpr unsigned long kStaticRight = 0x2;
inline constexpr unsigned long kStaticCenterImage = 0x200;

// The control's rectangle r fitted to a text of cx by cy pixels, by the rules
// of FitWindowToText. Vertical: with kStaticCenterImage, d = (height - cy) / 2
// (truncated toward zero) moves the top down and the bottom up by d; otherwise
// bottom = top + cy. Horizontal: with kStaticCenter, d = (width - cx) / 2 moves
// the left edge right and the right edge left by d; otherwise with kStaticRight
// left = right - cx; otherwise right = left + cx.
LinkRect FitRectToText(LinkRect r, long cx, long cy, unsigned long style);
