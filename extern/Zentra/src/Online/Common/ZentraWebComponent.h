#pragma once

#include "extern/Zentra/src/Online/Common/ZentraComponent.h"

#include <cstddef>

class ZentraHttp;

/// Base of the web-service components: sends one "|" request record at a time, encoded as the form
/// "b=<encoded>&v=<scripts' version>", to the web-service URL over its own ZentraHttp, polls the
/// exchange once per frame and tells the observer the outcome at most once: success, failure,
/// time-out or network error (a reply that is neither success nor error ends silently). Main thread only.
class ZentraWebComponent : public ZentraComponent
{
public:
    /// A GET still running this long after it was sent is cancelled and reported as a time-out.
    /// A POST never times out: it runs until it ends or is cancelled.
    static const int kRequestTimeoutMs = 18000;
    /// Size of the envelope buffer ("b=" and the encoded request).
    static const int kEnvelopeSize = 4096;
    /// Size of the buffers through which the reply head is read.
    static const int kHeadTokenSize = 4096;
    /// Size of the buffers of the integer and string token readers.
    static const int kTokenSize = 256;

    ZentraWebComponent();
    ~ZentraWebComponent() override;

    /// Polls the request in flight: one transport step, then the time-out or the outcome.
    void Update() override;
    /// Sends the request text by GET. Returns 1 when it went out; 0 when it was refused before
    /// sending (no URL, request too long, refused by the HTTP client), in which case the observer
    /// has already been told OnNetworkError. A send while a request is in flight replaces it.
    virtual int SendByGet(const char* request);
    /// The same by form POST.
    virtual int SendByPost(const char* request);
    /// Abandons the request in flight without telling the observer.
    virtual void Cancel();
    /// Reads the reply head and reports the outcome.
    virtual void OnUpdateParse();
    /// Default: OnRequestSuccess with the rest of the reply.
    virtual void OnUpdateSuccess(int id);
    /// Default: reads the error code and calls OnRequestFailure.
    virtual void OnUpdateFailure(int id);
    /// Takes the web-service URL, the scripts' version and the game identifier from the
    /// configuration table. Returns 1; 0 when the URL is refused (256 bytes or longer, or holding
    /// control characters or blanks), in which case no URL is kept and every send is refused.
    virtual int LoadConfig();

    /// Copies the next reply token into the buffer (cut to size - 1 bytes) and returns the buffer.
    char* GetNextResponseToken(char* buffer, std::size_t size);
    template <std::size_t N>
    char* GetNextResponseToken(char (&buffer)[N])
    {
        return GetNextResponseToken(buffer, N);
    }
    /// The next token as a decimal integer (an empty token reads as 0).
    int GetNextResponseIntToken();
    /// Reads the next token and tells whether it equals the text.
    bool IsNextResponseStringToken(const char* text);

    /// Formats a request record into the buffer with "%d" (int), "%u" (unsigned int), "%s" (text,
    /// null as empty) and "%%". A text value holding "|" would end early and add fields, so it is
    /// refused, as is a record that does not fit. Returns the record's length, or -1 when refused.
    static int FormatRequest(char* buffer, std::size_t size, const char* format, ...);
    /// Whether a text may stand as one field value of a request record.
    static bool IsValidRequestValue(const char* value);

    bool IsInProgress() const { return m_inProgress; }
    int GetRequestId() const { return m_requestId; }
    ZentraHttp* GetHttp() const { return m_http; }
    const char* GetURL() const { return m_url; }
    const char* GetServerAddress() const { return m_server_address; }
    const char* GetScriptPath() const { return m_php_address; }
    const char* GetScriptVersion() const { return m_php_version; }

protected:
    /// Creates the component's HTTP client for the server host, scripts' version and script path
    /// taken by LoadConfig; concrete components call it from their constructor.
    void CreateHttp();
    /// Reports a request that could not be sent: the exchange is reset and the observer is told
    /// OnNetworkError. Returns 0 for the send operation to return.
    int RefuseRequest(const char* reason);

    char* m_server_address;
    char* m_php_address;
    char* m_php_version;
    char* m_url;
    ZentraHttp* m_http;
    char* m_replyCursor;
    int m_replyLength;
    bool m_inProgress;
    int m_sendTime;
    int m_requestId;

private:
    int PrepareSend(const char* request, char*& encoded, bool byPost);
};
