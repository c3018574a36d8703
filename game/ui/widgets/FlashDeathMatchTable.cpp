/*
 * Fills the match scoreboard from the multiplayer manager and writes it to the movie through the
 * FlashManager. SetMode has to come first, because the mode picks the cell and clip names, and
 * with the initial -1 neither the rows nor the time are written. A refresh drops the old
 * highlight, collects the players, ranks them and writes them into one block of rows, or one block
 * per team. The highlighted row is kept in m_iSelectorRow, which ties the refresh to ShowSelector.
 */
#include "game/ui/widgets/FlashDeathMatchTable.h"

#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <algorithm>
#include <cstring>

namespace
{

const int kColumns = 6;
const int kRows = 12;
// Two team blocks share the 12 rows: the first takes rows 0 to 5, the second rows 6 to 11.
const int kTeamRows = 6;

const char* Text(int stringId)
{
    const CStrings* strings = UI_GetCurrentStrings();
    // Without a string table the titles become empty text.
    return strings ? strings->GetString(stringId) : "";
}

void ShowText(const char* clip, int stringId)
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetText(clip, Text(stringId), false);
    flash->SetVisible(clip, true, false);
}

} // namespace

FlashDeathMatchTable::FlashDeathMatchTable(const char* name, int eventId, int rowCount, bool init)
    : FlashRankTable(name, eventId, rowCount, true)
{
    m_iMode = -1;
    m_iSelectorRow = -1;
    m_bModeSet = false;
    // The cells are named here because a virtual call made by the base constructor cannot reach
    // this override. The plain name is the same prefix that mode 1 uses.
    if (init)
        FlashDeathMatchTable::InitTable(m_name);
    m_kind = KIND_DEATH_MATCH_TABLE;
    FlashManager::GetInstance()->GetBounds(m_touchRect, "mc_tdm");
    // Assigning a path binds the icon through the FlashManager, so the manager must exist before
    // the table is built.
    m_copsIcon = "cops_icon";
    m_gangstasIcon = "gangstas_icon";
}

void FlashDeathMatchTable::InitTable(std::string prefix)
{
    NameCells(prefix, kColumns);
}

bool FlashDeathMatchTable::IsPointIn(int x, int y) const
{
    // All four edges count as inside. The rectangle is measured once, in the constructor.
    return x >= m_touchRect.UpperLeftCorner.X && x <= m_touchRect.LowerRightCorner.X &&
           y >= m_touchRect.UpperLeftCorner.Y && y <= m_touchRect.LowerRightCorner.Y;
}

void FlashDeathMatchTable::SetMode(int mode)
{
    m_iMode = mode;
    // Every mode but 1 gets the "t" prefix, so a table named "dm" uses "tdm". m_name itself stays
    // unchanged, so repeated mode changes do not pile up prefixes.
    InitTable(mode == 1 ? m_name : "t" + m_name);
    m_bModeSet = true;
}

std::string FlashDeathMatchTable::SelectionClip(int row) const
{
    // Rows count from 0 but the clips from 1: row 0 of "dm" is "mc_dm_selection1", or
    // "mc_tdm_selection1" in team mode.
    return (m_iMode == 1 ? "mc_" : "mc_t") + m_name + "_selection" + std::to_string(row + 1);
}

int FlashDeathMatchTable::ScoreLimitStringId(int scoreLimit)
{
    switch (scoreLimit)
    {
    case 10:
        return 295;
    case 15:
        return 296;
    case 30:
        return 299;
    case 50:
        return 303;
    default:
        return 293;
    }
}

void FlashDeathMatchTable::SetTableTitleFields()
{
    FlashManager* flash = FlashManager::GetInstance();
    ShowText("txt_title_dmpos", 754);
    ShowText("txt_title_dmname", 176);
    ShowText("txt_title_dmlevel", 758);
    flash->SetTextWithSpacing("txt_title_dmkills", Text(759), false, -50.0f);
    flash->SetVisible("txt_title_dmkills", true, false);
    flash->SetTextWithSpacing("txt_title_dmdeaths", Text(760), false, -50.0f);
    flash->SetVisible("txt_title_dmdeaths", true, false);
    ShowText("txt_title_dmxp", 761);

    // Without a manager the limit counts as 0, which selects the default title.
    const int scoreId = ScoreLimitStringId(MpManager::Singleton ? MpManager::Singleton->m_scoreLimit : 0);
    if (m_iMode == 1)
    {
        ShowText("txt_title_dmscore", scoreId);
        ShowText("txt_title_dmtimelimit", 738);
        // Free-for-all turns off the team score title and its background, which the team branch
        // turns on.
        flash->SetVisible("txt_title_tdmscore", false, false);
        flash->SetVisible("tdm_score_bg", false, false);
    }
    else if (m_iMode == 2)
    {
        ShowText("txt_title_tdmscore", scoreId);
        flash->SetVisible("tdm_score_bg", true, false);
        ShowText("txt_title_tdmtimelimit", 738);
    }
}

