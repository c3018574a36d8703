/*
 * Shows a ranking in a table, with a button that switches between the top entries and those around
 * the player. A request is sent on focus and on each switch, and the switch button stays busy
 * until Update sees the leaderboard report a finished ranking. While that state lasts, Update
 * refills the table each time: FillTable picks the rows that fit, writes them and marks the
 * player's own. m_boardMode decides which request is sent and is not reset when focus is gained or
 * lost.
 */
#include "game/mp/screens/LeaderBoardMenu.h"

#include "game/mp/MpManager.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "engine/os/Printer.h"
#include "game/objects/GameText.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashMultiTextButton.h"
#include "game/ui/widgets/FlashRankTable.h"
#include "game/ui/widgets/WidgetText.h"

#include <string>
#include <vector>

namespace
{
const int kLeaderBoardWidget = 11;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kTableEvent = 351;
const int kSwitchEvent = 391;
const int kBackLabelString = 86;
const int kTopBoardString = 1256;
const int kAroundBoardString = 806;
const int kTitleString = 611;
const int kTopCount = 10;
const int kAroundCount = 9;
// The button waits for the ranking in its disabled state and takes taps again in its normal one.
const int kButtonBusy = 1;
const int kButtonNormal = 0;
// Every cell is written through the table with this font size.
const int kTableFontSize = 8;

struct SHeader
{
    const char* clip;
    int stringId;
};

// Array positions are the table's column numbers, so this order must match the one in FillTable:
// position in column 0, name in 1, level in 2, the kill percentage in 5 and xp in 7.
const SHeader kHeaders[Menus::LeaderBoardMenu::kColumns] = {
    {"txt_title_pos", 754},    {"txt_title_name", 755}, {"txt_title_level", 758},   {"txt_title_kills", 759},
    {"txt_title_deaths", 760}, {"txt_title_kd", 609},   {"txt_title_matches", 809}, {"txt_title_xp", 761},
};
const int kLevelHeader = 2;

// The text is returned as a string of its own, since the buffer is gone when the function ends.
std::string PackText(int stringId)
{
    char text[256] = {};
    CopyWidgetString(text, sizeof text, stringId, false);
    return text;
}

ZentraLeaderBoard* LeaderBoard()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
}
} // namespace

namespace Menus
{
LeaderBoardMenu::LeaderBoardMenu() : MenuState("LeaderBoardMenu")
{
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", kBackLabelString, false, false));
    m_table = new FlashRankTable("tlb", kTableEvent, kRows, true);
    m_widgets.push_back(m_table);
    // The order matters: the button's content index becomes m_boardMode, where 0 asks for the top
    // ranking and any other value for the one around the player.
    std::vector<int> boards = {kTopBoardString, kAroundBoardString};
    m_switchButton =
        new FlashMultiTextButton("btn_mystats", kSwitchEvent, "txt_mystats", boards, m_boardMode, false);
    m_widgets.push_back(m_switchButton);
    m_widgetIds.push_back(kLeaderBoardWidget);
    for (int row = 0; row < kRows; ++row)
    {
        // Clip numbers start at 1, so row 0 uses mc_selection1.
        const std::string clip = "mc_selection" + std::to_string(row + 1);
        m_selectors[row] = clip.c_str();
        ShowSelector(row, false);
    }
}

LeaderBoardMenu::~LeaderBoardMenu() = default;

void LeaderBoardMenu::GotFocus()
{
    MenuState::GotFocus();
    // Rows from an earlier visit are cleared at once, because the new ranking is filled in later
    // by Update.
    m_table->ClearTable(kRows, kColumns);
    LocalizePage();
    SendRankingRequest();
    m_switchButton->SetState(kButtonBusy);
    // Lets Update enable the switch again once a ranking is ready.
    m_switchReEnabled = false;
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        for (FlashEventableObject* widget : m_widgets)
            events->Add(widget);
        events->SetHandler(this);
    }
    // The table holds every point and is registered ahead of the board switch: as a usable widget
    // it would take every touch meant for the switch. It only shows the ranking, so it takes none.
    m_table->SetState(FlashEventableObject::STATE_DISABLED);
}

