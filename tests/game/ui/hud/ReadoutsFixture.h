/*
 * Gives each HUD test its own flash manager working in a temporary folder, and puts the
 * process-wide services back afterwards. SetUp installs callbacks that read the one static Shell
 * at call time, so a test changes the language or string pack by writing to shell() even after the
 * movie is loaded. LoadHud must follow SetUp, and the screen size must be set before it, because
 * the movie is built from that size. The static helpers then look clips up by path and turn a
 * missing clip into a recognisable value. TearDown releases the manager before the file system,
 * strings and recorders it was given.
 */
#pragma once

// The in-game movie of the HUD builder loaded by the Flash manager (so the HUD state exists), with
// an installed language, screen size, frame step and string pack, and recorders for the sounds
// played and a shop that owns an armour manager.

#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IFileSystem.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/combat/CArmorManager.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "tools/TempFolder.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tools/movies/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/services/CNullShopServices.h"
#include "tests/support/services/NullHealthAndMatch.h"

namespace readouts_test
{

/// What the installed shell and language answer during a test.
struct Shell
{
    int width = 1024;
    int height = 600;
    int language = 0;
    int frameStep = 0;
    // Owned by the shell: Strings() deletes the old pack before installing a new one, and TearDown
    // deletes the last.
    CStrings* strings = nullptr;
};

// An inline function's static is one object for the whole program, so the installed callbacks and
// every test file that includes this header share the same Shell.
inline Shell& shell()
{
    static Shell s;
    return s;
}

/// Records the labels of the sounds played.
class SoundRecorder : public CNullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int, bool) override
    {
        played.push_back(label);
        // Sticky: one sound away from the origin turns the flag false for the rest of the test.
        atOrigin = atOrigin && position.X == 0.0f && position.Y == 0.0f && position.Z == 0.0f;
        return 1;
    }
    int Count(const std::string& label) const
    {
        int n = 0;
        for (const std::string& p : played)
            n += p == label ? 1 : 0;
        return n;
    }
    std::vector<std::string> played;
    // Starts true, so it proves something only together with a check that sounds were played.
    bool atOrigin = true;
};

/// A shop whose progress owns one armour manager.
class ArmourShop : public CNullShopServices
{
public:
    // The pointer goes to a member, so it is valid only while the fixture object lives; a new
    // fixture for each test means a new armour manager too.
    CArmorManager* GetArmorManager() override { return &armour; }
    CArmorManager armour;
};

