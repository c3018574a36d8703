#pragma once

/// Receives the outcome of every request of a web component, called from inside the component's
/// Update on the main thread. Implemented by the game; not deleted through this interface.
class ZentraObserver
{
public:
    /// The exchange failed in the transport, or the reply was empty or malformed.
    virtual void OnNetworkError() = 0;
    /// A request was not answered within the time-out.
    virtual void OnRequestTimeout(int id) = 0;
    /// The reply said success; data is the rest of the reply after its head.
    virtual void OnRequestSuccess(int id, char* data, int length) = 0;
    /// The reply said error, with its code.
    virtual void OnRequestFailure(int id, int code) = 0;
    /// Not called by the library.
    virtual void OnDownloadError(int) {}

protected:
    ~ZentraObserver() = default;
};
