#pragma once

#include "engine/core/rect.h"

/// A named 2D sprite of the sprite registry. Sprites share one clip rectangle, in screen pixels,
/// that limits what they draw; an empty rectangle means no clipping. The application resets it at
/// start-up and nothing in the game narrows it.
class CSprite
{
public:
    CSprite() = default;
    virtual ~CSprite() = default;

    static const vitrel::core::rect<int>& GetClip() { return s_clip; }
    /// Back to no clipping (the empty rectangle).
    static void ResetClip();

private:
    static vitrel::core::rect<int> s_clip;
};