// Each key decides only when the two values differ: 10 kills with 3 deaths comes before 10 kills
// with 5. Entries equal in all four keys give false both ways, as std::sort requires of its
// ordering.
bool FlashDeathMatchTable::compare(const SortData& a, const SortData& b)
{
    if (a.kills != b.kills)
        return a.kills > b.kills;
    if (a.deaths != b.deaths)
        return a.deaths < b.deaths;
    if (a.level != b.level)
        return a.level > b.level;
    return a.experience > b.experience;
}

std::vector<FlashDeathMatchTable::SortData> FlashDeathMatchTable::CollectPlayers(const MpManager& manager,
                                                                                 int team)
{
    std::vector<SortData> players;
    for (const MpManager::PlayerDetails& slot : manager.m_playerDetails)
    {
        if (slot.state == 0 || slot.device == -1)
            continue;
        // The slots come from the peers: a player id without a player is skipped.
        const int id = slot.playerId;
        // The sign is tested before the cast, since a negative id would turn into a huge index.
        if (id < 0 || id >= static_cast<int>(manager.m_players.size()) ||
            !manager.m_players[static_cast<std::size_t>(id)])
            continue;
        const MpPlayer& player = *manager.m_players[static_cast<std::size_t>(id)];
        // Team 0 takes the players of every team.
        if (team != 0 && player.m_team != team)
            continue;
        SortData entry;
        // A nickname of 20 bytes has no terminator.
        entry.name.assign(slot.nickname, strnlen(slot.nickname, sizeof slot.nickname));
        // Kept so that the local player can still be recognised after sorting.
        entry.playerId = id;
        entry.kills = player.m_kills;
        entry.deaths = player.m_deaths;
        entry.level = player.GetPlayerLevel();
        entry.experience = player.m_experience;
        players.push_back(entry);
    }
    return players;
}

void FlashDeathMatchTable::FillInTableRows()
{
    const MpManager* manager = MpManager::Singleton;
    const int language = GetGameLanguage();
    const float nameSpacing = language == 5 || language == 6 ? -30.0f : 1.0f;
    // A mode other than 1 or 2 returns before the rows or the highlight are touched.
    if (m_iMode == 1)
    {
        m_copsIcon.SetVisible(false);
        m_gangstasIcon.SetVisible(false);
    }
    else if (m_iMode == 2)
    {
        m_copsIcon.SetVisible(true);
        m_gangstasIcon.SetVisible(true);
    }
    else
        return;
    // Must run while m_iSelectorRow still names the row of the last refresh; it hides that
    // highlight and resets the row to -1. It also comes before the manager check, so no old
    // highlight stays when there is no manager.
    ShowSelector(false);
    SetVisible(false);
    if (!manager)
        return;

    struct SBlock
    {
        std::vector<SortData> players;
        int firstRow;
        int rows;
    };
    std::vector<SBlock> blocks;
    if (m_iMode == 1)
        blocks.push_back({CollectPlayers(*manager, 0), 0, kRows});
    else
    {
        blocks.push_back({CollectPlayers(*manager, 1), 0, kTeamRows});
        blocks.push_back({CollectPlayers(*manager, 2), kTeamRows, kTeamRows});
    }
    for (SBlock& block : blocks)
    {
        std::sort(block.players.begin(), block.players.end(), &FlashDeathMatchTable::compare);
        // Cut after sorting, so the best ranked stay: of 8 players in a team, the first 6 are
        // listed.
        const int count = std::min(static_cast<int>(block.players.size()), block.rows);
        for (int k = 0; k < count; ++k)
        {
            const SortData& entry = block.players[static_cast<std::size_t>(k)];
            const int row = block.firstRow + k;
            // The table may have been built with fewer rows than the layout: with 8 rows, the
            // second team gets only rows 6 and 7.
            if (row >= GetRowCount())
                break;
            // The position restarts in each block, so the player in row 6 of a team table is
            // number 1 of the second team.
            FillTableField(row, 0, IntToString(k + 1), 1.0f);
            FillInTableNameField(row, 1, entry.name, 8, nameSpacing);
            FillTableField(row, 2, IntToString(entry.level), 1.0f);
            FillTableField(row, 3, IntToString(entry.kills), 1.0f);
            FillTableField(row, 4, IntToString(entry.deaths), 1.0f);
            FillTableField(row, 5, XPIntToString(entry.experience), -20.0f);
            if (entry.playerId == manager->m_localPlayerIndex)
            {
                // Set before the call, because ShowSelector does nothing while the row is
                // negative. A local player ranked below the last listed row gets no highlight.
                m_iSelectorRow = row;
                ShowSelector(true);
            }
        }
    }
    if (m_iMode == 2)
        ShowTDMScore();
}

