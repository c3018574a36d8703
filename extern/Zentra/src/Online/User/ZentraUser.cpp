/*
 * Builds the user-related web requests and stores their replies. Each send method checks its
 * arguments, writes a text of names and values separated by "|", and hands it to
 * ZentraRequest::Send together with its request number; bad arguments mostly go to Refuse instead.
 * When a reply arrives, OnUpdateSuccess uses the same number to choose which members to fill from
 * the text at m_replyCursor, then calls the base class. Many replies may concern another user,
 * which a leading "n" and name announce. The list getters read what the last list reply left
 * behind.
 */
#include "extern/Zentra/src/Online/User/ZentraUser.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraReplyFields.h"
#include "extern/Zentra/src/Online/Common/ZentraRequest.h"
#include "extern/Zentra/src/Online/Common/slim.h"

#include <cstring>

// Stands in the "u" field of the two requests that carry neither a user argument nor m_uid there:
// sendAppleUserInfo and sendGetOnlineUserCount.
const char* const ZentraUser::kMakerName = "Quillori";

namespace
{

// Each number is used twice: as the "f" field of the request text and as the id by which
// OnUpdateSuccess recognises the reply. Changing one therefore changes what is sent.
enum
{
    kChangeUserName = 14,
    kChangePassword = 50,
    kChangeEmail = 51,
    kRetrievalPassword = 52,
    kGetCountry = 53,
    kChangeCountry = 54,
    kGetUsedApp = 57,
    kGetUserUID = 58,
    kGetUserGameList = 63,
    kGetUserState = 64,
    kGetUserStoreData = 65,
    kSetUserStoreData = 66,
    kGetReputation = 67,
    kPointUserReputation = 68,
    kGetUserBestScore = 69,
    kGetUserAvatar = 70,
    kUploadUserAvatar = 71,
    kDelUserStoreData = 72,
    kGetUserInfo = 81,
    kUpdateUserInfo = 82,
    kGetTrophyIcon = 84,
    kAwardTrophy = 85,
    kGetGameTrophyList = 86,
    kGetUserGameTrophyList = 87,
    kGetAdvRSS = 88,
    kGetAdvAttachment = 89,
    kGetGameIcon = 90,
    kSetUserState = 97,
    kGetGeneralConditions = 98,
    kGetChatWarning = 99,
    kDownloadUserAvatar = 101,
    kDelUserAvatar = 102,
    kGetUserAvatarList = 103,
    kAppleUserInfo = 115,
    kGetOnlineUserCount = 116,
    kDelayedNotification = 126,
    kGetPromoRss = 204,
    kGetPromoAttachment = 205,
};

// Codes handed to Refuse in place of a request: the general one, the one of the device and
// notification requests, and the one for a missing user name in sendRetrievalPassword.
const int kRefused = -100;
const int kRefusedDevice = 98;
const int kRefusedNoUser = 46;

const std::size_t kNameLimit = 15;
const std::size_t kTextLimit = 127;
const std::size_t kAvatarLimit = 31;
const std::size_t kReputationLimit = 511;
const std::size_t kTrophyDigits = 7;
const std::size_t kGameIconKindLimit = 7;
const std::size_t kAwardListLimit = 255;
const int kTokenBufferSize = 4096;

// "un" or "n" and the other user, in the form that ends a request text with a "|" (after a "|").
const char* otherKey(bool flag)
{
    // The result is used as a format, so both forms must keep exactly one %s. After "u|7|", the
    // user "bob" gives "u|7|un|bob|" or "u|7|n|bob|".
    return flag ? "un|%s|" : "n|%s|";
}

// The same for the texts that stand without a final "|" before the other user.
const char* otherKeyAfterField(bool flag)
{
    // After "u|7", which has no closing "|", the user "bob" gives "u|7|un|bob|". Using the other
    // helper there would run the uid and the key together as "7un".
    return flag ? "|un|%s|" : "|n|%s|";
}

} // namespace

// The -1 values mean that no score or state has been read and no trophy icon asked for; a kind of
// -1 matches no branch when an icon reply is stored.
ZentraUser::ZentraUser()
    : m_emailFlag(false), m_sex(false), m_onlineTime(0), m_totalTrophy(0), m_reputation(0.0),
      m_badReputationCount(0), m_goodReputationCount(0), m_bestScore(-1), m_userTrophy(0),
      m_currentUserState(-1), m_trophyIconKind(-1), m_gameIconValue(0), m_onlineUserCount(0)
{
    LoadConfig();
    CreateHttp();
}

