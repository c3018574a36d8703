#pragma once

#include "flashrt/character.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/render_handler.h"
#include "flashrt/root.h"
#include "game/ui/flash/Flumex.h"
#include "game/ui/flash/SwfHostServices.h"
#include "tools/TempFolder.h"
#include "tools/movies/MenuMovieBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace flumex_test
{

using testsupport::MenuFrame;
using testsupport::MenuMovieBuilder;
using testsupport::MenuPlace;

/// Brings the runtime up through `Flumex::Initialize` (without a render handler) for each test,
/// and writes movies into a temporary folder read through the disk file system.
class FlumexFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"flumex-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        SwfSetFileSystem(nullptr);
        m_params.glyphCacheWidth = 64;
        m_params.glyphCacheHeight = 64;
        Flumex::Initialize(m_params);
    }

    void TearDown() override
    {
        Flumex::Finalize();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    /// Writes the movie as `name` in the folder and answers its path.
    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = m_folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    /// Loads the movie into `fx` and runs its first frame.
    void LoadAndStart(Flumex& fx, const MenuMovieBuilder& movie, const std::string& name = "menu.swf",
                      flashrt::player_context* context = nullptr)
    {
        fx.Load(Save(name, movie.bytes()).c_str(), context);
        ASSERT_NE(fx.GetRoot(), nullptr);
        fx.Update(0, false);
    }

    Flumex::InitializationParameters m_params;
    std::string m_folder;
};

/// The root movie's variable as a number (-1 when it is not set).
inline int Variable(Flumex& fx, const char* name)
{
    flashrt::as_value value;
    if (fx.GetFlashRoot() == nullptr || !fx.GetFlashRoot()->get_member(flashrt::rt_stringi(name), &value))
        return -1;
    return static_cast<int>(value.to_number());
}

} // namespace flumex_test