std::string FlashDeathMatchTable::FormatTimeLeft(int remainingMs)
{
    if (remainingMs <= 0)
        return "00:00";
    const int minutes = remainingMs / 60000;
    // For 125000 ms, minutes is 2 and seconds is 125 - 120 = 5, giving "2:05". Fractions of a
    // second are dropped, so 999 ms reads "0:00".
    const int seconds = remainingMs / 1000 - minutes * 60;
    return std::to_string(minutes) + (seconds > 9 ? ":" : ":0") + std::to_string(seconds);
}

void FlashDeathMatchTable::UpdateTimeLeft()
{
    const char* field = m_iMode == 1 ? "txt_title_dmtime" : m_iMode == 2 ? "txt_title_tdmtime" : nullptr;
    const char* title = m_iMode == 1 ? "txt_title_dmtimelimit" : "txt_title_tdmtimelimit";
    const MpManager* manager = MpManager::Singleton;
    // The field name is null until a mode of 1 or 2 is set.
    if (!field || !manager)
        return;
    FlashManager* flash = FlashManager::GetInstance();
    // A match without a time limit and a finished match both show "00:00".
    if (manager->m_timeLimit <= 0 || UI_IsEndOfMatch())
    {
        flash->SetVisible(title, true, false);
        flash->SetText(field, "00:00", false);
        flash->SetVisible(field, true, false);
        return;
    }
    int remaining = manager->m_timeLimit * 60000;
    // The limit is in minutes, the clock in milliseconds, and the start delay does not count as
    // played time. With a limit of 5, a clock 70000 past its zero and a delay of 10000, 300000 -
    // 60000 = 240000 remain, shown as "4:00".
    if (manager->m_startDelay > 0)
        remaining -= (MP_GetTime() - manager->m_matchClockZero) - manager->m_startDelay;
    flash->SetText(field, FormatTimeLeft(remaining).c_str(), false);
    flash->SetVisible(field, true, false);
}

void FlashDeathMatchTable::ShowSelector(bool show)
{
    // With no row chosen there is no clip to address, so showing and hiding both do nothing.
    if (m_iSelectorRow < 0)
        return;
    FlashManager::GetInstance()->SetVisible(SelectionClip(m_iSelectorRow).c_str(), show, false);
    if (!show)
        m_iSelectorRow = -1;
}

void FlashDeathMatchTable::ShowTDMScore()
{
    const MpManager* manager = MpManager::Singleton;
    // Checks the mode itself, so the scores can also be refreshed without refilling the rows.
    if (m_iMode != 2 || !manager)
        return;
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetText("txt_title_tdmscore_cops", IntToString(manager->m_teamScore[0]).c_str(), false);
    flash->SetVisible("txt_title_tdmscore_cops", true, false);
    flash->SetText("txt_title_tdmscore_gangs", IntToString(manager->m_teamScore[1]).c_str(), false);
    flash->SetVisible("txt_title_tdmscore_gangs", true, false);
}

void FlashDeathMatchTable::FillTableField(int row, int column, std::string text, float spacing)
{
    const std::string cell = GetCellName(row, column);
    // An empty name means there is no such cell, and nothing is written.
    if (cell.empty())
        return;
    WriteCell(cell, text, spacing);
    FlashManager::GetInstance()->SetVisible(cell.c_str(), true, false);
}
