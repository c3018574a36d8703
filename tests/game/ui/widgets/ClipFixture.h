#pragma once

// The Flash manager with a builder movie loaded as its in-game movie, the global event manager, a
// string pack from the string-pack writer, and the installed language and screen size, for the
// widget tests. Movies are written into a temporary folder that the runtime's file system reads.

#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IFileSystem.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/objects/EventManager.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IEvent.h"
#include "game/objects/IEventRecv.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tools/TempFolder.h"
#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/strpack/CStringPackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace clip_test
{

using testsupport::MenuFrame;
using testsupport::MenuMovieBuilder;
using testsupport::MenuPlace;
using testsupport::SwfColor;

struct ScreenSize
{
    int width = 1024;
    int height = 600;
};

inline ScreenSize& screen()
{
    static ScreenSize s;
    return s;
}
inline int& language()
{
    static int l = 0;
    return l;
}
inline bool& leftHanded()
{
    static bool b = false;
    return b;
}
inline int& frameStep()
{
    static int ms = 0;
    return ms;
}
inline CStrings*& strings()
{
    static CStrings* s = nullptr;
    return s;
}

/// One event as the global event manager delivered it.
struct ReceivedEvent
{
    unsigned int id = 0;
    float x = 0.0f;
    float y = 0.0f;
    unsigned int size = 0;
};

/// Records the stick events (12, 13) the global event manager delivers.
class StickListener : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager* /*manager*/) override;
    std::vector<ReceivedEvent> events;
};

class ClipFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        testsupport::TempPattern pattern{"widgets-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        screen() = ScreenSize();
        language() = 0;
        leftHanded() = false;
        frameStep() = 0;
        InstallServices();
        SetGameLanguageSource([] { return language(); });

        m_fs = vitrel::io::createFileSystem();
        m_fs->grab();
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_folder.c_str()));
        SwfSetFileSystem(m_fs);
        m_events = new GlobalEventManager();
        m_events->attach(12, &m_listener);
        m_events->attach(13, &m_listener);
        m_events->UpdateEvents(0);
        FlashManager::GetInstance()->Init();
    }

    void TearDown() override
    {
        FlashManager::GetInstance()->SetInternalState(2);
        FlashManager::GetInstance()->Release();
        delete m_events;
        SwfSetFileSystem(nullptr);
        m_fs->drop();
        flashrt::edit_text_character::m_SharedCachePool.clear();
        flashrt::edit_text_character::m_SharedCachePool.enable(false);
        delete strings();
        strings() = nullptr;
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(SUiShellServices());
        // The file system moved the process into the folder.
        EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    static void InstallServices()
    {
        SUiShellServices services;
        services.getScreenWidth = [] { return screen().width; };
        services.getScreenHeight = [] { return screen().height; };
        services.isLeftHanded = [] { return leftHanded(); };
        services.getFrameStep = [] { return frameStep(); };
        services.getCurrentStrings = [] { return strings(); };
        UI_InstallShellServices(services);
    }

    /// Loads `movie` as the in-game movie (the fallback name every screen size finds) and runs its
    /// first frame.
    void Load(const MenuMovieBuilder& movie)
    {
        const std::vector<std::uint8_t> bytes = movie.bytes();
        const std::string path = m_folder + "/HUD_android.swf";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(fx(), nullptr);
        ASSERT_NE(fx()->GetRoot(), nullptr);
        fx()->Update(0, false);
    }

    /// Advances the movie by one frame (30 frames a second).
    void Frame() { fx()->Update(34, false); }

    /// Installs a string pack of `texts` (ids in order) as the current one.
    void Strings(const std::vector<std::string>& texts)
    {
        std::string data;
        std::string offsets;
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            const_cast<char*>(data.data()), static_cast<long>(data.size()), "pack.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            const_cast<char*>(offsets.data()), static_cast<long>(offsets.size()), "pack.off", false);
        delete strings();
        strings() = new CStrings();
        ASSERT_EQ(strings()->LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
    }

    /// Delivers the queued global events.
    std::vector<ReceivedEvent> Flush()
    {
        m_listener.events.clear();
        m_events->UpdateEvents(0);
        return m_listener.events;
    }

    MyMenuFX* fx() const { return FlashManager::GetInstance()->GetMenuFX(); }
    flashrt::character* Find(const char* path) const { return fx()->Find(path); }

    std::string m_folder;
    std::string m_previousDirectory;
    vitrel::io::IFileSystem* m_fs = nullptr;
    GlobalEventManager* m_events = nullptr;
    StickListener m_listener;
};

} // namespace clip_test
