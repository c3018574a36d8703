#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace vitrel
{
namespace video
{
class ITexture;
} // namespace video
} // namespace vitrel

/// The game's web component of the online leaderboard: it asks for the player's own ranking, a
/// page of the top ranking or the ranking around a position, uploads the player's match statistics
/// and saved progress, and keeps the player's own record as last read from the leaderboard (the
/// rest of the game takes the player's online values from it). It also holds the avatar textures
/// and decodes Base64 text. Lives inside `COnline` while the player is signed in; `COnline` sets
/// its user id and game identifier and updates it every frame. Main thread only.
class ZentraLeaderBoard : public ZentraWebComponent
{
public:
    /// Value of a record entry that has not been received yet (and the size of no ranking).
    static constexpr int NOT_RECEIVED = -666666;
    /// Entries of the player's record: position, xp, mp, kill, death, win, hd, md, cash, rwd,
    /// ar1..ar3, am1..am9, un1..un3.
    static constexpr int RECORD_SIZE = 25;
    /// Values of a score upload kept until it is acknowledged: xp, mp, kill, death, win, hd, md.
    static constexpr int PENDING_SIZE = 7;
    /// Values of `getCurrentPlayerLeaderboardProgress`: win .. un3.
    static constexpr int PROGRESS_SIZE = 20;
    /// Reply tokens are read through buffers of this size: a longer token is cut to 63 bytes.
    static constexpr int TOKEN_SIZE = 64;
    /// Size of the request buffers.
    static constexpr int REQUEST_SIZE = 4096;
    /// Tokens of one ranking entry: position, name, country, xp, matches, kills, deaths.
    static constexpr int ENTRY_TOKENS = 7;

    enum ERecord
    {
        RECORD_POSITION = 0,
        RECORD_XP,
        RECORD_MP,
        RECORD_KILL,
        RECORD_DEATH,
        RECORD_WIN,
        RECORD_HD,
        RECORD_MD,
        RECORD_CASH,
        RECORD_RWD,
        RECORD_AR1,
        RECORD_AM1 = RECORD_AR1 + 3,
        RECORD_UN1 = RECORD_AM1 + 9,
    };

    /// Request states (`m_state`).
    enum EState
    {
        STATE_SCORE_SENT = 0,
        STATE_SCORE_DONE = 1,
        STATE_PROGRESS_SENT = 2,
        STATE_PROGRESS_DONE = 3,
        STATE_OWN_RANKING_SENT = 4,
        STATE_OWN_RANKING_DONE = 5,
        STATE_TOP_RANKING_SENT = 6,
        STATE_TOP_RANKING_DONE = 7,
        STATE_AROUND_SENT = 8,
        STATE_AROUND_DONE = 9,
        STATE_FAILED = 10
    };

    /// Request ids; replies come back under the id plus 500.
    enum ERequest
    {
        REQUEST_UPLOAD = 101,
        REQUEST_RANKING_TOP = 112,
        REQUEST_RANKING_AROUND = 113
    };

    /// Takes its configuration and makes its HTTP client; every record entry not received yet.
    ZentraLeaderBoard();
    /// Removes the avatars from the texture manager and frees the ranking.
    ~ZentraLeaderBoard() override;
    ZentraLeaderBoard(const ZentraLeaderBoard&) = delete;
    ZentraLeaderBoard& operator=(const ZentraLeaderBoard&) = delete;

    void Update() override;
    /// Takes the reply data of an acknowledged request (table of reply ids and states).
    void OnUpdateSuccess(int replyId) override;
    /// Any failure reply: state 10; the record and the entries stay.
    void OnUpdateFailure(int replyId) override;

    // Requests. Each returns 1 when it went out and 0 when it was refused before sending (the
    // observer has then been told); the state says the request was sent either way.

    /// A page of the top ranking from position p (state 6), or with p 0 the player's own ranking
    /// (state 4). Sent by POST.
    int SendGetRankingTop(int p, int x, int ob);
    /// The ranking around position p (state 8). Sent by POST.
    int SendGetRankingAround(int p, int ob);
    /// The match statistics (state 0); the seven values are kept until the upload is acknowledged.
    /// `v`, when not null, is sent as key "v".
    int UploadScore(int xp, int mp, int kill, int death, int win, int hd, int md, const char* v);
    /// The saved progress (state 2).
    int UploadProgress(int cash, int rwd, int ar1, int ar2, int ar3, int am1, int am2, int am3, int am4,
                       int am5, int am6, int am7, int am8, int am9, int un1, int un2, int un3, const char* v);
    /// The statistics and the progress in one request (state 0, the first seven values kept).
    int UploadAll(int xp, int mp, int kill, int death, int win, int hd, int md, int cash, int rwd, int ar1,
                  int ar2, int ar3, int am1, int am2, int am3, int am4, int am5, int am6, int am7, int am8,
                  int am9, int un1, int un2, int un3, const char* v);

