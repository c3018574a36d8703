/*
 * Exercises filter recolouring and glyph preloading on a movie with a single clip. SetUp wraps a
 * box shape in a sprite and places it on the root as "mc_plain", which the tests look up by name.
 * One test gives that clip an effect and compares its filters after each recolouring; the other
 * covers the inputs for which preloading returns zero or has nothing to do.
 */
#include "tests/game/ui/FlumexTestSupport.h"

#include "flashrt/effect.h"

namespace flumex_test
{
namespace
{

class FlumexGlyphsTest : public FlumexFixture
{
protected:
    void SetUp() override
    {
        FlumexFixture::SetUp();
        MenuMovieBuilder movie;
        const std::uint16_t box = movie.solidRect(10, 10, testsupport::SwfColor{200, 0, 0, 255});
        const std::uint16_t plain = movie.sprite({MenuFrame{"", {{box, 1}}, {}, true}});
        movie.rootFrame(MenuFrame{"", {{plain, 1, "mc_plain"}}, {}, true});
        LoadAndStart(m_fx, movie);
    }

    void TearDown() override
    {
        m_fx.Unload();
        FlumexFixture::TearDown();
    }

    static flashrt::filter Filter(int kind, std::uint32_t color)
    {
        // Value-initialised, so the fields not set below start at zero.
        flashrt::filter f{};
        f.m_kind = kind;
        f.m_color = color;
        return f;
    }

    Flumex m_fx;
};

TEST_F(FlumexGlyphsTest, ColorFilterRecoloursOnlyShadowsAndGlowsOnACopyOfTheEffect)
{
    flashrt::character* clip = m_fx.Find("mc_plain");
    ASSERT_NE(clip, nullptr);
    flashrt::effect shared;
    shared.m_filters.push_back(Filter(flashrt::filter::DROP_SHADOW, 0xFF000000u));
    shared.m_filters.push_back(Filter(flashrt::filter::BLUR, 0xFF000000u));
    shared.m_filters.push_back(Filter(flashrt::filter::GLOW, 0xFF000000u));
    clip->set_effect(shared);

    struct Case
    {
        int index;
        // Colours of all three filters after this row. The rows build on each other: row 1 still
        // expects the colour row 0 gave the first filter, so they cannot be reordered.
        std::uint32_t expected[3];
    };
    const Case cases[] = {
        {0, {0x80FF0000u, 0xFF000000u, 0xFF000000u}},
        {1, {0x80FF0000u, 0xFF000000u, 0xFF000000u}}, // a blur keeps its colour
        {2, {0x80FF0000u, 0xFF000000u, 0x80FF0000u}},
        {3, {0x80FF0000u, 0xFF000000u, 0x80FF0000u}}, // past the list: nothing
        {-1, {0x80FF0000u, 0xFF000000u, 0x80FF0000u}},
    };
    for (const Case& c : cases)
    {
        m_fx.SetColorFilter("mc_plain", c.index, 0x80FF0000u);
        const flashrt::effect& now = clip->get_effect();
        // Stops the test here on a wrong size, because the loop below indexes three filters.
        ASSERT_EQ(now.m_filters.size(), 3) << c.index;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(now.m_filters[i].m_color, c.expected[i]) << "index " << c.index << ", filter " << i;
        }
    }
    // The value handed in stays as it was.
    EXPECT_EQ(shared.m_filters[0].m_color, 0xFF000000u);
    // A missing clip or a clip without filters changes nothing.
    m_fx.SetColorFilter("mc_missing", 0, 0x12345678u);
    // The cast selects the character overload; a bare nullptr would fit the path overload as well.
    m_fx.SetColorFilter(static_cast<flashrt::character*>(nullptr), 0, 0x12345678u);
}

TEST_F(FlumexGlyphsTest, PreloadingNeedsAPlayerAndSkipsCharactersThatAreNotTextFields)
{
    unsigned short codes[] = {'A', 'B'};
    // Has loaded no movie and so has no player; the other arguments are valid.
    Flumex idle;
    EXPECT_EQ(idle.PreloadGlyphs(codes, 2, "Arial", 12, false, false, nullptr), 0);
    EXPECT_EQ(m_fx.PreloadGlyphs(nullptr, 2, "Arial", 12, false, false, nullptr), 0);
    EXPECT_EQ(m_fx.PreloadGlyphs(codes, 0, "Arial", 12, false, false, nullptr), 0);
    // No result to compare: these calls only have to return for a sprite and for null.
    m_fx.PreloadGlyphs(m_fx.Find("mc_plain"));
    m_fx.PreloadGlyphs(static_cast<flashrt::character*>(nullptr));
}

} // namespace
} // namespace flumex_test
