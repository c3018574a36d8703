#include "tests/game/ui/FlumexTestSupport.h"

#include "game/ui/flash/MenuFX.h"

#include <climits>

namespace flumex_test
{
namespace
{

/// Two root frames that each add one to "n": the counter tells how many movie frames ran.
MenuMovieBuilder CountingMovie()
{
    MenuMovieBuilder movie(1024, 600, 30);
    MenuFrame frame;
    frame.actions = MenuMovieBuilder::increment("n");
    movie.rootFrame(frame);
    movie.rootFrame(frame);
    return movie;
}

TEST_F(FlumexFixture, DestroyingAContextUnloadsTheFrontEndsStillPlayingInIt)
{
    // A front end outliving its context (the default one at Finalize, a loading screen's own)
    // must not leave its player pointing at the freed context.
    Flumex own;
    flashrt::player_context* context = Flumex::CreateContext(m_params);
    LoadAndStart(own, CountingMovie(), "own.swf", context);
    Flumex::DestroyContext(context);
    EXPECT_EQ(own.GetRoot(), nullptr);
    EXPECT_EQ(own.GetPlayer(), nullptr);

    MenuFX menu;
    LoadAndStart(menu, CountingMovie(), "menu.swf");
    Flumex::Finalize();
    EXPECT_EQ(menu.GetRoot(), nullptr);
    EXPECT_EQ(menu.GetPlayer(), nullptr);
    // Calls on the unloaded front ends, and their destruction, touch no freed context.
    menu.Update(10, true);
    Flumex::Initialize(m_params);
    LoadAndStart(menu, CountingMovie(), "again.swf");
    EXPECT_NE(menu.GetFlashRoot(), nullptr);
}

} // namespace
} // namespace flumex_test
