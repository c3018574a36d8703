#pragma once

// The shop's unlock screens on the in-game movie from the HUD movie builder, loaded by the real
// Flash manager over the real economy: a progress record, settings, a profile and a usage log in a
// temporary save folder, item costs read from a string pack by the pack writer, a match manager
// that makes the screens multiplayer when a match is set up before the movie loads. Touches go the
// way the game's do (SDL events, the platform's touch translation, the global event manager, the
// Flash manager, the top screen); sounds, game-state pops and settings saves are recorded.

#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tests/game/ui/ingame/InGameMovieFixture.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace unlocks_test
{

using ingame_test::calls;

/// The cost that the test pack gives `item`: 1000 + item, so every price shows digit grouping.
inline int CostOf(int item)
{
    return 1000 + item;
}

/// Transport kinds of a match (0: no match, single player).
enum EMatch
{
    SINGLE_PLAYER = 0,
    ONLINE = 1,
    WIFI = 2,
    BLUETOOTH = 3
};

class UnlockScreensFixture : public ingame_test::InGameMovieFixture
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    /// Texts of the pack besides "s<id>" on every other id and the cost texts.
    virtual std::map<int, std::string> Texts() const
    {
        return {{1041, "Not enough money. Earn more first."}};
    }

    UnlockScreensFixture()
    {
        // Taps and keys run in 1 ms frames, so no step timer runs out.
        m_tapFrames = 6;
        m_tapFrameMs = 1;
    }

    void SetUpServices() override
    {
        stateKind() = 2;
        SMpShellServices mp;
        mp.getCurrentGameStateKind = []() { return stateKind(); };
        MP_InstallShellServices(mp);
        CUpgradesManager::Init();
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_profile = std::make_unique<MpProfile>();
        m_log = std::make_unique<TrackingLog>();
        m_log->Init();
    }
    void RegisterScreens() override
    {
        SHOP_RegisterMenuStates();
        // The screens the side bar opens that are not under test here stand in as plain screens.
        UI_RegisterMenuStateMaker("IGMWeaponSelectMenu",
                                  []() { return new MenuState("IGMWeaponSelectMenu"); });
        UI_RegisterMenuStateMaker("OnlineInviteFriendsMenu",
                                  []() { return new MenuState("OnlineInviteFriendsMenu"); });
    }
    void FillPack(std::vector<std::string>& strings) const override
    {
        for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
            strings[static_cast<std::size_t>(CUpgradesManager::ITEM_COST_ID[item])] =
                std::to_string(CostOf(item));
        for (const auto& text : Texts())
            strings[static_cast<std::size_t>(text.first)] = text.second;
    }

    void TearDown() override
    {
        ReleaseManager();
        m_log.reset();
        m_profile.reset();
        m_progress.reset();
        m_settings.reset();
        MP_InstallShellServices(SMpShellServices());
        m_mp.m_players.clear();
        InGameMovieFixture::TearDown();
    }

    /// The kind of the top game state: 2 the in-game menu state, 1 gameplay.
    static int& stateKind()
    {
        static int s_kind = 2;
        return s_kind;
    }

    /// Sets up a match of transport `match` (none for single player), loads the in-game movie (its
    /// screens are built now, single or multiplayer by the match), shows the HUD and the pause
    /// screen, and opens the shop hub's unlocks page.
    void Load(EMatch match)
    {
        if (match != SINGLE_PLAYER)
        {
            m_mp.m_transportKind = match;
            m_mp.m_map = 0;
            m_mp.m_gameType = 1;
            m_mp.m_localPlayerIndex = 0;
            m_mp.m_players.assign(1, &m_local);
            m_mp.MP_BeginCommunication();
            ASSERT_TRUE(m_mp.IsMultiplayerGame());
        }
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        manager->PushMenu("Hud");
        manager->PushMenu(match == SINGLE_PLAYER ? "InGameMenuState" : "MpInGameMenu");
        manager->PushMenu("IgmShopMenu");
        manager->PushMenu("IgmShopUnlocksMenu");
        Frames(10);
        calls().clear();
    }

    CUpgradesManager& Economy() { return *m_progress->GetUpgradesManager(); }

    /// The profile's experience is the least that reaches multiplayer `level`.
    void SetProfileLevel(int level)
    {
        m_profile->m_iExperience = level <= 1 ? 0 : MpManager::PLAYER_LEVEL_REQUIREMENT[level - 2];
        ASSERT_EQ(MpManager::MP_GetPlayerLevel(m_profile->m_iExperience), level);
    }

    /// The state of the registered widget with `eventId`, or -1 when none is registered.
    int StateOf(int eventId) const
    {
        FlashEventableObject* w = manager->GetEvManager()->GetObject(eventId);
        return w ? w->GetState() : -1;
    }

    MpManager m_mp;
    MpPlayer m_local{0, 0};
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
    std::unique_ptr<TrackingLog> m_log;
};

} // namespace unlocks_test