ZentraUser::~ZentraUser() = default;

// Account changes.

int ZentraUser::sendChangeUserName(const char* user, const char* password, const char* newName, bool flag)
{
    if (!user || !password || !newName)
        return ZentraRequest::Refuse(*this, kChangeUserName, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|p|%s|nu|%s|o|%d|", kChangeUserName, static_cast<int>(m_pxi), user, password,
                newName, flag ? 1 : 0);
    return request.Send(*this, kChangeUserName, false);
}

// A new password that differs from its repetition is refused here, before anything is sent; the
// request still carries both, as "np" and "vp".
int ZentraUser::sendChangePassword(const char* user, const char* password, const char* newPassword,
                                   const char* verify)
{
    if (!user || !password || !newPassword || !verify || std::strcmp(newPassword, verify) != 0)
        return ZentraRequest::Refuse(*this, kChangePassword, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|p|%s|np|%s|vp|%s|", kChangePassword, static_cast<int>(m_pxi), user, password,
                newPassword, verify);
    return request.Send(*this, kChangePassword, false);
}

// Leaves m_email as it is; that member is filled by the reply to sendGetUserInfo.
int ZentraUser::sendChangeEmail(const char* user, const char* password, const char* newEmail)
{
    if (!user || !password || !newEmail)
        return ZentraRequest::Refuse(*this, kChangeEmail, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|p|%s|ne|%s|", kChangeEmail, static_cast<int>(m_pxi), user, password,
                newEmail);
    return request.Send(*this, kChangeEmail, false);
}

// An empty name is refused like a null one, with a code of its own. The push form needs both push
// equal to 1 and a udid; with either missing, the plain form is sent and not refused.
int ZentraUser::sendRetrievalPassword(const char* user, int push, const char* udid)
{
    if (!user || !*user)
        return ZentraRequest::Refuse(*this, kRetrievalPassword, kRefusedNoUser);
    ZentraRequest request;
    if (push == 1 && udid)
        request.Add("f|%d|i|%d|u|%s|push|1|udid|%s|", kRetrievalPassword, static_cast<int>(m_pxi), user,
                    udid);
    else
        request.Add("f|%d|i|%d|u|%s|", kRetrievalPassword, static_cast<int>(m_pxi), user);
    return request.Send(*this, kRetrievalPassword, false);
}

// The "n" field is left out when name is null, while "nf" is always sent as 0 or 1. In the reply
// the country is the second token, after its key.
int ZentraUser::sendGetCountry(const char* user, const char* name, bool nf)
{
    if (!user)
        return ZentraRequest::Refuse(*this, kGetCountry, kRefused);
    ZentraRequest request;
    if (name)
        request.Add("f|%d|i|%d|u|%s|n|%s|nf|%d|", kGetCountry, static_cast<int>(m_pxi), user, name,
                    nf ? 1 : 0);
    else
        request.Add("f|%d|i|%d|u|%s|nf|%d|", kGetCountry, static_cast<int>(m_pxi), user, nf ? 1 : 0);
    return request.Send(*this, kGetCountry, false);
}

int ZentraUser::sendChangeCountry(const char* user, const char* password, const char* newCountry)
{
    if (!user || !password || !newCountry)
        return ZentraRequest::Refuse(*this, kChangeCountry, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|p|%s|nc|%s|", kChangeCountry, static_cast<int>(m_pxi), user, password,
                newCountry);
    return request.Send(*this, kChangeCountry, false);
}

// Profile and other users.

int ZentraUser::sendGetUsedApp(const char* user)
{
    // Without a user the request asks about m_uid, so this method has nothing to refuse.
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetUsedApp, static_cast<int>(m_pxi), user ? user : m_uid);
    return request.Send(*this, kGetUsedApp, false);
}

// The other user is required here, unlike in most requests of this group. The reply is kept whole
// in m_userUIDReply, not split into fields.
int ZentraUser::sendGetUserUID(const char* other, bool flag)
{
    if (!other)
        return ZentraRequest::Refuse(*this, kGetUserUID, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetUserUID, static_cast<int>(m_pxi), m_uid).Add(otherKey(flag), other);
    return request.Send(*this, kGetUserUID, false);
}

