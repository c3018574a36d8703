#pragma once

#include "game/ui/menus/MenuState.h"

class FlashSwitchButtonCopSt;

namespace Menus
{
/// The main-menu advanced options, registered as "MainMenuAdvanced": switches for following the
/// device's turning, auto-levelling and aim assist, edited in the settings in place.
class MainMenuAdvanced : public MenuState
{
public:
    MainMenuAdvanced();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;

private:
    FlashSwitchButtonCopSt* m_pOrientation = nullptr;
    FlashSwitchButtonCopSt* m_pAutoLevel = nullptr;
    FlashSwitchButtonCopSt* m_pAimAssist = nullptr;
};
} // namespace Menus
