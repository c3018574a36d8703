#include "game/ui/widgets/FlashCharacter.h"

#include "flashrt/cxform.h"
#include "flashrt/matrix.h"
#include "tests/game/ui/widgets/ClipFixture.h"

#include <cmath>
#include <limits>

namespace clip_test
{
namespace
{

using testsupport::definePlainClip;
using testsupport::defineWidgetClip;
using testsupport::placeAt;

class FlashCharacterTest : public ClipFixture
{
protected:
    /// "mc_box" (40 × 20) at (25, 10), "btn_ok" (60 × 30, label "btn_ok.txt") at (100, 200) and a
    /// root text field "txt_newgame".
    void LoadBoxes()
    {
        MenuMovieBuilder movie;
        const std::uint16_t box = definePlainClip(movie, 40, 20, SwfColor{255, 0, 0, 255});
        const std::uint16_t button = defineWidgetClip(movie, 60, 30, true);
        const std::uint16_t field = movie.editText(100, 20, "new game");
        MenuFrame frame;
        frame.places = {placeAt(box, 1, "mc_box", 25, 10), placeAt(button, 2, "btn_ok", 100, 200),
                        placeAt(field, 3, "txt_newgame", 0, 300)};
        frame.stop = true;
        movie.rootFrame(frame);
        Load(movie);
    }