void LeaderBoardMenu::LostFocus()
{
    MenuState::LostFocus();
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void LeaderBoardMenu::LocalizePage()
{
    FlashManager* flash = FlashManager::GetInstance();
    const int language = GetGameLanguage();
    // Japanese and Korean headers get a scale of 0.8. The level header is the one column title
    // that also takes a correction value, -20 in Italian and 1 elsewhere.
    const float scale = (language == ELANG_JP || language == ELANG_KR) ? 0.8f : 1.0f;
    for (int column = 0; column < kColumns; ++column)
    {
        const std::string text = PackText(kHeaders[column].stringId);
        if (column == kLevelHeader)
            flash->SetTextWithCorrection(kHeaders[column].clip, text.c_str(), false,
                                         language == ELANG_IT ? -20.0f : 1.0f, scale);
        else
            flash->SetTextScaled(kHeaders[column].clip, text.c_str(), false, scale);
        flash->SetVisible(kHeaders[column].clip, true, false);
    }
    flash->SetText("txt_leaderboard_title", PackText(kTitleString).c_str(), false);
    flash->SetVisible("title_leaderboard_title", true, false);
}

void LeaderBoardMenu::ShowSelector(int row, bool visible)
{
    if (row < 0 || row >= kRows)
        return;
    m_selectors[row].SetVisible(visible);
}

void LeaderBoardMenu::HandleEvent(const SEventInfo& event)
{
    // Acts on phase 2 alone, so the other phases of an event do not repeat the action.
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kBackEvent:
    case kDeviceBackEvent:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case kSwitchEvent:
        PlayMenuSound("sfx_menu_confirm");
        // The button moves on first and its new index is stored, because SendRankingRequest reads
        // m_boardMode to choose the request. The rows and row marks on screen belong to the board
        // being left, so they are removed while the answer is awaited.
        m_switchButton->GoForward();
        m_switchButton->SetState(kButtonBusy);
        m_switchReEnabled = false;
        m_boardMode = m_switchButton->GetContentIndex();
        SendRankingRequest();
        m_table->ClearTable(kRows, kColumns);
        for (int row = 0; row < kRows; ++row)
            ShowSelector(row, false);
        break;
    default:
        break;
    }
}

void LeaderBoardMenu::SendRankingRequest()
{
    ZentraLeaderBoard* board = LeaderBoard();
    // Without a leaderboard no request goes out, and the switch button stays busy because Update
    // returns early as well.
    if (!board)
    {
        vitrel::os::Printer::log("LeaderBoardMenu: no signed-in leaderboard to ask for a ranking",
                                 vitrel::ELL_WARNING);
        return;
    }
    if (m_boardMode == 0)
        board->SendGetRankingTop(kTopCount, 0, 0);
    else
        board->SendGetRankingAround(kAroundCount, 0);
}

void LeaderBoardMenu::Update()
{
    MenuState::Update();
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    ZentraLeaderBoard* board = LeaderBoard();
    if (!board)
        return;
    const int state = board->getLeaderboardState();
    if (state != ZentraLeaderBoard::STATE_TOP_RANKING_DONE && state != ZentraLeaderBoard::STATE_AROUND_DONE)
        return;
    // The flag limits SetState to the first update that sees the ranking finished, while FillTable
    // below runs on every such update.
    if (!m_switchReEnabled)
    {
        m_switchButton->SetState(kButtonNormal);
        m_switchReEnabled = true;
    }
    FillTable();
}

