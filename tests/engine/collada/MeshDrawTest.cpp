// A resource file made by the writer (camera, geometries, materials, OpenGL ES 2 effects) built
// under the scene manager and drawn on the software renderer, read back pixel by pixel.

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/IVideoDriver.h"
#include "platform/GLWindow.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tests/engine/io/DiskFixture.h"
#include "tools/vdae/VdaeEffects.h"
#include "tools/vdae/VdaeGeometry.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using namespace vitrel;
using testsupport::VdaeWriter;

const char* const Vertex = "attribute vec3 Position;\n"
                           "uniform mat4 WorldViewProjectionMatrix;\n"
                           "void main() { gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";
const char* const Red = "precision mediump float;\n"
                        "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char* const HalfBlue = "precision mediump float;\n"
                             "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 0.5); }\n";

/// Pixels read back may differ from the exact blend by one step of 8 bits.
const int Tolerance = 2;

class MeshDrawTest : public ::DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        // The software renderer without worker threads, and one window for the whole process.
        setenv("LP_NUM_THREADS", "0", 1);
        static platform::GLWindow* window = nullptr;
        if (!window)
        {
            window = new platform::GLWindow();
            if (!window->create(64, 64))
                return;
        }
        m_savedHooks = getDeviceHooks();
        video::installDeviceHooks();
        scene::installDeviceHooks();
        collada::installDeviceHooks();
        m_device = createDevice(video::EDT_OGLES2, {64, 64});
        if (m_device)
            m_device->getFileSystem()->changeWorkingDirectoryTo(m_root.c_str());
    }
    void TearDown() override
    {
        if (m_device)
        {
            glFinish();
            m_device->drop();
            getDeviceHooks() = m_savedHooks;
        }
        DiskFixture::TearDown();
    }

    /// A file with a perspective camera at the origin looking down −Z, a triangle in front of it
    /// (z −5) covering the centre and drawn red, and a quad nearer (z −4) over the centre's right
    /// half drawn half-transparent blue; the blending node comes first in the scene.
    std::vector<std::uint8_t> sceneFile()
    {
        VdaeWriter w;
        testsupport::VdaeNode camera, glass, solid;
        camera.id = "camera";
        camera.instances.push_back({1, "#cam", "", 0, {}});
        glass.id = "glass";
        glass.instances.push_back({3, "#quad", "", 0, {1}});
        solid.id = "solid";
        solid.instances.push_back({3, "#tri", "", 0, {0}});
        testsupport::writeScene(w, {camera, glass, solid});

        const testsupport::VdaePlace cams = w.array(w.root() + 60, 1, 28);
        w.refStr(cams, "cam");
        w.put32(cams + 4, 0);
        w.putFloats(cams + 8, {90.0f, 1.0f, 1.0f, 100.0f});

        testsupport::VdaeGeometry tri, quad;
        tri.id = "tri";
        tri.vertexCount = 3;
        tri.vertexData = test::positions({-4, -4, -5, 4, -4, -5, 0, 4, -5});
        tri.streams.resize(1);
        tri.groups.resize(1);
        tri.groups[0].indices = {0, 1, 2};
        tri.min[0] = tri.min[1] = -4;
        tri.min[2] = -5;
        tri.max[0] = tri.max[1] = 4;
        tri.max[2] = -5;
        quad = tri;
        quad.id = "quad";
        quad.vertexCount = 4;
        quad.vertexData = test::positions({0, -1, -4, 3, -1, -4, 3, 1, -4, 0, 1, -4});
        quad.groups[0].indices = {0, 1, 2, 0, 2, 3};
        quad.min[0] = 0;
        quad.min[1] = -1;
        quad.min[2] = quad.max[2] = -4;
        quad.max[0] = 3;
        quad.max[1] = 1;
        testsupport::writeGeometries(w, {tri, quad});

        testsupport::VdaeRenderStates opaque;
        opaque.cullFaceEnable = false;
        testsupport::VdaeRenderStates blending = opaque;
        blending.blendEnable = true;
        blending.blendFactorSrc = 4;  // source alpha
        blending.blendFactorDest = 5; // one minus source alpha
        testsupport::VdaeEffect red, blue;
        red.id = "red";
        testsupport::VdaePass pass;
        pass.vertexShader = "mesh.vs";
        pass.fragmentShader = "red.fs";
        pass.states = opaque.pack();
        red.gles2Techniques = {{"main", {pass}}};
        red.nullTechniques = {{"main", {testsupport::VdaePass()}}};
        blue = red;
        blue.id = "blue";
        blue.gles2Techniques[0].passes[0].fragmentShader = "blue.fs";
        blue.gles2Techniques[0].passes[0].states = blending.pack();
        testsupport::writeEffects(w, {red, blue});
        testsupport::VdaeMaterial mRed, mBlue;
        mRed.id = "mRed";
        mRed.effectUrl = "#red";
        mBlue.id = "mBlue";
        mBlue.effectUrl = "#blue";
        mBlue.effectIndex = 1;
        testsupport::writeMaterials(w, {mRed, mBlue});
        return w.build();
    }

    static void expectPixel(int x, int y, int r, int g, int b)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_NEAR(rgba[0], r, Tolerance) << x << ", " << y;
        EXPECT_NEAR(rgba[1], g, Tolerance) << x << ", " << y;
        EXPECT_NEAR(rgba[2], b, Tolerance) << x << ", " << y;
    }

    IDevice* m_device = nullptr;
    SDeviceHooks m_savedHooks;
};

TEST_F(MeshDrawTest, SolidAndBlendingMeshesDrawInTheirPasses)
{
    if (!m_device || !m_device->getVideoDriver() || m_device->getVideoDriver()->getDriverType() != 8)
        GTEST_SKIP() << "no OpenGL ES 2 device";
    WriteFile("mesh.vs", Vertex);
    WriteFile("red.fs", Red);
    WriteFile("blue.fs", HalfBlue);
    const std::vector<std::uint8_t> image = sceneFile();
    WriteFile("scene.vdae", std::string(image.begin(), image.end()));

    video::IVideoDriver* driver = m_device->getVideoDriver();
    scene::CSceneManager* manager = m_device->getSceneManager();
    ASSERT_NE(manager, nullptr);
    collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(driver, "scene.vdae", nullptr);
    ASSERT_NE(root, nullptr);
    manager->getRootSceneNode()->addChild(root);
    root->drop();
    scene::ISceneNode* camera = root->getSceneNodeFromUID("cam");
    ASSERT_NE(camera, nullptr);
    manager->setActiveCamera(static_cast<scene::ICameraSceneNode*>(camera));

    driver->beginScene();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager->drawAll();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // 90° across 64 pixels: x/z = 1 at the border, so at z −5 one unit is 6.4 pixels from the
    // centre (32, 32). The triangle is red left of the quad; the quad's half-transparent blue lies
    // over it on the right (drawn after the solid pass); the corners stay clear.
    expectPixel(26, 32, 255, 0, 0);
    expectPixel(40, 32, 128, 0, 128);
    expectPixel(2, 60, 0, 0, 0);
    expectPixel(62, 62, 0, 0, 0);
}

} // namespace
