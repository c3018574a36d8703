#pragma once

// The front end's shared set-up for the options and language screens, with the saved settings and
// recording sound, UI-shell and level-shell hooks. Touches go from SDL input events through the
// platform's touch translation to the Flash event manager.

#include "tests/game/ui/mainmenu/FrontEndFixture.h"

#include "game/level/LevelShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/UiShellServices.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace options_test
{

/// What the installed hooks answer and what they were asked, in order.
struct ShellLog
{
    int frameStep = 33;
    bool gyroscope = false;
    CStrings* strings = nullptr;
    /// "load MAIN", "rebuild" (the main menu's loading state pushed on an emptied stack).
    std::vector<std::string> calls;
    /// Labels played, "stop <label>", and the volumes applied: "master 0.50" and so on.
    std::vector<std::string> sounds;
    /// Labels the sound side reports as playing.
    std::vector<std::string> playing;
};

inline ShellLog& Shell()
{
    static ShellLog s_log;
    return s_log;
}

inline std::string Volume(const char* group, float volume)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", group, volume);
    return text;
}

/// The sound manager's side as the menus use it.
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
        EXPECT_EQ(fadeOutMs, 0);
        Shell().sounds.push_back(std::string("stop ") + label);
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

/// The texts of a string pack: id i reads "S<i>" unless given.
inline std::vector<std::string> PackTexts(const std::map<int, std::string>& texts = {}, int count = 1400)
{
    std::vector<std::string> all;
    for (int i = 0; i < count; ++i)
    {
        const auto found = texts.find(i);
        all.push_back(found != texts.end() ? found->second : "S" + std::to_string(i));
    }
    return all;
}

/// Event ids of the screens' widgets and the device keys.
enum
{
    EV_BACK = 227,
    EV_DEVICE_BACK = 442
};

class OptionsScreenFixture : public mainmenu_test::FrontEndFixture
{
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        Shell() = ShellLog();
        Shell().strings = &m_strings;
        LoadPack(PackTexts());
        SUiShellServices services;
        services.getCurrentStrings = [] { return Shell().strings; };
        services.getFrameStep = [] { return Shell().frameStep; };
        services.hasGyroscope = [] { return Shell().gyroscope; };
        services.loadStrings = [](const char* pack)
        {
            Shell().calls.push_back(std::string("load ") + pack);
            return true;
        };
        UI_InstallShellServices(services);

        // The language index lives with the saved state's shell services, as in the game.
        SHOP_InstallShellServices(SShopShellServices());
        SHOP_SetLanguage(0);
        SetGameLanguageSource(&SHOP_GetLanguage);

        m_savedLevelShell = LEVEL_GetShellServices();
        SLevelShellServices level;
        level.quitToMainMenu = [](bool resetFrontEnd)
        {
            EXPECT_FALSE(resetFrontEnd) << "the screens keep the front-end step";
            Shell().calls.push_back("rebuild");
        };
        LEVEL_InstallShellServices(level);

        m_savedSound = ISoundServices::Get();
        ISoundServices::Set(&m_sound);

        InitManager();
    }

    void TearDown() override
    {
        ReleaseManager();
        ISoundServices::Set(m_savedSound);
        LEVEL_InstallShellServices(m_savedLevelShell);
        SetGameLanguageSource(nullptr);
        SHOP_SetLanguage(-1);
        UI_InstallShellServices(SUiShellServices());
        FrontEndFixture::TearDown();
    }

    /// Opens the screens in order, each over the one before, and lets the animations end.
    void Open(const std::vector<const char*>& names)
    {
        for (const char* name : names)
            manager->PushMenu(name, false);
        Frames(10);
    }

    /// One frame of `ms` milliseconds of the UI: touch routing, the events handed to the top
    /// screen, the movie and the top screen's update.
    void Frame(int ms = 33)
    {
        Shell().frameStep = ms;
        manager->update(static_cast<float>(ms));
    }
    void Frames(int count, int ms = 33)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }

    /// The left mouse button (contact 0) going down, moving or coming up at (x, y), translated as
    /// the platform translates it and queued for the Flash UI.
    void Mouse(Uint32 type, int x, int y) { QueueForFlash(MouseEvent(type, x, y)); }
    /// A touch-screen finger going down or up at (x, y) window pixels.
    void Finger(Uint32 type, SDL_FingerID id, int x, int y) { QueueForFlash(FingerEvent(type, id, x, y)); }
    void Press(int x, int y) { Mouse(SDL_MOUSEBUTTONDOWN, x, y); }
    void MoveTo(int x, int y) { Mouse(SDL_MOUSEMOTION, x, y); }
    void Release(int x, int y) { Mouse(SDL_MOUSEBUTTONUP, x, y); }
    /// A press and a release at one point, a frame each.
    void Tap(int x, int y)
    {
        Press(x, y);
        Frame();
        Release(x, y);
        Frame();
    }
    /// The device's back key, as the application queues it, and the frame that delivers it.
    void DeviceBack()
    {
        manager->GetEvManager()->AddEvent(EV_DEVICE_BACK, 2);
        Frame();
    }

    std::vector<std::string>& Calls() { return Shell().calls; }
    std::vector<std::string>& Sounds() { return Shell().sounds; }

    std::string SettingsPath() const { return SavePath("settings.dat"); }
    bool SettingsWritten() const { return SaveExists("settings.dat"); }
    std::vector<unsigned char> ReadSettings() const
    {
        std::vector<unsigned char> bytes;
        std::FILE* f = std::fopen(SettingsPath().c_str(), "rb");
        if (!f)
            return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return bytes;
    }
    /// A little-endian int32 of the settings file.
    static int IntAt(const std::vector<unsigned char>& b, std::size_t at)
    {
        if (b.size() < at + 4)
            return -9999;
        return static_cast<int>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<unsigned>(b[at + 3]) << 24);
    }
    static float FloatAt(const std::vector<unsigned char>& b, std::size_t at)
    {
        const int bits = IntAt(b, at);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    CGameSettings m_settings;

private:
    RecordingSound m_sound;
    ISoundServices* m_savedSound = nullptr;
    SLevelShellServices m_savedLevelShell;
};

} // namespace options_test
