#pragma once

class ZentraSocket;
class ZentraSocketObserver;

/// The only way sockets are made.
class ZentraSocketFactory
{
public:
    /// A new platform socket for the host and port (host byte order); the caller owns it and
    /// deletes it. The host name is copied; the observer is kept, not owned, and may be null.
    static ZentraSocket* GetSocket(const char* hostName, int port, ZentraSocketObserver* observer);
};
