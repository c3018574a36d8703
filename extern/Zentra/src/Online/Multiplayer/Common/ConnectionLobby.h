#pragma once

#include "extern/Zentra/src/Online/Multiplayer/Common/Connection.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/LobbyVersion.h"

class CLobbyParameterAndQuery;
class DataPacketLobby;

/// The lobby's connection: every packet travels behind a two-byte big-endian length, at most 4096
/// bytes follow a prefix, and one request operation builds and queues each lobby request. Texts
/// given with a length are written with that length; a length outside 0..32767 or a null text
/// writes an empty field. Main thread only.
class ConnectionLobby : public Connection
{
public:
    /// Message types the connection sends on its own.
    enum
    {
        kEstablishConnection = 1,
        kFinishConnection = 3,
        kKeepAlive = 9
    };

    ConnectionLobby(const char* host, int port);
    ~ConnectionLobby() override;

    void sendData() override;
    /// One step of the two-step receive: the length prefix, then the body; a complete body is
    /// queued as a new packet. At most one socket read per call.
    int receiveDataLen() override;
    /// Resets the receive steps, queues message 1 and notes the request time.
    void sendEstablishConnectionPackage() override;
    /// Queues message 3.
    void sendFinishConnectionPackage() override;

    // Requests (message types in brackets).

    /// [134] The id is sent as 32 bits.
    void sendLobbyLoginPackage(long id, char* name, short nameLen, unsigned char flag, int version);
    /// [135] The first argument is not sent.
    void sendCreateLobbyPackage(int, char* name, unsigned char flag1, unsigned char flag2, int playerLimit,
                                char* text, int textLen, char* playerText, int playerTextLen,
                                CLobbyParameterAndQuery* params, int version);
    /// [13, 96, 128] The first argument is not sent; count 0 goes as 1, a negative first index as 0.
    void sendGetLobbyListPackage(int, int callerId, int first, unsigned char count,
                                 CLobbyParameterAndQuery* query, unsigned char option, LobbyVersion version);
    /// [52, 97, 130]
    void sendGetLobbyForName(char* name, LobbyVersion version);
    /// [54, 99, 132] The filter block and option byte go with version 2 only.
    void sendGetLobbyForFriend(int callerId, unsigned char selector, unsigned char count, char* names,
                               int namesLen, CLobbyParameterAndQuery* query, unsigned char option,
                               LobbyVersion version);
    /// [15]
    void sendJoinLobbyPackage(int lobbyId, unsigned char flag, char* playerText, int len);
    /// [103]
    void sendJoinPredefinedLobbyPackage(char* name, int nameLen, char* text, int textLen, int value,
                                        CLobbyParameterAndQuery* conditions, CLobbyParameterAndQuery* values);
    /// [19]
    void sendLeaveLobbyPackage();
    /// [22]
    void sendGetLobbyInfo(int lobbyId, bool withPlayers);
    /// [24]
    void sendKickOutPackage(char* playerName);
    /// [33] Without a list nothing follows the blob.
    void sendSetGameParameter(char* text, short len, CLobbyParameterAndQuery* params);
    /// [36]
    void sendSetUserParameter(char* text, short len);
    /// [39]
    void sendSetPlayerStatusPackage(unsigned char status);
    /// [42]
    void sendLunchLobbyGamePackage();
    /// [45]
    void sendRejoinLobbyPackage(int lobbyId);
    /// [56]
    void sendAutoMatchPackage(char* text1, int len1, char* text2, int len2, int value1, int value2,
                              unsigned short value3);
    /// [74]
    void sendCancelAutoMatchPackage();
    /// [101]
    void sendGetPlayerCounter();
    /// [105]
    void sendRankedGamePackage(char* text1, int len1, char* text2, int len2, unsigned short mode);
    /// [107]
    void sendCreateTeamPackage(short value, char* text1, int len1, char* text2, int len2, int version);
    /// [109]
    void sendJoinTeamPackage(char* teamName, char* playerText, int len);
    /// [114]
    void sendLeaveTeamPackage();
    /// [118] text1 is written first.
    void sendStartGameAsTeamPackage(short value, char* text2, int len2, char* text1, int len1,
                                    CLobbyParameterAndQuery* first, CLobbyParameterAndQuery* second);
    /// [120] As sendStartGameAsTeamPackage.
    void sendStartGameAsSinglePackage(short value, char* text2, int len2, char* text1, int len1,
                                      CLobbyParameterAndQuery* first, CLobbyParameterAndQuery* second);

    /// Time of the establish packet or of the last request, in milliseconds.
    int m_iRequestTime;

private:
    void sendStartGamePackage(int type, short value, char* text2, int len2, char* text1, int len1,
                              CLobbyParameterAndQuery* first, CLobbyParameterAndQuery* second);
    /// Packs and queues a built packet.
    void queue(DataPacketLobby* packet);
};
