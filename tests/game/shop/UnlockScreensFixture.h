#pragma once

// The shop's unlock screens on the in-game movie from the HUD movie builder, loaded by the real
// Flash manager over the real economy: a progress record, settings, a profile and a usage log in a
// temporary save folder, item costs read from a string pack by the pack writer, a match manager
// that makes the screens multiplayer when a match is set up before the movie loads. Touches go the
// way the game's do (SDL events, the platform's touch translation, the global event manager, the
// Flash manager, the top screen); sounds, game-state pops and settings saves are recorded.

#include "engine/io/CMemoryReadFile.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "platform/TouchInput.h"
#include "tests/game/shop/SaveFolderFixture.h"
#include "tests/support/swf/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace unlocks_test
{

/// Everything recorded, in order: "play <label>", "pop state".
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

class SoundRecorder : public ISoundServices
{
public:
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        calls().push_back(std::string("play ") + label);
        return 1;
    }
};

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

class UnlockScreensFixture : public SaveFolderFixture
{
protected:
    /// Texts of the pack besides "s<id>" on every other id and the cost texts.
    virtual std::map<int, std::string> Texts() const
    {
        return {{1041, "Not enough money. Earn more first."}};
    }

    void SetUp() override
    {
        SaveFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_global = std::make_unique<GlobalEventManager>();
        calls().clear();
        language() = ELANG_EN;
        frameMs() = 33;
        stateKind() = 2;
        LoadStrings();

        SUiShellServices ui;
        ui.getCurrentStrings = []() { return s_strings; };
        ui.getFrameStep = []() { return frameMs(); };
        ui.popGameState = []() { calls().push_back("pop state"); };
        UI_InstallShellServices(ui);
        SMpShellServices mp;
        mp.getCurrentGameStateKind = []() { return stateKind(); };
        MP_InstallShellServices(mp);
        SetGameLanguageSource([]() { return language(); });
        m_previousSound = ISoundServices::Get();
        ISoundServices::Set(&m_sounds);

        CUpgradesManager::Init();
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_profile = std::make_unique<MpProfile>();
        m_log = std::make_unique<TrackingLog>();
        m_log->Init();

        SwfSetFileSystem(m_fileSystem.get());
        SHOP_RegisterMenuStates();
        // The screens the side bar opens that are not under test here stand in as plain screens.
        UI_RegisterMenuStateMaker("IGMWeaponSelectMenu",
                                  []() { return new MenuState("IGMWeaponSelectMenu"); });
        UI_RegisterMenuStateMaker("OnlineInviteFriendsMenu",
                                  []() { return new MenuState("OnlineInviteFriendsMenu"); });
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* f = std::fopen((m_dataFolder + "/HUD_1024.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
        manager = FlashManager::GetInstance();
        manager->Init();
        m_global->update(0.0f); // the manager's touch subscriptions take effect
    }

    void TearDown() override
    {
        if (manager != nullptr)
        {
            manager->SetInternalState(2);
            manager->Release();
        }
        SwfSetFileSystem(nullptr);
        flashrt::edit_text_character::m_SharedCachePool.clear();
        flashrt::edit_text_character::m_SharedCachePool.enable(false);
        m_log.reset();
        m_profile.reset();
        m_progress.reset();
        m_settings.reset();
        ISoundServices::Set(m_previousSound);
        SetGameLanguageSource(nullptr);
        MP_InstallShellServices(SMpShellServices());
        UI_InstallShellServices(SUiShellServices());
        m_mp.m_players.clear();
        s_strings = nullptr;
        m_global.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        SaveFolderFixture::TearDown();
    }

    static int& language()
    {
        static int s_language = ELANG_EN;
        return s_language;
    }
    static int& frameMs()
    {
        static int s_ms = 33;
        return s_ms;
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

    // ---- Touches and frames ----

    static void PushMouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    /// One frame of `ms` milliseconds: the queued SDL events become touch events on the global event
    /// manager, which hands them to the Flash manager; then the manager routes and delivers them.
    void Frame(int ms = 33)
    {
        frameMs() = ms;
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            platform::TouchReport report;
            if (!platform::translateTouchEvent(event, 1024, 600, report))
                continue;
            const auto x = static_cast<std::int16_t>(report.x);
            const auto y = static_cast<std::int16_t>(report.y);
            if (report.kind == platform::TouchReport::Move)
                m_global->raiseSync(EvTouchScreenMove(x, y, report.touchId));
            else
                m_global->raiseSync(
                    EvTouchScreenPress(x, y, report.touchId, report.kind == platform::TouchReport::Press));
        }
        m_global->update(static_cast<float>(ms));
        manager->update(static_cast<float>(ms));
    }
    void Frames(int count, int ms = 33)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }
    /// A press and a release at (x, y) in one short frame (1 ms, so no step timer runs out), then a
    /// few short frames for the button animations.
    void Tap(int x, int y)
    {
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Frames(6, 1);
    }
    /// A device key (442 back, 443 menu) as the application queues it.
    void Key(int id)
    {
        manager->GetEvManager()->AddEvent(id, 2);
        Frames(2, 1);
    }

    // ---- What is shown ----

    std::vector<std::string> Screens() const
    {
        std::vector<std::string> names;
        const MyMenuFX* fx = manager->GetMenuFX();
        for (int i = 0; i < fx->GetStackDepth(); ++i)
            names.push_back(fx->GetStackEntry(i)->GetName());
        return names;
    }
    std::string Top() const { return manager->GetCurrentMenuName(); }
    bool Visible(const std::string& clip) const
    {
        flashrt::character* c = manager->FindElement(clip.c_str());
        return c && c->get_visible();
    }
    std::string Text(const std::string& clip) const
    {
        flashrt::character* c = manager->FindElement(clip.c_str());
        if (!c || c->get_kind() != flashrt::character::KIND_EDIT_TEXT)
            return "(no field)";
        return static_cast<flashrt::edit_text_character*>(c)->get_text().c_str();
    }
    /// The state of the registered widget with `eventId`, or -1 when none is registered.
    int StateOf(int eventId) const
    {
        FlashEventableObject* w = manager->GetEvManager()->GetObject(eventId);
        return w ? w->GetState() : -1;
    }
    Menus::ConfrimForActionMenuState* Dialog() const { return manager->ConfrimForActionMenu(); }

    FlashManager* manager = nullptr;
    MpManager m_mp;
    MpPlayer m_local{0, 0};
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
    std::unique_ptr<TrackingLog> m_log;

private:
    void LoadStrings()
    {
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
            strings.push_back("s" + std::to_string(id));
        for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
            strings[static_cast<std::size_t>(CUpgradesManager::ITEM_COST_ID[item])] =
                std::to_string(CostOf(item));
        for (const auto& text : Texts())
            strings[static_cast<std::size_t>(text.first)] = text.second;
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(strings, m_packData, m_packOffsets, error)) << error;
        vitrel::io::IReadFile* dataFile = vitrel::io::createMemoryReadFile(
            &m_packData[0], static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* offsetFile = vitrel::io::createMemoryReadFile(
            &m_packOffsets[0], static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(dataFile, offsetFile), 0);
        dataFile->drop();
        offsetFile->drop();
        s_strings = &m_strings;
    }

    inline static CStrings* s_strings = nullptr;

    std::unique_ptr<GlobalEventManager> m_global;
    SoundRecorder m_sounds;
    ISoundServices* m_previousSound = nullptr;
    CStrings m_strings;
    std::string m_packData;
    std::string m_packOffsets;
};

} // namespace unlocks_test
