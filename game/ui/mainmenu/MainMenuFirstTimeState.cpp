/*
 * Sets up the main menu hub that follows the first-time intro, with its own buttons and a
 * multiplayer touch zone measured from the movie. Gaining focus puts the level unlocks back to a
 * fresh start unless cheats are enabled. A new game leads to the difficulty menu, or to a
 * confirmation dialog when the device has a gyroscope that is switched off.
 */
#include "game/ui/mainmenu/MainMenuFirstTimeState.h"

#include "engine/os/Printer.h"
#include "game/level/LevelInfo.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

namespace Menus
{

namespace
{
const int kFirstTimeHubWidget = 31;
const int kConfirmNewGame = 28;
} // namespace

MainMenuFirstTimeState::MainMenuFirstTimeState() : MainMenuState("MainMenuFirstTime", kFirstTimeHubWidget)
{
    AddButton("btn_info", 239, "txt_i", 1348, false);
    AddButton("btn_qvlive", 243, nullptr, -1, false);
    AddButton("btn_lok_options_first", 237, "txt_options_first", 778, false);
    AddButton("btn_lok_newgame_first", 228, "txt_newgame_first", 798, false);
    FlashButton* multiplayer =
        AddButton("btn_lok_multiplayer_first", 236, "txt_multiplayer_first", 797, true);

    // The multiplayer zone is centred on the clip "btn_multiplayer_first", not on the button.
    FlashManager* manager = FlashManager::GetInstance();
    vitrel::core::rect<int> zone(0, 0, 0, 0);
    int x = 0;
    int y = 0;
    if (manager->GetBounds(zone, "multiplayer_first_hitzone") &&
        manager->GetPosition("btn_multiplayer_first", x, y))
    {
        // The zone's corners are offsets from the clip, and SetBounds gets a centre. With the clip
        // at x 500 and a zone from -40 to 80, w is 120 and the centre is 500 - 40 + 60 = 520.
        const int w = zone.LowerRightCorner.X - zone.UpperLeftCorner.X;
        const int h = zone.LowerRightCorner.Y - zone.UpperLeftCorner.Y;
        multiplayer->SetBounds(x + zone.UpperLeftCorner.X + w / 2, y + zone.UpperLeftCorner.Y + h / 2, w, h,
                               false);
    }
    else
    {
        vitrel::os::Printer::log(
            "MainMenuFirstTime: no multiplayer touch zone; the button keeps its own bounds",
            vitrel::ELL_WARNING);
    }
}

void MainMenuFirstTimeState::GotFocus()
{
    GotFocusCommon();
    IShopServices& saved = SavedState();
    // With cheats enabled the unlocks stay as they are.
    if (!saved.AreCheatsEnabled())
    {
        // In memory only: the progress file keeps its flags until the progress is next saved.
        saved.SetLevelUnlocked(0, true);
        // Starts at 1, because level 0 was just opened and must stay so.
        for (int level = 1; level < kLevelInfoSPCount; ++level)
            saved.SetLevelUnlocked(level, false);
    }
    saved.SetMainMenuClipVisible(true);
}

void MainMenuFirstTimeState::OnNewGame()
{
    PlayMenuSound("sfx_menu_confirm");
    IShopServices& saved = SavedState();
    if (UI_HasGyroscope() && !saved.IsGyroscopeOn())
        MainMenuConfirm::Open(kConfirmNewGame);
    else
        FlashManager::GetInstance()->PushMenu("SelectDifficultyMenu");
    // Set on both paths, whether the dialog or the difficulty menu was opened.
    saved.SetMenuReturnTarget(0);
}

} // namespace Menus