// Picks the entries that fit the table. Up to kRows entries are shown from the first, and a
// negative size gives none. In a longer list an index up to 4 also starts at 0; beyond that the
// window starts five entries above the player, or covers the last kRows entries near the end. With
// size 30, if that is above kRows, index 12 gives 30 - 12 + 5 = 23, above 9, so first is 7; index
// 28 gives 7, so first is 30 - kRows.
void LeaderBoardMenu::ChooseWindow(int size, int playerIndex, int& first, int& count)
{
    first = 0;
    count = size < 0 ? 0 : size;
    if (size <= kRows)
        return;
    count = kRows;
    if (playerIndex > 4)
        first = size - playerIndex + 5 > 9 ? playerIndex - 5 : size - kRows;
}

// Gives kills as a whole percentage of kills plus deaths, with the fraction dropped: 30 kills and
// 10 deaths give 3000 / 40 = 75, while 1 and 2 give 100 / 3 = 33.
long long LeaderBoardMenu::KillRatio(int kills, int deaths)
{
    // Server values may be negative: the sum is taken in 64 bits and a sum not above 0 gives 0.
    const long long sum = static_cast<long long>(kills) + deaths;
    if (sum <= 0)
        return 0;
    return static_cast<long long>(kills) * 100 / sum;
}

// Needs a leaderboard to exist, which Update makes sure of before the call.
void LeaderBoardMenu::FillTable()
{
    ZentraLeaderBoard* board = LeaderBoard();
    const int size = board->getLeaderboardSize();
    const int ownPosition = board->getCurrentPlayerLeaderboardPosition();
    // Stays 0 when no entry has the player's position, which shows the list from its start. If
    // several entries match, the last one wins.
    int playerIndex = 0;
    for (int i = 0; i < size; ++i)
        if (board->getLeaderboardEntryPlayerPosition(i) == ownPosition)
            playerIndex = i;
    int first = 0;
    int count = 0;
    ChooseWindow(size, playerIndex, first, count);

    const int language = GetGameLanguage();
    const bool chinese = language >= ELANG_CN && language <= ELANG_TW;
    // Languages other than Japanese and Chinese leave the table's scale ratio as it is.
    if (language == ELANG_JP)
        m_table->SetScaleRatio(0.84f);
    else if (chinese)
        m_table->SetScaleRatio(0.95f);
    float correction = 1.0f;
    if (language == ELANG_JP)
        correction = -120.0f;
    else if (chinese || language == ELANG_KR)
        correction = -80.0f;

    const char* userName = ZentraManager::Singleton ? ZentraManager::Singleton->GetUserName() : "";
    for (int row = 0; row < count; ++row)
    {
        const char* name = nullptr;
        int position = 0, xp = 0, matches = 0, kills = 0, deaths = 0;
        // A row whose entry cannot be read is skipped and keeps what it showed before.
        if (!board->getLeaderboardEntry(first + row, name, position, xp, matches, kills, deaths))
            continue;
        const std::string shownName = name ? name : "";
        m_table->FillInTableField(row, 0, FlashRankTable::IntToString(position), kTableFontSize, correction);
        m_table->FillInTableNameField(row, 1, shownName, kTableFontSize, 1.0f);
        // The entry carries no level, so it is worked out from xp.
        m_table->FillInTableField(row, 2, FlashRankTable::IntToString(MpManager::MP_GetPlayerLevel(xp)),
                                  kTableFontSize, 1.0f);
        m_table->FillInTableField(row, 3, FlashRankTable::IntToString(kills), kTableFontSize, 1.0f);
        m_table->FillInTableField(row, 4, FlashRankTable::IntToString(deaths), kTableFontSize, 1.0f);
        m_table->FillInTableField(row, 5, std::to_string(KillRatio(kills, deaths)) + "%", kTableFontSize,
                                  -70.0f);
        m_table->FillInTableField(row, 6, FlashRankTable::IntToString(matches), kTableFontSize, 1.0f);
        m_table->FillInTableField(row, 7, FlashRankTable::XPIntToString(xp), kTableFontSize, correction);
        // A matching name also marks the row, so the player is found even when the positions
        // differ. Rows that do not match are unmarked again, which moves the mark when the ranking
        // changes.
        const bool own = position == ownPosition || (userName && shownName == userName);
        ShowSelector(row, own);
    }
}
} // namespace Menus
