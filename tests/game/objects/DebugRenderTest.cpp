#include "game/objects/DebugRender.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using core::vector3d;
using video::SColor;

/// What one line or triangle draw saw: its corners and vertex colour, the depth test, the world
/// transform and the current material's renderer and colour.
struct SDraw
{
    std::vector<vector3d<float>> corners;
    std::uint32_t vertexColour;
    bool depthTest;
    bool identityWorld;
    std::string renderer;
    std::uint32_t materialColour;
};

/// A null driver that keeps a depth-test switch and records the debug primitives it draws.
class RecordingDriver : public video::CNullDriver
{
public:
    RecordingDriver() : CNullDriver(static_cast<IDevice*>(nullptr)) {}

    bool getDepthTestEnable() const override { return m_depthTest; }
    void setDepthTestEnable(bool on) override { m_depthTest = on; }
    void draw3DLine(const vector3d<float>& start, const vector3d<float>& end, SColor colour) override
    {
        record({start, end}, colour);
    }
    void draw3DTriangle(const core::triangle3d<float>& triangle, SColor colour) override
    {
        record({triangle.pointA, triangle.pointB, triangle.pointC}, colour);
    }

    std::vector<SDraw> draws;

private:
    void record(std::vector<vector3d<float>> corners, SColor colour)
    {
        video::CMaterial* material = getCurrentMaterial();
        SColor materialColour(0u);
        if (material)
        {
            const std::uint16_t id =
                material->getMaterialRenderer()->getParameterID(video::ESPT_DIFFUSE_COLOR);
            video::SColorf value;
            material->getParameter(id, 0u, value);
            materialColour = value.toSColor();
        }
        draws.push_back({std::move(corners), colour.color, m_depthTest,
                         getTransform(video::ETS_WORLD).isIdentity(),
                         material ? material->getMaterialRenderer()->getName() : "", materialColour.color});
    }

    bool m_depthTest = true;
};

RecordingDriver* g_driver = nullptr;
scene::CSceneManager* g_manager = nullptr;

/// A scene manager on the recording driver whose built-in type 2 is a one-pass renderer with a
/// Diffuse Color parameter, installed as the debug draws' scene manager.
class DebugRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.reset(new RecordingDriver());
        g_driver = driver.get();
        auto* shaders = static_cast<video::CNullShaderManager*>(driver->getShaderManager());
        boost::intrusive_ptr<video::CMaterialRenderer> renderer =
            test::CMaterialRendererBuilder()
                .parameter("Diffuse Color", video::ESPT_DIFFUSE_COLOR, video::ESPVT_COLORF)
                .technique("t")
                .unboundPass(shaders->createShader("unlit"))
                .build(driver.get(), 0, "Unlit Non Textured Blend Material Color");
        ASSERT_TRUE(renderer);
        video::CMaterialRendererManager* registry = driver->getMaterialRendererManager();
        const std::uint16_t id = registry->insert(renderer);
        ASSERT_NE(id, 0xFFFF);
        registry->setBuiltInRenderer(2, id);
        g_manager = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        SetDebugRenderSceneManagerSource([] { return g_manager; });
        core::CMatrix4<float> moved;
        moved.setTranslation(vector3d<float>(5, 0, 0));
        driver->setTransform(video::ETS_WORLD, moved);
    }
    void TearDown() override
    {
        SetDebugRenderSceneManagerSource(nullptr);
        if (g_manager)
            g_manager->drop();
        g_manager = nullptr;
        g_driver = nullptr;
    }

    boost::intrusive_ptr<RecordingDriver> driver;
};

const vector3d<float> A(1, 2, 3), B(4, 5, 6), C(7, 8, 9);
const SColor Orange(255, 128, 0, 200);

TEST_F(DebugRenderTest, LinesAndTrianglesWithTheirDepthRules)
{
    struct Row
    {
        const char* what;
        bool depthBefore;
        void (*draw)();
        std::vector<std::vector<vector3d<float>>> corners;
        bool depthWhileDrawing;
    };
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

TEST_F(DebugRenderTest, NothingIsDrawnWithoutASceneManager)
{
    SetDebugRenderSceneManagerSource([]() -> scene::CSceneManager* { return nullptr; });
    DebugRenderLine(core::line3d<float>(A, B), Orange, false);
    SetDebugRenderSceneManagerSource(nullptr);
    DebugRenderTriangle(core::triangle3d<float>(A, B, C), Orange);
    EXPECT_TRUE(driver->draws.empty());
    EXPECT_TRUE(driver->getDepthTestEnable());
}

} // namespace
