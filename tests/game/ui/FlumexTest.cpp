/*
 * Drives the Flumex front end with small movies assembled in memory and checks loading, frame
 * timing, cursor input, fscommands, text fields, font caches and texture warm-up. The usual path
 * runs from builder bytes to a file written by Save, through Load into a player, then through
 * Update, which runs frames; the test then reads script variables or player state back. Most cases
 * rely on FlumexFixture to initialize the runtime first and finalize it last, so a front end local
 * to a test is gone before the runtime is. The default context and the render handler are shared
 * by the whole process, so a test that installs a handler must clear it again.
 */
#include "tests/game/ui/FlumexTestSupport.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/texture_cache.h"
#include "tests/flashrt/RecordingRenderHandler.h"
#include "tests/support/swf/HandMadeSwf.h"
#include "tools/swf/ActionAssembler.h"

#include <algorithm>

#include <cmath>
#include <string>

namespace flumex_test
{
namespace
{

/// A listener recording the fscommands it receives.
class RecordingListener : public Flumex::EventListener
{
public:
    void OnEvent(Flumex::Event&) override {}
    void OnFSCommand(const char* command, const char* arguments) override
    {
        // Both strings are copied, so entries stay valid after the call returns, and neither
        // pointer may be null. The bar lets one comparison check both parts: "quit" with "now" is
        // stored as "quit|now".
        commands.push_back(std::string(command) + "|" + arguments);
    }
    std::vector<std::string> commands;
};

/// A root timeline of two frames that each add one to the variable "n": the counter tells how
/// many movie frames ran.
MenuMovieBuilder CountingMovie()
{
    // The timing test depends on the last argument: 30 frames a second gives its 33.3 ms per
    // frame.
    MenuMovieBuilder movie(1024, 600, 30);
    MenuFrame frame;
    frame.actions = MenuMovieBuilder::increment("n");
    // Neither frame asks to stop, so the playhead keeps going round the two and every frame
    // entered adds one; 60 frames add 60.
    movie.rootFrame(frame);
    movie.rootFrame(frame);
    return movie;
}

TEST(FlumexWorkingFolder, IsThePathUpToTheLastSeparatorOfEitherKind)
{
    // This case does not use the fixture, so it brings the runtime up and down itself. Each front
    // end lives inside the loop body and is therefore destroyed before Finalize.
    Flumex::InitializationParameters params;
    params.glyphCacheWidth = 16;
    params.glyphCacheHeight = 16;
    Flumex::Initialize(params);
    struct Row
    {
        const char* path;
        const char* folder;
    };
    // The separator itself stays in the folder. In the last row the slash comes after the
    // backslash, so the cut falls behind the slash and gives "a\b/". A bare file name gives an
    // empty string, not null.
    const Row rows[] = {{"menu.swf", ""},
                        {"data/ui/menu.swf", "data/ui/"},
                        {"ui\\menu.swf", "ui\\"},
                        {"a\\b/menu.swf", "a\\b/"}};
    for (const Row& r : rows)
    {
        Flumex fx;
        fx.Load(r.path, nullptr);
        // A load that finds no file still leaves a player behind, and the working folder and the
        // owner are read from it.
        ASSERT_NE(fx.GetPlayer(), nullptr);
        EXPECT_STREQ(fx.GetPlayer()->get_workdir(), r.folder) << r.path;
        EXPECT_STREQ(fx.GetPath(), r.path);
        EXPECT_EQ(fx.GetPlayer()->get_owner(), &fx);
        // None of these files exists: no root and no context character.
        EXPECT_EQ(fx.GetRoot(), nullptr);
        EXPECT_EQ(fx.GetContextCharacter(), nullptr);
    }
    Flumex::Finalize();
}

TEST_F(FlumexFixture, LoadKeepsTheRootAndItsMovieClipAsContextUnloadForgetsThem)
{
    Flumex fx;
    LoadAndStart(fx, CountingMovie());
    EXPECT_NE(fx.GetFlashRoot(), nullptr);
    // A fresh load points the context at the root clip, so relative lookups start there until
    // something moves it.
    EXPECT_EQ(fx.GetContextCharacter(), fx.GetFlashRoot());
    EXPECT_EQ(fx.GetRoot()->get_player(), fx.GetPlayer());
    fx.Unload();
    EXPECT_EQ(fx.GetRoot(), nullptr);
    EXPECT_EQ(fx.GetPlayer(), nullptr);
    // The path becomes an empty string, not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(fx.GetPath(), "");
    EXPECT_EQ(fx.GetContextCharacter(), nullptr);
    // Calls that need a player do nothing without one.
    fx.Update(100, true);
    fx.Render();
    fx.SetViewport(0, 0, 10, 10);
}

TEST_F(FlumexFixture, AStepRunsEveryFrameItCoversWithCatchUpOneWithout)
{
    // 30 fps: a frame every 33.3 ms. A first update of 10 ms runs the first frame and leaves
    // 10 ms accumulated. 70 ms more make 80 ms: two whole frames with catch-up, one without, and
    // either way 80 mod 33.3 = 13.3 ms remain. A long step (a slow load) is made up for in full:
    // 10 + 2000 ms cover 60 frames with catch-up, 10 ms remaining.
    const struct
    {
        int step;
        bool catchUp;
        int frames;
        // In seconds: 0.08 - 2/30 = 0.0133. The row without catch-up expects the same value, so
        // the second frame that was due is dropped rather than kept for the next update.
        float remainder;
    } cases[] = {
        {70, true, 2, 0.08f - 2.0f / 30.0f},
        {70, false, 1, 0.08f - 2.0f / 30.0f},
        {2000, true, 60, 0.01f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.step << " ms, catch-up " << c.catchUp);
        Flumex fx;
        fx.Load(Save("count.swf", CountingMovie().bytes()).c_str(), nullptr);
        ASSERT_NE(fx.GetRoot(), nullptr);
        fx.Update(10, false);
        // The count is taken after the first update, so frames run while starting are left out.
        // Variable answers -1 for an unset name, so the check for at least 1 also proves that the
        // script ran.
        const int before = Variable(fx, "n");
        ASSERT_GE(before, 1);
        fx.Update(c.step, c.catchUp);
        EXPECT_EQ(Variable(fx, "n") - before, c.frames);
        // The tolerance of 1 ms absorbs rounding over 60 steps and is still far below one frame.
        EXPECT_NEAR(fx.GetRoot()->get_time_remainder(), c.remainder, 1e-3f);
    }
}

TEST_F(FlumexFixture, ScriptsReadTheControllerTheLastCursorCameFrom)
{
    using hand_swf::bytes;
    using hand_swf::join;
    using hand_swf::tag;
    using hand_swf::text;
    // Each of two root frames: ctl = getActiveController(). ActionPush "ctl"; ActionPush int 0
    // (no arguments) and the function's name; ActionCallFunction (0x3D); ActionSetVariable (0x1D).
    const bytes name = join({{0x00}, text("ctl")});
    // The argument count goes below the function name because the call pops the name first. "ctl"
    // was pushed before both and stays underneath, so the result lands on top of it, in the order
    // that setting a variable needs.
    const bytes call = join({{0x07, 0x00, 0x00, 0x00, 0x00, 0x00}, text("getActiveController")});
    // A push is its code, a two-byte length with the low byte first, and the payload. Only the low
    // byte is filled in, so a payload must stay under 256 bytes. Codes below 0x80, such as 0x3D
    // and 0x1D, carry no length, and the final zero ends the list.
    const bytes actions = join({{0x96, static_cast<std::uint8_t>(name.size()), 0x00},
                                name,
                                {0x96, static_cast<std::uint8_t>(call.size()), 0x00},
                                call,
                                {0x3D, 0x1D, 0x00}});
    const bytes frame = join({tag(hand_swf::DO_ACTION, actions), tag(hand_swf::SHOW_FRAME, {})});
    Flumex fx;
    fx.Load(Save("controller.swf", hand_swf::movie(join({frame, frame}), 2)).c_str(), nullptr);
    ASSERT_NE(fx.GetRoot(), nullptr);
    fx.Update(0, false);
    // A value of 0 rather than -1 shows that the script ran and set the variable.
    EXPECT_EQ(Variable(fx, "ctl"), 0); // before any cursor

    Flumex::Cursor cursor;
    // Starting with 2 makes the first answer differ from the initial 0. Ending with 1 fixes what
    // the checks after the loop expect: controller 1 and x = 11.
    for (int controller : {2, 3, 0, 1})
    {
        // Each controller's cursor is the movie's pointer: (10, 20) pressed for controller 2,
        // (11, 21) released for controller 3, and so on.
        cursor.x = 10.0f + static_cast<float>(controller);
        cursor.y = 20.0f + static_cast<float>(controller);
        cursor.pressed = controller % 2 == 0 ? 1 : 0;
        fx.UpdateCursor(cursor, controller);
        int x = -1;
        int y = -1;
        int buttons = -1;
        fx.GetRoot()->get_mouse_state(&x, &y, &buttons);
        EXPECT_EQ(x, 10 + controller);
        EXPECT_EQ(y, 20 + controller);
        EXPECT_EQ(buttons, controller % 2 == 0 ? 1 : 0);
        // The pointer can be read at once, but "ctl" changes only when a frame's script runs
        // again.
        fx.Update(100, false);
        EXPECT_EQ(Variable(fx, "ctl"), controller);
    }
    // An index outside 0..3 is no controller and changes nothing.
    cursor.x = 99.0f;
    fx.UpdateCursor(cursor, 4);
    fx.UpdateCursor(cursor, -1);
    fx.Update(100, false);
    EXPECT_EQ(Variable(fx, "ctl"), 1);
    int x = -1;
    fx.GetRoot()->get_mouse_state(&x, nullptr, nullptr);
    EXPECT_EQ(x, 11);
}

TEST_F(FlumexFixture, ASecondInitializeChangesNothingFinalizeLetsItStartAgain)
{
    flashrt::player_context* first = Flumex::GetDefaultContext();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_glyph_provider, nullptr);
    flashrt::texture_cache* cache = first->m_glyph_provider->m_glyph_cache;
    // These sizes differ from the fixture's and ask for a bitmap glyph cache. Had the second
    // Initialize taken effect, the texture cache checked below would not be null.
    Flumex::InitializationParameters other;
    other.glyphCacheWidth = 1024;
    other.bitmapGlyphCacheWidth = 64;
    other.bitmapGlyphCacheHeight = 64;
    Flumex::Initialize(other);
    EXPECT_EQ(Flumex::GetDefaultContext(), first);
    EXPECT_EQ(first->m_glyph_provider->m_glyph_cache, cache);
    EXPECT_EQ(first->m_bitmap_glyph_provider->m_texture_cache, nullptr);

