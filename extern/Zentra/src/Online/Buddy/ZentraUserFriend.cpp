/*
 * Asks the online service about the player's friends and keeps the last answer for reading by
 * index. Each send method builds a text of "|"-separated keys and values and hands it to the
 * request with its own number. On success OnUpdateSuccess gets a number back and picks the parser,
 * which fills m_friends and m_count from m_replyCursor. The getters all go through At, so they
 * find no friend until a list request has succeeded.
 */
#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"
#include "extern/Zentra/src/Online/Common/ZentraReplyFields.h"
#include "extern/Zentra/src/Online/Common/ZentraRequest.h"

namespace
{

// Each number serves twice, as the "f" value in the request and as the id given to Send.
// OnUpdateSuccess compares its id with the same constants, so both uses must stay equal.
const int kAddFriend = 59;
const int kDelFriend = 60;
const int kGetFriends = 61;
const int kConfirmFriend = 62;
const int kGetFriendsCount = 73;

const std::size_t kTextLimit = 127;
const std::size_t kLanguageLimit = 2;
const std::size_t kAvatarLimit = 31;
const std::size_t kFriendTokenLimit = 511;
const std::size_t kReputationLimit = 255;
const std::size_t kCountLimit = 7;
const std::size_t kMessageLimit = 250;

// Returns a whole format piece, not a bare key, so it has to go to Add together with the other
// user's text: "bob" becomes "un|bob|" or "n|bob|".
const char* otherKey(bool flag)
{
    return flag ? "un|%s|" : "n|%s|";
}

} // namespace

ZentraUserFriend::ZentraUserFriend() : m_count(0)
{
    LoadConfig();
    CreateHttp();
}

ZentraUserFriend::~ZentraUserFriend() = default;

int ZentraUserFriend::sendAddUserFriend(const char* other, const char* message, bool flag)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kAddFriend, static_cast<int>(m_pxi), m_uid).Add(otherKey(flag), other);
    // A null message leaves the "m" pair out, while an empty one still sends the pair. The cut
    // counts bytes: of a 300-byte message the first 250 go out.
    if (message)
        request.Add("m|%s|", std::string(message).substr(0, kMessageLimit).c_str());
    return request.Send(*this, kAddFriend, false);
}

int ZentraUserFriend::sendDelUserFriend(const char* other, bool flag)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kDelFriend, static_cast<int>(m_pxi), m_uid).Add(otherKey(flag), other);
    return request.Send(*this, kDelFriend, false);
}

// Both numbers are sent as given, with no range check. Here "c" carries the entry count, while in
// request 62 it carries the yes or no answer.
int ZentraUserFriend::sendGetUserFriends(int start, int count)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|a|%d|c|%d|", kGetFriends, static_cast<int>(m_pxi), m_uid, start, count);
    return request.Send(*this, kGetFriends, false);
}

int ZentraUserFriend::sendConfirmUserFriend(const char* other, int accept, bool flag)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kConfirmFriend, static_cast<int>(m_pxi), m_uid)
        .Add(otherKey(flag), other)
        .Add("c|%d|", accept != 0 ? 1 : 0);
    return request.Send(*this, kConfirmFriend, false);
}

int ZentraUserFriend::sendGetUserFriendsCount()
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetFriendsCount, static_cast<int>(m_pxi), m_uid);
    return request.Send(*this, kGetFriendsCount, false);
}

void ZentraUserFriend::ClearList()
{
    m_friends.clear();
    m_count = 0;
}

