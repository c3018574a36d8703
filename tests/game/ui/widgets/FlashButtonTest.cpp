/*
 * Drives FlashButton and FireButton against a small movie built in memory, then compares the
 * widget's own state with what its clips show: frame, visibility, position and label text. A test
 * sets language and strings first where it needs them, then calls LoadButtons, then constructs the
 * button, because the constructor already acts on the clip: it shows the "activated" frame and
 * writes the label if one is given. The frame constants must match the layout that
 * defineWidgetClip produces. Label text is checked along three separate copies: SetText, state
 * changes and FillCache.
 */
#include "game/ui/widgets/FireButton.h"
#include "game/ui/widgets/FlashButton.h"

#include "tests/game/ui/widgets/ClipFixture.h"

#include <string>

namespace clip_test
{
namespace
{

using testsupport::definePlainClip;
using testsupport::defineWidgetClip;
using testsupport::placeAt;

// Frames of a widget clip: 0 idle, 1 "activated", 2 "disabled", 3 "pressed", 4.. "released".
constexpr int kActivated = 1;
constexpr int kDisabled = 2;
constexpr int kPressed = 3;
constexpr int kReleased = 4;
// Used both to define the "btn_ok" clip and as the loop length in the release test, so the two
// stay in step: 4 frames starting at frame 4 end on frame 7.
constexpr int kReleasedLength = 4;

/// True when `text` is whole UTF-8 (no cut sequence).
bool WholeUtf8(const std::string& text)
{
    // Steps from lead byte to lead byte; an empty string passes. Checking sequence lengths and
    // continuation bits is enough to catch a cut: a lone "\xC3" asks for 2 bytes, and 0 + 2 > 1
    // returns false.
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 110 means 2, 1110 means 3, 11110 means 4.
        // 0xC3 >> 5 is 6, hence 2. A continuation byte matches none of them and gives 0, so text
        // that starts in the middle of a character fails as well.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        // Relies on the size check above: without it, text[i + k] could read past the end of a cut
        // string.
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

class FlashButtonTest : public ClipFixture
{
protected:
    /// "btn_ok" (60 × 30, label field "txt") at (10, 10); "btn_fire" (80 × 80) at (300, 300);
    /// "btn_sprint" at (500, 100); hint clips "hint_primary" and "hint_sprint".
    void LoadButtons()
    {
        MenuMovieBuilder movie;
        // One definition serves both "btn_ok" and "btn_sprint": same size, frames and label field,
        // but two instances that move independently.
        const std::uint16_t ok = defineWidgetClip(movie, 60, 30, true, kReleasedLength);
        const std::uint16_t fire = defineWidgetClip(movie, 80, 80, false);
        const std::uint16_t hint = definePlainClip(movie, 10, 10, SwfColor{255, 255, 0, 255});
        MenuFrame frame;
        // The names are the paths the tests hand to the widgets. The hints start at (0, 0), so a
        // hint that was not dragged along can be told from one that was.
        frame.places = {placeAt(ok, 1, "btn_ok", 10, 10), placeAt(fire, 2, "btn_fire", 300, 300),
                        placeAt(ok, 3, "btn_sprint", 500, 100), placeAt(hint, 4, "hint_primary", 0, 0),
                        placeAt(hint, 5, "hint_sprint", 0, 0)};
        frame.stop = true;
        movie.rootFrame(frame);
        Load(movie);
    }

    // Find's result is dereferenced unchecked here and in the two helpers that follow, so the path
    // must exist in the loaded movie.
    int FrameOf(const char* path) { return Find(path)->get_current_frame(); }
    bool Playing(const char* path) { return Find(path)->get_play_state() == flashrt::character::PLAY; }
    vitrel::core::position2d<int> Position(const char* path)
    {
        // The translation is held in twips, 20 to a pixel, and the cast drops any fraction: 4000
        // and 4010 both read as 200.
        const flashrt::matrix& m = Find(path)->get_matrix();
        return {static_cast<int>(m.m_[0][2] / 20.0f), static_cast<int>(m.m_[1][2] / 20.0f)};
    }
    flashrt::edit_text_character* Label(const char* path)
    {
        flashrt::character* ch = Find(path);
        return ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT) ? static_cast<flashrt::edit_text_character*>(ch)
                                                              : nullptr;
    }
};

TEST_F(FlashButtonTest, ConstructionShowsActivatedAndTakesTheClipsRectangle)
{
    LoadButtons();
    // A null label path with id -1 makes a button without a label; other tests attach one later
    // through SetText.
    FlashButton button("btn_ok", 7, nullptr, -1, false, false);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(button.GetEventId(), 7);
    EXPECT_EQ(button.GetKind(), FlashEventableObject::KIND_BUTTON);
    EXPECT_TRUE(button.IsFlashButtonInstance());
    EXPECT_FALSE(button.m_useHitZone);
    EXPECT_EQ(FrameOf("btn_ok"), kActivated);
    // The 60 × 30 clip at (10, 10) ends at 10 + 60 and 10 + 30. As the far edges count as inside,
    // the points below that hit span 61 × 31 pixels.
    EXPECT_EQ(*button.GetBounds(), vitrel::core::rect<int>(10, 10, 70, 40));
    EXPECT_EQ(button.GetPos(), vitrel::core::position2d<int>(10, 10));

    // Edges included.
    const struct
    {
        int x, y;
        bool in;
    } points[] = {{10, 10, true}, {70, 40, true},  {40, 25, true},
                  {9, 25, false}, {71, 25, false}, {40, 41, false}};
    for (const auto& p : points)
        EXPECT_EQ(button.IsPointIn(p.x, p.y), p.in) << p.x << "," << p.y;

    // A clip that does not resolve: an all-zero rectangle that only the top-left pixel hits.
    FlashButton missing("btn_missing", 1, nullptr, -1, false, false);
    EXPECT_EQ(*missing.GetBounds(), vitrel::core::rect<int>());
    EXPECT_TRUE(missing.IsPointIn(0, 0));
    EXPECT_FALSE(missing.IsPointIn(1, 0));
    EXPECT_EQ(missing.GetPos(), vitrel::core::position2d<int>(0, 0));
}

// Asking for STATE_RELEASED does not end the press at once: the button enters STATE_RELEASE_ANIM,
// and Update brings it back to normal when it finds the clip no longer playing.
TEST_F(FlashButtonTest, ReleaseWaitsForTheReleasedAnimation)
{
    LoadButtons();
    FlashButton button("btn_ok", 1, nullptr, -1, false, false);
    button.SetState(FlashEventableObject::STATE_PRESSED);
    EXPECT_EQ(FrameOf("btn_ok"), kPressed);

    button.SetState(FlashEventableObject::STATE_RELEASED);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    EXPECT_EQ(FrameOf("btn_ok"), kReleased);
    EXPECT_TRUE(button.AnimationPlaying());

    // The animation's remaining frames: the button stays in the release animation.
    for (int i = 1; i < kReleasedLength; ++i)
    {
        // Update comes before Frame, so inside the loop it sees frames 4, 5 and 6, with the clip
        // still playing. The third Frame reaches 7, where playback stops, and the Update after the
        // loop is the one that finishes the release.
        button.Update();
        EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_RELEASE_ANIM) << i;
        Frame();
    }
    EXPECT_EQ(FrameOf("btn_ok"), kReleased + kReleasedLength - 1);
    EXPECT_FALSE(button.AnimationPlaying());
    button.Update();
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(FrameOf("btn_ok"), kActivated);

