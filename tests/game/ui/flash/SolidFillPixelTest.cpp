// Solid fills drawn with the effect's texture-free techniques give the same pixels as the same fills
// drawn by sampling the white alpha bitmap (an effect without those techniques), for every blend
// technique and under masks.
#include "flashrt/render_handler.h"
#include "tests/game/ui/flash/FlashRenderFixture.h"

#include <cstdint>
#include <vector>

namespace
{

using flashrt::rgba;
using flashtest::FlashRenderFixture;

class SolidFillPixelTest : public FlashRenderFixture
{
protected:
    static void fill(flashrt::render_handler_vitrel* h, float x0, float y0, float x1, float y1, rgba colour)
    {
        h->fill_style_color(0, colour);
        const std::vector<float> strip = rectStrip(x0, y0, x1, y1);
        h->draw_mesh_strip(strip.data(), 4);
    }

    /// Draws the test picture with `h` and returns the whole target's pixels: opaque stripes, then
    /// overlapping translucent squares in blend mode `mode`, optionally through a mask (and a
    /// nested one) and followed by a square drawn unmasked in the same mode.
    static std::vector<std::uint8_t> picture(flashrt::render_handler_vitrel* h, int mode, int masks)
    {
        clear(0, 0, 0);
        h->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
        h->begin_display(rgba(), 0, 0, Size, Size, 0.0f, Size * 20.0f, 0.0f, Size * 20.0f);
        const rgba stripes[4] = {rgba(200, 40, 90, 255), rgba(30, 160, 220, 255), rgba(250, 250, 250, 255),
                                 rgba(70, 70, 20, 255)};
        for (int i = 0; i < 4; ++i)
            fill(h, 16.0f * i, 0, 16.0f * (i + 1), Size, stripes[i]);
        if (masks >= 1)
        {
            h->begin_submit_mask();
            fill(h, 4, 4, 44, 50, rgba(255, 255, 255, 255));
            h->end_submit_mask();
        }
        if (masks >= 2)
        {
            h->begin_submit_mask();
            fill(h, 20, 10, 60, 40, rgba(255, 255, 255, 255));
            h->end_submit_mask();
        }
        h->set_blend_mode(static_cast<flashrt::blend_mode::id>(mode));
        fill(h, 2, 2, 40, 40, rgba(90, 200, 30, 128));
        fill(h, 20, 20, 62, 60, rgba(240, 100, 170, 77));
        fill(h, 10, 30, 50, 36, rgba(13, 17, 250, 255));
        for (int level = masks; level > 0; --level)
            h->disable_mask();
        h->set_blend_mode(static_cast<flashrt::blend_mode::id>(mode));
        fill(h, 0, 52, 30, 64, rgba(180, 180, 60, 200));
        h->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
        h->end_display();
        std::vector<std::uint8_t> pixels(Size * Size * 4);
        glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(SolidFillPixelTest, TextureFreeSolidFillsMatchSampledOnesForEveryBlendAndMask)
{
    struct SCase
    {
        int mode;
        int masks;
    };
    // Normal, multiply, screen, overlay, and difference (drawn by the normal entry), unmasked and
    // through one and two masks.
    std::vector<SCase> cases;
    for (const int mode : {0, 3, 4, 13, 7})
        for (const int masks : {0, 1, 2})
            cases.push_back({mode, masks});

    auto draw = [&](bool solid)
    {
        std::vector<std::vector<std::uint8_t>> pictures;
        for (const SCase& c : cases)
        {
            driver()->beginScene();
            pictures.push_back(picture(handler, c.mode, c.masks));
            // The last square went through its blend entry's texture-free material exactly when
            // the effect has one (screen has none and samples).
            const flashrt::BufferedRenderer::MaterialData& entry = handler->get_renderer().getEntry(c.mode);
            EXPECT_EQ(driver()->getCurrentMaterial(), solid && entry.m_solid_material
                                                          ? entry.m_solid_material.get()
                                                          : entry.m_material.get());
            driver()->endScene();
        }
        return pictures;
    };
    for (const int id : {0, 1, 3, 13, 15})
        ASSERT_TRUE(handler->get_renderer().getRawEntry(id).m_solid_material) << id;
    const std::vector<std::vector<std::uint8_t>> solid = draw(true);

    // A fresh device whose effect lacks the solid techniques samples the white bitmap instead.
    TearDown();
    m_solid_techniques = false;
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    for (int id = 0; id < flashrt::BufferedRenderer::BlendModeCount; ++id)
        ASSERT_FALSE(handler->get_renderer().getRawEntry(id).m_solid_material) << id;
    const std::vector<std::vector<std::uint8_t>> sampled = draw(false);

    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE(testing::Message() << "blend mode " << cases[k].mode << ", masks " << cases[k].masks);
        int different = 0;
        for (std::size_t i = 0; i < solid[k].size(); ++i)
            different += solid[k][i] != sampled[k][i] ? 1 : 0;
        EXPECT_EQ(different, 0);
        // Not trivially equal: the stripes and the squares show.
        EXPECT_NE(sampled[k][0], sampled[k][4 * 40]);
    }
}

} // namespace
