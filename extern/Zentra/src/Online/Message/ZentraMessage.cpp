/*
 * Builds the mailbox requests and keeps what the latest replies held. Each Send method passes a
 * record and its request number to ZentraRequest, and OnUpdateSuccess uses that number to choose
 * how the reply is split and where it is stored, before the base handling runs. Received and sent
 * headers share one list: loading either replaces the other, and m_listKind tells the getters
 * which fields are meaningful. Texts returned as const char* belong to this object and last until
 * the reply that replaces them.
 */
#include "extern/Zentra/src/Online/Message/ZentraMessage.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraReplyFields.h"
#include "extern/Zentra/src/Online/Common/ZentraRequest.h"

#include <cstring>

namespace
{

const int kGetCount = 74;
const int kGetHeader = 75;
const int kRead = 76;
const int kSend = 77;
const int kDelete = 78;
const int kGetMySentCount = 91;
const int kGetMySentHeader = 92;
const int kReadMySent = 93;
const int kDelMySent = 94;
const int kInvitationType = 8;

const std::size_t kTextLimit = 127;
const std::size_t kHeaderTokenLimit = 255;
const std::size_t kCountTokenLimit = 31;
const std::size_t kCounterLimit = 7;
const std::size_t kMySentCountLimit = 15;
const std::size_t kRecipientLimit = 15;
const std::size_t kTypeListLimit = 63;

// The position of a bit here is also its row in m_counts, so the order has to match the order of
// the rows in the count reply.
const int kTypeBits[ZentraMessage::kTypeCount] = {1, 2, 4, 8, 16, 32};

// The set bits of types among the first `bits` message types, ascending, joined by ",".
std::string typeList(int types, int bits)
{
    // With types 13 and bits 5 the result is "1,4,8". The longest possible list, "1,2,4,8,16,32",
    // has 13 characters, well under the cut at the end. If no known bit is set, the list is empty.
    std::string list;
    for (int b = 0; b < bits; ++b)
    {
        if (types & kTypeBits[b])
        {
            if (!list.empty())
                list += ",";
            list += std::to_string(kTypeBits[b]);
        }
    }
    return list.substr(0, kTypeListLimit);
}

} // namespace

ZentraMessage::ZentraMessage()
    : m_counts{}, m_mySentCount(0), m_listCount(0), m_listKind(E_LIST_NONE), m_currentMsgId(-1)
{
    LoadConfig();
    CreateHttp();
}

ZentraMessage::~ZentraMessage() = default;

int ZentraMessage::SendGetMessageCount(int types, int r)
{
    ZentraRequest request;
    // -1 has all bits set, so without this test it would go out as a full type list instead of no
    // list.
    if (types == -1)
        request.Add("f|%d|i|%d|u|%s|", kGetCount, static_cast<int>(m_pxi), m_uid);
    else
        request.Add("f|%d|i|%d|u|%s|t|%s|r|%d|", kGetCount, static_cast<int>(m_pxi), m_uid,
                    typeList(types, 5).c_str(), r);
    return request.Send(*this, kGetCount, false);
}

int ZentraMessage::SendGetMessageHeader(int types, int r, int a, int c)
{
    ZentraRequest request;
    if (types == -1)
        request.Add("f|%d|i|%d|u|%s|r|%d|a|%d|c|%d|", kGetHeader, static_cast<int>(m_pxi), m_uid, r, a, c);
    else
        request.Add("f|%d|i|%d|u|%s|t|%s|r|%d|a|%d|c|%d|", kGetHeader, static_cast<int>(m_pxi), m_uid,
                    typeList(types, 6).c_str(), r, a, c);
    return request.Send(*this, kGetHeader, false);
}

int ZentraMessage::SendReadMessage(int id)
{
    // Set before the reply arrives, and kept if the request fails; until then getMsgBody still
    // gives the body read before.
    m_currentMsgId = id;
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|m|%d|", kRead, static_cast<int>(m_pxi), m_uid, id);
    return request.Send(*this, kRead, false);
}

int ZentraMessage::SendOnlineMessage(const char* recipient, int type, const char* l, const char* o, int level,
                                     bool flag)
{
    bool accepted;
    // For this type the caller's l and o are ignored and may be null. They are replaced by empty
    // texts because the record below formats both with %s.
    if (type == kInvitationType)
    {
        accepted = recipient != nullptr;
        l = "";
        o = "";
    }
    else
        accepted = recipient && l && type != 1 && o && *o;
    if (!accepted)
        return ZentraRequest::Refuse(*this, kSend, -100);
    ZentraRequest request;
    // flag picks the key under which the recipient is sent: "un" when true, "n" when false.
    request.Add("f|%d|i|%d|u|%s|t|%d|l|%s|o|%s|", kSend, static_cast<int>(m_pxi), m_uid, type, l, o)
        .Add(flag ? "un|%s|" : "n|%s|", recipient);
    if (level != -1)
        request.Add("level|%d|", level);
    return request.Send(*this, kSend, false);
}