// Both numbers may be 0 but not negative. The text ends without "|" after "l", because the
// optional other user brings its own leading one.
int ZentraUser::sendGetUserGameList(const char* other, int d, int l, bool flag)
{
    if (d < 0 || l < 0)
        return ZentraRequest::Refuse(*this, kGetUserGameList, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|d|%d|l|%d", kGetUserGameList, static_cast<int>(m_pxi), m_uid, d, l);
    if (other)
        request.Add(otherKeyAfterField(flag), other);
    return request.Send(*this, kGetUserGameList, false);
}

namespace
{

// The requests "f|id|i|pxi|u|uid" followed by "|un|other|" or "|n|other|" when another user is given.
ZentraRequest aboutOtherUser(int id, int pxi, const char* uid, const char* other, bool flag)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s", id, pxi, uid);
    if (other)
        request.Add(otherKeyAfterField(flag), other);
    // With id 64, pxi 5, uid 7 and the user "bob" with flag false, the text is
    // "f|64|i|5|u|7|n|bob|"; with a null user it stops at "u|7" and asks about the uid itself.
    return request;
}

} // namespace

int ZentraUser::sendGetUserState(const char* other, bool flag)
{
    return aboutOtherUser(kGetUserState, static_cast<int>(m_pxi), m_uid, other, flag)
        .Send(*this, kGetUserState, false);
}

// The key is required, the other user optional. The reply does not repeat the key as far as
// OnUpdateSuccess reads it: m_userData holds the value of whichever key was answered last.
int ZentraUser::sendGetUserStoreData(const char* key, const char* other, bool flag)
{
    if (!key)
        return ZentraRequest::Refuse(*this, kGetUserStoreData, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|k|%s", kGetUserStoreData, static_cast<int>(m_pxi), m_uid, key);
    if (other)
        request.Add(otherKeyAfterField(flag), other);
    return request.Send(*this, kGetUserStoreData, false);
}

int ZentraUser::sendSetUserStoreData(const char* key, const char* data)
{
    if (!key)
        return ZentraRequest::Refuse(*this, kSetUserStoreData, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|k|%s|d|%s|", kSetUserStoreData, static_cast<int>(m_pxi), m_uid, key, data);
    return request.Send(*this, kSetUserStoreData, true);
}

int ZentraUser::sendGetReputation(const char* other, bool flag)
{
    return aboutOtherUser(kGetReputation, static_cast<int>(m_pxi), m_uid, other, flag)
        .Send(*this, kGetReputation, false);
}

// Accepts only 1 or 5 points, so 0 or 3 is refused. The other user is required and stands between
// the uid and the points: "u|7|n|bob|r|5|".
int ZentraUser::sendPointUserReputation(const char* other, int points, bool flag)
{
    if (!other || (points != 1 && points != 5))
        return ZentraRequest::Refuse(*this, kPointUserReputation, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kPointUserReputation, static_cast<int>(m_pxi), m_uid)
        .Add(otherKey(flag), other)
        .Add("r|%d|", points);
    return request.Send(*this, kPointUserReputation, false);
}

int ZentraUser::sendGetUserBestScore(const char* other, bool flag)
{
    return aboutOtherUser(kGetUserBestScore, static_cast<int>(m_pxi), m_uid, other, flag)
        .Send(*this, kGetUserBestScore, false);
}

// Does not use aboutOtherUser, because this text closes the uid with "|" even when no other user
// follows. ReadAvatar stores the reply.
int ZentraUser::sendGetUserAvatar(const char* other, bool flag)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetUserAvatar, static_cast<int>(m_pxi), m_uid);
    if (other)
        request.Add(otherKey(flag), other);
    return request.Send(*this, kGetUserAvatar, false);
}

