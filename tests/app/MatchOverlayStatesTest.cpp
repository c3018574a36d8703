#include "app/Application.h"
#include "app/GS_EndMultiplayer.h"
#include "app/GS_InGameConnectionLost.h"
#include "game/mp/MpManager.h"
#include "game/shop/CGameSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

/// A state that counts its updates and renders.
class CountingState : public gxGameState
{
public:
    void Update() override { ++updates; }
    void Render() override { ++renders; }
    int updates = 0;
    int renders = 0;
};

class MatchOverlayStatesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = Application::GetInstance();
        m_app->ClearStateStack();
        if (!CGameSettings::Singleton)
            m_settings = std::make_unique<CGameSettings>();
        if (!MpManager::Singleton)
            m_mp = std::make_unique<MpManager>();
        m_below = new CountingState();
        m_app->PushState(m_below);
    }
    void TearDown() override
    {
        m_app->ClearStateStack();
        m_mp.reset();
        m_settings.reset();
    }

    Application* m_app = nullptr;
    CountingState* m_below = nullptr;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<MpManager> m_mp;
};

TEST_F(MatchOverlayStatesTest, ConnectionLostKeepsDialogKindsOneTo27)
{
    GS_InGameConnectionLost state;
    EXPECT_EQ(state.m_modalType, 24);
    const int cases[][2] = {{0, 24}, {1, 1}, {25, 25}, {27, 27}, {28, 24}, {-5, 24}};
    for (const auto& c : cases)
    {
        state.SetModalType(c[0]);
        EXPECT_EQ(state.m_modalType, c[1]) << c[0];
    }
}

TEST_F(MatchOverlayStatesTest, ConnectionLostRunsTheMatchBelowOnceAndSwitchesMultiplayerOff)
{
    MpManager::Singleton->m_transportKind = 2;
    CGameSettings::Singleton->m_iMenuReturnTarget = 4;
    GS_InGameConnectionLost* state = new GS_InGameConnectionLost();
    m_app->PushState(state);
    EXPECT_EQ(MpManager::Singleton->m_transportKind, 0);
    EXPECT_EQ(CGameSettings::Singleton->m_iMenuReturnTarget, 0);
    for (int frame = 0; frame < 3; ++frame)
        m_app->CurrentState()->Update();
    EXPECT_EQ(m_below->updates, 1);
    state->Render();
    EXPECT_EQ(m_below->renders, 1);
}

TEST_F(MatchOverlayStatesTest, EndOfMatchCountsDownAndHoldsTheMatchOverFlag)
{
    struct SCase
    {
        int transport;
        int timer;
    };
    for (const SCase c : {SCase{2, 3000}, SCase{1, 10000}})
    {
        SCOPED_TRACE(c.transport);
        MpManager::Singleton->m_transportKind = c.transport;
        GS_EndMultiplayer* state = new GS_EndMultiplayer();
        m_app->PushState(state);
        EXPECT_EQ(state->GetTimer(), c.timer);
        EXPECT_EQ(state->m_inputLockMs, 350);
        EXPECT_TRUE(CGameSettings::Singleton->m_bEndOfMatchShown);

        m_app->m_frameMs = 100;
        for (int frame = 0; frame < 5; ++frame)
            state->Update();
        EXPECT_EQ(state->GetTimer(), c.timer - 500);
        // The lock stops counting once it is below 0.
        EXPECT_EQ(state->m_inputLockMs, -50);

        m_app->PopState();
        EXPECT_FALSE(CGameSettings::Singleton->m_bEndOfMatchShown);
    }
}

} // namespace
