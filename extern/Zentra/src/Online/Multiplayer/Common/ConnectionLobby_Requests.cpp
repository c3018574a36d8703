/*
 * Turns each lobby request into a packet and queues it. A request allocates a DataPacketLobby,
 * sets its message type, appends its fields and hands it to queue, which packs it and gives it to
 * addOutgoingPacket; from there the connection owns it. Fields carry no names, so the order of the
 * add calls is the message format and must not change on one side alone. Requests without fields
 * go through queueSimpleMessage instead. No request reports back whether its packet was sent or
 * dropped.
 */
#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacketLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"

#include <climits>

namespace
{

// Message type numbers as sent, so they are fixed by the protocol and not free to renumber. The
// search types are in kSearchTypes because they depend on the version.
enum
{
    kJoinLobby = 15,
    kLeaveLobby = 19,
    kLobbyInfo = 22,
    kKickOut = 24,
    kSetGameParameter = 33,
    kSetUserParameter = 36,
    kSetPlayerStatus = 39,
    kLaunchLobbyGame = 42,
    kRejoinLobby = 45,
    kAutoMatch = 56,
    kCancelAutoMatch = 74,
    kPlayerCounter = 101,
    kJoinPredefinedLobby = 103,
    kRankedGame = 105,
    kCreateTeam = 107,
    kJoinTeam = 109,
    kLeaveTeam = 114,
    kStartGameAsTeam = 118,
    kStartGameAsSingle = 120,
    kLobbyLogin = 134,
    kCreateLobby = 135
};

// Types of the three searches by version: list, for name, for friend.
const int kSearchTypes[3][3] = {{13, 52, 54}, {96, 97, 99}, {128, 130, 132}};

// Picks the row of kSearchTypes. A value other than the two named ones falls back to row 0, so the
// index stays within the table.
int versionIndex(LobbyVersion version)
{
    return version == LOBBY_VERSION_1 ? 1 : version == LOBBY_VERSION_2 ? 2 : 0;
}

// Guards the casts to short below: 32767 passes, while 32768 would turn negative when narrowed.
bool fitsShort(int length)
{
    return length >= 0 && length <= SHRT_MAX;
}

// A blob of the given length; a null text or a length that does not fit 16 bits is sent empty.
void addBlobOf(DataPacketLobby& packet, char* text, int length)
{
    if (!text || !fitsShort(length))
    {
        // A null text is an ordinary empty field and is not logged; only a real text dropped for
        // its length is.
        if (text)
            ZT_DEBUG_OUT("ConnectionLobby: a blob of %d bytes is sent empty", length);
        // The empty field is still written, so the fields after it keep their place.
        packet.addBlob(nullptr, 0);
        return;
    }
    packet.addBlob(text, static_cast<short>(length));
}

// For texts that come without a length: the length is measured here and then checked like a given
// one.
void addTextBlob(DataPacketLobby& packet, char* text)
{
    addBlobOf(packet, text, ZT_API_STRLEN(text));
}

// The packed block of a list, or the single byte 0 for no list or an empty block.
void addBlock(DataPacketLobby& packet, CLobbyParameterAndQuery* list)
{
    int length = 0;
    // PackParameter reports the size through length and returns an array that this function must
    // free.
    char* block = list ? list->PackParameter(length) : nullptr;
    // addQueryString puts no length in front, so nothing added here tells the reader where the
    // block ends. A block over 32767 bytes is also replaced by the single 0.
    if (block && fitsShort(length) && length > 0)
        packet.addQueryString(block, static_cast<short>(length));
    else
        packet.addByte(0);
    // Frees the block on both paths, sent or not; deleting null does nothing.
    delete[] block;
}

} // namespace

void ConnectionLobby::sendLobbyLoginPackage(long id, char* name, short nameLen, unsigned char flag,
                                            int version)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kLobbyLogin);
    // The game identifier is 32 bits on the wire whatever the width of long.
    packet->addInt(static_cast<int>(id));
    // The name is not measured here, so nameLen must be its true byte count.
    packet->addShortLenString(name, nameLen);
    packet->addByte(flag);
    packet->addInt(version);
    queue(packet);
}

void ConnectionLobby::sendCreateLobbyPackage(int, char* name, unsigned char flag1, unsigned char flag2,
                                             int playerLimit, char* text, int textLen, char* playerText,
                                             int playerTextLen, CLobbyParameterAndQuery* params, int version)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kCreateLobby);
    int nameLength = ZT_API_STRLEN(name);
    if (fitsShort(nameLength))
        packet->addShortLenString(name, static_cast<short>(nameLength));
    packet->addByte(flag1);
    packet->addByte(flag2);
    // Only 16 bits travel, so the limit must fit a short: 65537 would go out as 1.
    packet->addShort(static_cast<short>(playerLimit));
    addBlobOf(*packet, text, textLen);
    addBlobOf(*packet, playerText, playerTextLen);
    // Writes at least one byte even for a null list, which keeps the version in its place behind
    // it.
    addBlock(*packet, params);
    packet->addInt(version);
    queue(packet);
}

