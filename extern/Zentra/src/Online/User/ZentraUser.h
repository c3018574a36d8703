#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"
#include "extern/Zentra/src/Online/Common/rss.h"

#include <string>
#include <vector>

class ZentraReplyFields;

/// The delay kind of a delayed notification.
enum DelayedType
{
    E_DELAYED_0 = 0,
    E_DELAYED_1 = 1,
    E_DELAYED_2 = 2
};

/// The player's account and profile on the online service: account changes, profile, reputation,
/// best score, online state, avatars, trophies, the maker's other games, per-user stored data,
/// feeds, chat warnings, delayed notifications and device information. Each operation sends one
/// request; a success reply's values are kept before the observer is told. An operation whose
/// arguments are refused sends nothing, tells the observer OnRequestFailure(id, code) at once and
/// returns 0; a value holding "|", CR or LF is refused with code -100. Where an operation takes
/// another user and a flag, the user goes under "un" when the flag is set, else under "n".
/// Texts returned stay valid until the next reply of their kind. Main thread only.
class ZentraUser : public ZentraWebComponent
{
public:
    /// The maker's name that requests 115 and 116 send as the user.
    static const char* const kMakerName;

    ZentraUser();
    ~ZentraUser() override;

    int sendChangeUserName(const char* user, const char* password, const char* newName, bool flag);
    int sendChangePassword(const char* user, const char* password, const char* newPassword,
                           const char* verify);
    int sendChangeEmail(const char* user, const char* password, const char* newEmail);
    int sendRetrievalPassword(const char* user, int push, const char* udid);
    int sendGetCountry(const char* user, const char* name, bool nf);
    int sendChangeCountry(const char* user, const char* password, const char* newCountry);
    int sendGetUsedApp(const char* user);
    int sendGetUserUID(const char* other, bool flag);
    int sendGetUserGameList(const char* other, int d, int l, bool flag);
    int sendGetUserState(const char* other, bool flag);
    int sendGetUserStoreData(const char* key, const char* other, bool flag);
    int sendSetUserStoreData(const char* key, const char* data);
    int sendGetReputation(const char* other, bool flag);
    int sendPointUserReputation(const char* other, int points, bool flag);
    int sendGetUserBestScore(const char* other, bool flag);
    int sendGetUserAvatar(const char* other, bool flag);
    int sendUploadUserAvatar(const char* data);
    int sendDelUserStoreData(const char* key);
    int sendGetUserInfo(const char* other, bool flag);
    /// Sends each field given (a text not null, a number not -1); nothing given is refused.
    int sendUpdateUserInfo(const char* email, int emailFlag, const char* country, const char* firstName,
                           const char* lastName, int sex, const char* birthday);
    /// A kind outside 0..2 returns 0 without telling the observer.
    int sendGetTrophyIcon(int trophy, int kind);
    /// The values are sent joined by "," (at most 255 bytes, else refused).
    int sendAwardTrophy(const int* values, int count);
    int sendGetGameTrophyList(int page);
    int sendGetUserGameTrophyList(int page, const char* other, bool flag);
    int sendGetAdvRSS(int page);
    int sendGetAdvAttachment(int a);
    int sendGetGameIcon(int page, const char* name);
    int sendSetUserState(int state);
    int sendGetGeneralConditions(const char* language);
    int sendGetChatWarning();
    int sendDownloadUserAvatar(const char* key);
    int sendDelUserAvatar(const char* key);
    int sendGetUserAvatarList();
    int sendAppleUserInfo(const char* udid, const char* d, bool free, const char* language);
    int sendGetOnlineUserCount();
    int sendDelayedNotification(const char* user, const char* site, int type, const char* const* users,
                                int userCount, int id, const char* extra);
    int sendGetPromoRss(const char* user, int y, int nid, const char* language);
    int sendGetPromoAttachment(const char* user, int a);

    void OnUpdateSuccess(int id) override;

