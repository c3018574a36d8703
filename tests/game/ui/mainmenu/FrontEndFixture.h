#pragma once

// The set-up every main-menu screen test shares: a temporary folder laid out like the game's (the
// data folder "app/native/data" as the working directory, the save folder "data"), a string pack
// made by the string-pack writer, the builder's main-menu movie loaded by the real Flash manager,
// and touches made as SDL input events and translated by the platform's touch translation. The
// fixtures of the screen groups derive from it and install the hooks they record.

#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/IEvent.h"
#include "game/shop/ShopShellServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "platform/TouchInput.h"
#include "tools/TempFolder.h"
#include "tools/movies/MainMenuMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mainmenu_test
{

class FrontEndFixture : public testing::Test
{
protected:
    /// Makes the folders and enters the data folder. The fixtures of the screen groups then
    /// install their hooks and call `InitManager`.
    void SetUp() override { MakeFolders(); }

    /// Releases the Flash manager (when the fixture of a screen group has not yet) and removes
    /// the folders.
    void TearDown() override
    {
        ReleaseManager();
        SHOP_InstallShellServices(SShopShellServices());
        ZT_API_SET_APP_PATH(nullptr);
        m_fileSystem.reset();
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        vitrel::io::CFileSystem::setFolders("", "");
        EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        if (!m_root.empty())
            std::system(("rm -rf '" + m_root + "'").c_str());
        m_strings.FreeMemory();
    }

    /// Movies are read from the working directory; the manager comes up with no movie loaded.
    void InitManager()
    {
        SwfSetFileSystem(nullptr);
        manager = FlashManager::GetInstance();
        manager->Init();
    }

    /// Leaves and releases the Flash manager, with its visibility and animations as a fresh one has
    /// them. Before the hooks it calls are taken back.
    void ReleaseManager()
    {
        if (!manager)
            return;
        manager->SetInternalState(2);
        manager->Release();
        manager->SetVisible(true);
        manager->EnableAnims(true);
        manager = nullptr;
    }

    /// Makes `texts` (by string id) the fixture's string pack `m_strings`.
    void LoadPack(const std::vector<std::string>& texts)
    {
        std::string data;
        std::string offsets;
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
        m_packData = data;
        m_packOffsets = offsets;
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            &m_packData[0], static_cast<long>(m_packData.size()), "MAIN_EN.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            &m_packOffsets[0], static_cast<long>(m_packOffsets.size()), "MAIN_EN.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
        ASSERT_EQ(m_strings.GetStringCount(), static_cast<int>(texts.size()));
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
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    }

    /// Closes the screens one at a time from the top, as backing out does, so each one's
    /// `LostFocus` unregisters its widgets. `PopAll` runs no `LostFocus` (the game's callers run
    /// the top screen's own first): the widgets of the screen left on top would stay registered
    /// ahead of the next screen's and take its touches (the levels row's full-screen drag surface
    /// takes all of them).
    void CloseAllScreens()
    {
        while (manager->GetDepth() > 0)
            manager->PopMenu();
    }

    // ---- Touches ----

    /// The left mouse button (contact 0) going down, moving with the button held, or coming up at
    /// window pixels (x, y).
    static SDL_Event MouseEvent(Uint32 type, int x, int y)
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
        return e;
    }
    /// A touch-screen finger going down or up at window pixels (x, y).
    static SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = static_cast<float>(x) / 1024.0f;
        e.tfinger.y = static_cast<float>(y) / 600.0f;
        return e;
    }

    /// The touch event the platform makes of `e` on the 1024 × 600 window, handed to `deliver`
    /// (a move or a press/release); false when `e` is no touch.
    template <class Deliver>
    static bool Translate(const SDL_Event& e, Deliver deliver)
    {
        platform::TouchReport report{};
        if (!platform::translateTouchEvent(e, 1024, 600, report))
            return false;
        const auto x = static_cast<std::int16_t>(report.x);
        const auto y = static_cast<std::int16_t>(report.y);
        if (report.kind == platform::TouchReport::Move)
            deliver(EvTouchScreenMove(x, y, report.touchId));
        else
            deliver(EvTouchScreenPress(x, y, report.touchId, report.kind == platform::TouchReport::Press));
        return true;
    }

    /// Translates `e` and queues the touch on the Flash manager's event manager, as the manager
    /// does with the touches it receives.
    void QueueForFlash(const SDL_Event& e)
    {
        FlashEventManager* events = manager->GetEvManager();
        ASSERT_TRUE(
            Translate(e, [events](const IEvent& touch) { events->ProcessEventSync(&touch, nullptr); }));
    }

    // ---- What is shown ----

    std::string Top() const { return manager->GetCurrentMenuName(); }
    bool ClipVisible(const char* path) const
    {
        flashrt::character* clip = manager->FindElement(path);
        return clip && clip->get_visible();
    }
    /// The text the movie shows in a text field, "<missing>" without one.
    std::string TextOf(const char* path) const
    {
        flashrt::character* field = manager->FindEditTextChar(path);
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return "<missing>";
        return static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
    }
    template <class Screen>
    Screen* Get(const char* name)
    {
        MenuFX::State* state = manager->GetMenuFX()->GetState(name);
        return state ? static_cast<Screen*>(static_cast<MenuState*>(state)) : nullptr;
    }

    // ---- Save folder ----

    std::string SavePath(const std::string& name) const { return m_saveFolder + "/" + name; }
    bool SaveExists(const std::string& name) const
    {
        struct stat info;
        return stat(SavePath(name).c_str(), &info) == 0;
    }

    FlashManager* manager = nullptr;
    CStrings m_strings;

private:
    void MakeFolders()
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        testsupport::TempPattern pattern{"mainmenu-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const std::string dataFolder = m_root + "/app/native/data";
        m_saveFolder = m_root + "/data";
        for (const std::string& folder : {m_root + "/app", m_root + "/app/native", dataFolder, m_saveFolder})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chdir(dataFolder.c_str()), 0);
        vitrel::io::CFileSystem::setFolders(dataFolder.c_str(), m_saveFolder.c_str());
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(dataFolder.c_str()));
        m_appPath = dataFolder + "/";
        ZT_API_SET_APP_PATH(m_appPath.c_str());
        SShopShellServices shop;
        shop.fileSystem = m_fileSystem.get();
        SHOP_InstallShellServices(shop);
    }

    std::string m_previousDirectory;
    std::string m_root;
    std::string m_saveFolder;
    std::string m_appPath;
    std::string m_packData;
    std::string m_packOffsets;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

} // namespace mainmenu_test
