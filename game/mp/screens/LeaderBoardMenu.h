#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

class FlashMultiTextButton;
class FlashRankTable;

namespace Menus
{
/// The online leaderboard, registered as "LeaderBoardMenu": a ten-row table of the top ranking or
/// of the ranking around the player, asked of the signed-in player's leaderboard component on
/// each focus and board switch and filled every frame while the ranking is held.
class LeaderBoardMenu : public MenuState
{
public:
    static constexpr int kRows = 10;
    static constexpr int kColumns = 8;

    LeaderBoardMenu();
    ~LeaderBoardMenu() override;

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void HandleEvent(const SEventInfo& event) override;

    /// Header texts from the string pack, scaled for the language, made visible.
    void LocalizePage();
    /// Shows or hides the selector of a table row; rows above 9 are ignored.
    void ShowSelector(int row, bool visible);

    /// First entry and count of the window of `size` entries shown when the local player's
    /// leaderboard position is held at entry `playerIndex` (0 when none).
    static void ChooseWindow(int size, int playerIndex, int& first, int& count);
    /// Kills in per cent of kills and deaths, in whole numbers; 0 when the sum is not above 0.
    static long long KillRatio(int kills, int deaths);

    /// 0 top ranking, 1 ranking around the player; kept while the screen object lives.
    int GetBoardMode() const { return m_boardMode; }

private:
    void SendRankingRequest();
    void FillTable();

    int m_boardMode = 0;
    FlashCharacter m_selectors[kRows];
    FlashRankTable* m_table = nullptr;
    FlashMultiTextButton* m_switchButton = nullptr;
    bool m_switchReEnabled = false;
};
} // namespace Menus
