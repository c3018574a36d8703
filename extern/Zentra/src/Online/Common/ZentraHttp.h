#pragma once

#include "extern/Zentra/src/Online/Common/ZentraSocketObserver.h"

class ZentraSocket;

/// The online library's HTTP/1.1 client: writes one GET or form POST request at a time, runs it over
/// its own polled socket and keeps the delivered body. Main thread only.
class ZentraHttp : public ZentraSocketObserver
{
public:
    /// Size of the request head buffer (a whole GET request, or a POST head).
    static const int kHeadSize = 1024;
    /// Urls are shorter than this.
    static const int kMaxUrlSize = 256;

    /// The server host may carry a port ("host:port"); without one the connection goes to port 80.
    /// The three texts are copied; null stays null.
    ZentraHttp(const char* serverHost, const char* scriptVersion, const char* scriptPath);
    virtual ~ZentraHttp();

    const char* GetRequestData() override;
    int GetRequestLength() override;
    void SetResponseData(const char* data, int length) override;
    void SetResponseLen(int length) override;

    /// The last delivered body (zero-terminated after its length), or null.
    virtual char* GetResponse() { return m_response; }
    virtual int GetResponseLen() { return m_responseLen; }

    /// Writes and starts "GET url?query HTTP/1.1" with a Host field. Returns 1 when the request was
    /// started, 0 when it was refused (null or over-long url, control characters or blanks in the
    /// url or query, request over the head buffer); a refused request changes nothing.
    virtual int sendByGetWithNoVer(const char* url, const char* query);
    /// The same with "&v=" and the script version appended to the query.
    virtual int sendByGet(const char* url, const char* query);
    /// Writes and starts a form POST whose body is the given text followed by "&v=" and the script
    /// version (the caller's text is not changed). Returns 1 when started, 0 when refused.
    virtual int sendByPost(const char* url, const char* body);
    /// One step of the exchange; call once per frame.
    virtual void UpdateRequest();
    /// Abandons the exchange and forgets the request and the response.
    virtual void Cancel();
    virtual bool IsInProgress();
    virtual bool IsErrorOccurred();
    virtual bool IsSendByPost() { return m_isPost; }
    virtual void Start();

    ZentraSocket* GetSocket() const { return m_socket; }

private:
    /// Copies the host of the url (the text between "//" and the next "/") into `host`; false when
    /// the url cannot be used in a request line.
    bool CheckUrl(const char* url, char (&host)[kMaxUrlSize], const char* caller);
    int SendGet(const char* url, const char* query, bool withVersion);
    void FreeResponse();

    ZentraSocket* m_socket;
    char m_head[kHeadSize];
    char* m_response;
    int m_responseLen;
    char* m_server_address;
    char* m_php_script_version;
    char* m_php_address;
    char* m_postBuffer;
    int m_postLen;
    bool m_isPost;
};