int ZentraUser::sendUploadUserAvatar(const char* data)
{
    if (!data)
        return ZentraRequest::Refuse(*this, kUploadUserAvatar, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|d|%s|", kUploadUserAvatar, static_cast<int>(m_pxi), m_uid, data);
    return request.Send(*this, kUploadUserAvatar, true);
}

// Does not touch m_userData, which may still hold the value of the deleted key.
int ZentraUser::sendDelUserStoreData(const char* key)
{
    if (!key)
        return ZentraRequest::Refuse(*this, kDelUserStoreData, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|k|%s|", kDelUserStoreData, static_cast<int>(m_pxi), m_uid, key);
    return request.Send(*this, kDelUserStoreData, false);
}

int ZentraUser::sendGetUserInfo(const char* other, bool flag)
{
    return aboutOtherUser(kGetUserInfo, static_cast<int>(m_pxi), m_uid, other, flag)
        .Send(*this, kGetUserInfo, false);
}

// Sends only the fields that are given: null marks an unset text and -1 an unset number, so 0 and
// empty texts are sent as values. A call with nothing set is refused.
int ZentraUser::sendUpdateUserInfo(const char* email, int emailFlag, const char* country,
                                   const char* firstName, const char* lastName, int sex, const char* birthday)
{
    if (!email && emailFlag == -1 && !country && !firstName && !lastName && sex == -1 && !birthday)
        return ZentraRequest::Refuse(*this, kUpdateUserInfo, kRefused);
    ZentraRequest request;
    // No closing "|" here, as each field below brings a leading one. With country "FR" and sex 1
    // the text ends in "u|7|country|FR|sex|1".
    request.Add("f|%d|i|%d|u|%s", kUpdateUserInfo, static_cast<int>(m_pxi), m_uid);
    if (email)
        request.Add("|email|%s", email);
    if (emailFlag != -1)
        request.Add("|email_flag|%d", emailFlag);
    if (country)
        request.Add("|country|%s", country);
    if (firstName)
        request.Add("|firstname|%s", firstName);
    if (lastName)
        request.Add("|lastname|%s", lastName);
    if (sex != -1)
        request.Add("|sex|%d", sex);
    if (birthday)
        request.Add("|birthday|%s|", birthday);
    return request.Send(*this, kUpdateUserInfo, false);
}

// Trophies, feeds and icons.

int ZentraUser::sendGetTrophyIcon(int trophy, int kind)
{
    if (kind < 0 || kind > 2)
        return 0;
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|t|%d|rt|%d|", kGetTrophyIcon, static_cast<int>(m_pxi), m_uid, trophy, kind);
    int sent = request.Send(*this, kGetTrophyIcon, false);
    // Remembered because OnUpdateSuccess files the reply by this value and not by anything in the
    // reply. Let one icon request be answered before asking for another kind.
    if (sent)
        m_trophyIconKind = kind;
    return sent;
}

// Joins the numbers with commas: 3, 12 and 40 become "3,12,40". The limit counts the commas too:
// 64 numbers of three digits take 64 * 3 + 63 = 255 bytes and pass, 65 take 259 and are refused.
int ZentraUser::sendAwardTrophy(const int* values, int count)
{
    if (!values || count <= 0)
        return ZentraRequest::Refuse(*this, kAwardTrophy, kRefused);
    std::string list;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            list += ",";
        list += std::to_string(values[i]);
    }
    // A cut list would award other trophies than asked: a list over its 255 bytes is refused.
    if (list.size() > kAwardListLimit)
        return ZentraRequest::Refuse(*this, kAwardTrophy, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|t|%s|", kAwardTrophy, static_cast<int>(m_pxi), m_uid, list.c_str());
    return request.Send(*this, kAwardTrophy, false);
}

// Only -1 means no page; page 0 is sent as "p|0|". OnUpdateSuccess stores nothing from this reply
// and just passes its id to the base class.
int ZentraUser::sendGetGameTrophyList(int page)
{
    ZentraRequest request;
    if (page == -1)
        request.Add("f|%d|i|%d|u|%s|", kGetGameTrophyList, static_cast<int>(m_pxi), m_uid);
    else
        request.Add("f|%d|i|%d|u|%s|p|%d|", kGetGameTrophyList, static_cast<int>(m_pxi), m_uid, page);
    return request.Send(*this, kGetGameTrophyList, false);
}

// Both additions bring a leading "|", so either may be absent: page 2 and "bob" with flag true
// give "|p|2|un|bob|" after the uid.
int ZentraUser::sendGetUserGameTrophyList(int page, const char* other, bool flag)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s", kGetUserGameTrophyList, static_cast<int>(m_pxi), m_uid);
    if (page != -1)
        request.Add("|p|%d", page);
    if (other)
        request.Add(otherKeyAfterField(flag), other);
    return request.Send(*this, kGetUserGameTrophyList, false);
}

// The page follows the same -1 rule as in sendGetGameTrophyList. ReadFeed puts the reply into
// m_advRss.
int ZentraUser::sendGetAdvRSS(int page)
{
    ZentraRequest request;
    if (page == -1)
        request.Add("f|%d|i|%d|u|%s|", kGetAdvRSS, static_cast<int>(m_pxi), m_uid);
    else
        request.Add("f|%d|i|%d|u|%s|p|%d|", kGetAdvRSS, static_cast<int>(m_pxi), m_uid, page);
    return request.Send(*this, kGetAdvRSS, true);
}

int ZentraUser::sendGetAdvAttachment(int a)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|a|%d|", kGetAdvAttachment, static_cast<int>(m_pxi), m_uid, a);
    return request.Send(*this, kGetAdvAttachment, false);
}

