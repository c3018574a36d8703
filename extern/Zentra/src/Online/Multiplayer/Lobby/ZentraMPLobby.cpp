/*
 * Runs the client side of a lobby connection, driven by repeated Update calls.
 * mpSendEstablishConnection creates the connection and sets the connect step to 1; Update then
 * finishes the connect, and afterwards flushes, receives, checks the time-out and dispatches
 * messages. CanSend guards a request and Sent records what is awaited and since when. Failures go
 * through mpDisconnect before the observer hears of them, so a callback finds the client
 * disconnected. The server address comes from the configuration file or the URL given to the
 * constructor.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBaseObserver.h"
#include "extern/Zentra/src/Online/Ping/ZentraPing.h"

#include <cstring>

namespace
{

// Longest lobby address that is split.
const std::size_t kMaxAddressLength = 1024;

char kVersionErrorText[] = "Version text can't be converted!";

// Takes the place of a null observer so that callers need no null check. It overrides just the
// pure virtual callbacks; the others already have empty bodies.
class IgnoringObserver : public ZentraMPBaseObserver
{
public:
    void OnMPNetworkError(int) override {}
    void OnMPFunctionError(char*, int) override {}
    void OnMPEstablishConnectionSuccess() override {}
    void OnMPDisconnectSuccess() override {}
    void OnMPLoginSuccess(DataPacket*) override {}
    void OnMPCreateSessionSuccess(DataPacket*) override {}
    void OnMPListSessionSuccess(DataPacket*, LobbyVersion) override {}
    void OnMPJoinSessionSuccess(DataPacket*) override {}
    void OnMPLeaveSessionSuccess() override {}
    void OnMPKickOutPlayerSuccess() override {}
    void OnMPStartGameSuccess(DataPacket*) override {}
};

} // namespace

ZentraMPLobby::ZentraMPLobby(ZentraMPBaseObserver* observer, char* lobbyAddress)
    : ZentraMPBase(observer), m_bMaster(false), m_iPing(-1), m_pConnection(nullptr), m_bAutoMatch(false),
      m_pLobbyURL(ZT_API_STRNEW(lobbyAddress)), m_bWaiting(false), m_LobbyStatus(kNothingAwaited),
      m_pPing(nullptr)
{
    // LoadConfig, called from Init, may fall back on m_pLobbyURL, so the URL must be copied before
    // this point.
    Init();
}

ZentraMPLobby::~ZentraMPLobby()
{
    delete[] m_pLobbyURL;
    if (m_pConnection)
    {
        // Stops the ping worker and closes the link without telling the observer.
        mpDisconnect();
        delete m_pConnection;
    }
    delete m_pPing;
}

// Expects that no connection is held, since the pointer is reset without a delete.
void ZentraMPLobby::Init()
{
    m_pConnection = nullptr;
    m_ClientStatus = kDisconnected;
    m_LobbyStatus = kNothingAwaited;
    m_bWaiting = false;
    m_bAutoMatch = false;
    delete[] m_pErrMsg;
    m_pErrMsg = nullptr;
    LoadConfig();
    m_iPing = -1;
}

bool ZentraMPLobby::SplitLobbyAddress(const char* address, std::string& host, int& port)
{
    host.clear();
    port = -1;
    if (!address)
        return false;
    // Reading at most one byte past the limit is enough to tell an overlong address from one that
    // just fits.
    std::string text(address, strnlen(address, kMaxAddressLength + 1));
    if (text.size() > kMaxAddressLength)
        return false;
    // The third "/"-separated piece: "scheme:", "", "host:port".
    std::size_t start = 0;
    for (int piece = 0; piece < 2; ++piece)
    {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos)
            return false;
        start = slash + 1;
    }
    std::size_t end = text.find('/', start);
    std::string hostPort = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t colon = hostPort.find(':');
    // Without a colon the whole piece is the host, and the port stays -1.
    host = hostPort.substr(0, colon);
    if (colon != std::string::npos)
    {
        // The port is the decimal value of the digits after the colon (what follows them is
        // ignored, no digits give 0). A value past 65535 names no port and counts as absent.
        long value = 0;
        // Leaving the loop as soon as the value passes 65535 keeps a long run of digits from
        // overflowing. For 70000 the fifth digit ends it and the port stays -1.
        for (std::size_t i = colon + 1; i < hostPort.size() && hostPort[i] >= '0' && hostPort[i] <= '9'; ++i)
        {
            value = value * 10 + (hostPort[i] - '0');
            if (value > 65535)
                break;
        }
        if (value <= 65535)
            port = static_cast<int>(value);
    }
    return true;
}

// A later address line overrides an earlier one, and a configured port makes the file win over
// m_pLobbyURL. An unreadable file ends the method before the URL is tried. With no URL to fall
// back on, the answer is true even if no port was found.
bool ZentraMPLobby::LoadConfig()
{
    char name[256];
    GetConfigFilePath(name, ZentraSereverConfig::kLocalConfigFile);
    std::vector<std::pair<std::string, std::string>> lines;
    if (!ZentraSereverConfig::ReadConfigFile(name, lines))
    {
        ZT_DEBUG_OUT("[ZentraMPBase] load config - %s not found \n", name);
        return false;
    }
    bool found = false;
    for (const auto& line : lines)
    {
        if (line.first != "ZentraMPURL")
            continue;
        std::string host;
        int port = -1;
        if (!SplitLobbyAddress(line.second.c_str(), host, port))
            continue;
        delete[] m_pLobbyHost;
        m_pLobbyHost = ZT_API_STRNEW(host.c_str());
        if (port >= 0)
        {
            m_iLobbyPort = port;
            found = true;
        }
    }
    if (found || !m_pLobbyURL)
        return true;
    // Reached when the file named no usable port. A URL that can be split also replaces a host
    // taken from the file, so that host and port come from the same address.
    std::string host;
    int port = -1;
    if (SplitLobbyAddress(m_pLobbyURL, host, port))
    {
        delete[] m_pLobbyHost;
        m_pLobbyHost = ZT_API_STRNEW(host.c_str());
    }
    if (port >= 0)
    {
        m_iLobbyPort = port;
        return true;
    }
    return false;
}

// Without the check below, c_str would end at the zero byte and just the part before it would be
// judged.
bool ZentraMPLobby::VerNumber2Int(int& out, std::string text)
{
    // A text with an embedded zero byte is not a version.
    if (text.find('\0') != std::string::npos)
        return false;
    return ZentraSereverConfig::VerNumber2Int(out, text.c_str());
}

ZentraMPBaseObserver& ZentraMPLobby::Observer()
{
    static IgnoringObserver ignoring;
    return m_pObserver ? *m_pObserver : ignoring;
}

// The link is closed first, so the observer may start a new connection from inside the callback.
void ZentraMPLobby::ReportFailure()
{
    mpDisconnect();
    m_iResult = kNetworkFailure;
    Observer().OnMPNetworkError(kNetworkFailure);
}

// Call it repeatedly: each call makes one step, either of the pending connect or of the running
// connection. Without a connection object it does nothing.
void ZentraMPLobby::Update()
{
    if (!m_pConnection)
        return;
    if (m_pConnection->isConnected())
    {
        // A packet the socket could not take last time (a full send buffer or a partial write)
        // goes out first; left waiting, its request would end as a time-out.
        m_pConnection->sendData();
        // The state is checked again because sending may have ended the connection.
        if (!m_pConnection->isConnected() || m_pConnection->receiveDataLen() < 0)
        {
            ReportFailure();
            return;
        }
        m_iPing = m_pPing ? m_pPing->getElapsedTime() : -1;
        if (m_bWaiting && ZT_API_GET_TIME() - m_pConnection->m_iRequestTime > kRequestTimeoutMs)
        {
            m_bWaiting = false;
            ZT_DEBUG_OUT("Timeout expired! m_LobbyStatus = %d\n", m_LobbyStatus);
            // Must be chosen before mpDisconnect, which resets m_ClientStatus and would make every
            // time-out look like one before login.
            m_iResult = m_ClientStatus >= kLoggedIn ? kTimeoutAfterLogin : kTimeoutBeforeLogin;
            mpDisconnect();
            // The callback takes a non-const pointer, hence a local array; it is valid during the
            // call only.
            char text[] = "Timeout";
            Observer().OnMPFunctionError(text, m_iResult);
            m_LobbyStatus = kNothingAwaited;
            return;
        }
        mpProcessIncomingMessages();
        return;
    }
    if (m_pConnection->HasSocket() && m_iConnectStep == 1)
    {
        if (m_pConnection->connect())
        {
            // The time-out clock starts here, so a server that accepts the connection but stays
            // silent is given up as well.
            m_pConnection->m_iRequestTime = ZT_API_GET_TIME();
            m_bWaiting = true;
            m_iConnectStep = 2;
            m_pConnection->SetConnceState(Connection::kIdle);
            return;
        }
        // The attempt is still under way; the next Update tries again.
        if (m_pConnection->GetConnectState() == Connection::kConnecting)
            return;
        // The attempt has failed: step 3 keeps this branch from running again, and the failure is
        // reported below.
        m_iConnectStep = 3;
        m_pConnection->SetConnceState(Connection::kIdle);
    }
    ReportFailure();
}

void ZentraMPLobby::mpSendEstablishConnection()
{
    // An existing connection counts as success at once, and the callback runs inside this call.
    if (m_ClientStatus != kDisconnected)
    {
        m_iResult = 0;
        Observer().OnMPEstablishConnectionSuccess();
        return;
    }
    if (m_pConnection)
    {
        mpDisconnect();
        delete m_pConnection;
        m_pConnection = nullptr;
    }
    // -1 stands while the outcome is open. The connect itself is made by Update, which looks for
    // step 1.
    m_iResult = -1;
    m_pConnection = new ConnectionLobby(m_pLobbyHost, m_iLobbyPort);
    m_iConnectStep = 1;
}

// With a live connection this only asks for the end and waits; if no answer comes, the time-out in
// Update closes the link. Otherwise it closes and reports success at once.
void ZentraMPLobby::mpSendDisconnect()
{
    if (!m_pConnection)
        return;
    if (m_pConnection->isConnected())
    {
        m_iResult = -1;
        m_pConnection->sendFinishConnectionPackage();
        m_pConnection->m_iRequestTime = ZT_API_GET_TIME();
        m_LobbyStatus = kAwaitDisconnect;
        m_bWaiting = true;
        return;
    }
    mpDisconnect();
    m_iResult = 0;
    Observer().OnMPDisconnectSuccess();
}

// Drops the link but keeps the connection object, which mpSendEstablishConnection or the
// destructor deletes. It can be called repeatedly and reports nothing to the observer.
void ZentraMPLobby::mpDisconnect()
{
    m_iPing = -1;
    if (m_pPing)
    {
        m_pPing->Stop();
        delete m_pPing;
        m_pPing = nullptr;
    }
    if (m_pConnection)
        m_pConnection->disconnect();
    // A pointer to the packet being dispatched is dead after this.
    delete m_pPacket;
    m_pPacket = nullptr;
    m_ClientStatus = kDisconnected;
}

void ZentraMPLobby::StartPingWorker()
{
    if (m_pPing)
        return;
    std::string host;
    // The host comes from the constructor's URL, not from m_pLobbyHost, and the port is parsed but
    // not used.
    int port = -1;
    // Without an address to take the host from, no worker runs and the ping stays -1.
    if (!SplitLobbyAddress(m_pLobbyURL, host, port) || host.empty())
    {
        ZT_DEBUG_OUT("ZentraMPLobby: no lobby address to ping\n");
        return;
    }
    m_pPing = new ZentraPing(host.c_str(), 0);
    // After a failed start the object stays, so no new attempt is made until mpDisconnect removes
    // it.
    if (m_pPing->Start() < 0)
        ZT_DEBUG_OUT("ZentraMPLobby: the ping worker did not start\n");
}

// A true answer also guarantees a connection object, which Sent needs for its time stamp.
bool ZentraMPLobby::CanSend()
{
    if (!mpIsLoggedIn() || !m_pConnection)
    {
        m_iResult = kNotLoggedIn;
        Observer().OnMPNetworkError(kNotLoggedIn);
        return false;
    }
    m_iResult = -1;
    return true;
}

// A status of 0 keeps the one already awaited. Without a stamp, a running wait is still measured
// from the earlier request.
void ZentraMPLobby::Sent(int lobbyStatus, bool wait, bool stamp)
{
    if (stamp)
        m_pConnection->m_iRequestTime = ZT_API_GET_TIME();
    if (lobbyStatus != 0)
        m_LobbyStatus = lobbyStatus;
    if (wait)
        m_bWaiting = true;
}

bool ZentraMPLobby::ConvertVersion(const std::string& version, bool emptyGivesOne, int& out)
{
    // An empty version stands for 1 only where the caller allows it; elsewhere it goes through the
    // conversion like other text.
    if (emptyGivesOne && version.empty())
    {
        out = 1;
        return true;
    }
    if (VerNumber2Int(out, version))
        return true;
    // The error text is left as it stands: none after Init, else the last error reply.
    ZT_DEBUG_OUT("%s\n", kVersionErrorText);
    m_iResult = kBadVersion;
    Observer().OnMPFunctionError(m_pErrMsg, kBadVersion);
    return false;
}
