#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <vector>

class FlashJoinGameTable;

namespace Menus
{
/// The join-game screen of a local Wi-Fi match, registered as "JoinGameMenu": starts the
/// transport as a client, lists for 4 seconds the games that answer discovery in a paged table of
/// six rows, connects to the chosen host, waits for its game and player information and loads its
/// map.
class JoinGameMenu : public MenuState
{
public:
    /// Join steps run by `UpdateInternalState`.
    enum
    {
        STEP_IDLE = 0,
        STEP_START = 1,
        STEP_SEARCH = 2,
        STEP_CONNECT = 3,
        STEP_WAIT_INFO = 4,
        STEP_LOAD = 5,
        STEP_FAILED = 6
    };
    /// Milliseconds a search collects answers before the list is shown.
    static constexpr int SEARCH_MS = 4000;
    /// Milliseconds the host has to send its game and player information after the connect.
    static constexpr int CONNECT_TIMEOUT_MS = 5000;
    static constexpr int ROWS_PER_PAGE = 6;

    /// One listed game: a copy of the transport's record of the host, the address kept by value
    /// (the transport frees its own records when its device list is cleared).
    struct SListedGame
    {
        char name[21];
        unsigned char serverInfo[7];
        unsigned char address[16];
        bool hasAddress;
        /// The transport's record it was copied from: its slot and that slot's generation. A
        /// record found again after it was dropped is another record.
        int slot;
        unsigned generation;
    };

    JoinGameMenu();
    ~JoinGameMenu() override;

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }

    /// Reads the transport's received messages; with `discard` it drops one message.
    void HandleIncomingMessage(bool discard);
    void DeterminePageCount();
    void ShowTablePage();
    void LocalizePage();
    /// One game as one table row (host name, map index, players, maximum players, game type).
    void PrepParamsForJoinTable(const char* hostName, int map, int players, int maxPlayers, int gameType);
    /// The table's active row on the current page as an index into the games list; -1 for none.
    int GetSelectedGame() const;
    /// The transport's device slot whose record equals the selected game's; -1 for none.
    int GetRealGameIndex() const;
    void UpdateInternalState();

    int GetJoinStep() const { return m_joinStep; }
    int GetPageCount() const { return m_pageCount; }
    int GetCurrentPage() const { return m_currentPage; }
    const std::vector<SListedGame>& GetGames() const { return m_games; }

private:
    void RebuildGamesList();
    FlashButton* PageArrow(int eventId) const;
    void SetArrowsState(int state);

    std::vector<SListedGame> m_games;
    int m_joinStep = STEP_IDLE;
    bool m_listReady = false;
    bool m_gameInfoReceived = false;
    bool m_playerInfoReceived = false;
    int m_searchStart = 0;
    int m_connectStart = 0;
    /// The transport's slot of the host being joined; -1 before the connect.
    int m_hostDevice = -1;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_selectedGame = -1;
    FlashButton* m_pBack = nullptr;
    FlashButton* m_pPrevPage = nullptr;
    FlashButton* m_pNextPage = nullptr;
    FlashJoinGameTable* m_pTable = nullptr;
    FlashButton* m_pRefresh = nullptr;
    FlashButton* m_pJoin = nullptr;
    FlashCharacter m_searchAnimation;
};
} // namespace Menus