// Page and name are independent of each other. The fixed part ends in "|", so here each addition
// closes itself: "p|0|" and then "pn|name|".
int ZentraUser::sendGetGameIcon(int page, const char* name)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetGameIcon, static_cast<int>(m_pxi), m_uid);
    if (page != -1)
        request.Add("p|%d|", page);
    if (name)
        request.Add("pn|%s|", name);
    return request.Send(*this, kGetGameIcon, false);
}

// Only the states 2 and 3 can be set. m_currentUserState does not follow; it changes with the
// reply to sendGetUserState.
int ZentraUser::sendSetUserState(int state)
{
    if (state != 2 && state != 3)
        return ZentraRequest::Refuse(*this, kSetUserState, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|a|%d|", kSetUserState, static_cast<int>(m_pxi), m_uid, state);
    return request.Send(*this, kSetUserState, false);
}

int ZentraUser::sendGetGeneralConditions(const char* language)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|l|%s|", kGetGeneralConditions, static_cast<int>(m_pxi), m_uid, language);
    return request.Send(*this, kGetGeneralConditions, true);
}

int ZentraUser::sendGetChatWarning()
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetChatWarning, static_cast<int>(m_pxi), m_uid);
    return request.Send(*this, kGetChatWarning, false);
}

// Avatars.

int ZentraUser::sendDownloadUserAvatar(const char* key)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|d|%s|", kDownloadUserAvatar, static_cast<int>(m_pxi), m_uid, key);
    return request.Send(*this, kDownloadUserAvatar, false);
}

// The entry stays in m_avatarList until sendGetUserAvatarList has been answered again.
int ZentraUser::sendDelUserAvatar(const char* key)
{
    if (!key)
        return ZentraRequest::Refuse(*this, kDelUserAvatar, kRefused);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|d|%s|", kDelUserAvatar, static_cast<int>(m_pxi), m_uid, key);
    return request.Send(*this, kDelUserAvatar, false);
}

int ZentraUser::sendGetUserAvatarList()
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetUserAvatarList, static_cast<int>(m_pxi), m_uid);
    return request.Send(*this, kGetUserAvatarList, false);
}

// Device, notifications and promotions.

int ZentraUser::sendAppleUserInfo(const char* udid, const char* d, bool free, const char* language)
{
    if (!udid || !d || !language)
        return ZentraRequest::Refuse(*this, kAppleUserInfo, kRefusedDevice);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|d|%s|udid|%s|s|%s|l|%s|", kAppleUserInfo, static_cast<int>(m_pxi), kMakerName,
                d, udid, free ? "free" : "full", language);
    return request.Send(*this, kAppleUserInfo, false);
}

int ZentraUser::sendGetOnlineUserCount()
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetOnlineUserCount, static_cast<int>(m_pxi), kMakerName);
    return request.Send(*this, kGetOnlineUserCount, false);
}

// Needs at least one receiver, and refuses a type above E_DELAYED_2.
int ZentraUser::sendDelayedNotification(const char* user, const char* site, int type,
                                        const char* const* users, int userCount, int id, const char* extra)
{
    if (!user || !site || !users || userCount <= 0 || type > E_DELAYED_2)
        return ZentraRequest::Refuse(*this, kDelayedNotification, kRefusedDevice);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|site|%s|pt|%d|id|%d|ul|", kDelayedNotification, static_cast<int>(m_pxi), user,
                site, type, id);
    // The receivers follow "ul|" directly, so "ann" and "bob" give "ul|ann,bob"; extra then has to
    // bring its own leading "|".
    request.AddJoined(users, userCount, ',');
    if (extra)
        request.Add("|extra|%s", extra);
    return request.Send(*this, kDelayedNotification, false);
}

