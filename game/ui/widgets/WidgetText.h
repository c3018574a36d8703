#pragma once

#include "game/objects/GameText.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/UiShellServices.h"

#include <cstddef>

/// Copies the current string pack's text of `stringId` into `dst` (`size` bytes), cut at a UTF-8
/// character boundary when it does not fit, upper-cased as `GXCharToChar` does when `upper` is
/// set. No pack gives an empty text.
inline void CopyWidgetString(char* dst, std::size_t size, int stringId, bool upper)
{
    const CStrings* strings = UI_GetCurrentStrings();
    GXCharToChar(dst, size, strings != nullptr ? strings->GetString(stringId) : "", upper);
}
