/*
 * Lets a widget test play a movie through the shared FlashManager while the test decides what the
 * shell answers. SetUp installs services and a language source that read one ShellState, then
 * mounts a new temporary folder in a file system handed to the Flash side. Load writes the built
 * movie into that folder and has the manager open it, so the path helpers are useful only after
 * Load. TearDown takes the global hooks out again, because they outlive the fixture object.
 */
#pragma once

#include "engine/core/rect.h"
#include "engine/io/CFileSystem.h"
#include "engine/io/IReadFile.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/objects/GameText.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tools/TempFolder.h"
#include "tests/support/swf/WidgetMovieBuilder.h"
#include "tools/strpack/CStringPackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace widget_test
{

using testsupport::WidgetMovieBuilder;

/// What the installed shell services answer during a widget test.
struct ShellState
{
    int frameStep = 0;
    int language = 0;
    CStrings* strings = nullptr;
};

// The service lambdas capture nothing, so this one static is how they reach the test's values; as
// the function is inline, all translation units share the same object.
inline ShellState& Shell()
{
    static ShellState state;
    return state;
}

/// Plays a widget movie as the manager's front-end movie (read from a temporary folder through
/// the Flash file system), with an installed frame step, language and string pack.
class WidgetFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"widgets-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        Shell() = ShellState();
        Shell().strings = &m_strings;
        SUiShellServices services;
        // The value is read at each call, so a test can change Shell().frameStep midway and the
        // next caller sees it.
        services.getFrameStep = [] { return Shell().frameStep; };
        services.getCurrentStrings = [] { return Shell().strings; };
        UI_InstallShellServices(services);
        SetGameLanguageSource([] { return Shell().language; });
        m_fs = new vitrel::io::CFileSystem();
        m_fs->grab();
        ASSERT_TRUE(m_fs->addFolderFileArchive(m_folder.c_str()));
        SwfSetFileSystem(m_fs);
    }

    void TearDown() override
    {
        FlashManager* manager = FlashManager::GetInstance();
        manager->SetInternalState(2);
        // Release pairs with the Init in Load; a test that never loaded a movie skips it.
        if (m_initialised)
            manager->Release();
        // Withdrawn before the drop below, so the Flash side does not keep a pointer to a file
        // system the fixture has given up.
        SwfSetFileSystem(nullptr);
        m_fs->drop();
        UI_InstallShellServices(SUiShellServices());
        SetGameLanguageSource(nullptr);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    /// Loads the movie as the front-end movie and runs its first frame.
    void Load(WidgetMovieBuilder& movie)
    {
        const std::vector<std::uint8_t> bytes = movie.Bytes();
        std::FILE* f = std::fopen((m_folder + "/MainMenu_1024.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the buffered bytes, so the whole movie is on disk before the manager is
        // told to open it.
        std::fclose(f);
        FlashManager* manager = FlashManager::GetInstance();
        manager->Init();
        // Set ahead of the assertions below, which can leave Load early; TearDown then still
        // releases the manager.
        m_initialised = true;
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX(), nullptr);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        manager->GetMenuFX()->Update(0, false);
    }

    /// Loads a string pack whose string i is `texts[i]`.
    void Strings(const std::vector<std::string>& texts)
    {
        std::string data;
        std::string offsets;
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
        // Both files are given pointers into the local strings, and both are dropped at the end of
        // this method while those strings are still alive.
        vitrel::io::IReadFile* dataFile =
            m_fs->createMemoryReadFile(&data[0], static_cast<int>(data.size()), "pack.bin", false);
        vitrel::io::IReadFile* offsetFile =
            m_fs->createMemoryReadFile(&offsets[0], static_cast<int>(offsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(dataFile, offsetFile), 0);
        dataFile->drop();
        offsetFile->drop();
    }

    static flashrt::character* Clip(const char* path)
    {
        return FlashManager::GetInstance()->FindElement(path);
    }

    // False means hidden or not found, so a mistyped path also passes an expectation that the clip
    // is hidden.
    static bool Visible(const char* path)
    {
        flashrt::character* clip = Clip(path);
        return clip != nullptr && clip->get_visible();
    }

    /// The first frame of the label the clip shows (-1 when the clip is missing).
    static int Frame(const char* path)
    {
        flashrt::character* clip = Clip(path);
        return clip != nullptr ? clip->get_current_frame() : -1;
    }

    static vitrel::core::position2d<int> Position(const char* path)
    {
        // Coordinates that GetPosition leaves unwritten show up as -1000 instead of a believable
        // 0.
        vitrel::core::position2d<int> p(-1000, -1000);
        FlashManager::GetInstance()->GetPosition(path, p.X, p.Y);
        return p;
    }

    // The path must name an edit text: the cast is unchecked. "<missing>" keeps an absent clip
    // apart from an empty text.
    static std::string Text(const char* path)
    {
        flashrt::character* clip = Clip(path);
        return clip != nullptr
                   ? std::string(static_cast<flashrt::edit_text_character*>(clip)->get_text().c_str())
                   : std::string("<missing>");
    }

    std::string m_folder;
    vitrel::io::CFileSystem* m_fs = nullptr;
    CStrings m_strings;
    bool m_initialised = false;
};

} // namespace widget_test
