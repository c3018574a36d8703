#pragma once

/// What the HTTP transport asks of its owner: the request bytes to send and a place for the
/// response. The transport reads the request while it sends, so the bytes stay untouched until the
/// exchange is over. Not deleted through this interface.
class ZentraSocketObserver
{
public:
    /// The request bytes.
    virtual const char* GetRequestData() = 0;
    /// The number of request bytes.
    virtual int GetRequestLength() = 0;
    /// The final response body (length bytes; the owner copies it).
    virtual void SetResponseData(const char* data, int length) = 0;
    /// Progress: bytes of response received so far (0 after a receive error).
    virtual void SetResponseLen(int length) = 0;

protected:
    ~ZentraSocketObserver() = default;
};
