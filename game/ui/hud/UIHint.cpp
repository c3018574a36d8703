/*
 * Switches a fixed set of tutorial clips by passing their names to the Flash manager. Creating an
 * object hides the whole set, so a second instance clears the hints already showing.
 */
#include "game/ui/hud/UIHint.h"

#include "engine/os/Printer.h"
#include "game/ui/menus/FlashManager.h"

// The position is the id: 5 is "hint_slomo", 15 "hint_reload". Reordering changes what callers
// show.
const char* const UIHint::HintButtons[HINT_COUNT] = {
    "hint_up",      "hint_down",    "hint_left",   "hint_right",   "hint_primary",    "hint_slomo",
    "hint_sprint",  "hint_pad",     "success_up",  "success_left", "hint_slomo_drag", "hint_look",
    "hint_arrows1", "hint_arrows2", "hint_crouch", "hint_reload"};

UIHint::UIHint()
{
    HideAll();
}

void UIHint::ShowUIHint(int id, bool show)
{
    if (id < 0 || id >= HINT_COUNT)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "UI hint %d does not exist; ignored", id);
        return;
    }
    FlashManager::GetInstance()->SetVisible(HintButtons[id], show, false);
}

void UIHint::HideAll()
{
    FlashManager* flash = FlashManager::GetInstance();
    for (const char* clip : HintButtons)
        flash->SetVisible(clip, false, false);
}