    // Update does nothing in the other states.
    button.SetState(FlashEventableObject::STATE_PRESSED);
    button.Update();
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_PRESSED);
}

TEST_F(FlashButtonTest, FireButtonStopsOnItsFramesAndSkipsTheReleaseAnimation)
{
    LoadButtons();
    FireButton fire("btn_fire", 1);
    EXPECT_EQ(fire.GetKind(), FlashEventableObject::KIND_BUTTON);
    const struct
    {
        int state;
        int frame;
    } cases[] = {{FlashEventableObject::STATE_PRESSED, kPressed},
                 {FlashEventableObject::STATE_DISABLED, kDisabled},
                 {FlashEventableObject::STATE_NORMAL, kActivated}};
    for (const auto& c : cases)
    {
        fire.SetState(c.state);
        EXPECT_EQ(FrameOf("btn_fire"), c.frame);
        EXPECT_FALSE(Playing("btn_fire"));
        EXPECT_TRUE(Find("btn_fire")->get_visible());
    }
    // The release goes from pressed straight to normal, with no Update in between, unlike the
    // plain button in the test above.
    fire.SetState(FlashEventableObject::STATE_PRESSED);
    fire.SetState(FlashEventableObject::STATE_RELEASED);
    EXPECT_EQ(fire.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(FrameOf("btn_fire"), kActivated);

    fire.SetState(FlashEventableObject::STATE_HIDDEN);
    EXPECT_FALSE(Find("btn_fire")->get_visible());

    // Moving the fire button drags "hint_primary" along.
    fire.SetPos(200, 150);
    EXPECT_EQ(Position("btn_fire"), vitrel::core::position2d<int>(200, 150));
    EXPECT_EQ(Position("hint_primary"), vitrel::core::position2d<int>(200, 150));
    EXPECT_EQ(*fire.GetBounds(), vitrel::core::rect<int>(200, 150, 280, 230));
}

// Both enabling calls pass the same argument to the same hidden object, and the static type alone
// decides which SetEnable runs. If the two forms became one virtual method, the call through the
// base reference would show the clip too.
TEST_F(FlashButtonTest, EnablingAHiddenButtonShowsIt)
{
    LoadButtons();
    FlashButton button("btn_ok", 1, nullptr, -1, false, false);
    button.SetVisible(false);
    EXPECT_FALSE(button.IsVisible());
    EXPECT_FALSE(Find("btn_ok")->get_visible());

    // The widget base keeps a hidden widget hidden ...
    static_cast<FlashEventableObject&>(button).SetEnable(true);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_HIDDEN);
    // ... the button's own form shows it.
    button.SetEnable(true);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_TRUE(Find("btn_ok")->get_visible());

    button.SetEnable(false);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_DISABLED);
    EXPECT_EQ(FrameOf("btn_ok"), kDisabled);
}

