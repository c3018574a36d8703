#pragma once

#include "game/mp/screens/MpHubMenu.h"

namespace Menus
{
/// The hub of local multiplayer in the main-menu movie, registered as "LocalGameMenu": create a
/// game, join one (the Wi-Fi or the Bluetooth screen by the match's transport kind), change the
/// nickname, back. A nickname shorter than 2 characters opens the change-name screen at once.
class LocalGameMenu : public MpHubMenu
{
public:
    LocalGameMenu();

    void GotFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    void ShowTexts(bool show) override;
};
} // namespace Menus
