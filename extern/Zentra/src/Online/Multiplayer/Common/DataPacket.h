#pragma once

/// A lobby message as built and read field by field. Integers travel big-endian, floats
/// little-endian; a finished packet starts with a two-byte big-endian length prefix. Results of
/// the add and get operations: true on success. Texts and buffers returned by the get operations
/// are new arrays owned by the caller (delete[]); a nested packet returned by getPacket is owned by
/// the caller (delete).
class DataPacket
{
public:
    virtual ~DataPacket() = default;

    virtual bool addByte(unsigned char value) = 0;
    virtual bool getByte(unsigned char& value) = 0;
    virtual bool addInt(int value) = 0;
    virtual bool getInt(int& value) = 0;
    virtual bool addFloat(float value) = 0;
    virtual bool getFloat(float& value) = 0;
    virtual bool addShort(short value) = 0;
    virtual bool getShort(short& value) = 0;
    virtual bool addByteLenString(char const* text, unsigned char length) = 0;
    virtual bool getByteLenString(char*& text, unsigned char& length) = 0;
    virtual bool addByteLenWideString(wchar_t const* text, unsigned char length) = 0;
    virtual bool getByteLenWideString(wchar_t*& text, unsigned char& length) = 0;
    /// Appends the bytes alone, without a length.
    virtual bool addQueryString(char const* bytes, short length) = 0;
    /// Appends a 16-bit length and the bytes; an empty or absent text writes nothing.
    virtual bool addShortLenString(char const* text, short length) = 0;
    virtual bool getShortLenString(char*& text, short& length) = 0;
    virtual bool addShortLenWideString(wchar_t const* text, unsigned char length) = 0;
    virtual bool getShortLenWideString(wchar_t*& text, unsigned char& length) = 0;
    virtual bool addBlob(char* /*data*/, short /*length*/) { return false; }
    virtual bool getBlob(char*& /*data*/, short& /*length*/) { return false; }
    /// Appends another packet's valid bytes behind a 16-bit length.
    virtual void addPacket(DataPacket* packet) = 0;
    /// Reads a nested packet into a new packet; null when it is not all there.
    virtual void getPacket(DataPacket*& packet) = 0;
    /// Closes a built packet: the valid bytes end at the write position, the prefix is written.
    virtual void packMessage() = 0;
    virtual int getMessageLen() = 0;
    virtual unsigned char* getMessageBody() = 0;
    /// Loads received bytes (those after the length prefix) and reads from their start.
    virtual void setMessageBody(unsigned char* bytes, int length) = 0;
    virtual DataPacket* getNextPacket() = 0;
    virtual void setNextPacket(DataPacket* packet) = 0;
    virtual int getDataType() = 0;
    virtual void setDataType(int type) = 0;
    virtual int getPort() = 0;
    virtual void setPort(int port) = 0;
    virtual char* getIP() = 0;
    virtual void setIP(char* address) = 0;
    virtual bool IsSendByTcp() = 0;
    virtual bool IsSendByUdp() = 0;
    /// Writes the valid bytes behind a 16-bit big-endian count into out (which holds at least
    /// getMessageLen() + 2 bytes); length receives the bytes written.
    virtual void Packet2String(char* out, int& length) = 0;
    /// Loads a serialisation made by Packet2String of length bytes; returns the bytes taken, or -1
    /// when it is malformed.
    virtual int String2Packet(char* text, int length) = 0;
    virtual void InitMessage(int /*type*/) {}
    virtual int GetMessageType() { return -1; }
    virtual void InitMMOMessage(short /*type*/) {}
    virtual int GetMMOMessageType() { return -1; }
};
