#pragma once

#include "game/ui/hud/HudRadar.h"
#include "game/ui/menus/MenuState.h"

class FlashEventableObject;

namespace Menus
{
/// The in-game HUD screen, registered as "Hud": the gameplay touch controls and read-outs.
class HudState : public MenuState
{
public:
    HudState();

    /// The first of the HUD's own widgets with that event id (0 is the movement stick), or null.
    FlashEventableObject* GetButton(int eventId) const;
    /// The radar around the movement stick.
    HudRadar& GetRadar() { return m_radar; }

private:
    HudRadar m_radar;
};
} // namespace Menus
