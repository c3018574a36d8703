#include "tests/game/ui/FlumexTestSupport.h"

#include "flashrt/flashrt_disasm.h"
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

TEST_F(FlumexFixture, AStepBackInTimeIsNoStep)
{
    // A step back in time is no step: it leaves nothing owed, so the next 100 ms still run three
    // frames (two when rounding leaves the third a hair short).
    for (int back : {-5000, INT_MIN})
    {
        Flumex fx;
        LoadAndStart(fx, CountingMovie());
        fx.Update(10, false);
        const int before = Variable(fx, "n");
        fx.Update(back, true);
        EXPECT_EQ(Variable(fx, "n"), before) << back;
        fx.Update(100, true);
        EXPECT_GE(Variable(fx, "n") - before, 2) << back;
        EXPECT_LE(Variable(fx, "n") - before, 3) << back;
        EXPECT_GE(fx.GetRoot()->get_time_remainder(), 0.0f) << back;
    }
}

TEST_F(FlumexFixture, FinalizeEmptiesTheInstructionDescriptionTable)
{
    // Nothing in the runtime fills the table; an entry put there stands for one a listing left.
    flashrt::get_disasm().add(0x24, flashrt::rt_string("pushbyte"));
    ASSERT_EQ(flashrt::get_disasm().size(), 1);
    Flumex::Finalize();
    EXPECT_EQ(flashrt::get_disasm().size(), 0);
    Flumex::Initialize(m_params);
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
