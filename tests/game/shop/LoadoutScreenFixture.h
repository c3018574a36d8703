#pragma once

// The loadout screen on the in-game movie from the HUD movie builder, loaded by the real Flash
// manager with the real shop screens and confirmation dialog, over a save folder holding the
// progress record, the multiplayer profile, a usage log and a string pack whose cost texts are
// known. Touches go the way the game's do: SDL events, the platform's touch translation, touch
// events on the global event manager, the Flash manager's event manager, the top screen. Sounds
// and the match manager's skill update are recorded.

#include "engine/io/CMemoryReadFile.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/IGMWeaponSelectMenu.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/TouchInput.h"
#include "tests/game/shop/SaveFolderFixture.h"
#include "tests/support/swf/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace loadout_test
{

/// What happened, in order: "play <label>", "pop state", "active skill".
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

/// A match manager that records when the local player's skill is applied.
class RecordingMpManager : public MpManager
{
public:
    void MP_UpdatePlayerActiveSkill() override { calls().push_back("active skill"); }
};

/// The cost text of every item in the test pack: 100 + the item id.
inline int CostOf(int item)
{
    return 100 + item;
}

class LoadoutScreenFixture : public SaveFolderFixture
{
protected:
    void SetUp() override
    {
        SaveFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_global = std::make_unique<GlobalEventManager>();
        calls().clear();
        LoadStrings();

        m_previousUi = UI_GetShellServices();
        SUiShellServices ui;
        ui.getCurrentStrings = []() { return s_strings; };
        ui.getFrameStep = []() { return 33; };
        ui.popGameState = []() { calls().push_back("pop state"); };
        UI_InstallShellServices(ui);
        SetGameLanguageSource([]() { return static_cast<int>(ELANG_EN); });
        m_previousSound = ISoundServices::Get();
        ISoundServices::Set(&m_sounds);

        CUpgradesManager::Init();
        m_progress = std::make_unique<CGameProgress>();
        m_profile = std::make_unique<MpProfile>();
        m_log = std::make_unique<TrackingLog>();
        m_log->Init();
        m_mp = std::make_unique<RecordingMpManager>();

        SwfSetFileSystem(m_fileSystem.get());
        SHOP_RegisterMenuStates();
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* file = std::fopen((m_dataFolder + "/HUD_1024.swf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
        // The movie's text fields name the HUD's device font; without its file every frame logs.
        ASSERT_TRUE(testsupport::WriteHudFont(m_dataFolder + "/" + testsupport::kHudFontName + ".ttf"));
        manager = FlashManager::GetInstance();
        manager->Init();
        m_global->update(0.0f); // the manager's touch subscriptions take effect
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        manager->PushMenu("Hud");
        Frame();
        calls().clear();
    }

    void TearDown() override
    {
        manager->SetInternalState(2);
        manager->Release();
        SwfSetFileSystem(nullptr);
        flashrt::edit_text_character::m_SharedCachePool.clear();
        flashrt::edit_text_character::m_SharedCachePool.enable(false);
        m_mp.reset();
        m_log.reset();
        m_profile.reset();
        m_progress.reset();
        ISoundServices::Set(m_previousSound);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(m_previousUi);
        s_strings = nullptr;
        m_global.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        SaveFolderFixture::TearDown();
    }

    CUpgradesManager& Economy() { return *m_progress->GetUpgradesManager(); }

    /// Opens the loadout screen as the gameplay state and the menus do.
    void Open()
    {
        manager->PushMenu("IGMWeaponSelectMenu", false);
        Frames(10);
    }
    Menus::IGMWeaponSelectMenu* Screen() const
    {
        return static_cast<Menus::IGMWeaponSelectMenu*>(
            static_cast<MenuState*>(manager->GetMenuFX()->GetState("IGMWeaponSelectMenu")));
    }
    Menus::ConfrimForActionMenuState* Dialog() const { return manager->ConfrimForActionMenu(); }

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
    void Frame(int ms = 33)
    {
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
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    /// A press and a release at (x, y) in one frame, then frames for the animations.
    void Tap(int x, int y)
    {
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Frame();
        Frames(10);
    }
    /// A device key (442 back) as the application queues it.
    void Key(int id)
    {
        manager->GetEvManager()->AddEvent(id, 2);
        Frames(2);
    }

    // ---- What is shown ----

    std::string Top() const
    {
        const MyMenuFX* fx = manager->GetMenuFX();
        const int depth = fx->GetStackDepth();
        return depth > 0 ? fx->GetStackEntry(depth - 1)->GetName() : "";
    }
    bool Visible(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        return c && c->get_visible();
    }
    std::string Text(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        if (!c || c->get_kind() != flashrt::character::KIND_EDIT_TEXT)
            return "(no field)";
        return static_cast<flashrt::edit_text_character*>(c)->get_text().c_str();
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.compare(0, 5, "play ") == 0)
                out.push_back(call.substr(5));
        return out;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls())
            n += c == call ? 1 : 0;
        return n;
    }

public:
    // Centres of the builder's loadout layout.
    static constexpr int kSlotY = 330;
    static constexpr int kPrimarySlotX = 175;
    static constexpr int kSecondarySlotX = 375;
    static constexpr int kSkillSlotX = 575;
    static constexpr int kGetItY = 420;
    static constexpr int kGetItX[3] = {160, 360, 560};
    static constexpr int kArrowY = 170;
    static constexpr int kLeftArrowX = 380;
    static constexpr int kRightArrowX = 644;
    static constexpr int kContinueX = 910;
    static constexpr int kContinueY = 550;
    static constexpr int kBackX = 80;
    static constexpr int kBackY = 560;
    // The confirmation dialog's buttons.
    static constexpr int kDialogY = 450;
    static constexpr int kYesX = 352;
    static constexpr int kOkX = 512;

protected:
    FlashManager* manager = nullptr;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
    std::unique_ptr<TrackingLog> m_log;
    std::unique_ptr<RecordingMpManager> m_mp;

private:
    void LoadStrings()
    {
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
            strings.push_back("s" + std::to_string(id));
        for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
            strings[static_cast<std::size_t>(CUpgradesManager::ITEM_COST_ID[item])] =
                std::to_string(CostOf(item));
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(strings, m_packData, m_packOffsets, error)) << error;
        vitrel::io::IReadFile* data = vitrel::io::createMemoryReadFile(
            &m_packData[0], static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* offsets = vitrel::io::createMemoryReadFile(
            &m_packOffsets[0], static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(data, offsets), 0);
        data->drop();
        offsets->drop();
        s_strings = &m_strings;
    }

    inline static CStrings* s_strings = nullptr;

    std::unique_ptr<GlobalEventManager> m_global;
    SoundRecorder m_sounds;
    ISoundServices* m_previousSound = nullptr;
    SUiShellServices m_previousUi;
    CStrings m_strings;
    std::string m_packData;
    std::string m_packOffsets;
};

} // namespace loadout_test