// Field 1 of the reply is the number of friends and the friends begin at field 3, so a count of 2
// reads fields 3 and 4. Clearing first means that an empty or refused reply leaves no older
// friends behind.
void ZentraUserFriend::ReadList()
{
    ClearList();
    ZentraReplyFields tokens(m_replyCursor, '|');
    if (tokens.Count() == 0)
        return;
    int count = tokens.Int(1, kCountLimit);
    // Each friend needs at least one byte of the reply: a count beyond its length, or below 0, is
    // malformed and leaves the list empty.
    if (count < 0 || count > ZT_API_STRLEN(m_replyCursor))
    {
        ZT_DEBUG_OUT("ZentraUserFriend: friend count %d refused for a reply of %d bytes", count,
                     ZT_API_STRLEN(m_replyCursor));
        return;
    }
    m_friends.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // One friend is a "^" list inside a "|" field, and its field 3 is in turn a comma list:
        // "4.5,1,9" means reputation 4.5, bad count 1 and good count 9.
        ZentraReplyFields fields(tokens.Text(3 + i, kFriendTokenLimit).c_str(), '^');
        ZentraReplyFields reputation(fields.Text(3, kReputationLimit).c_str(), ',');
        Friend& f = m_friends[static_cast<std::size_t>(i)];
        f.userNumber = fields.Text(0, kTextLimit);
        f.name = fields.Text(1, kTextLimit);
        f.country = fields.Text(2, kTextLimit);
        f.reputation = reputation.Double(0);
        f.badReputationCount = reputation.Int(1);
        f.goodReputationCount = reputation.Int(2);
        f.totalTrophyScore = fields.Int(4);
        f.state = fields.Int(5);
        f.currentGame = fields.Text(6, kTextLimit);
        f.trophy = fields.Int(7);
        f.language = fields.Text(8, kLanguageLimit);
        f.avatarKey = fields.Text(9, kAvatarLimit);
        f.avatarLastUpdate = fields.Text(10, kAvatarLimit);
    }
    m_count = count;
}

// Replies to add, delete and confirm leave the kept list alone, so a change shows only after the
// list is fetched again. The base handler runs last and finds the list already updated.
void ZentraUserFriend::OnUpdateSuccess(int id)
{
    if (id == kGetFriends)
        ReadList();
    else if (id == kGetFriendsCount)
    {
        // The old entries go because they may not match the new count. After a reply of 12,
        // m_count is 12 while m_friends is empty.
        ClearList();
        ZentraReplyFields tokens(m_replyCursor, '|');
        // The count is taken as sent; every getter tests its index against it, so a negative
        // count only means no friend can be read.
        m_count = tokens.Int(0, kCountLimit);
    }
    ZentraWebComponent::OnUpdateSuccess(id);
}

// Both upper bounds are needed: after a count-only reply m_count can be 12 with nothing stored,
// and index 0 must still give null. The test for a negative index comes before the cast, which
// would turn -1 into a huge unsigned number.
const ZentraUserFriend::Friend* ZentraUserFriend::At(int i) const
{
    if (i < 0 || i >= m_count || static_cast<std::size_t>(i) >= m_friends.size())
        return nullptr;
    return &m_friends[static_cast<std::size_t>(i)];
}

const char* ZentraUserFriend::GetUserNumber(int i) const
{
    const Friend* f = At(i);
    return f ? f->userNumber.c_str() : nullptr;
}

const char* ZentraUserFriend::GetName(int i) const
{
    const Friend* f = At(i);
    return f ? f->name.c_str() : nullptr;
}

const char* ZentraUserFriend::GetCountry(int i) const
{
    const Friend* f = At(i);
    return f ? f->country.c_str() : nullptr;
}

double ZentraUserFriend::GetReputation(int i) const
{
    const Friend* f = At(i);
    return f ? f->reputation : -1.0;
}

int ZentraUserFriend::GetBadReputationCount(int i) const
{
    const Friend* f = At(i);
    return f ? f->badReputationCount : -1;
}

int ZentraUserFriend::GetGoodReputationCount(int i) const
{
    const Friend* f = At(i);
    return f ? f->goodReputationCount : -1;
}

int ZentraUserFriend::GetTotalTrophyScore(int i) const
{
    const Friend* f = At(i);
    return f ? f->totalTrophyScore : -1;
}

int ZentraUserFriend::GetState(int i) const
{
    const Friend* f = At(i);
    return f ? f->state : -1;
}

const char* ZentraUserFriend::GetCurrentGame(int i) const
{
    const Friend* f = At(i);
    return f ? f->currentGame.c_str() : nullptr;
}

int ZentraUserFriend::GetTrophy(int i) const
{
    const Friend* f = At(i);
    return f ? f->trophy : -1;
}

const char* ZentraUserFriend::GetLanguage(int i) const
{
    const Friend* f = At(i);
    return f ? f->language.c_str() : nullptr;
}

const char* ZentraUserFriend::GetAvatarKey(int i) const
{
    const Friend* f = At(i);
    return f ? f->avatarKey.c_str() : nullptr;
}

const char* ZentraUserFriend::GetAvatarLastUpdate(int i) const
{
    const Friend* f = At(i);
    return f ? f->avatarLastUpdate.c_str() : nullptr;
}
