#pragma once

#include "game/shop/IgmShopScreen.h"

namespace Menus
{
/// The shop's unlocks hub, registered as "IgmShopUnlocksMenu": five buttons that open the pistol,
/// shotgun, SMG, assault-rifle and skill unlock lists, with the shop's side bar and money. The shop
/// hub offers it only in a multiplayer game; it is built in single player too, with that side bar.
class IgmShopUnlocksMenu : public IgmShopScreen
{
public:
    /// Event ids of the category buttons, in the order of the lists they open.
    enum
    {
        EVENT_PISTOLS = 76,
        EVENT_SHOTGUNS = 77,
        EVENT_SMGS = 78,
        EVENT_ASSAULT_RIFLES = 79,
        EVENT_SKILLS = 80
    };

    IgmShopUnlocksMenu();

    void GotFocus() override;
    void HandleEvent(const SEventInfo& event) override;
};
} // namespace Menus