    // The default context is gone after this, so neither first nor cache may be followed from here
    // on.
    Flumex::Finalize();
    EXPECT_EQ(Flumex::GetDefaultContext(), nullptr);
    Flumex::Initialize(other);
    ASSERT_NE(Flumex::GetDefaultContext(), nullptr);
    EXPECT_NE(Flumex::GetDefaultContext()->m_bitmap_glyph_provider->m_texture_cache, nullptr);

    // The method tables were built again: a MovieClip native works in a new movie.
    MenuMovieBuilder movie;
    flashrt::character* made = nullptr;
    MenuFrame frame;
    testsupport::ActionAssembler a;
    // Arguments are pushed last to first: depth 5, the name "made", the count 2, then the object.
    // This amounts to _root.createEmptyMovieClip("made", 5), and the final pop discards the clip
    // it returns.
    a.push({testsupport::PushItem::i32(5), testsupport::PushItem::str("made"), testsupport::PushItem::i32(2),
            testsupport::PushItem::str("_root")});
    a.op(0x1C); // get variable
    a.push({testsupport::PushItem::str("createEmptyMovieClip")});
    a.op(0x52); // call method
    a.op(0x17); // pop
    frame.actions = a.bytes();
    movie.rootFrame(frame);
    Flumex fx;
    LoadAndStart(fx, movie);
    made = fx.Find("made");
    EXPECT_NE(made, nullptr);
}

TEST_F(FlumexFixture, ClearFontsEmptiesTheFieldsOfEveryMovieOfTheContext)
{
    MenuMovieBuilder movie;
    const std::uint16_t text = movie.editText(100, 20, "Hello");
    // The same text definition is placed inside a panel and on the root, so clearing has to reach
    // nested clips as well.
    const std::uint16_t panel = movie.sprite({MenuFrame{"", {{text, 1, "txt_inner"}}, {}, true}});
    movie.rootFrame(MenuFrame{"", {{text, 1, "txt_a"}, {panel, 2, "mc_panel"}}, {}, true});

    Flumex one;
    Flumex two;
    // No context is passed for these two, so both movies share the default one.
    LoadAndStart(one, movie, "one.swf");
    LoadAndStart(two, movie, "two.swf");
    // A movie of a context of its own keeps its text.
    flashrt::player_context* own = Flumex::CreateContext(m_params);
    Flumex three;
    LoadAndStart(three, movie, "three.swf", own);

    auto textOf = [](Flumex& fx, const char* path)
    {
        flashrt::character* ch = fx.Find(path);
        return ch != nullptr ? std::string(static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str())
                             : std::string("<none>");
    };
    ASSERT_EQ(textOf(one, "txt_a"), "Hello");
    ASSERT_EQ(textOf(two, "mc_panel.txt_inner"), "Hello");
    Flumex::ClearFonts(nullptr);
    for (Flumex* fx : {&one, &two})
    {
        EXPECT_EQ(textOf(*fx, "txt_a"), "");
        EXPECT_EQ(textOf(*fx, "mc_panel.txt_inner"), "");
    }
    EXPECT_EQ(textOf(three, "txt_a"), "Hello");
    EXPECT_EQ(Flumex::GetDefaultContext()->m_glyph_provider->m_faces.size(), 0);
    // The movie has to go before the context its player was created with.
    three.Unload();
    Flumex::DestroyContext(own);
}

TEST_F(FlumexFixture, TextSettersReachOnlyTextFields)
{
    MenuMovieBuilder movie;
    const std::uint16_t text = movie.editText(100, 20, "Hello");
    movie.rootFrame(MenuFrame{"", {{text, 1, "txt_a"}}, {}, true});
    Flumex fx;
    LoadAndStart(fx, movie);
    auto* field = static_cast<flashrt::edit_text_character*>(fx.Find("txt_a"));
    ASSERT_NE(field, nullptr);
    fx.SetText("txt_a", "Bye", false);
    EXPECT_STREQ(field->get_text().c_str(), "Bye");
    // The correction variant applies only negative spacing here: 2.0 leaves the old value in
    // place, while -1.5 is stored. SetTextWithSpacing stores its 3.0 as given.
    const float spacing = field->m_letter_spacing;
    fx.SetTextWithCorrection("txt_a", "One", false, 2.0f, 1.0f);
    EXPECT_STREQ(field->get_text().c_str(), "One");
    EXPECT_EQ(field->m_letter_spacing, spacing);
    fx.SetTextWithCorrection("txt_a", "Two", false, -1.5f, 1.0f);
    EXPECT_EQ(field->m_letter_spacing, -1.5f);
    fx.SetTextWithSpacing("txt_a", "Three", false, 3.0f);
    EXPECT_EQ(field->m_letter_spacing, 3.0f);
    EXPECT_STREQ(field->get_text().c_str(), "Three");
    // An unknown name and a character that is no text field, the root clip, are both ignored.
    fx.SetText("missing", "x", false);
    fx.SetText(fx.GetFlashRoot(), "x", false);
    EXPECT_STREQ(field->get_text().c_str(), "Three");
}

TEST_F(FlumexFixture, FscommandReachesTheListenerOfTheOwningFrontEnd)
{
    MenuMovieBuilder movie;
    MenuFrame frame;
    frame.actions = MenuMovieBuilder::fscommand("quit", "now");
    frame.stop = true;
    movie.rootFrame(frame);
    RecordingListener listener;
    Flumex fx;
    // The listener must be set before loading, because LoadAndStart runs the first frame and that
    // frame sends the command.
    fx.SetEventListener(&listener);
    LoadAndStart(fx, movie);
    ASSERT_EQ(listener.commands.size(), 1u);
    EXPECT_EQ(listener.commands[0], "quit|now");

    // Without a listener the command is dropped.
    Flumex silent;
    // This front end plays the same file, yet the first listener's count stays at 1: a command
    // goes by the movie's owner, not to every listener.
    LoadAndStart(silent, movie, "silent.swf");
    EXPECT_EQ(listener.commands.size(), 1u);
    fscommand_callback_handler(nullptr, "x", "y");
}

TEST_F(FlumexFixture, ForceTexturesToVRAMLaysOutEveryBitmapAndDrawsOnlyWhenAsked)
{
    // The global holds a bare pointer to this local, so it has to be reset before the test
    // returns.
    render_test::recording_render_handler handler;
    flashrt::s_render_handler = &handler;
    MenuMovieBuilder movie;
    // Two by two pixels of four bytes each make the 16 bytes.
    const std::uint16_t picture = movie.bitmapRect(2, 2, std::vector<std::uint8_t>(16, 255));
    movie.rootFrame(MenuFrame{"", {{picture, 1, "mc_picture"}}, {}, true});
    Flumex fx;
    LoadAndStart(fx, movie);
    const int bitmaps = fx.GetRoot()->get_movie_def()->get_bitmap_info_count();
    ASSERT_GE(bitmaps, 1);

    Flumex::ForceTexturesToVRAM(false, nullptr);
    // Other handler calls are allowed here; what must not appear is the start of a display or a
    // drawn bitmap.
    EXPECT_TRUE(handler.calls.empty() || std::find(handler.calls.begin(), handler.calls.end(),
                                                   "begin_display") == handler.calls.end());
    EXPECT_TRUE(handler.bitmaps.empty());

    Flumex::ForceTexturesToVRAM(true, nullptr);
    ASSERT_EQ(static_cast<int>(handler.bitmaps.size()), bitmaps);
    for (const auto& drawn : handler.bitmaps)
    {
        // Each bitmap is drawn once, opaque, into a rectangle ending at (1, 1), with its texture
        // coordinates ending at 0.
        EXPECT_EQ(drawn.coords.m_x_max, 1.0f);
        EXPECT_EQ(drawn.coords.m_y_max, 1.0f);
        EXPECT_EQ(drawn.uv.m_x_max, 0.0f);
        EXPECT_EQ(drawn.color.m_a, 255);
    }
    // The movie is unloaded while the handler is still installed, and only then is the handler
    // taken away.
    fx.Unload();
    flashrt::s_render_handler = nullptr;
}

} // namespace
} // namespace flumex_test
