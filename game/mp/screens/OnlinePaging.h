#pragma once

#include "game/ui/widgets/WidgetText.h"

#include <list>
#include <string>

class FlashEventableObject;
class ZentraUserFriend;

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

/// Sets the state of the screen's button of `event` (the first one of that event); nothing when the
/// screen has none.
void SetButtonState(const std::list<FlashEventableObject*>& widgets, int event, int state);
/// The state of the screen's button of `event`; -1 when there is none.
int GetButtonState(const std::list<FlashEventableObject*>& widgets, int event);

/// The signed-in player's friend list of the online service, as the sign-in last fetched it; null
/// while the social-service client does not exist.
ZentraUserFriend* FriendList();
/// The name of friend `i` of that list, "" for an index it does not hold (the list can carry the
/// count only, or change while a screen shows it).
std::string FriendName(int i);
} // namespace OnlinePaging
} // namespace Menus