// Carries no m_uid: the user is optional and, when given, comes last, after the "|" that closes
// the language. The reply goes to m_promoRss, apart from the feed of sendGetAdvRSS.
int ZentraUser::sendGetPromoRss(const char* user, int y, int nid, const char* language)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|y|%d|nid|%d|l|%s|", kGetPromoRss, static_cast<int>(m_pxi), y, nid, language);
    if (user)
        request.Add("u|%s|", user);
    return request.Send(*this, kGetPromoRss, true);
}

int ZentraUser::sendGetPromoAttachment(const char* user, int a)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|a|%d|", kGetPromoAttachment, static_cast<int>(m_pxi), a);
    if (user)
        request.Add("u|%s|", user);
    return request.Send(*this, kGetPromoAttachment, false);
}

// Replies.

void ZentraUser::ReadGameList(const ZentraReplyFields& tokens)
{
    // Emptied before the check, so an empty reply leaves no games of an earlier one behind.
    m_gameList.clear();
    if (tokens.Count() == 0)
        return;
    int first = 0;
    int number = tokens.Count();
    if (tokens.Is(0, "n"))
    {
        m_otherUserName = tokens.Text(1, kNameLimit);
        // The entries after the prefix are counted as one more than the tokens that carry them,
        // so the last entry reads as empty.
        first = 2;
        number = tokens.Count() - 1;
    }
    m_gameList.resize(static_cast<std::size_t>(number));
    for (int e = 0; e < number; ++e)
    {
        // Each entry is split again at "^": "12^Chess^3" gives pid "12", name "Chess" and trophy
        // 3.
        ZentraReplyFields fields(tokens.Text(first + e).c_str(), '^');
        GameEntry& entry = m_gameList[static_cast<std::size_t>(e)];
        entry.pid = fields.Text(0, kTextLimit);
        entry.name = fields.Text(1, kTextLimit);
        entry.trophy = fields.Int(2, kTrophyDigits);
    }
}

// The prefix moves the start past "n" and the name, and also selects which pair of members is
// written. "d|k1|t|99" sets the own key to "k1" and the time to "99"; "n|bob|d|k1|t|99" sets the
// other user's pair. A part that is missing leaves its member unchanged.
void ZentraUser::ReadAvatar(const ZentraReplyFields& tokens, bool prefix)
{
    int position = prefix ? 2 : 0;
    std::string& key = prefix ? m_otherUserAvatarKey : m_avatarKey;
    std::string& time = prefix ? m_otherUserAvatarLastUpdate : m_avatarLastUpdate;
    if (tokens.Is(position, "d"))
    {
        key = tokens.Text(position + 1, kAvatarLimit);
        position += 2;
    }
    else
        position += 1;
    if (tokens.Is(position, "t"))
        time = tokens.Text(position + 1, kAvatarLimit);
}

// Reads by position alone: names and values alternate, the values stand at odd places from 3 on,
// and the names are not checked. With the prefix "n|bob|" the offset is 2, so the user name is
// taken from 5 instead of 3. Another user's profile fills the same members as the own one;
// m_otherUserName tells whose it is.
void ZentraUser::ReadProfile(const ZentraReplyFields& tokens, int offset)
{
    m_userName = tokens.Text(3 + offset, kNameLimit);
    m_email = tokens.Text(5 + offset, kTextLimit);
    m_emailFlag = tokens.Int(7 + offset) != 0;
    m_country = tokens.Text(9 + offset, kTextLimit);
    m_avatarKey = tokens.Text(11 + offset, kTextLimit);
    m_avatarLastUpdate = tokens.Text(13 + offset, kTextLimit);
    // Shares its member with the reply to sendGetReputation, which reads it through Double instead
    // of Int.
    m_reputation = tokens.Int(15 + offset);
    m_firstName = tokens.Text(17 + offset, kTextLimit);
    m_lastName = tokens.Text(19 + offset, kTextLimit);
    m_sex = tokens.Int(21 + offset) != 0;
    m_birthday = tokens.Text(23 + offset, kTextLimit);
    m_onlineTime = tokens.Int(25 + offset);
    m_totalTrophy = tokens.Int(27 + offset);
}

