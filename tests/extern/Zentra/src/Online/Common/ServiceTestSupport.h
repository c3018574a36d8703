#pragma once

// Shared fixture of the web-service component tests: a scripted loopback server, the clock the
// online code reads, a configuration table pointing at the server and an observer that records
// every call in order.

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingObserver : public ZentraObserver
{
public:
    std::vector<std::string> calls;

    void OnNetworkError() override { calls.push_back("network error"); }
    void OnRequestTimeout(int id) override { calls.push_back("timeout " + std::to_string(id)); }
    void OnRequestSuccess(int id, char* data, int length) override
    {
        calls.push_back("success " + std::to_string(id) + " [" + std::string(data ? data : "<null>") + "] " +
                        std::to_string(length));
    }
    void OnRequestFailure(int id, int code) override
    {
        calls.push_back("failure " + std::to_string(id) + " " + std::to_string(code));
    }
};

inline std::string HttpReply(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nServer: t\r\n\r\n" +
           body;
}

/// The request record that reached the server, decoded from its "b=" parameter (GET query or POST
/// form), or "" when none arrived.
inline std::string DecodedRecord(const std::string& received)
{
    std::size_t start = received.find("?b=");
    if (start == std::string::npos)
    {
        std::size_t body = received.find("\r\n\r\nb=");
        if (body == std::string::npos)
            return "";
        start = body + 3;
    }
    start += 3;
    std::size_t end = received.find_first_of("& ", start);
    if (end == std::string::npos)
        end = received.size();
    return DecodeBlob(received.substr(start, end - start));
}

class ZentraServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CAndroidSocket::Startup();
        FakeClock::Now() = 100000;
        ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::AddUrlValue("ZentraURL", m_server.Url("/ws/service.php").c_str());
        ZentraSereverConfig::AddUrlValue("ZTPHPVerNo", "3");
        ZentraSereverConfig::AddUrlValue("type", "1");
        ZentraSereverConfig::SetPxi(777);
        ZentraSereverConfig::SetGameVersion("");
    }
    void TearDown() override
    {
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        ZentraSereverConfig::SetGameVersion("");
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }

    template <typename Component>
    std::unique_ptr<Component> Make(const char* uid = "uid42")
    {
        std::unique_ptr<Component> component(new Component());
        component->RegisterObserver(&m_observer);
        component->SetUID(uid);
        return component;
    }

    /// Polls component and server until the request ends.
    void Run(ZentraWebComponent& component)
    {
        for (int step = 0; step < 200000 && component.IsInProgress(); ++step)
        {
            component.Update();
            m_server.Pump();
        }
    }

    /// Runs one operation against a fresh connection that answers with the body; returns the
    /// decoded record that reached the server ("" when nothing was sent). `result` receives what
    /// the operation returned. The observer's calls are cleared first.
    std::string Exchange(ZentraWebComponent& component, const std::function<int()>& send,
                         const std::string& replyBody, int* result = nullptr)
    {
        m_server.ExpectNewConnection({HttpReply(replyBody)}, LoopbackServer::CloseConnection);
        m_observer.calls.clear();
        int accepted = m_server.Accepted();
        int sent = send();
        if (result)
            *result = sent;
        Run(component);
        for (int i = 0; i < 5; ++i)
            m_server.Pump();
        if (m_server.Accepted() == accepted)
            return "";
        return DecodedRecord(m_server.Received());
    }

    LoopbackServer m_server;
    RecordingObserver m_observer;
};
