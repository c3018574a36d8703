#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

class FlashArrowMenu;
class FlashMultiTextButton;

namespace Menus
{
/// The create-game screen, registered as "CreateGameMenu": the host picks the map on a sliding
/// strip and the game type, may open the advanced options, and starts a local match with Create.
/// Every choice goes at once into the match's game details and the settings' remembered
/// create-game choices.
class CreateGameMenu : public MenuState
{
public:
    /// Create steps run by `UpdateInternalState`.
    enum
    {
        STEP_IDLE = 0,
        STEP_START = 1,
        STEP_WAIT_BT_LINK = 2,
        STEP_START_HOST = 3,
        STEP_LOAD = 4
    };

    CreateGameMenu();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    void Update() override;
    using MenuState::Update;
    /// On resuming (false) queues a slide release, so that a strip drag cut off by the interruption
    /// is ended.
    void SetInterrupted(bool interrupted) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }

    /// True unless the map strip is being slid by a finger.
    bool CanPressBtn() const;
    /// Writes the in-game menu name of map `map` into "txt_mapname"; nothing for a map outside the
    /// table.
    void SetLevelNameField(int map);
    /// The screen's start values, from the remembered choices (limits only when not returning from
    /// the advanced screen).
    void SetDefaults();
    void UpdateInternalState();

    int GetCreateStep() const { return m_createStep; }
    bool IsReturningFromAdvanced() const { return m_returningFromAdvanced; }
    FlashArrowMenu* GetMapStrip() const;
    FlashMultiTextButton* GetGameTypeSelector() const { return m_pGameType; }

private:
    /// Takes the strip's index as the match's map when it lies in the strip table.
    void TakeStripMap();
    /// Whether the data set holds the level file of multiplayer map `map`.
    static bool MapInData(int map);
    void ShowGameTypeIcons(int gameType);
    /// Puts a button back to its normal state.
    static void ResetButton(FlashEventableObject* widget);

    int m_createStep = STEP_IDLE;
    bool m_returningFromAdvanced = false;
    /// Index of the map strip in `m_widgets`; -1 until found when the screen gains focus.
    int m_stripPosition = -1;
    FlashButton* m_pBack = nullptr;
    FlashButton* m_pAdvanced = nullptr;
    FlashButton* m_pCreate = nullptr;
    FlashMultiTextButton* m_pGameType = nullptr;
    /// The static game-type button and label shown over Bluetooth instead of the selector.
    FlashCharacter m_gameType2Button;
    FlashCharacter m_gameType2Label;
};
} // namespace Menus