    static flashrt::edit_text_character* Field(flashrt::character* ch)
    {
        return ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT) ? static_cast<flashrt::edit_text_character*>(ch)
                                                              : nullptr;
    }
};

TEST_F(FlashCharacterTest, UnboundAndUnresolvedHandlesDoNothing)
{
    LoadBoxes();
    FlashCharacter unbound;
    EXPECT_FALSE(unbound.initialized());
    EXPECT_FALSE(unbound.validate());
    EXPECT_STREQ(unbound.GetName(), "");

    FlashCharacter missing("mc_missing", false);
    EXPECT_TRUE(missing.initialized());
    EXPECT_FALSE(missing.validate());
    int x = -7;
    int y = -7;
    EXPECT_FALSE(missing.GetPosition(x, y));
    EXPECT_EQ(x, -7);
    vitrel::core::rect<int> r(1, 2, 3, 4);
    EXPECT_FALSE(missing.GetBounds(r));
    EXPECT_EQ(r, vitrel::core::rect<int>(1, 2, 3, 4));
    EXPECT_FALSE(missing.GotoFrame("pressed", false));
    EXPECT_FALSE(missing.IsPlaying());
    EXPECT_EQ(missing.GetTextWidth(), 0);
    missing.SetAlpha(0.5f); // no clip, no effect, no crash

    // Binding to null unbinds again.
    missing = static_cast<const char*>(nullptr);
    EXPECT_FALSE(missing.initialized());
}

TEST_F(FlashCharacterTest, PositionsAndBoundsConvertMovieToScreenPixels)
{
    struct Case
    {
        int screenWidth;
        int screenHeight;
        int x, y;
        vitrel::core::rect<int> bounds;
    };
    // The movie is 1024 × 600. On a 1280 × 750 screen the factors are 0.8: 25 / 0.8 = 31.25 → 31,
    // 10 / 0.8 = 12.5 → 13 (rounded half up), 65 / 0.8 = 81.25 → 81, 30 / 0.8 = 37.5 → 38.
    const Case cases[] = {{1024, 600, 25, 10, {25, 10, 65, 30}}, {1280, 750, 31, 13, {31, 13, 81, 38}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screenWidth);
        screen() = ScreenSize{c.screenWidth, c.screenHeight};
        LoadBoxes();
        FlashCharacter box("mc_box", false);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(box.GetPosition(x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        vitrel::core::rect<int> r;
        ASSERT_TRUE(box.GetBounds(r));
        EXPECT_EQ(r, c.bounds);

        // Screen pixels back to movie pixels: 31 × 0.8 = 24.8 → 24 (truncated).
        box.SetPosition(c.x, c.y);
        const flashrt::matrix& m = Find("mc_box")->get_matrix();
        EXPECT_EQ(static_cast<int>(m.m_[0][2] / 20.0f), c.screenWidth == 1024 ? 25 : 24);
        FlashManager::GetInstance()->SetInternalState(2);
    }
}

TEST_F(FlashCharacterTest, AlphaGoesThroughTheClipsOwnRecord)
{
    LoadBoxes();
    FlashCharacter box("mc_box", false);
    flashrt::character* clip = Find("mc_box");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->get_custom(), nullptr);

    const struct
    {
        float given;
        float stored;
    } cases[] = {{0.5f, 0.5f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 0.0f},
                 {-std::numeric_limits<float>::infinity(), 0.0f},
                 {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        box.SetAlpha(c.given);
        ASSERT_NE(clip->get_custom(), nullptr);
        EXPECT_EQ(clip->get_cxform_pointer(), &clip->get_custom()->m_cxform);
        EXPECT_FLOAT_EQ(clip->get_cxform().m_[3][0], c.stored);
        EXPECT_TRUE(clip->is_world_cxform_dirty());
        // The other channels keep the identity.
        EXPECT_FLOAT_EQ(clip->get_cxform().m_[0][0], 1.0f);
    }
    // The shared identity is never written.
    EXPECT_FLOAT_EQ(flashrt::cxform::identity.m_[3][0], 1.0f);
    // The record's pointers start null.
    EXPECT_EQ(clip->get_custom()->m_display_callback, nullptr);
    EXPECT_EQ(clip->get_custom()->m_display_callback_user_ptr, nullptr);
}

TEST_F(FlashCharacterTest, ScaleAndRotationKeepTheTranslation)
{
    LoadBoxes();
    FlashCharacter box("mc_box", false);
    box.SetScaleAndRotation(2.0f, 0.5f, 0.0f);
    flashrt::character* clip = Find("mc_box");
    ASSERT_NE(clip->get_custom(), nullptr);
    EXPECT_EQ(clip->get_matrix_pointer(), &clip->get_custom()->m_matrix);
    const flashrt::matrix& m = clip->get_matrix();
    EXPECT_NEAR(m.m_[0][0], 2.0f, 1e-5f);
    EXPECT_NEAR(m.m_[1][1], 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(m.m_[0][2], 500.0f);
    EXPECT_FLOAT_EQ(m.m_[1][2], 200.0f);
    EXPECT_TRUE(clip->is_world_matrix_dirty());

    // A quarter turn at scale 1: x axis onto y.
    box.SetScaleAndRotation(1.0f, 1.0f, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(clip->get_matrix().m_[1][0], 1.0f, 1e-5f);
    EXPECT_NEAR(clip->get_matrix().m_[0][0], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(clip->get_matrix().m_[0][2], 500.0f);
}

TEST_F(FlashCharacterTest, CachedClipIsKeptForPlainNamesAndLookedUpAgainForPaths)
{
    LoadBoxes();
    FlashCharacter plain("mc_box", false);
    FlashCharacter dotted("btn_ok.txt", false);
    ASSERT_TRUE(plain.validate());
    ASSERT_TRUE(dotted.validate());
    flashrt::character* box = plain.GetCharacter();

    // Renaming the clip: the plain handle's cache no longer matches its path, and the lookup
    // finds nothing under the old name.
    box->set_name(flashrt::rt_string("mc_renamed"));
    EXPECT_FALSE(plain.validate());
    box->set_name(flashrt::rt_string("mc_box"));
    EXPECT_TRUE(plain.validate());
    EXPECT_EQ(plain.GetCharacter(), box);

    // The dotted handle's clip is named "txt", never the whole path, so it is looked up each time
    // and follows a new instance.
    EXPECT_EQ(dotted.GetCharacter(), Find("btn_ok.txt"));
}

TEST_F(FlashCharacterTest, DestroyedClipReadsAsGone)
{
    LoadBoxes();
    FlashCharacter box("mc_box", false);
    box.SetVisible(true);
    ASSERT_NE(box.GetCharacter(), nullptr);
    EXPECT_TRUE(box.GetVisible());
    box.SetVisible(false);
    EXPECT_FALSE(box.GetVisible());
    EXPECT_FALSE(Find("mc_box")->get_visible());

    // The movie goes away: the handle's weak reference reads null instead of a freed clip.
    FlashManager::GetInstance()->SetInternalState(2);
    EXPECT_EQ(box.GetCharacter(), nullptr);
    EXPECT_FALSE(box.GetVisible());

    // A new movie: the handle resolves its clip again and reads that clip's visibility, not the
    // old one's. The HUD built for the new movie hides every named clip; shown on the new clip
    // itself, the handle reads it shown.
    LoadBoxes();
    EXPECT_TRUE(box.validate());
    flashrt::character* fresh = Find("mc_box");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(box.GetCharacter(), fresh);
    EXPECT_FALSE(box.GetVisible());
    fresh->set_visible(true);
    EXPECT_TRUE(box.GetVisible());
}

TEST_F(FlashCharacterTest, CopyForgetsTheFontHeightAndAssignmentKeepsIt)
{
    language() = 6; // Korean: shrink factor 0.9
    LoadBoxes();
    flashrt::edit_text_character* field = Field(Find("txt_newgame"));
    ASSERT_NE(field, nullptr);
    field->m_text_height = 200.0f;

    FlashCharacter original("txt_newgame", false);
    original.SetText("one", false, true);
    EXPECT_FLOAT_EQ(field->m_text_height, 180.0f);
    original.SetText("two", false, true); // never twice
    EXPECT_FLOAT_EQ(field->m_text_height, 180.0f);

    // Something else changes the height; the assigned handle puts its remembered one back, the
    // copy has none and takes the field as it is.
    field->m_text_height = 300.0f;
    FlashCharacter copy(original);
    copy.SetText("three", false, true);
    EXPECT_FLOAT_EQ(field->m_text_height, 300.0f);

    FlashCharacter assigned;
    assigned = original;
    assigned.SetText("four", false, true);
    EXPECT_FLOAT_EQ(field->m_text_height, 180.0f);
    EXPECT_STREQ(field->get_text().c_str(), "four");
}

TEST_F(FlashCharacterTest, FirstShrinkUsesTheLanguagesFactor)
{
    const struct
    {
        int language;
        bool shrink;
        float height;
    } cases[] = {{0, true, 200.0f},  {5, true, 154.0f}, {6, true, 180.0f},  {9, true, 160.0f},
                 {11, true, 140.0f}, {8, true, 200.0f}, {11, false, 200.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        language() = c.language;
        LoadBoxes();
        flashrt::edit_text_character* field = Field(Find("txt_newgame"));
        ASSERT_NE(field, nullptr);
        field->m_text_height = 200.0f;
        FlashCharacter text("txt_newgame", false);
        text.SetText("x", false, c.shrink);
        EXPECT_NEAR(field->m_text_height, c.height, 1e-3f);
        FlashManager::GetInstance()->SetInternalState(2);
    }
}

TEST_F(FlashCharacterTest, LetterSpacingOnlyWhenTheHandleAsksForIt)
{
    language() = 1; // French: "txt_newgame" has -60
    const struct
    {
        bool byConstructor;
        bool flag;
        float spacing;
    } cases[] = {{true, true, -60.0f}, {true, false, 0.0f}, {false, true, 0.0f}};
    for (const auto& c : cases)
    {
        LoadBoxes();
        flashrt::edit_text_character* field = Field(Find("txt_newgame"));
        ASSERT_NE(field, nullptr);
        field->m_letter_spacing = 0.0f;
        FlashCharacter text("txt_newgame", c.flag);
        if (!c.byConstructor)
            text = "txt_newgame"; // binding by path clears the flag
        text.SetText("Nouvelle partie", false);
        EXPECT_FLOAT_EQ(field->m_letter_spacing, c.spacing);
        EXPECT_STREQ(field->get_text().c_str(), "Nouvelle partie");
        FlashManager::GetInstance()->SetInternalState(2);
    }
}

} // namespace
} // namespace clip_test
