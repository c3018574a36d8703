/*
 * Checks which meshes a sky box draws, in what order and at what position, and how a light's range
 * becomes attenuation, radius and bounding box. For the sky, skyScene turns a list of SkyMesh
 * entries into the bytes of a scene file, writeBytes stores them under a name, and addSky creates
 * a node from that name under the global root. drawAll then sends the draws to the recording
 * driver, where the tests read them. The file has to be written before addSky is called. The light
 * test needs neither a scene manager nor a file.
 */
#include "engine/collada/CRootSceneNode.h"
#include "game/fx/CCustomLightSceneNode.h"
#include "game/fx/CCustomSkyBoxSceneNode.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "tests/game/fx/NodeFixture.h"
#include "tools/vdae/GameData.h"
#include "tools/vdae/VdaeEffects.h"
#include "tools/vdae/VdaeGeometry.h"

#include <cmath>

namespace
{

using namespace vitrel;
using fxtest::NodeFixture;
using scenetest::vector3df;

/// A sky mesh: `vertices` vertices (a fan of triangles over them, `groups` groups) on `layer`, its
/// node at `position`.
struct SkyMesh
{
    // Also the stem of the geometry's name, so it has to be unique within one scene.
    std::string id;
    std::int32_t layer;
    std::uint32_t vertices;
    vector3df position;
    std::uint32_t groups = 1;
};

/// A scene of one node per mesh, all drawn with one opaque effect of the null profile.
std::vector<std::uint8_t> skyScene(const std::vector<SkyMesh>& meshes)
{
    testsupport::VdaeWriter w;
    std::vector<testsupport::VdaeNode> nodes;
    std::vector<testsupport::VdaeGeometry> geometries;
    for (const SkyMesh& mesh : meshes)
    {
        testsupport::VdaeNode node;
        node.id = mesh.id;
        node.position[0] = mesh.position.X;
        node.position[1] = mesh.position.Y;
        node.position[2] = mesh.position.Z;
        // The reference "#five-mesh" must match the geometry id "five-mesh" set below. The list
        // holds one entry for each group.
        node.instances.push_back(
            {3, "#" + mesh.id + "-mesh", "", mesh.layer, std::vector<std::uint32_t>(mesh.groups, 0)});
        nodes.push_back(node);
        testsupport::VdaeGeometry g;
        g.id = mesh.id + "-mesh";
        g.vertexCount = mesh.vertices;
        std::vector<float> positions;
        for (std::uint32_t i = 0; i < mesh.vertices; ++i)
            positions.insert(positions.end(), {static_cast<float>(i), static_cast<float>(i % 2), 0.0f});
        g.vertexData = testsupport::floatBytes(positions);
        g.streams.resize(1);
        g.groups.resize(mesh.groups);
        // Each group repeats the same fan (0, i, i + 1): five vertices give three triangles, and
        // three vertices give one triangle with 3 indices.
        for (testsupport::VdaeGroup& group : g.groups)
            for (std::uint32_t i = 1; i + 1 < mesh.vertices; ++i)
                group.indices.insert(group.indices.end(), {0, i, i + 1});
        // X runs from 0 to vertices − 1, so this bound lies one past the last vertex.
        g.max[0] = static_cast<float>(mesh.vertices);
        g.max[1] = 1;
        geometries.push_back(g);
    }
    testsupport::writeScene(w, nodes);
    testsupport::writeGeometries(w, geometries);
    testsupport::VdaeEffect effect;
    effect.id = "sky-fx";
    effect.nullTechniques = {{"main", {testsupport::VdaePass()}}};
    testsupport::writeEffects(w, {effect});
    testsupport::VdaeMaterial material;
    material.id = "sky-material";
    material.effectUrl = "#sky-fx";
    testsupport::writeMaterials(w, {material});
    return w.build();
}

class SkyBoxTest : public NodeFixture
{
protected:
    /// A sky box of `file` under the global root, animated once.
    CCustomSkyBoxSceneNode* addSky(const char* file, bool ignoreHeight)
    {
        auto* sky = new CCustomSkyBoxSceneNode(file, 7);
        sky->setIgnoreCamZ(ignoreHeight);
        manager->getGlobalRoot()->addChild(sky);
        // The global root holds the node from here on, so the returned pointer is good only until
        // the node is removed.
        sky->drop();
        sky->onAnimate(0);
        return sky;
    }
};

TEST_F(SkyBoxTest, DrawsMeshesByLayerAroundTheCameraWithoutDepthTest)
{
    // The layers are listed as 5, −1, 2, so file order cannot pass for layer order. Each mesh has
    // its own vertex count, which identifies it in the recorded draws.
    writeBytes(
        "sky.vdae",
        skyScene({{"five", 5, 5, {0, 0, 10}}, {"minus", -1, 3, {0, 0, 10}}, {"two", 2, 4, {0, 0, 10}}}));
    addCamera(vector3df(100, 200, 30), vector3df(100, 200, 0));
    for (bool ignoreHeight : {false, true})
    {
        CCustomSkyBoxSceneNode* sky = addSky("sky.vdae", ignoreHeight);
        ASSERT_NE(sky->getSceneRoot(), nullptr);
        EXPECT_EQ(sky->getType(), scene::ESNT_SKY_BOX);
        EXPECT_EQ(sky->getAutomaticCulling(), scene::EAC_OFF);
        driver->draws.clear();
        // Switched on beforehand, so that the draws show the sky turning the depth test off, and
        // the check after drawAll shows it being restored.
        driver->m_depthTest = true;
        manager->drawAll();
        // Layers −1, 2, 5: three, four and five vertices.
        ASSERT_EQ(driver->draws.size(), 3u) << ignoreHeight;
        const std::uint32_t order[3] = {3, 4, 5};
        // Camera (100, 200, 30) plus the node's (0, 0, 10); without the camera's height, 10.
        const vector3df where(100, 200, ignoreHeight ? 10.0f : 40.0f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(driver->draws[i].Vertices, order[i]);
            EXPECT_EQ(driver->draws[i].Translation, where);
            EXPECT_FALSE(driver->draws[i].DepthTest);
        }
        EXPECT_TRUE(driver->m_depthTest);
        // Hidden, it registers and draws nothing.
        driver->draws.clear();
        sky->setVisible(false);
        manager->drawAll();
        EXPECT_TRUE(driver->draws.empty());
        // A sky box cannot be cloned: the result is null even with a valid manager.
        EXPECT_EQ(sky->clone(nullptr, manager), nullptr);
        // Without this the next pass would record the draws of two sky boxes. The pointer must not
        // be used afterwards.
        sky->remove();
    }
}

TEST_F(SkyBoxTest, AMeshOfFortyBuffersDrawsThemAll)
{
    writeBytes("sky.vdae", skyScene({{"many", 0, 3, {0, 0, 0}, 40}}));
    addCamera(vector3df(0, 0, 0), vector3df(0, 0, -1));
    addSky("sky.vdae", false);
    // Buffers past the mesh's 32 ready flags are prepared on every draw, not refused.
    manager->drawAll();
    // The second drawAll shows that buffers 32 to 39 come out again on a later frame: 2 × 40 = 80
    // draws.
    manager->drawAll();
    ASSERT_EQ(driver->draws.size(), 80u);
    for (const fxtest::DrawRecorder::SDraw& draw : driver->draws)
        EXPECT_EQ(draw.Indices, 3u);
}

TEST_F(SkyBoxTest, NothingWithoutCameraOrScene)
{
    writeBytes("sky.vdae", skyScene({{"one", 0, 3, {0, 0, 0}}}));
    CCustomSkyBoxSceneNode* sky = addSky("sky.vdae", false);
    // The scene is loaded but there is no camera to centre it on, so nothing may be drawn.
    manager->drawAll();
    EXPECT_TRUE(driver->draws.empty());
    // A file that yields no scene: no root, an empty box, nothing drawn.
    addCamera(vector3df(0, 0, 0), vector3df(0, 0, -1));
    // The loaded sky has to go now that a camera exists, or its draw would hide whether the
    // missing one draws nothing.
    sky->remove();
    CCustomSkyBoxSceneNode* missing = addSky("missing.vdae", false);
    EXPECT_EQ(missing->getSceneRoot(), nullptr);
    EXPECT_EQ(missing->getBoundingBox(), core::aabbox3d<float>(0, 0, 0, 0, 0, 0));
    manager->drawAll();
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(SkyBoxTest, TheGamesSkySceneLoadsAndDraws)
{
    writeBytes("Sky.vdae", testsupport::buildDefaultSky());
    addCamera(vector3df(0, 0, 0), vector3df(0, 0, -1));
    CCustomSkyBoxSceneNode* sky = addSky("Sky.vdae", false);
    ASSERT_NE(sky->getSceneRoot(), nullptr);
    manager->drawAll();
    EXPECT_EQ(driver->draws.size(), 2u);
}

TEST(CustomLightSceneNodeTest, RangeSetsAttenuationAndRadius)
{
    CCustomLightSceneNode light(-1, video::SColorf(1.0f, 0.5f, 0.0f, 1.0f));
    // A reference to the light's own data, so each SetRange below is visible through it.
    const video::CLight& data = *light.getLight();
    EXPECT_EQ(light.getPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(data.Radius, 0.0f);
    EXPECT_EQ(data.Attenuation, vector3df(1, 0, 0));
    struct Case
    {
        float a, b;
        vector3df attenuation;
        float radius;
    };
    // The radii fit the square root of 2b: b = 8 gives √16 = 4, b = 2 gives √4 = 2 and b = 0 gives
    // 0. The attenuation is (a, b, 0).
    const Case cases[] = {{1, 8, {1, 8, 0}, 4}, {3, 0, {3, 0, 0}, 0}, {0.5f, 2, {0.5f, 2, 0}, 2}};
    for (const Case& c : cases)
    {
        // The same light goes through all cases, so each call must replace the earlier range
        // completely. The second case shrinks the box from a half extent of 4² / 2 = 8 to a single
        // point.
        light.SetRange(c.a, c.b);
        EXPECT_EQ(data.Attenuation, c.attenuation);
        EXPECT_EQ(data.Radius, c.radius);
        // The box follows the radius: half extent radius² / 2.
        const float h = c.radius * c.radius / 2;
        EXPECT_EQ(light.getBoundingBox(), core::aabbox3d<float>(-h, -h, -h, h, h, h));
    }
}

} // namespace
