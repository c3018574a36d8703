#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include <string>
#include <vector>

/// The online service's mailbox: per-type message counts (74), received headers (75), reading (76)
/// and deleting (78) received messages, sending a message (77), and the same for the messages the
/// player sent (91 to 94). Keeps the last count table, header list and message body. Main thread
/// only.
class ZentraMessage : public ZentraWebComponent
{
public:
    /// Number of message types (bits 1, 2, 4, 8, 16, 32) and counters per type.
    static const int kTypeCount = 6;
    static const int kCountColumns = 3;

    ZentraMessage();
    ~ZentraMessage() override;

    /// Request 74; types -1 sends neither "t" nor "r"; bit 32 is never in the type list.
    int SendGetMessageCount(int types, int r);
    /// Request 75; types -1 sends no "t".
    int SendGetMessageHeader(int types, int r, int a, int c);
    int SendReadMessage(int id);
    /// Request 77. Type 8 needs a recipient and sends "l" and "o" empty; any other type needs a
    /// recipient, l and a non-empty o, and type 1 is refused. Refusals tell the observer
    /// OnRequestFailure(77, -100) and return 0. level -1 sends no "level".
    int SendOnlineMessage(const char* recipient, int type, const char* l, const char* o, int level,
                          bool flag);
    int SendDeleteMessage(int id);
    int SendGetMySentMessageCount();
    int SendGetMySentMessageHeader(int a, int c);
    int SendReadMySentMessage(int id);
    int SendDelMySentMessage(int id);

    void OnUpdateSuccess(int id) override;

    /// The counter of a type of exactly 1, 2, 4, 8, 16 or 32 and a column 0 to 2; -1 otherwise.
    int getMsgCount(int type, int column) const;
    int getMySentMsgCount() const { return m_mySentCount; }
    int getMsgListCount() const { return m_listCount; }
    int getMsgID(int i) const;
    int getMsgType(int i) const;
    const char* getMsgTitle(int i) const;
    const char* getMsgSender(int i) const;
    const char* getMsgSenderNumber(int i) const;
    const char* getMsgCreatedTime(int i) const;
    int getMsgReadState(int i) const;
    const char* getMsgDesUserNumberList(int i) const;
    const char* getMsgDesUserNameList(int i) const;
    /// Element k of message i's recipients' numbers or names, as a new text of at most 15 bytes
    /// (delete[] by the caller); null for an invalid list, index or element.
    char* getMsgDesUserNumber(int i, int k) const;
    char* getMsgDesUserName(int i, int k) const;
    int getCurrentMsgID() const { return m_currentMsgId; }
    /// The first index holding the current message id, or -1.
    int getCurrentMsgPosition() const;
    const char* getMsgBody() const { return m_body.c_str(); }

private:
    enum EListKind
    {
        E_LIST_NONE,
        E_LIST_RECEIVED,
        E_LIST_SENT
    };

    struct Header
    {
        int id;
        int type;
        std::string title;
        std::string sender;
        std::string senderNumber;
        std::string createdTime;
        bool read;
        std::string desUserNumbers;
        std::string desUserNames;
    };

    const Header* At(int i) const;
    void ReadHeaders(EListKind kind);
    static char* ListElement(const std::string& list, int k);

    int m_counts[kTypeCount][kCountColumns];
    int m_mySentCount;
    int m_listCount;
    EListKind m_listKind;
    std::vector<Header> m_headers;
    int m_currentMsgId;
    std::string m_body;
};