void ZentraUser::ReadFeed(rss& feed)
{
    slim::XmlDocument document;
    // The nodes read before a parse failure stay in the document: a feed cut off or holding an
    // element left open still gives the items read up to there.
    if (!document.loadFromMemory(m_replyCursor, static_cast<std::size_t>(ZT_API_STRLEN(m_replyCursor))))
        ZT_DEBUG_OUT("ZentraUser: the feed reply did not parse to its end");
    // Looked up even after a failed parse, so that the part which was read can still be used.
    const slim::XmlNode* root = document.findChild("rss");
    if (!root)
    {
        ZT_DEBUG_OUT("ZentraUser: the feed reply holds no rss element");
        return;
    }
    // Reset only once an rss element is found: a reply without one keeps the previous feed, and a
    // new feed never mixes with old items.
    feed = rss();
    feed.read(root);
}

// Splits the reply once for all cases and keeps an unsplit copy for those that store it whole.
// Cases that use GetNextResponseToken read from the reply itself, in order, and not from the split
// tokens.
void ZentraUser::OnUpdateSuccess(int id)
{
    ZentraReplyFields tokens(m_replyCursor, '|');
    const std::string rest = m_replyCursor ? m_replyCursor : "";
    const bool prefix = tokens.Is(0, "n");
    // Where the payload starts: "hello" has it at token 0, "n|bob|hello" at token 2.
    const int offset = prefix ? 2 : 0;
    switch (id)
    {
    case kGetUserGameList:
    case kGetUserState:
    case kGetUserStoreData:
    case kGetReputation:
    case kGetUserBestScore:
    case kGetUserAvatar:
    case kGetUserInfo:
        // Cleared first, so that after one of these replies an empty name means the data is about
        // the own user.
        m_otherUserName.clear();
        if (prefix)
            m_otherUserName = tokens.Text(1, kNameLimit);
        break;
    default:
        break;
    }
    switch (id)
    {
    case kGetCountry:
        m_country = tokens.Text(1, kTextLimit);
        break;
    case kGetUserUID:
        m_userUIDReply = rest;
        break;
    case kGetUserGameList:
        ReadGameList(tokens);
        break;
    case kGetUserState:
        // Reset so that a reply without a "t" field reads as -1 and not as the state of an earlier
        // request. "t|3" gives 3; "n|bob|t|2" gives 2 and the name "bob".
        m_currentUserState = -1;
        if (tokens.Is(0, "n") || tokens.Is(0, "un"))
        {
            // Needed for the "un" form, which the prefix test above does not recognise.
            m_otherUserName = tokens.Text(1, kNameLimit);
            if (tokens.Is(2, "t"))
                m_currentUserState = tokens.Int(3);
        }
        else if (tokens.Is(0, "t"))
            m_currentUserState = tokens.Int(1);
        break;
    case kGetUserStoreData:
        m_userData = tokens.Text(offset);
        break;
    case kGetReputation:
    {
        // One token holds three values separated by commas: "4.5,2,9" gives reputation 4.5, 2 bad
        // and 9 good points.
        ZentraReplyFields fields(tokens.Text(offset, kReputationLimit).c_str(), ',');
        m_reputation = fields.Double(0);
        m_badReputationCount = fields.Int(1);
        m_goodReputationCount = fields.Int(2);
        break;
    }
    case kGetUserBestScore:
        m_bestScore = tokens.Int(offset);
        break;
    case kGetUserAvatar:
        ReadAvatar(tokens, prefix);
        break;
    case kGetUserInfo:
        ReadProfile(tokens, offset);
        break;
    case kGetTrophyIcon:
        if (m_trophyIconKind == 0)
            m_trophyIcon[0] = rest;
        else if (m_trophyIconKind == 1)
            m_trophyIcon[1] = rest;
        else if (m_trophyIconKind == 2)
        {
            // Kind 2 brings both icons in one reply, as names and values in turn; the first value
            // belongs to index 1 and the second to index 0. The other kinds are the icon text
            // alone.
            m_trophyIcon[1] = tokens.Text(1);
            m_trophyIcon[0] = tokens.Text(3);
        }
        break;
    case kGetAdvRSS:
        ReadFeed(m_advRss);
        break;
    case kGetPromoRss:
        ReadFeed(m_promoRss);
        break;
    case kGetAdvAttachment:
        m_advAttachment = rest;
        break;
    case kGetPromoAttachment:
        m_promoAttachment = rest;
        break;
    case kGetGameIcon:
        // The values stand at 1, 3 and 5, each after its name; the names are not checked.
        m_gameIconName = tokens.Text(1);
        m_gameIconKind = tokens.Text(3, kGameIconKindLimit);
        m_gameIconValue = tokens.Int(5);
        break;
    case kGetGeneralConditions:
    {
        std::vector<char> token(kTokenBufferSize);
        // Every call takes the next token, so the order of these tests is the order of the reply:
        // "d", its text, "t", its text. Swapping them or adding a call between them would shift
        // all that follows.
        if (std::strcmp(GetNextResponseToken(token.data(), token.size()), "d") == 0)
            m_generalConditions[0] = GetNextResponseToken(token.data(), token.size());
        if (std::strcmp(GetNextResponseToken(token.data(), token.size()), "t") == 0)
            m_generalConditions[1] = GetNextResponseToken(token.data(), token.size());
        break;
    }
    case kGetChatWarning:
        m_chatWarning = rest;
        break;
    case kDownloadUserAvatar:
        // This id is not in the group that clears m_otherUserName, so a reply about the own avatar
        // leaves that name as it was.
        if (!tokens.Is(0, "n"))
            m_avatarData = tokens.Text(0);
        else
        {
            m_otherUserName = tokens.Text(1, kNameLimit);
            m_otherUserAvatarData = tokens.Text(2);
        }
        break;
    case kGetUserAvatarList:
        m_avatarList.clear();
        // One entry per token, each split at "^": "k1^99^1|k2^98^0" gives two avatars, the first
        // with key "k1", update "99" and status 1.
        m_avatarList.resize(static_cast<std::size_t>(tokens.Count()));
        for (int i = 0; i < tokens.Count(); ++i)
        {
            ZentraReplyFields fields(tokens.Text(i, kTextLimit).c_str(), '^');
            AvatarEntry& entry = m_avatarList[static_cast<std::size_t>(i)];
            entry.key = fields.Text(0, kAvatarLimit);
            entry.lastUpdate = fields.Text(1, kAvatarLimit);
            entry.status = fields.Int(2);
        }
        break;
    case kGetOnlineUserCount:
        m_onlineUserCount = GetNextResponseIntToken();
        break;
    default:
        break;
    }
    // Comes last, so the base class is told of the success when the members already hold the new
    // data.
    ZentraWebComponent::OnUpdateSuccess(id);
}

