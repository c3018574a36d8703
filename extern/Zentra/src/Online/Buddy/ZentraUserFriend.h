#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include <string>
#include <vector>

/// The player's friend list on the online service: fetches it (61) or only its length (73), adds
/// (59), deletes (60) and confirms (62) friends, and keeps the last fetched list for the menus to
/// read by index. Main thread only.
class ZentraUserFriend : public ZentraWebComponent
{
public:
    ZentraUserFriend();
    ~ZentraUserFriend() override;

    /// Request 59; the other user goes under "un" when the flag is set, else "n"; "m" follows when
    /// a message is given (at most 250 bytes of it are sent).
    int sendAddUserFriend(const char* other, const char* message, bool flag);
    /// Request 60.
    int sendDelUserFriend(const char* other, bool flag);
    /// Request 61: the list from `start`, `count` entries (0: all).
    int sendGetUserFriends(int start, int count);
    /// Request 62; "c" is 1 when accept is non-zero.
    int sendConfirmUserFriend(const char* other, int accept, bool flag);
    /// Request 73: the count only.
    int sendGetUserFriendsCount();

    void OnUpdateSuccess(int id) override;

    int GetFriendsCount() const { return m_count; }
    /// Per-friend getters: null, -1 or -1.0 for an index outside 0..count-1 or when the last reply
    /// carried the count only. Texts are valid until the list is next cleared.
    const char* GetUserNumber(int i) const;
    const char* GetName(int i) const;
    const char* GetCountry(int i) const;
    double GetReputation(int i) const;
    int GetBadReputationCount(int i) const;
    int GetGoodReputationCount(int i) const;
    int GetTotalTrophyScore(int i) const;
    int GetState(int i) const;
    const char* GetCurrentGame(int i) const;
    int GetTrophy(int i) const;
    const char* GetLanguage(int i) const;
    const char* GetAvatarKey(int i) const;
    const char* GetAvatarLastUpdate(int i) const;

private:
    struct Friend
    {
        std::string userNumber;
        std::string name;
        std::string country;
        double reputation;
        int badReputationCount;
        int goodReputationCount;
        int totalTrophyScore;
        int state;
        std::string currentGame;
        int trophy;
        std::string language;
        std::string avatarKey;
        std::string avatarLastUpdate;
    };

    const Friend* At(int i) const;
    void ClearList();
    void ReadList();

    int m_count;
    std::vector<Friend> m_friends;
};
