/*
 * Looks up a screen's buttons by event id and reads the friend list through the online manager,
 * answering -1, null or an empty string when something on the way is absent.
 */
#include "game/mp/screens/OnlinePaging.h"

#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "game/mp/CQVLive.h"
#include "game/mp/ZentraManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

namespace Menus
{
namespace OnlinePaging
{
void SetButtonState(const std::list<FlashEventableObject*>& widgets, int event, int state)
{
    // Widgets of other kinds may carry the same event, so they are passed over, as are null
    // entries.
    for (FlashEventableObject* widget : widgets)
        if (widget && widget->IsFlashButtonInstance() && widget->GetEventId() == event)
        {
            widget->SetState(state);
            return;
        }
}

int GetButtonState(const std::list<FlashEventableObject*>& widgets, int event)
{
    for (FlashEventableObject* widget : widgets)
        if (widget && widget->IsFlashButtonInstance() && widget->GetEventId() == event)
            return widget->GetState();
    return -1;
}

ZentraUserFriend* FriendList()
{
    if (!ZentraManager::Singleton || !ZentraManager::Singleton->m_live)
        return nullptr;
    return ZentraManager::Singleton->m_live->m_friends;
}

std::string FriendName(int i)
{
    const ZentraUserFriend* friends = FriendList();
    const char* name = friends ? friends->GetName(i) : nullptr;
    // Building a std::string from a null pointer is undefined, so a missing name becomes "".
    return name ? name : "";
}
} // namespace OnlinePaging
} // namespace Menus
