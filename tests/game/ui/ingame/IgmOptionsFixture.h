#pragma once

// The in-game option screens over the HUD of a small level (the HUD fixture): the in-game movie of
// the test builder, a string pack whose id i reads "S<i>" unless given, the settings record, a
// recording sound side and a shell whose "interface.dat" writer keeps the bytes it was handed.
// Touches go the way the game's do: SDL mouse events through the platform's touch translation,
// raised on the global event manager as the touch screen raises them.

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/IReadFile.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/level/CLevel.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "platform/TouchInput.h"
#include "tests/game/ui/hud/HudStateFixture.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace igm_test
{

/// What the sound side and the shell saw, in order.
struct Log
{
    /// Labels played, "stop <label> <fade ms>", and the volumes applied: "master 0.50" and so on.
    std::vector<std::string> sounds;
    /// Labels the sound side reports as playing.
    std::vector<std::string> playing;
    bool gyroscope = false;
    CStrings* strings = nullptr;
    /// Every "interface.dat" the shell was asked to write, as its bytes.
    std::vector<std::vector<unsigned char>> interfaceFiles;
};

inline Log& Shell()
{
    static Log s_log;
    return s_log;
}

inline std::string Volume(const char* group, float volume)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", group, volume);
    return text;
}

class RecordingSound : public CNullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeInMs,
                   bool duckMusic) override
    {
        // Menu sounds play at the origin, without fade or duck.
        EXPECT_EQ(position, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(fadeInMs, 0);
        EXPECT_FALSE(duckMusic);
        Shell().sounds.push_back(label);
        return 1;
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        Shell().sounds.push_back(std::string("stop ") + label + " " + std::to_string(fadeOutMs));
    }
    bool IsPlaying(const char* label) override
    {
        for (const std::string& playing : Shell().playing)
            if (playing == label)
                return true;
        return false;
    }
    void SetMusicVolume(float volume, float fade) override { Record("music", volume, fade); }
    void SetSFXVolume(float volume, float fade) override { Record("sfx", volume, fade); }
    void SetVFXVolume(float volume, float fade) override { Record("voice", volume, fade); }
    void SetMasterVolume(float volume, float fade) override { Record("master", volume, fade); }

private:
    static void Record(const char* group, float volume, float fade)
    {
        EXPECT_EQ(fade, 0.0f) << group << " volumes apply without a fade";
        Shell().sounds.push_back(Volume(group, volume));
    }
};

class IgmOptionsFixture : public hudtest::HudFixture
{
protected:
    void SetUp() override
    {
        Shell() = Log();
        HudFixture::SetUp();
        if (HasFatalFailure())
            return;
        Shell().strings = &m_strings;
        LoadPack({});
        SUiShellServices ui = UI_GetShellServices();
        ui.getCurrentStrings = [] { return Shell().strings; };
        ui.getFrameStep = [] { return kFrameMs; };
        ui.hasGyroscope = [] { return Shell().gyroscope; };
        ui.saveInterfaceData = []
        {
            CLevel* level = CLevel::GetLevel();
            if (!level)
                return 0;
            auto* file = new vitrel::io::CMemoryWriteFile();
            const bool ok = level->SaveInterface(file);
            const auto* data = static_cast<const unsigned char*>(file->getBuffer());
            Shell().interfaceFiles.emplace_back(data, data + file->getBufferSize());
            file->drop();
            return ok ? 1 : 0;
        };
        UI_InstallShellServices(ui);
        m_savedSound = ISoundServices::Get();
        ISoundServices::Set(&m_sound);
    }

    void TearDown() override
    {
        ISoundServices::Set(m_savedSound);
        HudFixture::TearDown();
    }

    /// Makes the pack whose id i reads `texts[i]` when given, else "S<i>", the current pack.
    void LoadPack(const std::map<int, std::string>& texts)
    {
        std::vector<std::string> all;
        for (int i = 0; i < 1400; ++i)
        {
            const auto found = texts.find(i);
            all.push_back(found != texts.end() ? found->second : "S" + std::to_string(i));
        }
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(all, m_packData, m_packOffsets, error)) << error;
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            m_packData.data(), static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            m_packOffsets.data(), static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
    }

    /// Opens `name` over the HUD and lets the show animations end. The pause menu these screens
    /// are reached through routes touches as a menu does; so does the fixture.
    void Open(const char* name)
    {
        m_flash->GetEvManager()->SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);
        m_flash->PushMenu(name, false);
        Frames(10);
        ASSERT_EQ(m_flash->GetCurrentMenuName(), name);
    }

    template <class Screen>
    Screen* Get(const char* name)
    {
        MenuFX::State* state = m_flash->GetMenuFX()->GetState(name);
        return state ? static_cast<Screen*>(static_cast<MenuState*>(state)) : nullptr;
    }

    /// The left mouse button (contact 0) going down, moving or coming up at (x, y), translated as
    /// the platform translates it, raised on the global event manager; then one frame.
    void Mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        platform::TouchReport report{};
        ASSERT_TRUE(platform::translateTouchEvent(e, 1024, 600, report));
        const auto x16 = static_cast<std::int16_t>(report.x);
        const auto y16 = static_cast<std::int16_t>(report.y);
        if (report.kind == platform::TouchReport::Move)
            m_events->raiseSync(EvTouchScreenMove(x16, y16, report.touchId));
        else
            m_events->raiseSync(
                EvTouchScreenPress(x16, y16, report.touchId, report.kind == platform::TouchReport::Press));
        Frame();
    }
    void Down(int x, int y) { Mouse(SDL_MOUSEBUTTONDOWN, x, y); }
    void MoveTo(int x, int y) { Mouse(SDL_MOUSEMOTION, x, y); }
    void Up(int x, int y) { Mouse(SDL_MOUSEBUTTONUP, x, y); }
    /// A press and a release at one point, then the frames a released button's animation takes.
    void Click(int x, int y)
    {
        Down(x, y);
        Up(x, y);
        Frames(6);
    }

    std::string Top() const { return m_flash->GetCurrentMenuName(); }
    std::vector<std::string>& Sounds() { return Shell().sounds; }

    /// The text a text field shows.
    std::string TextOf(const char* path) const
    {
        flashrt::character* field = m_flash->FindEditTextChar(path);
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return "<missing>";
        return static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
    }
    bool ClipVisible(const char* path) const
    {
        flashrt::character* clip = m_flash->FindElement(path);
        return clip && clip->get_visible();
    }

    CGameSettings m_settings;
    CStrings m_strings;

private:
    std::string m_packData;
    std::string m_packOffsets;
    RecordingSound m_sound;
    ISoundServices* m_savedSound = nullptr;
};

} // namespace igm_test