void ConnectionLobby::sendGetLobbyListPackage(int, int callerId, int first, unsigned char count,
                                              CLobbyParameterAndQuery* query, unsigned char option,
                                              LobbyVersion version)
{
    DataPacketLobby* packet = new DataPacketLobby();
    // Column 0 is the list search: LOBBY_VERSION_1 gives type 96 and LOBBY_VERSION_2 gives 128.
    packet->InitMessage(kSearchTypes[versionIndex(version)][0]);
    packet->addInt(callerId);
    packet->addByte(count == 0 ? 1 : count);
    packet->addInt(first < 0 ? 0 : first);
    addBlock(*packet, query);
    // Sent for every version, unlike the option in sendGetLobbyForFriend.
    packet->addByte(option);
    queue(packet);
}

void ConnectionLobby::sendGetLobbyForName(char* name, LobbyVersion version)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kSearchTypes[versionIndex(version)][1]);
    // These three zeros have the same widths as the caller id, count and first index of
    // sendGetLobbyListPackage; a search by name has no values for them.
    packet->addInt(0);
    packet->addByte(0);
    packet->addInt(0);
    addTextBlob(*packet, name);
    queue(packet);
}

void ConnectionLobby::sendGetLobbyForFriend(int callerId, unsigned char selector, unsigned char count,
                                            char* names, int namesLen, CLobbyParameterAndQuery* query,
                                            unsigned char option, LobbyVersion version)
{
    int index = versionIndex(version);
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kSearchTypes[index][2]);
    packet->addInt(callerId);
    packet->addByte(count);
    // Stands where the list search sends its first index; this search has no such argument.
    packet->addInt(0);
    packet->addByte(selector);
    // The count goes out a second time, directly in front of the names.
    packet->addByte(count);
    // The names go as raw bytes without a length, so namesLen must cover all of them together.
    if (names && namesLen > 0 && fitsShort(namesLen))
        packet->addQueryString(names, static_cast<short>(namesLen));
    // Rows 0 and 1 end after the names, so types 54 and 99 carry neither block nor option.
    if (index == 2)
    {
        addBlock(*packet, query);
        packet->addByte(option);
    }
    queue(packet);
}

void ConnectionLobby::sendJoinLobbyPackage(int lobbyId, unsigned char flag, char* playerText, int len)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kJoinLobby);
    packet->addInt(lobbyId);
    packet->addByte(flag);
    // Written even when playerText is null, as an empty blob.
    addBlobOf(*packet, playerText, len);
    queue(packet);
}

void ConnectionLobby::sendJoinPredefinedLobbyPackage(char* name, int nameLen, char* text, int textLen,
                                                     int value, CLobbyParameterAndQuery* conditions,
                                                     CLobbyParameterAndQuery* values)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kJoinPredefinedLobby);
    addBlobOf(*packet, name, nameLen);
    addBlobOf(*packet, text, textLen);
    // Narrowed to 16 bits, so the value must fit a short.
    packet->addShort(static_cast<short>(value));
    // The conditions come before the values. Each list writes at least one byte, so two null lists
    // go as two 0 bytes and the second cannot be taken for the first.
    addBlock(*packet, conditions);
    addBlock(*packet, values);
    queue(packet);
}

void ConnectionLobby::sendLeaveLobbyPackage()
{
    // No lobby id is sent. queueSimpleMessage packs and queues by itself, so queue is not called.
    queueSimpleMessage(kLeaveLobby);
}

void ConnectionLobby::sendGetLobbyInfo(int lobbyId, bool withPlayers)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kLobbyInfo);
    packet->addInt(lobbyId);
    packet->addByte(withPlayers ? 1 : 0);
    queue(packet);
}

void ConnectionLobby::sendKickOutPackage(char* playerName)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kKickOut);
    int length = ZT_API_STRLEN(playerName);
    if (fitsShort(length))
        packet->addShortLenString(playerName, static_cast<short>(length));
    queue(packet);
}

void ConnectionLobby::sendSetGameParameter(char* text, short len, CLobbyParameterAndQuery* params)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kSetGameParameter);
    addBlobOf(*packet, text, len);
    // A null list writes nothing here, while a list that packs to nothing still writes the byte 0.
    // Leaving the field out shifts nothing because it is the last one.
    if (params)
        addBlock(*packet, params);
    queue(packet);
}