// Neither this call nor its reply touches the stored headers: the deleted message stays in the
// list until headers are requested again.
int ZentraMessage::SendDeleteMessage(int id)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|m|%d|", kDelete, static_cast<int>(m_pxi), m_uid, id);
    return request.Send(*this, kDelete, false);
}

int ZentraMessage::SendGetMySentMessageCount()
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", kGetMySentCount, static_cast<int>(m_pxi), m_uid);
    return request.Send(*this, kGetMySentCount, false);
}

// The reply overwrites the list of received headers, if that is the one held.
int ZentraMessage::SendGetMySentMessageHeader(int a, int c)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|a|%d|c|%d|", kGetMySentHeader, static_cast<int>(m_pxi), m_uid, a, c);
    return request.Send(*this, kGetMySentHeader, false);
}

int ZentraMessage::SendReadMySentMessage(int id)
{
    m_currentMsgId = id;
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|m|%d|", kReadMySent, static_cast<int>(m_pxi), m_uid, id);
    return request.Send(*this, kReadMySent, false);
}

int ZentraMessage::SendDelMySentMessage(int id)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|m|%d|", kDelMySent, static_cast<int>(m_pxi), m_uid, id);
    return request.Send(*this, kDelMySent, false);
}

// Token 1 holds the number of messages and the messages start at token 3, each split at "^". The
// old list is dropped first, so an empty reply or a negative count leaves an empty list of the new
// kind.
void ZentraMessage::ReadHeaders(EListKind kind)
{
    m_headers.clear();
    m_listCount = 0;
    m_listKind = kind;
    ZentraReplyFields tokens(m_replyCursor, '|');
    if (tokens.Count() == 0)
        return;
    int count = tokens.Int(1);
    if (count < 0)
    {
        ZT_DEBUG_OUT("ZentraMessage: header count %d refused", count);
        return;
    }
    // Messages past the last token of the reply are empty; only those the reply carries are
    // stored, so a count far beyond the reply's tokens costs no memory.
    int carried = tokens.Count() > 3 ? tokens.Count() - 3 : 0;
    // With 5 tokens and a count of 10, two messages are carried and stored, while m_listCount
    // still becomes 10; At supplies an empty header for indexes 2 to 9.
    int stored = count < carried ? count : carried;
    m_headers.resize(static_cast<std::size_t>(stored));
    for (int i = 0; i < stored; ++i)
    {
        ZentraReplyFields fields(tokens.Text(3 + i, kHeaderTokenLimit).c_str(), '^');
        Header& h = m_headers[static_cast<std::size_t>(i)];
        h.id = fields.Int(0);
        h.type = 0;
        h.read = false;
        // The two layouts differ. Received: id, type, title, sender, sender number, time, read
        // flag. Sent: id, title, recipient numbers, recipient names, time. A sent message has no
        // type or read flag, hence the values set above.
        if (kind == E_LIST_RECEIVED)
        {
            h.type = fields.Int(1);
            h.title = fields.Text(2, kTextLimit);
            h.sender = fields.Text(3, kTextLimit);
            h.senderNumber = fields.Text(4, kTextLimit);
            h.createdTime = fields.Text(5, kTextLimit);
            h.read = fields.Int(6) != 0;
        }
        else
        {
            h.title = fields.Text(1, kTextLimit);
            h.desUserNumbers = fields.Text(2, kTextLimit);
            h.desUserNames = fields.Text(3, kTextLimit);
            h.createdTime = fields.Text(4, kTextLimit);
        }
    }
    m_listCount = count;
}

void ZentraMessage::OnUpdateSuccess(int id)
{
    ZentraReplyFields tokens(m_replyCursor, '|');
    switch (id)
    {
    case kGetCount:
        // Cleared first, so an empty reply gives zero for every counter.
        std::memset(m_counts, 0, sizeof(m_counts));
        for (int row = 0; row < kTypeCount && tokens.Count() > 0; ++row)
        {
            // The row follows from the token's position; field 0 is skipped unchecked. A second
            // token "2^7^3^10" makes getMsgCount(2, 0) return 7.
            ZentraReplyFields fields(tokens.Text(row, kCountTokenLimit).c_str(), '^');
            for (int column = 0; column < kCountColumns; ++column)
                m_counts[row][column] = fields.Int(1 + column, kCounterLimit);
        }
        break;
    case kGetHeader:
        ReadHeaders(E_LIST_RECEIVED);
        break;
    case kGetMySentHeader:
        ReadHeaders(E_LIST_SENT);
        break;
    case kRead:
    case kReadMySent:
        // The text is kept unsplit, so a "|" inside a body survives. Received and sent messages
        // share this one body.
        m_body = m_replyCursor ? m_replyCursor : "";
        break;
    case kGetMySentCount:
        m_mySentCount = tokens.Int(0, kMySentCountLimit);
        break;
    default:
        break;
    }
    ZentraWebComponent::OnUpdateSuccess(id);
}

