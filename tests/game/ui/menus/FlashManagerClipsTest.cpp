/*
 * Loads small generated movies into the Flash manager and checks what it does with the clips, text
 * fields and widgets in them. SetInternalState(0) brings in the main menu movie, 1 the in-game
 * one, and 2 lets the movie go, so each test saves its files before it switches state. From then
 * on clips are looked up by path and widgets by number, and update() moves the timeline on. The
 * expected figures rest on units: clip matrices and text bounds hold twips, 20 to a movie pixel,
 * while the manager's callers speak in screen pixels.
 */
#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include "flashrt/edit_text_character.h"
#include "flashrt/matrix.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/ui/menus/MainMenuWidgets.h"
#include "game/ui/menus/MenuWidget.h"
#include "tests/support/swf/HandMadeSwf.h"

namespace manager_test
{
namespace
{

// Answers null both for a missing path and for a clip that is not an edit text, so the cast is
// reached for the right type alone and a test can stop on one null check.
flashrt::edit_text_character* field(FlashManager* manager, const char* path)
{
    flashrt::character* ch = manager->FindEditTextChar(path);
    return ch && ch->is(flashrt::AS_EDIT_TEXT) ? static_cast<flashrt::edit_text_character*>(ch) : nullptr;
}

// A missing clip gives -100 instead of a crash, a number that cannot be mistaken for a real frame,
// since those count from 0.
int currentFrame(FlashManager* manager, const char* path)
{
    flashrt::character* ch = manager->FindElement(path);
    return ch ? ch->get_current_frame() : -100;
}

class FlashManagerClipsTest : public ManagerFixture
{
};

TEST_F(FlashManagerClipsTest, A1280By750MovieOnA1024By600ScreenConvertsWithRounding)
{
    // The scale is movie size over screen size: 1280 / 1024 = 1.25 across and 750 / 600 = 1.25
    // down. Both axes agree, so the tables below need one factor.
    Save("MainMenu_1024.swf", testsupport::buildMainMenuMovie(1280, 750));
    manager->SetInternalState(0);
    ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    EXPECT_FLOAT_EQ(manager->GetScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(manager->GetScaleY(), 1.25f);

    struct SCase
    {
        int screenX, screenY; // given to SetPosition
        int movieX, movieY;   // where the clip lands, movie pixels (× 1.25, truncated)
        int backX, backY;     // GetPosition: movie / 1.25 + 0.5, truncated
    };
    // The cases are chosen so that truncation shows. The way in drops the fraction and the way
    // back adds 0.5 first, so a round trip may be off: 103 comes back as 102. Negative values
    // truncate toward zero, which is why -3 returns as -1.
    const SCase cases[] = {
        {10, 10, 12, 12, 10, 10},    // 12.5 → 12; 12 / 1.25 = 9.6 → 10.1 → 10
        {103, 77, 128, 96, 102, 77}, // 128.75 → 128 → 102.4 + 0.5 → 102; 96.25 → 96 → 77.3 → 77
        {1, 3, 1, 3, 1, 2},          // 1.25 → 1 → 0.8 + 0.5 → 1; 3.75 → 3 → 2.4 + 0.5 → 2
        {-3, -7, -3, -8, -1, -5}, // -3.75 → -3 → -2.4 + 0.5 = -1.9 → -1; -8.75 → -8 → -6.4 + 0.5 → -5
    };
    for (const SCase& c : cases)
    {
        manager->SetPosition("txt_field", c.screenX, c.screenY);
        const flashrt::matrix& m = manager->FindElement("txt_field")->get_matrix();
        // The matrix translation is in twips, so a clip at movie pixel 12 must read 240.
        EXPECT_FLOAT_EQ(m.m_[0][2], c.movieX * 20.0f) << c.screenX;
        EXPECT_FLOAT_EQ(m.m_[1][2], c.movieY * 20.0f) << c.screenY;
        int x = 0;
        int y = 0;
        EXPECT_TRUE(manager->GetPosition("txt_field", x, y));
        EXPECT_EQ(x, c.backX) << c.screenX;
        EXPECT_EQ(y, c.backY) << c.screenY;
    }

    // A missing clip answers false and converts what it was given.
    int x = 100;
    // Both arguments are read as well as written: 100 / 1.25 = 80 and 50 / 1.25 = 40. A caller
    // that ignores the false result therefore finds its numbers changed.
    int y = 50;
    EXPECT_FALSE(manager->GetPosition("no_such_clip", x, y));
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 40);

    // A 10 × 10 widget square at the origin: (0, 0) to (8, 8) after 10 / 1.25 = 8.
    vitrel::core::rect<int> r;
    EXPECT_TRUE(manager->GetBounds(r, "widgetMM.mc_square"));
    EXPECT_EQ(r.UpperLeftCorner.X, 0);
    EXPECT_EQ(r.UpperLeftCorner.Y, 0);
    EXPECT_EQ(r.LowerRightCorner.X, 8);
    EXPECT_EQ(r.LowerRightCorner.Y, 8);
}

TEST_F(FlashManagerClipsTest, LetterSpacingAndTextScaleFollowTheLanguage)
{
    struct SSpacing
    {
        int language;
        const char* path;
        bool found;
        float spacing;
    };
    // Language and path decide together: txt_tlo gives -60 in language 10 but -50 in 7. The last
    // rows check that a longer name is no match and that languages 12 and -1 find nothing.
    const SSpacing spacings[] = {
        {0, "txt_newgame", false, 0},
        {1, "txt_newgame", true, -60},
        {3, "txt_newgame", true, -60},
        {0, "txt_helpscreen_content", true, -12},
        {10, "txt_helpscreen_content", true, -10},
        {8, "txt_helpscreen_content", false, 0},
        {9, "txt_helpscreen_content", false, 0},
        {11, "txt_helpscreen_content", false, 0},
        {10, "txt_tlo", true, -60},
        {7, "txt_tlo", true, -50},
        {5, "txt_fo", true, -150},
        {6, "txt_customgame", true, -110},
        {4, "txt_aa", true, -40},
        {2, "txt_newgame_x", false, 0},
        {12, "txt_newgame", false, 0},
        {-1, "txt_newgame", false, 0},
    };
    for (const SSpacing& c : spacings)
    {
        testLanguage() = c.language;
        // No row expects a spacing of 1, so this start value shows whether a failed lookup left
        // the output alone.
        float spacing = 1.0f;
        EXPECT_EQ(manager->GetLetterSpacing(c.path, spacing), c.found) << c.language << " " << c.path;
        EXPECT_FLOAT_EQ(spacing, c.found ? c.spacing : 1.0f) << c.language << " " << c.path;
    }

    SaveBothMovies();
    const std::pair<int, float> scales[] = {{0, 1.0f}, {5, 0.77f}, {6, 0.9f},
                                            {8, 1.0f}, {9, 0.8f},  {11, 0.7f}};
    for (const auto& [language, scale] : scales)
    {
        manager->SetInternalState(0);
        flashrt::edit_text_character* text = field(manager, "txt_field");
        ASSERT_NE(text, nullptr);
        // The height is read before the language changes, because SetText is what applies the
        // scale. For language 5 a field 100 high must then come out at 77.
        const float height = text->get_text_height();
        testLanguage() = language;
        manager->SetText("txt_field", "Start", false, true);
        EXPECT_NEAR(text->get_text_height(), height * scale, 0.01f) << language;
        EXPECT_STREQ(text->get_text().c_str(), "Start");
        // Unscaled text leaves the height alone.
        const float after = text->get_text_height();
        manager->SetText("txt_field", "Quit", false, false);
        EXPECT_FLOAT_EQ(text->get_text_height(), after);
        // Dropping the movie here makes the next SetInternalState(0) load it afresh, so each
        // language starts from an unscaled field.
        manager->SetInternalState(2);
    }
}

TEST_F(FlashManagerClipsTest, TextSizesAreHalvedAndSpillOutCutsToTheEnding)
{
    SaveBothMovies();
    manager->SetInternalState(0);
    flashrt::edit_text_character* text = field(manager, "txt_field");
    ASSERT_NE(text, nullptr);
    // The bounds are given as left, right, top, bottom in twips. The odd sizes show the
    // truncation: 101 pixels halve to 50.5 and read as 50, and 41 halve to 20.5 and read as 20.
    text->m_text_bound = flashrt::rect(0.0f, 101 * 20.0f, 0.0f, 41 * 20.0f);
    EXPECT_EQ(manager->GetTextWidth("txt_field"), 50);
    EXPECT_EQ(manager->GetTextHeight("txt_field"), 20);
    EXPECT_EQ(manager->GetTextWidth("no_such_field"), 0);

    struct SSpill
    {
        int index;
        const char* shown;
    };
    // An index inside the text is the number of letters kept before the ending, so 2 gives
    // "He...". From the length, 5, upward the text stays whole. Zero and negative indices leave
    // the last letter with the ending.
    const SSpill spills[] = {{0, "o..."},  {2, "He..."}, {4, "Hell..."},
                             {5, "Hello"}, {9, "Hello"}, {-1, "o..."}};
    for (const SSpill& c : spills)
    {
        manager->CorrectTextFieldSpillOut("txt_field", "Hello", "...", c.index);
        EXPECT_STREQ(text->get_text().c_str(), c.shown) << c.index;
    }
    // Empty text stays empty: the ending is not added, even at index 0, which shortens any other
    // text here.
    manager->CorrectTextFieldSpillOut("txt_field", "", "...", 0);
    EXPECT_STREQ(text->get_text().c_str(), "");

    // Wrapped beyond one line: the text is more than 1.5 font heights tall.
    const float fontHeight = text->get_text_height();
    // Exactly 1.5 font heights must still pass as one line; one twip more, below, tips it over.
    // The comparison is strict.
    text->m_text_bound = flashrt::rect(0.0f, 100.0f, 0.0f, fontHeight * 1.5f);
    EXPECT_FALSE(manager->NeedSpillOutCorrection("txt_field"));
    text->m_text_bound = flashrt::rect(0.0f, 100.0f, 0.0f, fontHeight * 1.5f + 1.0f);
    EXPECT_TRUE(manager->NeedSpillOutCorrection("txt_field"));
    // A clip that is no text field and a path that finds nothing both answer false, so callers
    // need not check the type first.
    EXPECT_FALSE(manager->NeedSpillOutCorrection("mc_spinner"));
    EXPECT_FALSE(manager->NeedSpillOutCorrection("no_such_field"));
}

TEST_F(FlashManagerClipsTest, TheMovieRestsWhileEveryWidgetIsHiddenAndStill)
{
    SaveBothMovies();
    manager->SetInternalState(0);
    // The movie's first frame runs once a widget is shown.
    MenuWidget* widget = manager->GetWidget(2);
    widget->Show();
    manager->update(34.0f);
    widget->Hide(false);

    ASSERT_TRUE(manager->GotoFrame("mc_spinner", "spin", true));
    const int resting = currentFrame(manager, "mc_spinner");
    // At 34 ms a frame, 100 ms would carry a running spinner forward, so an unchanged frame shows
    // that the movie was not advanced.
    manager->update(100.0f);
    EXPECT_EQ(currentFrame(manager, "mc_spinner"), resting);

    // A shown widget keeps the movie running.
    widget->Show();
    manager->update(34.0f);
    EXPECT_EQ(currentFrame(manager, "mc_spinner"), resting + 1);

    // Hiding with its fade-out: the clip stays visible while the three frames play, then the
    // manager hides it and the movie rests again.
    widget->Hide(true);
    EXPECT_TRUE(widget->GetCharacter()->get_visible());
    // The limit of six updates leaves room for the three-frame fade, yet ends the loop if the clip
    // never hides; the check after it then fails instead of the test hanging.
    for (int frame = 0; frame < 6 && widget->GetCharacter()->get_visible(); ++frame)
        manager->update(34.0f);
    EXPECT_FALSE(widget->GetCharacter()->get_visible());
    const int still = currentFrame(manager, "mc_spinner");
    manager->update(100.0f);
    EXPECT_EQ(currentFrame(manager, "mc_spinner"), still);

    // Hidden while the manager is invisible: nothing runs at all.
    widget->Show();
    // The widget has just been shown, which would normally run the movie, so the still spinner is
    // owed to the manager's own flag.
    manager->SetVisible(false);
    manager->update(100.0f);
    EXPECT_EQ(currentFrame(manager, "mc_spinner"), still);
}

TEST_F(FlashManagerClipsTest, AWidgetWhoseClipTheTimelineRemovedHasNoClip)
{
    using hand_swf::bytes;
    using hand_swf::join;
    using hand_swf::tag;
    using hand_swf::text;
    // Sprite 1 has one empty frame. Root frame 0 places it as "widgetMM" (widget 1) at depth 1 and
    // as "widgetOptions" (widget 2) at depth 3 (PlaceObject2 flags 0x22: a name and a character).
    // Frame 1 removes depth 1 (RemoveObject2, tag 28), places the sprite again as "mc_new" at
    // depth 2 (the instance the removal let go is the one reused) and stops (ActionStop, 0x07).
    const bytes frame0 =
        join({tag(hand_swf::DEFINE_SPRITE, {0x01, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00}),
              tag(hand_swf::PLACE_OBJECT_2, join({{0x22, 0x01, 0x00, 0x01, 0x00}, text("widgetMM")})),
              tag(hand_swf::PLACE_OBJECT_2, join({{0x22, 0x03, 0x00, 0x01, 0x00}, text("widgetOptions")})),
              tag(hand_swf::SHOW_FRAME, {})});
    // Removal must come before the new placement, or there would be no released instance to reuse.
    // The stop keeps the root on this frame; otherwise it would loop back to frame 0 and place the
    // first clip again.
    const bytes frame1 =
        join({tag(28, {0x01, 0x00}),
              tag(hand_swf::PLACE_OBJECT_2, join({{0x22, 0x02, 0x00, 0x01, 0x00}, text("mc_new")})),
              tag(hand_swf::DO_ACTION, {0x07, 0x00}), tag(hand_swf::SHOW_FRAME, {})});
    Save("MainMenu_1024.swf", hand_swf::movie(join({frame0, frame1}), 2));
    manager->SetInternalState(0);
    ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    MenuWidget* removed = manager->GetWidget(1);
    MenuWidget* staying = manager->GetWidget(2);
    ASSERT_NE(removed->GetCharacter(), nullptr);
    ASSERT_NE(staying->GetCharacter(), nullptr);

    // The shown widget keeps the movie running until the timeline stops on frame 1.
    staying->Show();
    for (int i = 0; i < 4 && manager->GetMenuFX()->GetRoot()->get_current_frame() != 1; ++i)
        manager->update(34.0f);
    ASSERT_EQ(manager->GetMenuFX()->GetRoot()->get_current_frame(), 1);
    flashrt::character* fresh = manager->FindElement("mc_new");
    ASSERT_NE(fresh, nullptr);

    // The instance may live on under the name "mc_new", but the widget must no longer reach it;
    // otherwise its Show and Hide would act on a clip that belongs to something else.
    EXPECT_EQ(removed->GetCharacter(), nullptr);
    EXPECT_NE(staying->GetCharacter(), nullptr);
    // Hiding, showing and the visibility pass leave the clip placed in its stead alone.
    removed->Show();
    removed->Hide(false);
    removed->Disable();
    EXPECT_TRUE(fresh->get_visible());
    staying->Hide(false);
    // Both widgets are hidden by now, so this update runs the visibility pass in the state most
    // likely to hide the new clip by mistake.
    manager->update(34.0f);
    EXPECT_TRUE(fresh->get_visible());
}

TEST_F(FlashManagerClipsTest, MenuWidgetsShowHideAndFadeInOnceAsTheirClassSays)
{
    SaveBothMovies();
    manager->SetInternalState(0);
    // Without a "fade_out" label (the registration clip has none) a hide is immediate.
    class PlainWidget : public MenuWidget
    {
    public:
        PlainWidget() : MenuWidget("mc_logo") {}
    } plain;
    plain.Show();
    EXPECT_TRUE(plain.GetCharacter()->get_visible());
    // A fade is asked for, yet the clip must be invisible straight away, with no update in
    // between.
    plain.Hide(true);
    EXPECT_FALSE(plain.GetCharacter()->get_visible());

    // Widget 1 fades in on its first show only.
    MenuWidget* mainMenu = manager->GetWidget(1);
    ASSERT_NE(dynamic_cast<MainMenuWidget*>(mainMenu), nullptr);
    mainMenu->Show();
    // Kept as the reference for the second widget too, so both clips need their fade-in at the
    // same frame in the test movie.
    const int fadeFrame = mainMenu->GetCharacter()->get_current_frame();
    EXPECT_GT(fadeFrame, 0);
    mainMenu->Hide(false);
    EXPECT_FALSE(mainMenu->GetCharacter()->get_visible());
    // The clip is put back to frame 0 so that a second fade would show. Left at the fade frame, it
    // would look the same with or without one.
    manager->GotoFrame("widgetMM", 0, false);
    mainMenu->Show();
    EXPECT_TRUE(mainMenu->IsVisible());
    EXPECT_TRUE(mainMenu->GetCharacter()->get_visible());
    EXPECT_EQ(mainMenu->GetCharacter()->get_current_frame(), 0);

    // An ordinary widget fades in every time.
    MenuWidget* options = manager->GetWidget(2);
    options->Show();
    EXPECT_EQ(options->GetCharacter()->get_current_frame(), fadeFrame);
    options->Hide(false);
    // Rewound for the opposite reason as above: here the second Show must jump to the fade frame
    // again, and without the rewind the check would pass on the old position.
    manager->GotoFrame("widgetOptions", 0, false);
    options->Show();
    EXPECT_EQ(options->GetCharacter()->get_current_frame(), fadeFrame);

    // A widget whose clip the movie lacks keeps its own flag only.
    class MissingWidget : public MenuWidget
    {
    public:
        MissingWidget() : MenuWidget("widgetNowhere") {}
    } missing;
    // There is no character behind this widget, so each of these calls must get by without one,
    // and the flag alone carries the state from shown to hidden.
    missing.Show();
    EXPECT_TRUE(missing.IsVisible());
    missing.Hide(true);
    missing.Enable();
    missing.Disable();
    EXPECT_FALSE(missing.IsVisible());
}

TEST_F(FlashManagerClipsTest, TouchesAreQueuedOnlyWhileTheUiIsShownAndNotInterrupted)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    manager->PushMenu("Hud");
    // Claims every point, so the outcome does not depend on where the press lands, just on the two
    // flags under test.
    class HitWidget : public TestWidget
    {
    public:
        HitWidget() : TestWidget(1) { SetState(STATE_NORMAL); }
        bool IsPointIn(int, int) const override { return true; }
    } widget;
    manager->GetEvManager()->Add(&widget);
    manager->GetEvManager()->SetHandler(State("Hud"));

    struct SCase
    {
        bool visible;
        bool interrupted;
        bool queued;
    };
    const SCase cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    int touch = 0;
    for (const SCase& c : cases)
    {
        manager->SetInterrupted(c.interrupted);
        manager->SetVisible(c.visible);
        // Each press gets a touch id of its own, 1 to 3, so no case can be taken for a
        // continuation of the one before.
        const EvTouchScreenPress press(20, 30, ++touch, true);
        manager->onEvent(&press, nullptr);
        // The UI is shown again before the update, so an empty queue in the second case means that
        // the press was turned away on arrival, not that a hidden manager skipped its update. The
        // interruption, in contrast, lasts until after the check.
        manager->SetVisible(true);
        manager->update(0.0f);
        EXPECT_EQ(!manager->GetEvManager()->GetEvents().empty(), c.queued) << c.visible << c.interrupted;
        manager->SetInterrupted(false);
        // An event left over from the first case would make the later ones look queued.
        manager->GetEvManager()->ClearAllEvents();
    }
    // The event manager holds the address of a widget on this test's stack, so it must let go
    // before the widget is destroyed.
    manager->GetEvManager()->RemoveAllObjects();
}

} // namespace
} // namespace manager_test
