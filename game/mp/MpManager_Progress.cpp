#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/IShopServices.h"

#include <algorithm>
#include <limits>

namespace
{

using Board = ZentraLeaderBoard;

/// Totals in the leaderboard's order: experience, matches, kills, deaths, wins, headshots, won
/// game types.
constexpr int kTotals = 7;
constexpr int kProgressValues = 17;
/// The progress values (cash .. un3) follow win, headshots and won types in the leaderboard's
/// progress list.
constexpr int kProgressOffset = 3;

Board* signedInBoard()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
}

/// The saved progress remembers which online account it was reconciled with by its user name.
const char* progressTag()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->GetUserName() : "";
}

bool received(const Board& board, int entry)
{
    return board.m_record[entry] != Board::NOT_RECEIVED;
}

/// The leaderboard's totals (not received: 0) in the order above.
void onlineTotals(const Board& board, int (&totals)[kTotals], const int (&progress)[Board::PROGRESS_SIZE])
{
    board.getCurrentPlayerLeaderboardInfo(totals[0], totals[1], totals[2], totals[3]);
    totals[4] = progress[0];
    totals[5] = progress[1];
    totals[6] = progress[2];
}

void progressValues(const int (&progress)[Board::PROGRESS_SIZE], int (&values)[kProgressValues])
{
    std::copy(progress + kProgressOffset, progress + kProgressOffset + kProgressValues, values);
}

void uploadAll(Board& board, const int (&s)[kTotals], const int (&v)[kProgressValues])
{
    board.UploadAll(s[0], s[1], s[2], s[3], s[4], s[5], s[6], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                    v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], nullptr);
}

void uploadProgress(Board& board, const int (&v)[kProgressValues])
{
    board.UploadProgress(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                         v[13], v[14], v[15], v[16], nullptr);
}

void uploadScore(Board& board, const int (&s)[kTotals])
{
    board.UploadScore(s[0], s[1], s[2], s[3], s[4], s[5], s[6], nullptr);
}

} // namespace

bool MpManager::SyncProgress()
{
    Board* board = signedInBoard();
    IShopServices* shop = IShopServices::Get();
    if (board == nullptr || shop == nullptr)
    {
        vitrel::os::Printer::log("MpManager: SyncProgress without a leaderboard or saved progress",
                                 vitrel::ELL_WARNING);
        return false;
    }
    int progress[Board::PROGRESS_SIZE];
    board->getCurrentPlayerLeaderboardProgress(progress);
    int values[kProgressValues];
    progressValues(progress, values);
    int online[kTotals];
    onlineTotals(*board, online, progress);

    // A profile takes the leaderboard's totals only once this device has been reconciled with the
    // account and the leaderboard really holds a record: a first reconciliation, or a player the
    // leaderboard does not rank yet, merges instead, so the career played here is never replaced
    // by the zeros of a record not received.
    const bool mergeProfile = !shop->IsProgressSynced() || !received(*board, Board::RECORD_XP);
    const bool progressChanged = shop->SyncProgressValues(progressTag(), values);
    int merged[kTotals];
    std::copy(online, online + kTotals, merged);
    const bool profileChanged = shop->SyncMpProfile(mergeProfile, merged);
    shop->ReloadMpCounters();

    // An acknowledged score adds matches, kills, deaths, wins and headshots to the record, so the
    // raised totals go up as what they were raised by; experience and won types are replaced.
    int score[kTotals];
    std::copy(merged, merged + kTotals, score);
    for (int i = 1; i <= 5; ++i)
    {
        // Taken wide: a negative total from the leaderboard must not overflow the difference.
        const long long raisedBy = static_cast<long long>(merged[i]) - online[i];
        score[i] = static_cast<int>(std::min<long long>(raisedBy, std::numeric_limits<int>::max()));
    }

    if (progressChanged && profileChanged)
        uploadAll(*board, score, values);
    else if (progressChanged)
        uploadProgress(*board, values);
    else if (profileChanged)
        uploadScore(*board, score);
    return progressChanged || profileChanged;
}

bool MpManager::MP_RecordOnlineMatch(bool won, const MpPlayer& local)
{
    Board* board = signedInBoard();
    IShopServices* shop = IShopServices::Get();
    if (board == nullptr || shop == nullptr)
        return false;

    int before[kTotals] = {};
    shop->GetMpProfileTotals(before);
    int headshots = before[5];
    int wonTypes = before[6];
    shop->EndMpMatchAchievements(won, m_gameType, headshots, wonTypes);
    // The achievements count the career's headshots; this match's are what they gained.
    const int matchHeadshots = std::max(0, headshots - before[5]);

    int progress[Board::PROGRESS_SIZE];
    board->getCurrentPlayerLeaderboardProgress(progress);
    int values[kProgressValues];
    progressValues(progress, values);
    const bool progressChanged = shop->SyncProgressValues(progressTag(), values);

    const int match[kTotals] = {local.m_experience,
                                m_bMatchEndedNormally ? 1 : 0,
                                local.m_kills,
                                local.m_deaths,
                                won ? 1 : 0,
                                matchHeadshots,
                                wonTypes};
    // The totals the profile takes are read before the upload's acknowledgement adds this match.
    int totals[kTotals];
    totals[0] = local.m_experience;
    for (int i = 1; i <= 5; ++i)
    {
        // A total the leaderboard has not sent is the profile's own: its zero would wipe the career.
        const int entry = Board::RECORD_XP + i;
        const int base = received(*board, entry) ? board->m_record[entry] : before[i];
        totals[i] = base + match[i];
    }
    totals[6] = wonTypes;

    if (progressChanged)
        uploadAll(*board, match, values);
    else
        uploadScore(*board, match);
    shop->SetMpProfileTotals(totals);
    return true;
}
