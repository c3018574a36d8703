#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/scene/ITimelineController.h"
#include "engine/video/CMaterial.h"
#include "engine/video/EShaderParameterTypes.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/VdaeAnimations.h"
#include "tools/vdae/VdaeEffects.h"

#include <gtest/gtest.h>

#include <memory>

namespace vitrel
{
namespace
{

using video::SColor;

const char* const VertexSource =
    "attribute vec3 Position;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";
const char* const FragmentSource = "precision mediump float;\n"
                                   "uniform vec4 DiffuseColor;\n"
                                   "void main() { gl_FragColor = DiffuseColor; }\n";

class MaterialAnimationGLTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!collada::CAnimationStreamingManager::Instance)
            m_streaming.reset(new collada::CAnimationStreamingManager());
    }
    void TearDown() override
    {
        GLEffectFixture::TearDown();
        m_streaming.reset();
    }

    /// Clears to black and draws the full-window quad with `material`; the colour at its centre.
    SColor draw(const boost::intrusive_ptr<video::CMaterial>& material)
    {
        const SColor corners[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu),
                                   SColor(0xFFFFFFFFu)};
        driver()->beginScene();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        driver()->setMaterial(material, 0, nullptr);
        driver()->drawFullScreenQuad(corners);
        driver()->flush();
        return pixel();
    }

    std::unique_ptr<collada::CAnimationStreamingManager> m_streaming;
};

/// A file's material whose diffuse colour animates from red at 0 ms to blue at 1000 ms: the quad
/// drawn with it reads red at the start of the clip, then blue at its end.
TEST_F(MaterialAnimationGLTest, AnimatedDiffuseColourReachesThePicture)
{
    WriteFile("fx.vsh", VertexSource);
    WriteFile("fx.fsh", FragmentSource);
    testsupport::VdaeWriter w;
    testsupport::VdaeNode node;
    node.id = "N";
    testsupport::writeScene(w, {node});
    testsupport::VdaePass pass;
    pass.vertexShader = "fx.vsh";
    pass.fragmentShader = "fx.fsh";
    testsupport::VdaeBind bind;
    bind.symbol = "DiffuseColor";
    bind.paramIndex = 0;
    pass.binds = {bind};
    testsupport::VdaeEffect fx;
    fx.id = "fx";
    fx.gles2Techniques = {{"t", {pass}}};
    // A green default, so that a colour the animation never wrote shows.
    fx.gles2Params = {
        {"DiffuseColor", video::ESPT_DIFFUSE_COLOR, 1, testsupport::VdaeValue::floats(7, {0, 1, 0, 1})}};
    testsupport::writeEffects(w, {fx});
    testsupport::VdaeMaterial material;
    material.id = "mat";
    material.effectUrl = "#fx";
    testsupport::writeMaterials(w, {material});
    testsupport::VdaeAnimation colour;
    colour.target = "mat";
    colour.type = 86;
    colour.parameter = "DiffuseColor";
    colour.components = 4;
    colour.msKeys({0, 1000}).values(std::vector<float>{1, 0, 0, 1, 0, 0, 1, 1});
    testsupport::VdaeAnimationLibrary library;
    library.animations = {colour};
    library.defaultClip = {"", 0, 1000};
    const std::vector<std::uint8_t> bytes =
        testsupport::buildWithStream(w, testsupport::writeAnimations(w, library));
    WriteFile("quad.vdae", std::string(bytes.begin(), bytes.end()));

    collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
        driver(), "quad.vdae", &collada::CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    struct Drop
    {
        collada::CRootSceneNode* root;
        ~Drop() { root->drop(); }
    } drop{root};
    ASSERT_EQ(root->getAnimators().size(), 1u);
    auto* animator = dynamic_cast<collada::CSceneNodeAnimator*>(root->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    // Channels bind to materials the root has built; a mesh using the material would build it
    // with the driver, here the test does and binds again.
    const boost::intrusive_ptr<video::CMaterial> quad = root->getMaterial("mat", driver());
    ASSERT_TRUE(quad);
    animator->forceBind();
    ASSERT_EQ(animator->getBinding(0).Target, quad.get());
    expectNear(draw(quad), 0, 255, 0);

    // The first step starts the clip at 0 ms; the second, 1000 ms later, holds its end (a looping
    // timeline would wrap there).
    animator->getTimelineCtrl()->setLoop(false);
    animator->animateNode(root, 5000);
    expectNear(draw(quad), 255, 0, 0);
    animator->animateNode(root, 6000);
    expectNear(draw(quad), 0, 0, 255);
}

} // namespace
} // namespace vitrel
