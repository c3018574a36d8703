#pragma once

// The main-menu movie of the test builder played by the Flash manager, for the options and
// language screens: a string pack, the saved settings in a save folder laid out like the game's,
// and recording sound, UI-shell and level-shell hooks. Touches go the way the game's do: SDL input
// events through the platform's touch translation to the Flash event manager.

#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/ISoundServices.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/ShopShellServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/TouchInput.h"
#include "tests/support/swf/MainMenuMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
class RecordingSound : public ISoundServices
{
public:
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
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

class OptionsScreenFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousFolder = cwd;
        char pattern[] = "/tmp/mainmenu-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const std::string dataFolder = m_root + "/app/native/data";
        m_saveFolder = m_root + "/data";
        for (const std::string& folder : {m_root + "/app", m_root + "/app/native", dataFolder, m_saveFolder})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chdir(dataFolder.c_str()), 0);
        vitrel::io::CFileSystem::setFolders(dataFolder.c_str(), m_saveFolder.c_str());
        m_appPath = dataFolder + "/";
        ZT_API_SET_APP_PATH(m_appPath.c_str());
        SwfSetFileSystem(nullptr);

        Shell() = ShellLog();
        Shell().strings = &m_strings;
        LoadPack(PackTexts());
        SUiShellServices services;
        services.getCurrentStrings = [] { return Shell().strings; };
        services.getFrameStep = [] { return Shell().frameStep; };
        services.hasGyroscope = [] { return Shell().gyroscope; };
        services.loadStrings = [](const char* pack) { Shell().calls.push_back(std::string("load ") + pack); };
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

        manager = FlashManager::GetInstance();
        manager->Init();
    }

    void TearDown() override
    {
        manager->SetInternalState(2);
        manager->Release();
        manager->SetVisible(true);
        manager->EnableAnims(true);
        ISoundServices::Set(m_savedSound);
        LEVEL_InstallShellServices(m_savedLevelShell);
        SetGameLanguageSource(nullptr);
        SHOP_SetLanguage(-1);
        UI_InstallShellServices(SUiShellServices());
        ZT_API_SET_APP_PATH(nullptr);
        vitrel::io::CFileSystem::setFolders("", "");
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    /// Makes `texts` (by string id) the current string pack.
    void LoadPack(const std::vector<std::string>& texts)
    {
        std::string data, offsets, error;
        ASSERT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
        m_packData = data;
        m_packOffsets = offsets;
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            m_packData.data(), static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            m_packOffsets.data(), static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
    }

    /// Writes the builder's main-menu movie and switches the UI to it (the screens are built).
    void OpenMovie(const testsupport::MainMenuMovieOptions& options = testsupport::MainMenuMovieOptions())
    {
        const std::vector<std::uint8_t> bytes = testsupport::BuildMainMenuMovie(options);
        std::FILE* f = std::fopen("MainMenu_1024.swf", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX(), nullptr);
    }

    template <class Screen>
    Screen* Get(const char* name)
    {
        MenuFX::State* state = manager->GetMenuFX()->GetState(name);
        return state ? static_cast<Screen*>(static_cast<MenuState*>(state)) : nullptr;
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
        Queue(e);
    }
    /// A touch-screen finger going down or up at (x, y) window pixels.
    void Finger(Uint32 type, SDL_FingerID id, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = static_cast<float>(x) / 1024.0f;
        e.tfinger.y = static_cast<float>(y) / 600.0f;
        Queue(e);
    }
    void Queue(const SDL_Event& e)
    {
        platform::TouchReport report{};
        ASSERT_TRUE(platform::translateTouchEvent(e, 1024, 600, report));
        FlashEventManager* events = manager->GetEvManager();
        const auto x16 = static_cast<std::int16_t>(report.x);
        const auto y16 = static_cast<std::int16_t>(report.y);
        if (report.kind == platform::TouchReport::Move)
        {
            const EvTouchScreenMove move(x16, y16, report.touchId);
            events->ProcessEventSync(&move, nullptr);
        }
        else
        {
            const EvTouchScreenPress press(x16, y16, report.touchId,
                                           report.kind == platform::TouchReport::Press);
            events->ProcessEventSync(&press, nullptr);
        }
    }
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

    std::string Top() const { return manager->GetCurrentMenuName(); }
    std::vector<std::string>& Calls() { return Shell().calls; }
    std::vector<std::string>& Sounds() { return Shell().sounds; }

    /// The text the movie shows in a text field.
    std::string TextOf(const char* path) const
    {
        flashrt::character* field = manager->FindEditTextChar(path);
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return "<missing>";
        return static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
    }
    bool ClipVisible(const char* path) const
    {
        flashrt::character* clip = manager->FindElement(path);
        return clip && clip->get_visible();
    }

    std::string SettingsPath() const { return m_saveFolder + "/settings.dat"; }
    bool SettingsWritten() const
    {
        struct stat info;
        return stat(SettingsPath().c_str(), &info) == 0;
    }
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

    FlashManager* manager = nullptr;
    CGameSettings m_settings;
    CStrings m_strings;

private:
    std::string m_root;
    std::string m_saveFolder;
    std::string m_appPath;
    std::string m_previousFolder;
    std::string m_packData;
    std::string m_packOffsets;
    RecordingSound m_sound;
    ISoundServices* m_savedSound = nullptr;
    SLevelShellServices m_savedLevelShell;
};

} // namespace options_test