// Lists.

const char* ZentraUser::getUserGamePID(int i) const
{
    return i >= 0 && i < getNumberUserGameList() ? m_gameList[static_cast<std::size_t>(i)].pid.c_str()
                                                 : nullptr;
}

const char* ZentraUser::getUserGameName(int i) const
{
    return i >= 0 && i < getNumberUserGameList() ? m_gameList[static_cast<std::size_t>(i)].name.c_str()
                                                 : nullptr;
}

// Returns -1 outside the list, so a game with 0 can be told from a wrong index.
int ZentraUser::getUserGameTrophy(int i) const
{
    return i >= 0 && i < getNumberUserGameList() ? m_gameList[static_cast<std::size_t>(i)].trophy : -1;
}

// Null outside the list; like the game texts, the pointer ends with the next reply that refills
// its list.
const char* ZentraUser::getAvatarKey(int i) const
{
    return i >= 0 && i < getNumberUserAvatarList() ? m_avatarList[static_cast<std::size_t>(i)].key.c_str()
                                                   : nullptr;
}

const char* ZentraUser::getAvatarLastUpdate(int i) const
{
    return i >= 0 && i < getNumberUserAvatarList()
               ? m_avatarList[static_cast<std::size_t>(i)].lastUpdate.c_str()
               : nullptr;
}

// Returns 0 outside the list, which an entry can hold as well, so compare the index with
// getNumberUserAvatarList first.
int ZentraUser::getAvatarStatus(int i) const
{
    return i >= 0 && i < getNumberUserAvatarList() ? m_avatarList[static_cast<std::size_t>(i)].status : 0;
}