    void setPassword(const char* text) { m_password = text ? text : ""; }
    const char* getPassword() const { return m_password.c_str(); }
    const char* getUserName() const { return m_userName.c_str(); }
    const char* getEmail() const { return m_email.c_str(); }
    bool getEmailFlag() const { return m_emailFlag; }
    const char* getCountry() const { return m_country.c_str(); }
    const char* getFirstName() const { return m_firstName.c_str(); }
    const char* getLastName() const { return m_lastName.c_str(); }
    const char* getBirthday() const { return m_birthday.c_str(); }
    bool getSex() const { return m_sex; }
    int getOnlineTime() const { return m_onlineTime; }
    int getTotalTrophy() const { return m_totalTrophy; }
    double getUserReputation() const { return m_reputation; }
    int getUserBadReputationCount() const { return m_badReputationCount; }
    int getUserGoodReputationCount() const { return m_goodReputationCount; }
    int getUserBestScore() const { return m_bestScore; }
    /// No handled reply sets it: always 0.
    int getUserTrophy() const { return m_userTrophy; }
    int getCurrentUserState() const { return m_currentUserState; }
    const char* getUserAvatarKey() const { return m_avatarKey.c_str(); }
    const char* getUserAvatarLastUpdate() const { return m_avatarLastUpdate.c_str(); }
    const char* getUserAvatarData() const { return m_avatarData.c_str(); }
    const char* getUserData() const { return m_userData.c_str(); }
    const char* getOtherUserName() const { return m_otherUserName.c_str(); }
    int getNumberUserGameList() const { return static_cast<int>(m_gameList.size()); }
    const char* getUserGamePID(int i) const;
    const char* getUserGameName(int i) const;
    int getUserGameTrophy(int i) const;
    int getNumberUserAvatarList() const { return static_cast<int>(m_avatarList.size()); }
    const char* getAvatarKey(int i) const;
    const char* getAvatarLastUpdate(int i) const;
    int getAvatarStatus(int i) const;

    // Values held without accessors of their own in the service's interface; read by the owner.

    const char* GetUserUIDReply() const { return m_userUIDReply.c_str(); }
    const char* GetTrophyIcon(int which) const
    {
        return which == 0 ? m_trophyIcon[0].c_str() : m_trophyIcon[1].c_str();
    }
    int GetTrophyIconKind() const { return m_trophyIconKind; }
    const char* GetGameIconName() const { return m_gameIconName.c_str(); }
    const char* GetGameIconKind() const { return m_gameIconKind.c_str(); }
    int GetGameIconValue() const { return m_gameIconValue; }
    const char* GetGeneralConditions(int which) const
    {
        return m_generalConditions[which == 0 ? 0 : 1].c_str();
    }
    const char* GetChatWarning() const { return m_chatWarning.c_str(); }
    int GetOnlineUserCount() const { return m_onlineUserCount; }
    const rss& GetAdvRss() const { return m_advRss; }
    const rss& GetPromoRss() const { return m_promoRss; }
    const char* GetAdvAttachment() const { return m_advAttachment.c_str(); }
    const char* GetPromoAttachment() const { return m_promoAttachment.c_str(); }

    /// Another user's avatar key (passed to request 101), avatar time and avatar data.
    std::string m_otherUserAvatarKey;
    std::string m_otherUserAvatarLastUpdate;
    std::string m_otherUserAvatarData;

private:
    struct GameEntry
    {
        std::string pid;
        std::string name;
        int trophy;
    };
    struct AvatarEntry
    {
        std::string key;
        std::string lastUpdate;
        int status;
    };

    void ReadProfile(const ZentraReplyFields& tokens, int offset);
    void ReadGameList(const ZentraReplyFields& tokens);
    void ReadAvatar(const ZentraReplyFields& tokens, bool prefix);
    void ReadFeed(rss& feed);

    std::string m_userName;
    std::string m_password;
    std::string m_email;
    bool m_emailFlag;
    std::string m_country;
    std::string m_firstName;
    std::string m_lastName;
    std::string m_birthday;
    bool m_sex;
    int m_onlineTime;
    int m_totalTrophy;
    double m_reputation;
    int m_badReputationCount;
    int m_goodReputationCount;
    int m_bestScore;
    int m_userTrophy;
    int m_currentUserState;
    std::string m_avatarKey;
    std::string m_avatarLastUpdate;
    std::string m_avatarData;
    std::string m_userData;
    std::string m_otherUserName;
    std::vector<GameEntry> m_gameList;
    std::vector<AvatarEntry> m_avatarList;
    std::string m_userUIDReply;
    std::string m_trophyIcon[2];
    int m_trophyIconKind;
    std::string m_gameIconName;
    std::string m_gameIconKind;
    int m_gameIconValue;
    std::string m_generalConditions[2];
    std::string m_chatWarning;
    int m_onlineUserCount;
    rss m_advRss;
    rss m_promoRss;
    std::string m_advAttachment;
    std::string m_promoAttachment;
};
