#pragma once

#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"

/// The lobby's packet: a growable byte buffer (4096 bytes, doubled as needed) with room for the
/// length prefix at its start. While built, m_iPos is the write position (from 2); once loaded with
/// setMessageBody it is the read position (from 0). Byte-length and wide strings are not part of
/// the lobby protocol and answer false. Not thread-safe.
class DataPacketLobby : public DataPacket
{
public:
    static const int kInitialBufferSize = 4096;

    DataPacketLobby();
    ~DataPacketLobby() override;
    DataPacketLobby(const DataPacketLobby&) = delete;
    DataPacketLobby& operator=(const DataPacketLobby&) = delete;

    bool addByte(unsigned char value) override;
    bool getByte(unsigned char& value) override;
    bool addInt(int value) override;
    bool getInt(int& value) override;
    bool addFloat(float value) override;
    bool getFloat(float& value) override;
    bool addShort(short value) override;
    bool getShort(short& value) override;
    bool addByteLenString(char const* text, unsigned char length) override;
    bool getByteLenString(char*& text, unsigned char& length) override;
    bool addByteLenWideString(wchar_t const* text, unsigned char length) override;
    bool getByteLenWideString(wchar_t*& text, unsigned char& length) override;
    bool addQueryString(char const* bytes, short length) override;
    bool addShortLenString(char const* text, short length) override;
    /// A negative length, or one longer than the valid bytes left, is refused (text untouched).
    bool getShortLenString(char*& text, short& length) override;
    bool addShortLenWideString(wchar_t const* text, unsigned char length) override;
    bool getShortLenWideString(wchar_t*& text, unsigned char& length) override;
    /// Null data or a negative length writes the length 0.
    bool addBlob(char* data, short length) override;
    /// Bounded by the valid bytes; a length of 0 gives an empty text.
    bool getBlob(char*& data, short& length) override;
    void addPacket(DataPacket* packet) override;
    void getPacket(DataPacket*& packet) override;
    void packMessage() override;
    int getMessageLen() override { return m_iMessageLen; }
    unsigned char* getMessageBody() override { return m_pBuffer; }
    void setMessageBody(unsigned char* bytes, int length) override;
    DataPacket* getNextPacket() override { return m_pNextPacket; }
    void setNextPacket(DataPacket* packet) override { m_pNextPacket = packet; }
    int getDataType() override { return m_iDataType; }
    void setDataType(int type) override { m_iDataType = type; }
    int getPort() override { return m_iPort; }
    void setPort(int port) override { m_iPort = port; }
    char* getIP() override { return m_pIP; }
    void setIP(char* address) override;
    bool IsSendByTcp() override { return m_iDataType == 1 || m_iDataType == 3; }
    bool IsSendByUdp() override { return m_iDataType == 2; }
    void Packet2String(char* out, int& length) override;
    int String2Packet(char* text, int length) override;
    /// Bytes 0x01 and 0x02, then the type as an int.
    void InitMessage(int type) override;
    /// The int at the read position; 0 when fewer than four bytes remain.
    int GetMessageType() override;
    void InitMMOMessage(short type) override;
    int GetMMOMessageType() override;

    int getBufferSize() const { return m_iBufferSize; }
    int getPosition() const { return m_iPos; }

private:
    /// Grows the buffer by doubling until `needed` more bytes fit at m_iPos.
    bool Reserve(int needed);
    /// Grows the buffer by doubling until it holds `size` bytes.
    bool GrowTo(int size);
    void PutShort(short value);
    /// Bytes left to read at m_iPos.
    int Remaining() const { return m_iMessageLen - m_iPos; }

    int m_iBufferSize;
    unsigned char* m_pBuffer;
    int m_iPos;
    int m_iMessageLen;
    DataPacket* m_pNextPacket;
    int m_iDataType;
    int m_iPort;
    char* m_pIP;
};