void ConnectionLobby::sendSetUserParameter(char* text, short len)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kSetUserParameter);
    // A negative len fails the range check in addBlobOf and is sent as an empty blob.
    addBlobOf(*packet, text, len);
    queue(packet);
}

void ConnectionLobby::sendSetPlayerStatusPackage(unsigned char status)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kSetPlayerStatus);
    // Passed on as given, with no range check.
    packet->addByte(status);
    queue(packet);
}

void ConnectionLobby::sendLunchLobbyGamePackage()
{
    queueSimpleMessage(kLaunchLobbyGame);
}

void ConnectionLobby::sendRejoinLobbyPackage(int lobbyId)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kRejoinLobby);
    // The id is the only field; the flag and player text of sendJoinLobbyPackage are not repeated.
    packet->addInt(lobbyId);
    queue(packet);
}

void ConnectionLobby::sendAutoMatchPackage(char* text1, int len1, char* text2, int len2, int value1,
                                           int value2, unsigned short value3)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kAutoMatch);
    addBlobOf(*packet, text1, len1);
    // Two fixed shorts of -1 sit between the texts; the caller cannot set them.
    packet->addShort(-1);
    packet->addShort(-1);
    addBlobOf(*packet, text2, len2);
    packet->addInt(value1);
    packet->addInt(value2);
    // The cast keeps the 16 bits: 40000 becomes -25536 as a short, and a reader taking it as
    // unsigned gets 40000 back.
    packet->addShort(static_cast<short>(value3));
    queue(packet);
}

void ConnectionLobby::sendCancelAutoMatchPackage()
{
    queueSimpleMessage(kCancelAutoMatch);
}

void ConnectionLobby::sendGetPlayerCounter()
{
    queueSimpleMessage(kPlayerCounter);
}

void ConnectionLobby::sendRankedGamePackage(char* text1, int len1, char* text2, int len2, unsigned short mode)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kRankedGame);
    addBlobOf(*packet, text1, len1);
    addBlobOf(*packet, text2, len2);
    // Keeps the bit pattern of the unsigned mode, as with value3 in sendAutoMatchPackage.
    packet->addShort(static_cast<short>(mode));
    queue(packet);
}

void ConnectionLobby::sendCreateTeamPackage(short value, char* text1, int len1, char* text2, int len2,
                                            int version)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kCreateTeam);
    addBlobOf(*packet, text1, len1);
    addBlobOf(*packet, text2, len2);
    // The value follows both texts on the wire although it is the first argument.
    packet->addShort(value);
    packet->addInt(version);
    queue(packet);
}

void ConnectionLobby::sendJoinTeamPackage(char* teamName, char* playerText, int len)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(kJoinTeam);
    // The player text goes before the team name, the reverse of the argument order.
    addBlobOf(*packet, playerText, len);
    addTextBlob(*packet, teamName);
    queue(packet);
}

void ConnectionLobby::sendLeaveTeamPackage()
{
    queueSimpleMessage(kLeaveTeam);
}

// Shared body of the two start requests, which differ only in the message type. The text pairs
// have the same types, so swapping them in a call still compiles but exchanges the fields sent.
void ConnectionLobby::sendStartGamePackage(int type, short value, char* text2, int len2, char* text1,
                                           int len1, CLobbyParameterAndQuery* first,
                                           CLobbyParameterAndQuery* second)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(type);
    addBlobOf(*packet, text1, len1);
    addBlobOf(*packet, text2, len2);
    packet->addShort(value);
    // Each list leaves at least a 0 byte, so a null first list does not move the second into its
    // place.
    addBlock(*packet, first);
    addBlock(*packet, second);
    queue(packet);
}

void ConnectionLobby::sendStartGameAsTeamPackage(short value, char* text2, int len2, char* text1, int len1,
                                                 CLobbyParameterAndQuery* first,
                                                 CLobbyParameterAndQuery* second)
{
    // Arguments pass through in the same order; the swap to text1 first happens in
    // sendStartGamePackage.
    sendStartGamePackage(kStartGameAsTeam, value, text2, len2, text1, len1, first, second);
}

void ConnectionLobby::sendStartGameAsSinglePackage(short value, char* text2, int len2, char* text1, int len1,
                                                   CLobbyParameterAndQuery* first,
                                                   CLobbyParameterAndQuery* second)
{
    sendStartGamePackage(kStartGameAsSingle, value, text2, len2, text1, len1, first, second);
}