TEST_F(FlashButtonTest, PositionAndRectangleForms)
{
    LoadButtons();
    FlashButton button("btn_ok", 1, nullptr, -1, false, false);

    button.SetPos(100, 50);
    EXPECT_EQ(*button.GetBounds(), vitrel::core::rect<int>(100, 50, 160, 80));
    EXPECT_EQ(Position("btn_ok"), vitrel::core::position2d<int>(100, 50));

    // The point is the centre and the halves are truncated: 61 / 2 = 30 and 31 / 2 = 15, so the
    // result is 200 ± 30 by 100 ± 15, one pixel smaller each way than asked. The final false
    // leaves the clip where SetPos put it.
    button.SetBounds(200, 100, 61, 31, false);
    EXPECT_EQ(*button.GetBounds(), vitrel::core::rect<int>(170, 85, 230, 115));
    EXPECT_EQ(Position("btn_ok"), vitrel::core::position2d<int>(100, 50));
    // With true the clip's origin goes to the given point itself.
    button.SetBounds(300, 200, 10, 10, true);
    EXPECT_EQ(Position("btn_ok"), vitrel::core::position2d<int>(300, 200));

    // Recentring a given rectangle: halves of the old size, truncated.
    vitrel::core::rect<int> r(10, 10, 71, 41);
    // The old size is 71 - 10 = 61 by 41 - 10 = 31, giving halves 30 and 15 around (0, 0). The
    // result is written back into r.
    button.SetBounds(&r, 0, 0);
    EXPECT_EQ(r, vitrel::core::rect<int>(-30, -15, 30, 15));

    // Refreshing takes the clip's rectangle again.
    button.SetBounds(vitrel::core::rect<int>(0, 0, 1, 1));
    // Starting from a 1 × 1 rectangle proves that the size comes from the clip: merely shifting
    // the old one would end at (401, 301).
    button.SetPos(400, 300, true);
    EXPECT_EQ(*button.GetBounds(), vitrel::core::rect<int>(400, 300, 460, 330));
    int x = 0;
    int y = 0;
    EXPECT_TRUE(button.GetPos(x, y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);

    // Only the sprint button (event id 15) moves "hint_sprint".
    button.SetPos(20, 20);
    EXPECT_EQ(Position("hint_sprint"), vitrel::core::position2d<int>(0, 0));
    FlashButton sprint("btn_sprint", 15, nullptr, -1, false, false);
    // The hint follows even when no refresh is asked for.
    sprint.SetPos(600, 120, false);
    EXPECT_EQ(Position("hint_sprint"), vitrel::core::position2d<int>(600, 120));
}

TEST_F(FlashButtonTest, LabelsAreLocalisedOnEveryStateAndShrunkOnce)
{
    // From 200, the factors are 0.9 for language 6, 0.7 for 11 and 0.77 for 5. The flag decides
    // the matter for language 6; 11 and 5 shrink with it off, and 0 keeps its height with it on.
    const struct
    {
        int language;
        bool koreanShrink;
        float height;
    } cases[] = {
        {0, true, 200.0f}, {6, false, 200.0f}, {6, true, 180.0f}, {11, false, 140.0f}, {5, false, 154.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        language() = c.language;
        Strings({"Continue", "Retry"});
        LoadButtons();
        // Must precede the button, whose constructor shrinks from the height it finds in the
        // field.
        Label("btn_ok.txt")->m_text_height = 200.0f;
        FlashButton button("btn_ok", 1, "btn_ok.txt", 1, false, c.koreanShrink);
        EXPECT_STREQ(Label("btn_ok.txt")->get_text().c_str(), "Retry");
        EXPECT_NEAR(Label("btn_ok.txt")->m_text_height, c.height, 1e-3f);

        // Every state change writes the label again, never shrinking twice.
        button.SetState(FlashEventableObject::STATE_PRESSED);
        button.SetState(FlashEventableObject::STATE_RELEASED);
        // A second shrink would show here: in the row with 180, another factor of 0.9 would give
        // 162.
        EXPECT_NEAR(Label("btn_ok.txt")->m_text_height, c.height, 1e-3f);
        // Drops the movie, so the next row loads a new one under its own language.
        FlashManager::GetInstance()->SetInternalState(2);
    }
}

TEST_F(FlashButtonTest, SetTextBindsTheLabelBesideTheButton)
{
    Strings({"Continue", "Retry"});
    LoadButtons();
    FlashButton button("btn_ok", 1, nullptr, -1, false, false);
    EXPECT_FALSE(button.GetLabelClip().initialized());
    EXPECT_STREQ(Label("btn_ok.txt")->get_text().c_str(), "label");

    // The button was given no label path; SetText derives it from the button's own path plus
    // ".txt" and keeps the id, which later state changes use to write the text again.
    button.SetText(0);
    EXPECT_STREQ(button.GetLabelClip().GetName(), "btn_ok.txt");
    EXPECT_EQ(button.GetLabelId(), 0);
    EXPECT_STREQ(Label("btn_ok.txt")->get_text().c_str(), "Continue");
    // From now on the state changes localise it.
    button.SetState(FlashEventableObject::STATE_PRESSED);
    EXPECT_STREQ(Label("btn_ok.txt")->get_text().c_str(), "Continue");
}

TEST_F(FlashButtonTest, FillCacheStoresTheLabelUnderTheButtonPath)
{
    Strings({"Continue", "Retry"});
    LoadButtons();
    flashrt::EditTextCache& cache = flashrt::edit_text_character::m_SharedCachePool;
    cache.enable(true);
    flashrt::rt_string text;

    // Without a label there is nothing to store, so the lookup must fail rather than return an
    // empty entry.
    FlashButton unlabelled("btn_fire", 1, nullptr, -1, false, false);
    unlabelled.FillCache();
    EXPECT_FALSE(cache.find(flashrt::rt_string("btn_fire"), &text));

    FlashButton button("btn_ok", 1, "btn_ok.txt", 0, false, false);
    button.FillCache();
    ASSERT_TRUE(cache.find(flashrt::rt_string("btn_ok"), &text));
    EXPECT_STREQ(text.c_str(), "Continue");
    button.SetText(1);
    button.FillCache(); // replaces the earlier entry
    ASSERT_TRUE(cache.find(flashrt::rt_string("btn_ok"), &text));
    EXPECT_STREQ(text.c_str(), "Retry");
}

TEST_F(FlashButtonTest, LongLabelsAreCutAtACharacterBoundary)
{
    // 600 two-byte characters: 1200 bytes, more than either buffer holds.
    std::string accents;
    for (int i = 0; i < 600; ++i)
        accents += "\xC3\xA9";
    Strings({accents});
    LoadButtons();

    // SetText copies into 512 bytes: 511 would split a character, so 510 are kept.
    FlashButton button("btn_ok", 1, nullptr, -1, false, false);
    // One of the 512 bytes is the terminator, leaving 511. The cut steps back to the last whole
    // character, 255 × 2 = 510.
    button.SetText(0);
    std::string shown = Label("btn_ok.txt")->get_text().c_str();
    EXPECT_EQ(shown.size(), 510u);
    EXPECT_TRUE(WholeUtf8(shown));

    // The state changes copy into 1024 bytes: 1022 kept.
    button.SetState(FlashEventableObject::STATE_PRESSED);
    shown = Label("btn_ok.txt")->get_text().c_str();
    EXPECT_EQ(shown.size(), 1022u);
    EXPECT_TRUE(WholeUtf8(shown));

    // The text cache copy is cut the same way as SetText's.
    flashrt::edit_text_character::m_SharedCachePool.enable(true);
    // The field shows 1022 bytes at this moment, yet the entry holds 510: the cached copy has its
    // own, shorter limit.
    button.FillCache();
    flashrt::rt_string cached;
    ASSERT_TRUE(flashrt::edit_text_character::m_SharedCachePool.find(flashrt::rt_string("btn_ok"), &cached));
    EXPECT_EQ(cached.length(), 510);
}

} // namespace
} // namespace clip_test
