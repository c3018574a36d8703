#pragma once

#include "engine/core/rect.h"

/// Touch rectangles of the button-like widgets, screen pixels.
namespace TouchRect
{

/// Inside, edges included.
inline bool Contains(const vitrel::core::rect<int>& r, int x, int y)
{
    return x >= r.UpperLeftCorner.X && x <= r.LowerRightCorner.X && y >= r.UpperLeftCorner.Y &&
           y <= r.LowerRightCorner.Y;
}

/// A w × h rectangle centred on (x, y); halves truncated toward zero.
inline vitrel::core::rect<int> Centred(int x, int y, int w, int h)
{
    return vitrel::core::rect<int>(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

/// Moves `r` (when not null) to be centred on (x, y), keeping its size (halves of the old edges).
inline void Recentre(vitrel::core::rect<int>* r, int x, int y)
{
    if (r == nullptr)
        return;
    *r = Centred(x, y, r->LowerRightCorner.X - r->UpperLeftCorner.X,
                 r->LowerRightCorner.Y - r->UpperLeftCorner.Y);
}

} // namespace TouchRect