int ZentraMessage::getMsgCount(int type, int column) const
{
    if (column < 0 || column >= kCountColumns)
        return -1;
    for (int row = 0; row < kTypeCount; ++row)
    {
        // The type has to equal a single bit: 16 finds row 4, while a combination such as 3 finds
        // none.
        if (kTypeBits[row] == type)
            return m_counts[row][column];
    }
    return -1;
}

const ZentraMessage::Header* ZentraMessage::At(int i) const
{
    // Stands for messages that were counted but not carried by the reply, so callers need to check
    // for null only. The values follow the member order of Header and have to change with it.
    static const Header kEmpty{0, 0, "", "", "", "", false, "", ""};
    if (i < 0 || i >= m_listCount)
        return nullptr;
    if (static_cast<std::size_t>(i) >= m_headers.size())
        return &kEmpty;
    return &m_headers[static_cast<std::size_t>(i)];
}

int ZentraMessage::getMsgID(int i) const
{
    const Header* h = At(i);
    return h ? h->id : -1;
}

int ZentraMessage::getMsgType(int i) const
{
    const Header* h = At(i);
    // The check of the kind matters: sent headers store type 0, which would otherwise look like a
    // real answer.
    return h && m_listKind == E_LIST_RECEIVED ? h->type : -1;
}

const char* ZentraMessage::getMsgTitle(int i) const
{
    const Header* h = At(i);
    return h ? h->title.c_str() : nullptr;
}

const char* ZentraMessage::getMsgSender(int i) const
{
    const Header* h = At(i);
    return h && m_listKind == E_LIST_RECEIVED ? h->sender.c_str() : nullptr;
}

const char* ZentraMessage::getMsgSenderNumber(int i) const
{
    const Header* h = At(i);
    return h && m_listKind == E_LIST_RECEIVED ? h->senderNumber.c_str() : nullptr;
}

const char* ZentraMessage::getMsgCreatedTime(int i) const
{
    const Header* h = At(i);
    return h ? h->createdTime.c_str() : nullptr;
}

int ZentraMessage::getMsgReadState(int i) const
{
    const Header* h = At(i);
    // 0 stands for unread, but also for a sent message or an invalid index.
    return h && m_listKind == E_LIST_RECEIVED && h->read ? 1 : 0;
}

const char* ZentraMessage::getMsgDesUserNumberList(int i) const
{
    const Header* h = At(i);
    return h && m_listKind == E_LIST_SENT ? h->desUserNumbers.c_str() : nullptr;
}

const char* ZentraMessage::getMsgDesUserNameList(int i) const
{
    const Header* h = At(i);
    return h && m_listKind == E_LIST_SENT ? h->desUserNames.c_str() : nullptr;
}

// Splits the list anew on each call. For "11,22,33", k 1 gives a new text "22" and k 3 gives null.
char* ZentraMessage::ListElement(const std::string& list, int k)
{
    ZentraReplyFields elements(list.c_str(), ',');
    if (k < 0 || k >= elements.Count())
        return nullptr;
    return ZT_API_STRNEW(elements.Text(k, kRecipientLimit).c_str());
}

char* ZentraMessage::getMsgDesUserNumber(int i, int k) const
{
    const char* list = getMsgDesUserNumberList(i);
    // The null test has to come first, as ListElement takes a std::string, which must not be built
    // from a null pointer.
    return list ? ListElement(list, k) : nullptr;
}

char* ZentraMessage::getMsgDesUserName(int i, int k) const
{
    const char* list = getMsgDesUserNameList(i);
    return list ? ListElement(list, k) : nullptr;
}

int ZentraMessage::getCurrentMsgPosition() const
{
    for (int i = 0; i < m_listCount; ++i)
    {
        // At cannot return null here, since i stays below m_listCount. Ids alone are compared, so
        // the result is meaningful when the list held is of the same kind as the message last
        // read.
        if (At(i)->id == m_currentMsgId)
            return i;
        // Every message past the stored ones is empty with id 0.
        if (static_cast<std::size_t>(i) >= m_headers.size())
            return m_currentMsgId == 0 ? i : -1;
    }
    return -1;
}
