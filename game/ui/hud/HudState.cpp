#include "game/ui/hud/HudState.h"

#include "game/ui/widgets/FlashEventableObject.h"

namespace Menus
{
HudState::HudState() : MenuState("Hud") {}

FlashEventableObject* HudState::GetButton(int eventId) const
{
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget && widget->GetEventId() == eventId)
            return widget;
    }
    return nullptr;
}
} // namespace Menus