    // The player's record; a value not received yet reads as 0.

    int getCurrentPlayerLeaderboardPosition() const { return RecordValue(RECORD_POSITION); }
    int getCurrentPlayerLeaderboardXP() const { return RecordValue(RECORD_XP); }
    int getCurrentPlayerLeaderboardMatches() const { return RecordValue(RECORD_MP); }
    int getCurrentPlayerLeaderboardKills() const { return RecordValue(RECORD_KILL); }
    int getCurrentPlayerLeaderboardDeaths() const { return RecordValue(RECORD_DEATH); }
    int getCurrentPlayerLeaderboardHeadshots() const { return RecordValue(RECORD_HD); }
    int getCurrentPlayerLeaderboardCash() const { return RecordValue(RECORD_CASH); }
    void getCurrentPlayerLeaderboardInfo(int& xp, int& mp, int& kill, int& death) const;
    /// win, hd, md, cash, rwd, ar1..ar3, am1..am9, un1..un3: all 0 while win has not been received,
    /// else the stored values as they are (one not received passes on as -666666).
    void getCurrentPlayerLeaderboardProgress(int (&progress)[PROGRESS_SIZE]) const;
    /// The player's country, or null.
    const char* getCurrentPlayerLeaderboardCountry() const { return m_country; }
    boost::intrusive_ptr<vitrel::video::ITexture> getCurrentPlayerLeaderboardAvatar() const;
    /// Drops the held avatar (from the texture manager too); a non-empty argument becomes the avatar.
    void setCurrentPlayerLeaderboardAvatar(const boost::intrusive_ptr<vitrel::video::ITexture>& texture);

    // The ranking held.

    int getLeaderboardState() const { return m_state; }
    /// Entries held, or -1 while no ranking is held.
    int getLeaderboardSize() const;
    bool getLeaderboardEntry(int i, const char*& name, int& position, int& xp, int& matches, int& kills,
                             int& deaths) const;
    /// Null when entry i is not held.
    const char* getLeaderboardEntryPlayerName(int i) const;
    const char* getLeaderboardEntryPlayerCountry(int i) const;
    /// -1 when entry i is not held.
    int getLeaderboardEntryPlayerPosition(int i) const;
    boost::intrusive_ptr<vitrel::video::ITexture> getLeaderboardEntryAvatar(int i) const;
    /// Replaces entry i's avatar; an empty argument or an entry not held changes nothing.
    void setLeaderboardEntryAvatar(int i, const boost::intrusive_ptr<vitrel::video::ITexture>& texture);
    /// Frees the ranking and the player's country and drops every entry avatar; size -666666.
    void clearLeaderboard();

    /// Standard Base64 into a new zero-filled byte array of `outLength` + 1 bytes (delete[] by the
    /// caller): `out` must be null or an array of an earlier call, which is freed. A null text or a
    /// negative length gives null and -1; length 0 gives one byte 0 and 0. Otherwise `outLength` is
    /// length * 3 / 4 less the "=" among the last two characters (never below 0), and no more
    /// bytes than that are written; characters outside the alphabet decode as 0.
    static void Base64_decode(const char* text, int length, unsigned char*& out, int& outLength);

    int m_state = 0;
    int m_size = NOT_RECEIVED;
    std::vector<std::string> m_names;
    std::vector<std::string> m_countries;
    std::vector<int> m_positions;
    std::vector<int> m_matches;
    std::vector<int> m_kills;
    std::vector<int> m_deaths;
    std::vector<int> m_xps;
    std::vector<boost::intrusive_ptr<vitrel::video::ITexture>> m_avatars;
    int m_record[RECORD_SIZE];
    char* m_country = nullptr;
    boost::intrusive_ptr<vitrel::video::ITexture> m_avatar;
    int m_pending[PENDING_SIZE] = {};

private:
    int RecordValue(int index) const { return m_record[index] == NOT_RECEIVED ? 0 : m_record[index]; }
    bool HasEntry(int i) const { return i >= 0 && i < m_size && !m_positions.empty(); }
    void SetCountry(const char* country);
    /// Drops every entry avatar, from the texture manager too.
    void DeleteAvatars();
    /// Sends a formatted request (false: refused while formatting, observer told).
    int Send(const char* request, int length, bool byPost);
    /// Appends "v|<v>|" to an upload request when v is given; the new length, or -1.
    static int AppendVersion(char* request, int length, const char* v);
    void ParseOwnRanking(const std::vector<std::string>& tokens);
    void ParseTopRanking(const std::vector<std::string>& tokens);
    void ParseRankingAround(const std::vector<std::string>& tokens);
    /// Allocates `count` entries and reads entry j from tokens first + 7j .. first + 7j + 6.
    void ReadEntries(const std::vector<std::string>& tokens, int first, int count);
};