class ReadoutsFixture : public testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        char cwd[4096];
        // Kept as an absolute path so that TearDown can leave the temporary folder before deleting
        // it.
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        testsupport::TempPattern pattern{"readouts-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp writes the unique name into the pattern itself, so the folder is read from it
        // after the call.
        m_folder = pattern;
        // The Shell outlives the tests, so a language or screen size left by the one before is
        // reset here.
        shell() = Shell();
        SUiShellServices services;
        services.getScreenWidth = [] { return shell().width; };
        services.getScreenHeight = [] { return shell().height; };
        services.getFrameStep = [] { return shell().frameStep; };
        services.getCurrentStrings = [] { return shell().strings; };
        UI_InstallShellServices(services);
        SetGameLanguageSource([] { return shell().language; });
        // The program's own services stay installed for the tests that run after this one.
        m_previousSounds = ISoundServices::Get();
        m_previousShop = IShopServices::Get();
        ISoundServices::Set(&m_sounds);
        IShopServices::Set(&m_shop);

        m_fs = vitrel::io::createFileSystem();
        m_fs->grab();
        // LoadHud writes its movie and font into this same folder.
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_folder.c_str()));
        SwfSetFileSystem(m_fs);
        // Init runs last, once the shell services, language source and file system are installed.
        FlashManager::GetInstance()->Init();
    }

    void TearDown() override
    {
        // State 2 takes the HUD state away, after which hud() returns null.
        FlashManager::GetInstance()->SetInternalState(2);
        FlashManager::GetInstance()->Release();
        SwfSetFileSystem(nullptr);
        m_fs->drop();
        // The cache pool is a static member and would otherwise carry over into the next test.
        flashrt::edit_text_character::m_SharedCachePool.clear();
        flashrt::edit_text_character::m_SharedCachePool.enable(false);
        delete shell().strings;
        shell().strings = nullptr;
        // The recorder and the shop are members of this fixture, so the global pointers must stop
        // naming them before it is destroyed.
        ISoundServices::Set(m_previousSounds);
        IShopServices::Set(m_previousShop);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(SUiShellServices());
        EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        // chdir bypasses the file system class, so its static directory is emptied instead of
        // still naming the folder removed next.
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    /// Loads the builder's in-game movie of the installed screen size, which makes the HUD state.
    void LoadHud()
    {
        const std::vector<std::uint8_t> bytes = testsupport::BuildHudMovie(shell().width, shell().height);
        std::FILE* f = std::fopen((m_folder + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ASSERT_TRUE(testsupport::WriteHudFont(m_folder + "/" + testsupport::kHudFontName + ".ttf"));
        // State 1 makes the manager load the in-game movie, so the movie and font must already be
        // on disk.
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(fx(), nullptr);
        ASSERT_NE(fx()->GetRoot(), nullptr);
        fx()->Update(0, false);
        ASSERT_NE(hud(), nullptr);
    }

    /// Installs a string pack whose string i is `texts[i]`.
    static void Strings(const std::vector<std::string>& texts)
    {
        std::string data;
        std::string offsets;
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
        // Both readers work on the bytes of the local strings, so they are dropped before those
        // strings go out of scope.
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            const_cast<char*>(data.data()), static_cast<long>(data.size()), "pack.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            const_cast<char*>(offsets.data()), static_cast<long>(offsets.size()), "pack.off", false);
        delete shell().strings;
        shell().strings = new CStrings();
        ASSERT_EQ(shell().strings->LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
    }

    /// A pack of `count` strings "s<id>", with the given ids replaced.
    static void StringsWith(int count, const std::vector<std::pair<int, std::string>>& replaced)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back("s" + std::to_string(i));
        // Ids must lie in 0 to count - 1, as they index the list directly: replacing string 168
        // needs a count of at least 169.
        for (const auto& r : replaced)
            texts[static_cast<std::size_t>(r.first)] = r.second;
        Strings(texts);
    }

    static MyMenuFX* fx() { return FlashManager::GetInstance()->GetMenuFX(); }
    // Asked for anew on each call, because a change of the manager's state can create or remove
    // the HUD.
    static Menus::HudState* hud() { return FlashManager::GetInstance()->GetHud(); }
    static flashrt::character* Clip(const char* path)
    {
        return FlashManager::GetInstance()->FindElement(path);
    }

    // A path that finds no clip counts as hidden, so a false result does not show that the clip
    // exists.
    static bool Visible(const char* path)
    {
        flashrt::character* clip = Clip(path);
        return clip != nullptr && clip->get_visible();
    }

    // The cast is unchecked, so the path must name a text field; "<missing>" keeps an absent field
    // apart from an empty one.
    static std::string Text(const char* path)
    {
        flashrt::character* clip = Clip(path);
        return clip != nullptr
                   ? std::string(static_cast<flashrt::edit_text_character*>(clip)->get_text().c_str())
                   : std::string("<missing>");
    }

    static int Frame(const char* path)
    {
        flashrt::character* clip = Clip(path);
        return clip != nullptr ? clip->get_current_frame() : -1;
    }

    static vitrel::core::position2d<int> Position(const char* path)
    {
        // The far-off start value shows up in a failed comparison if GetPosition writes nothing.
        vitrel::core::position2d<int> p(-1000, -1000);
        FlashManager::GetInstance()->GetPosition(path, p.X, p.Y);
        return p;
    }

    std::string m_folder;
    std::string m_previousDirectory;
    // Borrowed, not owned: held only so that TearDown can reinstall them.
    ISoundServices* m_previousSounds = nullptr;
    IShopServices* m_previousShop = nullptr;
    vitrel::io::IFileSystem* m_fs = nullptr;
    SoundRecorder m_sounds;
    ArmourShop m_shop;
};

} // namespace readouts_test
