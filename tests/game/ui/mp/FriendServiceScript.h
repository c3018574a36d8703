#pragma once

// The online service of the friend screens, scripted on loopback: the configuration table points
// the web components at a local server, the signed-in player's social-service client and message
// holder are made against it, and the friend list arrives as a real friend-list reply.

#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/ZentraManager.h"
#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace friends_test
{

struct SFriend
{
    std::string name;
    /// The friends service's state: 2 and 3 have icons of their own.
    int state;
};

/// The signed-in player "player" (user id "UID42", game 777) with a web service on loopback.
class FriendServiceScript
{
public:
    /// Points the configuration at the server, then makes the signed-in objects of `online`.
    explicit FriendServiceScript(ZentraManager& online) : m_online(online)
    {
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::AddUrlValue("ZentraURL", m_server.Url("/ws/service.php").c_str());
        ZentraSereverConfig::AddUrlValue("ZTPHPVerNo", "3");
        ZentraSereverConfig::AddUrlValue("type", "1");
        ZentraSereverConfig::SetPxi(777);
        delete online.m_live;
        online.m_live = new CQVLive();
        delete online.m_online;
        online.m_online = new COnline("UID42", 777);
        std::snprintf(online.m_userName, sizeof(online.m_userName), "%s", "player");
        online.m_live->m_friends->SetUID("UID42");
    }
    ~FriendServiceScript()
    {
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
    }

    /// The friend list as the friends service's reply to a list request gives it.
    void SetFriends(const std::vector<SFriend>& friends)
    {
        std::string reply = "f|61|r|s|x|" + std::to_string(friends.size()) + "|y";
        for (std::size_t i = 0; i < friends.size(); ++i)
            reply += "|N" + std::to_string(i) + "^" + friends[i].name + "^FR^1,0,0^0^" +
                     std::to_string(friends[i].state);
        ZentraUserFriend& list = *m_online.m_live->m_friends;
        Serve(list, reply, [&] { return list.sendGetUserFriends(0, 0); });
        ASSERT_EQ(list.GetFriendsCount(), static_cast<int>(friends.size()));
    }
    /// `count` friends "friend<i>", all in state 2.
    void SetNumberedFriends(int count)
    {
        std::vector<SFriend> friends;
        for (int i = 0; i < count; ++i)
            friends.push_back({"friend" + std::to_string(i), 2});
        SetFriends(friends);
    }

    /// Makes the server answer the next connection with `reply`.
    void ExpectRequest(const std::string& reply = "f|77|r|s|")
    {
        m_server.ExpectNewConnection({HttpReply(reply)}, LoopbackServer::CloseConnection);
        m_accepted = m_server.Accepted();
    }
    /// Polls `component` and the server until the request in flight ends; the decoded request
    /// record that reached the server since `ExpectRequest`, or "" when none did.
    std::string Finish(ZentraWebComponent& component)
    {
        for (int step = 0; step < 200000 && component.IsInProgress(); ++step)
        {
            component.Update();
            m_server.Pump();
        }
        for (int i = 0; i < 5; ++i)
            m_server.Pump();
        return m_server.Accepted() == m_accepted ? std::string() : DecodedRecord(m_server.Received());
    }

private:
    template <typename Send>
    void Serve(ZentraWebComponent& component, const std::string& reply, Send send)
    {
        ExpectRequest(reply);
        ASSERT_EQ(send(), 1);
        Finish(component);
    }

    ZentraManager& m_online;
    LoopbackServer m_server;
    int m_accepted = 0;
};

} // namespace friends_test
