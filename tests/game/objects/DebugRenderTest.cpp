/*
 * Checks the debug line and triangle drawing by recording what reaches the driver. The fixture
 * supplies a recording driver with a shifted world transform, and each test calls the drawing
 * functions and then reads the recorded draws. Besides the corners, the tests look at the render
 * state: the depth test in force during a draw, the depth test left behind, the world transform
 * and the material colour.
 */
#include "game/objects/DebugRender.h"

#include "tests/support/video/DebugDrawRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using core::vector3d;
using video::SColor;

using SDraw = testsupport::SDebugDraw;

class DebugRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The world transform starts 5 units off, so the later check for an identity world passes
        // only if the drawing functions set it themselves.
        core::CMatrix4<float> moved;
        moved.setTranslation(vector3d<float>(5, 0, 0));
        driver->setTransform(video::ETS_WORLD, moved);
    }

    testsupport::CDebugDrawRecorder recorder;
    // Initialised from `recorder`, so it has to be declared after it.
    boost::intrusive_ptr<testsupport::CDebugDrawRecordingDriver> driver = recorder.driver;
};

const vector3d<float> A(1, 2, 3), B(4, 5, 6), C(7, 8, 9);
const SColor Orange(255, 128, 0, 200);

TEST_F(DebugRenderTest, LinesAndTrianglesWithTheirDepthRules)
{
    struct Row
    {
        const char* what;
        bool depthBefore;
        // A plain function pointer takes only lambdas without captures, which is why the corner
        // points and the colour live at namespace scope.
        void (*draw)();
        // One inner list per expected draw: the triangle's edges are three draws of two corners,
        // the filled triangle one draw of three.
        std::vector<std::vector<vector3d<float>>> corners;
        bool depthWhileDrawing;
    };
    // Drawing may switch the depth test off but not on: a line that asks for depth while the test
    // is off is still drawn without it. The triangle's edges ignore depth even when the test was
    // on.
    const Row rows[] = {
        {"line with depth",
         true,
         [] { DebugRenderLine(core::line3d<float>(A, B), Orange, true); },
         {{A, B}},
         true},
        {"line without depth",
         true,
         [] { DebugRenderLine(core::line3d<float>(A, B), Orange, false); },
         {{A, B}},
         false},
        {"line with depth, found off",
         false,
         [] { DebugRenderLine(core::line3d<float>(A, B), Orange, true); },
         {{A, B}},
         false},
        {"triangle edges",
         true,
         [] { DebugRenderTriangle(core::triangle3d<float>(A, B, C), Orange); },
         {{A, B}, {B, C}, {C, A}},
         false},
        {"triangle",
         true,
         [] { DebugRenderTriangle2(core::triangle3d<float>(A, B, C), Orange); },
         {{A, B, C}},
         true},
        {"triangle, found off",
         false,
         [] { DebugRenderTriangle2(core::triangle3d<float>(A, B, C), Orange); },
         {{A, B, C}},
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        driver->draws.clear();
        driver->setDepthTestEnable(row.depthBefore);
        row.draw();
        // Must stop the test on a mismatch, as the loop below indexes the draws by the expected
        // count.
        ASSERT_EQ(driver->draws.size(), row.corners.size());
        for (std::size_t i = 0; i < row.corners.size(); ++i)
        {
            const SDraw& draw = driver->draws[i];
            EXPECT_EQ(draw.corners, row.corners[i]);
            EXPECT_EQ(draw.vertexColour, SColor(255, 255, 255, 255).color) << "white vertices";
            EXPECT_EQ(draw.depthTest, row.depthWhileDrawing);
            EXPECT_TRUE(draw.identityWorld);
            EXPECT_EQ(draw.renderer, "Unlit Non Textured Blend Material Color");
            EXPECT_EQ(draw.materialColour, Orange.color) << "the colour is the material's";
        }
        EXPECT_EQ(driver->getDepthTestEnable(), row.depthBefore) << "the depth test as it was found";
    }
}

// Covers both ways to have no scene manager: a source that returns null, then no source at all.
TEST_F(DebugRenderTest, NothingIsDrawnWithoutASceneManager)
{
    SetDebugRenderSceneManagerSource([]() -> scene::CSceneManager* { return nullptr; });
    // Asks for a line without depth, so a depth test switched off before the missing scene manager
    // was noticed would show in the last check.
    DebugRenderLine(core::line3d<float>(A, B), Orange, false);
    SetDebugRenderSceneManagerSource(nullptr);
    DebugRenderTriangle(core::triangle3d<float>(A, B, C), Orange);
    EXPECT_TRUE(driver->draws.empty());
    EXPECT_TRUE(driver->getDepthTestEnable());
}

} // namespace
