#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <cstddef>
#include <string>
#include <vector>

class CLobbySkin;
class MpManager;

namespace Menus
{

/// The first six numbers of a lobby room's game text: game type, map, time limit, score limit,
/// aim assist and maximum players.
struct SRoomGameText
{
    int gameType = 0;
    int map = -1;
    int timeLimit = 0;
    int scoreLimit = 0;
    int aimAssist = 0;
    int maxPlayers = 0;
};

/// Size of the buffers the room texts are written into.
constexpr std::size_t kRoomGameTextSize = 30;
constexpr std::size_t kRoomPlayerTextSize = 20;

/// Reads the first six numbers of a room's game text as "%d|%d|%d|%d|%d|%d" reads them (blanks
/// and a sign before each number): game type, map, time limit, score limit, aim assist, maximum
/// players. The count read; reading stops at the first field that is not there.
int ScanRoomGameText(const char* text, int (&values)[6]);
/// Reads the first six '|'-separated integers of a room's game text. Room texts come from other
/// players through the lobby, so the read is bounded: false (and `out` untouched) for a null text,
/// fewer than six integers, a number outside the int range or a map outside 0..3.
bool ParseRoomGameText(const char* text, SRoomGameText& out);
/// Copies the six numbers of the game text of `lobby`'s current room into `mp`'s game details.
/// Without a lobby or room, or when the text does not read, the details stay as they are, a
/// warning names `screen`, and the result is false.
bool ApplyCurrentRoomGameText(const CLobbySkin* lobby, MpManager& mp, const char* screen);
/// Writes "type|map|time|score|aim|players|friendly fire|friends" into a zeroed buffer of
/// `kRoomGameTextSize` bytes (cut, always terminated).
void FormatRoomGameText(char (&text)[kRoomGameTextSize], int gameType, int map, int timeLimit, int scoreLimit,
                        int aimAssist, int maxPlayers, int friendlyFire, int friendsOnly);
/// Writes the match manager's room game text "type|map|time|score|aim|players|friendly fire|friends"
/// into a zeroed buffer of `kRoomGameTextSize` bytes (cut, always terminated). Without a match
/// manager the buffer stays empty.
void BuildRoomGameText(char (&text)[kRoomGameTextSize]);
/// Writes the player text "0|0|experience" into a zeroed buffer of `kRoomPlayerTextSize` bytes.
void BuildRoomPlayerText(char (&text)[kRoomPlayerTextSize], int experience);
/// The signed-in player's leaderboard experience, 0 when not known.
int CurrentLeaderboardXP();
/// The lobby client of the online manager, or null.
CLobbySkin* CurrentLobby();
/// Joins room `index` of `lobby`'s list with the player's text, sets the match manager's
/// quick-play flag to `quickPlay` and pushes "OnlineConnectToServer", which follows the join.
void JoinListedRoom(CLobbySkin& lobby, int index, bool quickPlay);

/// The online hub, registered as "OnlineGameMenu": the player's online record, quick free-for-all
/// and team matches, the custom game, join a friend, the leaderboard, and back (signs out).
class OnlineGameMenu : public MenuState
{
public:
    static const int kRecordTexts = 15;
    static const int kRankIcons = 15;

    OnlineGameMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void HandleEvent(const SEventInfo& event) override;

    void InitFlashCharacters();
    void LocalizePage();
    void SetDataFields(std::string name, int position, int experience, int matches, int kills, int deaths,
                       int ratio);
    void SetPlayerLevel(int level);
    void SetXpBar(int experience);
    void HideAllRankIcons();
    void SetRankIcon(int level);
    static std::string IntToString(int value);
    /// The quick-match decision once the room list is in: join the first suitable room or create
    /// one with random settings, then open "OnlineConnectToServer".
    void OnQuickPlayStarted();

    /// Number (1..15) of the rank icon shown for `level`.
    static int RankIconForLevel(int level);
    /// Frame (0..99) of the experience bar for `experience`.
    static int XpBarFrame(int experience);
    /// Kills in per cent of kills and deaths, computed in 64 bits; 0 when kills + deaths <= 0.
    static int KillRatio(int kills, int deaths);
    /// True when the room may be joined by a quick match: its game text reads and the lobby's
    /// version-2 number is below 20 times its time limit.
    static bool IsRoomSuitable(const char* gameText, int serverValue);

    bool IsQuickPlayPending() const { return m_quickPlayPending; }
    const std::vector<FlashCharacter>& GetRecordTexts() const { return m_texts; }

private:
    void StartQuickMatchSearch(int gameType);
    void CreateQuickRoom(CLobbySkin& lobby);
    void Back();

    std::vector<FlashCharacter> m_texts;
    std::vector<FlashCharacter> m_rankIcons;
    bool m_quickPlayPending = false;
};

} // namespace Menus
