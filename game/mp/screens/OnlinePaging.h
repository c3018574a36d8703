#pragma once

#include "game/ui/widgets/WidgetText.h"

#include <string>

namespace Menus
{
/// Paging of the online lists (rooms, friends): six rows a page, pages wrapping both ways.
namespace OnlinePaging
{
constexpr int kRowsPerPage = 6;

/// Pages needed for `items` rows; 0 for none.
inline int PageCount(int items)
{
    if (items <= 0)
        return 0;
    return items / kRowsPerPage + (items % kRowsPerPage != 0 ? 1 : 0);
}

/// A page at or past the last becomes the first; one below the first becomes the last.
inline int WrapPage(int page, int pageCount)
{
    if (page >= pageCount)
        return 0;
    if (page < 0)
        return pageCount - 1;
    return page;
}

/// "<page word> <page + 1> <of word> <page count>" from the current string pack.
inline std::string PageLabel(int page, int pageCount)
{
    char pageWord[64];
    char ofWord[64];
    CopyWidgetString(pageWord, sizeof(pageWord), 1039, false);
    CopyWidgetString(ofWord, sizeof(ofWord), 1038, false);
    return std::string(pageWord) + " " + std::to_string(page + 1) + " " + ofWord + " " +
           std::to_string(pageCount);
}

/// The player text of a room join: "0|0|<leaderboard experience>", at most 19 characters.
std::string JoinPlayerText();
} // namespace OnlinePaging
} // namespace Menus
