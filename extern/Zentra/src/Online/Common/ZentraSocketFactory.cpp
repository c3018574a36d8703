/*
 * Binds socket creation to the Android implementation, so callers deal only with the ZentraSocket
 * interface.
 */
#include "extern/Zentra/src/Online/Common/ZentraSocketFactory.h"

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"

ZentraSocket* ZentraSocketFactory::GetSocket(const char* hostName, int port, ZentraSocketObserver* observer)
{
    return new CAndroidSocket(hostName, port, observer);
}
