#pragma once

#include "game/ui/menus/MenuState.h"

class FlashMultiTextButton;
class FlashSwitchButtonCopSt;

namespace Menus
{
/// The advanced options of a created game, registered as "MpCreateGameAdvanced": time limit,
/// score limit, maximum players, friendly fire and aim assist. Each choice goes at once into the
/// match's game details and the settings' remembered create-game choices.
class MpCreateAdvancedMenu : public MenuState
{
public:
    MpCreateAdvancedMenu();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }

    /// Selects the remembered choices where the tables hold them and writes the selected values
    /// into the match's game details.
    void SetAdvancedScreenDefautls();

    FlashMultiTextButton* GetTimeLimitSelector() const { return m_pTimeLimit; }
    FlashMultiTextButton* GetScoreLimitSelector() const { return m_pScoreLimit; }
    FlashMultiTextButton* GetPlayersSelector() const { return m_pPlayers; }
    FlashSwitchButtonCopSt* GetFriendlyFireSwitch() const { return m_pFriendlyFire; }
    FlashSwitchButtonCopSt* GetAimAssistSwitch() const { return m_pAimAssist; }

private:
    /// Advances a selector and writes its table value, when the index lies in the table.
    void StepSelector(int eventId);
    /// Flips a switch's value into the match and the remembered choices.
    void FlipSwitch(int eventId);

    FlashMultiTextButton* m_pTimeLimit = nullptr;
    FlashMultiTextButton* m_pScoreLimit = nullptr;
    FlashMultiTextButton* m_pPlayers = nullptr;
    FlashSwitchButtonCopSt* m_pFriendlyFire = nullptr;
    FlashSwitchButtonCopSt* m_pAimAssist = nullptr;
};
} // namespace Menus
