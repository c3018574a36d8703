#pragma once

#include "engine/video/SColor.h"

namespace vitrel
{
namespace scene
{

/// An object showing a line of text.
class IText
{
public:
    virtual ~IText() = default;

    /// Copies the zero-terminated `text` (which may point into the current text).
    virtual void setText(const wchar_t* text) = 0;
    virtual void setTextColor(video::SColor color) = 0;
};

} // namespace scene
} // namespace vitrel
