// Skin techniques on Mesa's software renderer: a skinned quad drawn by each technique (the
// shaders blend with the data each technique hands them), the choice of technique by what the
// shaders declare, and the bone texture's size and sharing.

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaHardwareMatrixSkinTechnique.h"
#include "engine/collada/CColladaHardwareQuatSkinTechnique.h"
#include "engine/collada/CColladaHardwareTextureSkinTechnique.h"
#include "engine/collada/CColladaSoftwareSkinTechnique.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/collada/CSkinnedMeshSceneNode.h"
#include "engine/collada/SSkinBuffer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CCommonGLDriverBase.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tools/vdae/VdaeControllers.h"
#include "tools/vdae/VdaeEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using namespace vitrel;
using collada::CSkinnedMesh;

// Ignores every input, so a pixel's red channel tells coverage alone: 255 where the skinned quad
// lies, 0 where the clear colour shows.
const char* const Red = "precision mediump float;\n"
                        "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

// Shared by the three hardware shaders. Each multiplies the weights by the mask before blending,
// so slots past the skin's influence count add nothing; with two influences the mask is (1, 1, 0,
// 0).
const char* const Head = "attribute vec3 Position;\n"
                         "attribute vec4 skinweights;\n"
                         "attribute vec4 skinindices;\n"
                         "uniform mat4 WorldViewProjectionMatrix;\n"
                         "uniform vec4 weightmask;\n";

// Linear blending of the joints' matrices.
const std::string MatrixShader = std::string(Head) +
                                 "uniform mat4 bonematrices[2];\n"
                                 "void main() {\n"
                                 "  vec4 w = skinweights * weightmask;\n"
                                 "  vec4 p = vec4(Position, 1.0);\n"
                                 "  vec4 s = w.x * (bonematrices[int(skinindices.x)] * p)\n"
                                 "         + w.y * (bonematrices[int(skinindices.y)] * p)\n"
                                 "         + w.z * (bonematrices[int(skinindices.z)] * p)\n"
                                 "         + w.w * (bonematrices[int(skinindices.w)] * p);\n"
                                 "  gl_Position = WorldViewProjectionMatrix * vec4(s.xyz, 1.0);\n"
                                 "}\n";

// Dual-quaternion blending: d = ½ t q, the rotation taken by the conjugate of q.
const std::string QuatShader = std::string(Head) +
                               "uniform vec4 bonequat0[2];\n"
                               "uniform vec4 bonequat1[2];\n"
                               "void main() {\n"
                               "  vec4 w = skinweights * weightmask;\n"
                               "  ivec4 j = ivec4(skinindices);\n"
                               "  vec4 r = w.x * bonequat0[j.x] + w.y * bonequat0[j.y] + w.z * bonequat0[j.z]"
                               " + w.w * bonequat0[j.w];\n"
                               "  vec4 d = w.x * bonequat1[j.x] + w.y * bonequat1[j.y] + w.z * bonequat1[j.z]"
                               " + w.w * bonequat1[j.w];\n"
                               "  float n = length(r); r /= n; d /= n;\n"
                               "  vec3 c = -r.xyz;\n"
                               "  vec3 p = Position + 2.0 * cross(c, cross(c, Position) + r.w * Position);\n"
                               "  vec3 t = 2.0 * (r.w * d.xyz - d.w * r.xyz + cross(r.xyz, d.xyz));\n"
                               "  gl_Position = WorldViewProjectionMatrix * vec4(p + t, 1.0);\n"
                               "}\n";

// Rows of the skinning matrices read from the bone texture.
const std::string TextureShader =
    std::string(Head) +
    "uniform sampler2D bonetexture;\n"
    "uniform float bonetextureparams;\n"
    "vec3 joint(float i, vec4 p) {\n"
    "  vec4 r0 = texture2DLod(bonetexture, vec2((4.0 * i + 0.5) * bonetextureparams, 0.5), 0.0);\n"
    "  vec4 r1 = texture2DLod(bonetexture, vec2((4.0 * i + 1.5) * bonetextureparams, 0.5), 0.0);\n"
    "  vec4 r2 = texture2DLod(bonetexture, vec2((4.0 * i + 2.5) * bonetextureparams, 0.5), 0.0);\n"
    "  return vec3(dot(r0, p), dot(r1, p), dot(r2, p));\n"
    "}\n"
    "void main() {\n"
    "  vec4 w = skinweights * weightmask;\n"
    "  vec4 p = vec4(Position, 1.0);\n"
    "  vec3 s = w.x * joint(skinindices.x, p) + w.y * joint(skinindices.y, p)\n"
    "         + w.z * joint(skinindices.z, p) + w.w * joint(skinindices.w, p);\n"
    "  gl_Position = WorldViewProjectionMatrix * vec4(s, 1.0);\n"
    "}\n";

// Positions skinned on the CPU.
const std::string SoftwareShader =
    "attribute vec3 Position;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";

/// A vertex shader declaring `declarations` (lines of GLSL) and using every one of them.
std::string declaring(const std::vector<std::string>& declarations, const std::string& uses)
{
    // No line break is needed in a declaration, since one is added to each; the order given is the
    // order in the shader.
    std::string s = "attribute vec3 Position;\nuniform mat4 WorldViewProjectionMatrix;\n";
    for (const std::string& d : declarations)
        s += d + "\n";
    // `uses` is pasted straight after vec4(0.0), so it must be empty or start with " + " and hold
    // terms that add to a vec4. " + skinweights" gives "vec4 k = vec4(0.0) + skinweights;".
    // Feeding k into the position keeps the linker from dropping the declared names as inactive,
    // and the factor 1e-6 keeps the shift negligible.
    return s + "void main() { vec4 k = vec4(0.0)" + uses +
           ";\n  gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0) + 1e-6 * k; }\n";
}

// The order matters: the first test casts a technique index to this type, and ChoiceNames is
// indexed by the same numbers.
enum EChoice
{
    Texture,
    Matrix,
    Quat,
    Software
};

const char* const ChoiceNames[] = {"texture", "matrix", "quaternion", "software"};

// Tells the techniques apart by their dynamic type. Software is what remains when no hardware type
// matches, and a null pointer ends there too, because casting null gives null.
EChoice choiceOf(const collada::detail::IColladaSkinTechnique* technique)
{
    if (dynamic_cast<const collada::detail::CColladaHardwareTextureSkinTechnique*>(technique))
        return Texture;
    if (dynamic_cast<const collada::detail::CColladaHardwareMatrixSkinTechnique*>(technique))
        return Matrix;
    if (dynamic_cast<const collada::detail::CColladaHardwareQuatSkinTechnique*>(technique))
        return Quat;
    return Software;
}

// Builds small skinned scenes inside one device, several per test if need be. A test calls
// build(), then drawWith(), and only then looks at the skin buffer's technique and the bone
// texture; pointers got from mesh() belong to the current scene and have to be fetched again after
// the next build().
class GLSkinTechniquesTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        // The device gets a scene manager only when the scene hooks are in before it is made.
        m_before = getDeviceHooks();
        // The base SetUp saves the hooks again, this time with the scene hooks in place, so two
        // saved copies exist and TearDown has to put them back from the inner to the outer.
        scene::installDeviceHooks();
        GLEffectFixture::SetUp();
        // A skip or a failed assertion in the base SetUp returns from that function only, so its
        // outcome has to be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteFile("red.fs", Red);
    }

    void TearDown() override
    {
        // Lets pending drawing end while the device and its GL objects still exist. After a
        // skipped SetUp there may be no device, and then there is nothing to wait for.
        if (m_device)
            glFinish();
        GLEffectFixture::TearDown();
        // Has to follow the base TearDown, which writes back the copy that still contains the
        // scene hooks.
        getDeviceHooks() = m_before;
    }

    /// A scene: camera at (0, 0, 5) looking down −Z (90°); joints "j0" at the origin and "j1"
    /// turned half about Z and moved by (0.5, 0, 0); node "S" instancing skin "skin" (joints
    /// j0 and j1, `jointCount` names in all) over a quad x 1..3, y 1..2 at z 0 whose vertices follow
    /// j1 alone with two influence slots, weights (1, 0). The material's effect has one technique
    /// per vertex shader of `shaders`.
    collada::CRootSceneNode* build(const std::vector<std::string>& shaders, std::uint32_t jointCount = 2)
    {
        testsupport::VdaeWriter w;
        testsupport::VdaeNode camera, j0, j1, s;
        camera.id = "camera";
        camera.position[2] = 5;
        camera.instances.push_back({1, "#cam", "", 0, {}});
        j0.id = j0.sid = "j0";
        j1.id = j1.sid = "j1";
        j1.position[0] = 0.5f;
        // For a turn of 180° the quaternion holds the sine and cosine of 90°: z = 1 and w = 0.
        j1.rotation[2] = 1; // half a turn about Z
        j1.rotation[3] = 0;
        s.id = "S";
        s.instances.push_back({2, "#skin", "", 0, {0}});
        testsupport::writeScene(w, {camera, j0, j1, s});

        // The camera record takes 28 bytes: the name reference at 0, a zero word at 4 and four
        // floats in bytes 8 to 23. The name "cam" is the one looked up below to make this camera
        // active.
        const testsupport::VdaePlace cams = w.array(w.root() + 60, 1, 28);
        w.refStr(cams, "cam");
        w.put32(cams + 4, 0);
        w.putFloats(cams + 8, {90.0f, 1.0f, 1.0f, 100.0f});

        // The ready-made triangle is turned into a quad by replacing its vertex count, positions
        // and indices together; the two triangles 0-1-2 and 0-2-3 share the diagonal from (1, 1)
        // to (3, 2).
        testsupport::VdaeGeometry quad = test::triangleGeometry("quad");
        quad.vertexCount = 4;
        quad.vertexData = test::positions({1, 1, 0, 3, 1, 0, 3, 2, 0, 1, 2, 0});
        quad.groups[0].indices = {0, 1, 2, 0, 2, 3};
        testsupport::writeGeometries(w, {quad});

        testsupport::VdaeController c;
        c.skin.id = "skin";
        c.skin.source = "#quad";
        c.skin.jointNames = {"j0", "j1"};
        // Further names repeat "j0", which raises the joint count, and with it the bone data to be
        // stored, without more nodes. No vertex refers to them, so the picture stays the same.
        for (std::uint32_t j = 2; j < jointCount; ++j)
            c.skin.jointNames.push_back("j0");
        c.skin.maxInfluences = 2;
        // One entry for each of the quad's four vertices. Slot 0 gives joint index 1 (j1) the full
        // weight; slot 1 names index 0 (j0) with weight 0, so j0 has no pull on the result.
        c.skin.influences.assign(4, {{1, 0, 0, 0}, {1, 0, 0, 0}});
        // Boxes in joint space around the quad, so that culling keeps it.
        c.skin.jointBoxes.assign(jointCount, {-3, -3, -1, 3, 3, 1});
        testsupport::writeControllers(w, {c});

        testsupport::VdaeRenderStates states;
        // Without culling the quad is drawn whichever way its triangles face, so a missing pixel
        // points to the skinning and not to the winding.
        states.cullFaceEnable = false;
        testsupport::VdaeEffect effect;
        // Renderers are registered by effect name: each scene gets its own.
        effect.id = "skinned" + std::to_string(m_files);
        for (std::size_t i = 0; i < shaders.size(); ++i)
        {
            // Shaders are kept by file name: each scene writes its own.
            const std::string file = "skin" + std::to_string(m_files) + "_" + std::to_string(i) + ".vs";
            WriteFile(file.c_str(), shaders[i]);
            testsupport::VdaePass pass;
            pass.vertexShader = file;
            pass.fragmentShader = "red.fs";
            pass.states = states.pack();
            // Both lists get a technique of the same name at the same place, so index i of
            // `shaders` is also the technique index that drawWith() takes.
            effect.gles2Techniques.push_back({"t" + std::to_string(i), {pass}});
            effect.nullTechniques.push_back({"t" + std::to_string(i), {testsupport::VdaePass()}});
        }
        testsupport::writeEffects(w, {effect});
        testsupport::VdaeMaterial material;
        material.id = "m";
        material.effectUrl = "#" + effect.id;
        testsupport::writeMaterials(w, {material});

        // The counter moves on only here, after the effect and shader names have used it, so all
        // names of a scene share one number: "skinned0", "skin0_0.vs" and "scene0.vdae" for the
        // first, then 1 for the next.
        const std::string path = "scene" + std::to_string(m_files++) + ".vdae";
        const std::vector<std::uint8_t> image = w.build();
        WriteFile(path.c_str(), std::string(image.begin(), image.end()));
        // The previous scene leaves the graph so that only the new one is drawn. A test that wants
        // to keep both clears m_scene before calling build().
        if (m_scene)
            m_scene->remove();
        collada::CRootSceneNode* root =
            collada::CColladaDatabase::constructScene(driver(), path.c_str(), nullptr);
        if (!root)
            return nullptr;
        scene::CSceneManager* manager = m_device->getSceneManager();
        manager->getRootSceneNode()->addChild(root);
        // The parent node keeps the scene alive from here on, so m_scene and the returned pointer
        // are borrowed and must not be dropped by the caller.
        root->drop();
        m_scene = root;
        manager->setActiveCamera(static_cast<scene::ICameraSceneNode*>(root->getSceneNodeFromUID("cam")));
        return root;
    }

    CSkinnedMesh* mesh() const
    {
        // The skinned mesh hangs on a child node made for the skin instance, not on "S" itself.
        // Null comes back when there is no scene, no child or a child of another type, which is
        // why tests check the result first.
        scene::ISceneNode* node = m_scene ? m_scene->getSceneNodeFromUID("S") : nullptr;
        if (!node || node->getChildren().empty())
            return nullptr;
        auto* skinNode = dynamic_cast<collada::CSkinnedMeshSceneNode*>(
            &const_cast<scene::ISceneNode&>(node->getChildren().front()));
        return skinNode ? dynamic_cast<CSkinnedMesh*>(skinNode->getColladaMesh().get()) : nullptr;
    }

    /// Draws the scene with the material's technique `t`; the whole frame, RGBA.
    std::vector<unsigned char> drawWith(std::uint8_t t)
    {
        // Needs a scene for which mesh() is not null. The material's state picks the technique, so
        // it must be set before drawAll().
        mesh()->getMaterial(0)->getState().BaseTechnique = t;
        driver()->beginScene();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_device->getSceneManager()->drawAll();
        glFinish();
        // Four bytes for each of 64 x 64 pixels, 16384 in all. glReadPixels delivers the bottom
        // row first, so y grows upwards as in the scene.
        std::vector<unsigned char> frame(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    }

    static unsigned redAt(const std::vector<unsigned char>& frame, int x, int y)
    {
        // Pixel (22, 22) starts at byte 4 * (64 * 22 + 22) = 5720, and its first byte is red.
        return frame[4 * (64 * y + x)];
    }

    // Borrowed from the scene graph; null until the first successful build().
    scene::ISceneNode* m_scene = nullptr;
    int m_files = 0;
    SDeviceHooks m_before;
};

TEST_F(GLSkinTechniquesTest, EveryTechniqueDrawsTheSameSkinnedQuad)
{
    // The shaders stand in the order of EChoice, because t serves below as technique index,
    // expected choice and index into ChoiceNames.
    ASSERT_NE(build({TextureShader, MatrixShader, QuatShader, SoftwareShader}), nullptr);
    CSkinnedMesh* skinned = mesh();
    ASSERT_NE(skinned, nullptr);
    std::array<std::vector<unsigned char>, 4> frames;
    for (std::uint8_t t = 0; t < 4; ++t)
    {
        SCOPED_TRACE(ChoiceNames[t]);
        frames[t] = drawWith(t);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(choiceOf(skinned->getSkinBuffer(0).technique), static_cast<EChoice>(t));
        // At 5 units a unit is 6.4 pixels from the centre (32, 32). Turned half about Z and moved
        // by (0.5, 0, 0), the quad covers x −2.5..−0.5, y −2..−1: (−1.5, −1.5) is red; the bind
        // place (2, 1.5) and the unmoved turn's left end (−2.75, −1.5) stay clear.
        EXPECT_EQ(redAt(frames[t], 22, 22), 255u);
        EXPECT_EQ(redAt(frames[t], 44, 41), 0u);
        // The centre of pixel 14 lies at (14.5 − 32) / 6.4 ≈ −2.73. That is inside −3..−1, where
        // the quad would be if j1 turned but did not move, and outside the correct −2.5..−0.5.
        EXPECT_EQ(redAt(frames[t], 14, 22), 0u);
    }
    // The texture technique's frame is the reference for the other three. The quad's edges fall at
    // x 16 and 28.8 and y 19.2 and 25.6 in pixels, none on a pixel centre, so small rounding
    // differences between the techniques do not change which pixels are covered.
    for (std::uint8_t t = 1; t < 4; ++t)
    {
        int differing = 0;
        for (std::size_t i = 0; i < frames[0].size(); ++i)
            if (std::abs(int(frames[t][i]) - int(frames[0][i])) > 1)
                ++differing;
        EXPECT_EQ(differing, 0) << ChoiceNames[t];
    }
}

TEST_F(GLSkinTechniquesTest, TheFirstTechniqueWhoseShaderDeclaresItsDataIsChosen)
{
    const std::string weights = "attribute vec4 skinweights;";
    const std::string indices = "attribute vec4 skinindices;";
    const std::string useInfluences = " + skinweights + skinindices";
    const std::string matrices = "uniform mat4 bonematrices[2];";
    // Indexing a mat4 once more gives a column, which is a vec4 and so fits the sum in
    // declaring().
    const std::string useMatrices = " + bonematrices[0][0] + bonematrices[1][0]";
    const std::string quat0 = "uniform vec4 bonequat0[2];";
    const std::string quat1 = "uniform vec4 bone_quat1[2];";
    // Spelt with an underscore because one shader cannot declare "bonequat0" twice. Both spellings
    // count as bone quaternions, and the digit is the sub-id, so this one clashes with quat0 while
    // quat1 completes it.
    const std::string sameSubId = "uniform vec4 bone_quat0[2];";
    const std::string texture = "uniform sampler2D bonetexture;";
    const std::string params = "uniform float bonetextureparams;";
    const std::string useTexture = " + texture2DLod(bonetexture, vec2(0.5), 0.0)";
    struct Case
    {
        const char* what;
        std::vector<std::string> declarations;
        std::string uses;
        EChoice expected;
    };
    // The cases fix the order texture, matrices, quaternions, software. A hardware technique is
    // taken only if the shader has both weights and indices and all of that technique's own data;
    // one missing piece lets the choice fall through.
    const std::vector<Case> cases = {
        {"texture and its parameters",
         {weights, indices, texture, params},
         useInfluences + useTexture + " + bonetextureparams",
         Texture},
        {"bone matrices", {weights, indices, matrices}, useInfluences + useMatrices, Matrix},
        {"two bone quaternions",
         {weights, indices, quat0, quat1},
         useInfluences + " + bonequat0[0] + bone_quat1[1]",
         Quat},
        {"texture before matrices",
         {weights, indices, matrices, texture, params},
         useInfluences + useMatrices + useTexture + " + bonetextureparams",
         Texture},
        {"matrices before quaternions",
         {weights, indices, matrices, quat0, quat1},
         useInfluences + useMatrices + " + bonequat0[0] + bone_quat1[1]",
         Matrix},
        {"texture without its parameters", {weights, indices, texture}, useInfluences + useTexture, Software},
        {"quaternions of equal sub-ids",
         {weights, indices, quat0, sameSubId},
         useInfluences + " + bonequat0[0] + bone_quat0[1]",
         Software},
        {"weights without indices", {weights, matrices}, " + skinweights" + useMatrices, Software},
        {"nothing declared", {}, "", Software},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(build({declaring(c.declarations, c.uses)}), nullptr);
        ASSERT_NE(mesh(), nullptr);
        // The scene has a single technique, hence index 0. Drawing comes first because the choice
        // is read from the skin buffer afterwards.
        drawWith(0);
        EXPECT_EQ(choiceOf(mesh()->getSkinBuffer(0).technique), c.expected);
    }
    // In the last quaternion case nothing but joint data reaches "bonequat2": the weight mask
    // (1, 1, 0, 0) stays with the parameter it belongs to.
    ASSERT_NE(build({declaring({"attribute vec4 skinweights;", "attribute vec4 skinindices;",
                                "uniform vec4 bonequat1[2];", "uniform vec4 bonequat2[2];",
                                "uniform vec4 weightmask;"},
                               " + skinweights + skinindices + bonequat1[0] + bonequat2[1] + weightmask")}),
              nullptr);
    drawWith(0);
    const video::CMaterial& material = *mesh()->getMaterial(0);
    const video::CMaterialRenderer& renderer = *material.getMaterialRenderer();
    // The first quaternion parameter found may be the one with sub-id 1. In that case the search
    // goes on from the id after it; 0xFFFF means that nothing was found.
    std::uint16_t second = renderer.getParameterID(video::ESPT_BONE_QUATERNIONS);
    if (second != 0xFFFF && renderer.getParameterDef(second)->SubID != 2)
        second =
            renderer.getParameterID(video::ESPT_BONE_QUATERNIONS, static_cast<std::uint16_t>(second + 1));
    ASSERT_NE(second, 0xFFFF);
    ASSERT_EQ(renderer.getParameterDef(second)->SubID, 2);
    // Starts at 9 so that reading zeros proves that getParameter() wrote the value. The mask has
    // ones for the skin's two influence slots and zeros for the unused two.
    core::vector4d<float> first(9, 9, 9, 9), mask;
    ASSERT_TRUE(material.getParameter(second, 0u, first));
    EXPECT_EQ(first, core::vector4d<float>(0, 0, 0, 0));
    ASSERT_TRUE(material.getParameter(renderer.getParameterID(video::ESPT_WEIGHT_MASK), 0u, mask));
    EXPECT_EQ(mask, core::vector4d<float>(1, 1, 0, 0));
}

TEST_F(GLSkinTechniquesTest, BoneTextureSizeSharingAndRefusal)
{
    video::CTextureManager& textures = *driver()->getTextureManager();
    // Looks the name up afresh at each call, because the texture registered under "TextureSkin" is
    // replaced in the course of the test.
    const auto registered = [&]()
    {
        const std::uint16_t id = textures.getRegistry().getId("TextureSkin");
        return id == video::CTextureManager::CRegistry::InvalidId ? nullptr : textures.getRegistry().get(id);
    };
    // Null when the buffer has settled on another technique, so callers assert on it before use.
    const auto textureTechnique = [&]()
    {
        return dynamic_cast<collada::detail::CColladaHardwareTextureSkinTechnique*>(
            mesh()->getSkinBuffer(0).technique);
    };

    // 3 joints without non-power-of-two textures: 12 texels rounded up to 16, scale 1/16.
    driver()->setFeature(video::EVDF_TEXTURE_NPOT, false);
    ASSERT_NE(build({TextureShader}, 3), nullptr);
    drawWith(0);
    ASSERT_NE(textureTechnique(), nullptr);
    // Holding a reference keeps this texture alive, so the later comparison cannot match a new
    // texture at a reused address.
    const boost::intrusive_ptr<video::ITexture> sixteen = mesh()->getCache().boneTexture;
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->getWidth(), 16u);
    EXPECT_EQ(sixteen->getHeight(), 1u);
    EXPECT_EQ(sixteen->getMinFilter(), video::ETFT_NEAREST);
    // The shader multiplies texel centres by this scale: row 0 of joint 1 is texel 4, read at 4.5
    // / 16 = 0.28125. The material parameter checked below must therefore carry the same number.
    EXPECT_FLOAT_EQ(textureTechnique()->getTexelScale(), 1.0f / 16);
    float scale = 0;
    const video::CMaterial& material = *mesh()->getMaterial(0);
    EXPECT_TRUE(material.getParameter(
        material.getMaterialRenderer()->getParameterID(video::ESPT_BONE_TEXTURE_PARAMS), 0u, scale));
    EXPECT_FLOAT_EQ(scale, 1.0f / 16);

    // A second skin of no more joints shares the registered texture.
    driver()->setFeature(video::EVDF_TEXTURE_NPOT, true);
    // Keeps the first scene, and the skin using the 16-texel texture, alive through the next
    // builds: clearing m_scene stops build() from removing it, and the extra reference keeps the
    // pointer valid until the drop() below.
    collada::CRootSceneNode* first = static_cast<collada::CRootSceneNode*>(m_scene);
    first->grab();
    m_scene = nullptr;
    ASSERT_NE(build({TextureShader}, 2), nullptr);
    drawWith(0);
    // Two joints need only 8 texels, which fit in the 16 already there.
    EXPECT_EQ(mesh()->getCache().boneTexture, sixteen);

    // A skin of more joints than the registered texture holds replaces it before writing.
    ASSERT_NE(build({TextureShader}, 5), nullptr);
    drawWith(0);
    const boost::intrusive_ptr<video::ITexture> twenty = mesh()->getCache().boneTexture;
    ASSERT_NE(twenty, nullptr);
    // Five joints need 5 * 4 = 20 texels, more than 16. With non-power-of-two textures allowed
    // again the width stays 20 instead of going up to 32.
    EXPECT_EQ(twenty->getWidth(), 20u);
    EXPECT_EQ(registered(), twenty);
    EXPECT_FLOAT_EQ(textureTechnique()->getTexelScale(), 1.0f / 20);
    first->remove();
    first->drop();

    // A driver that refuses the texture (no non-square textures) sends the buffer on.
    driver()->setFeature(video::EVDF_TEXTURE_NSQUARE, false);
    // Frees the name, so the next skin cannot find a texture there and has to ask the driver for a
    // new one: 7 joints make 28 x 1 texels, which is not square.
    textures.removeTexture(twenty.get(), true);
    ASSERT_NE(build({declaring({"attribute vec4 skinweights;", "attribute vec4 skinindices;",
                                "uniform mat4 bonematrices[8];", "uniform sampler2D bonetexture;",
                                "uniform float bonetextureparams;"},
                               " + skinweights + skinindices + bonematrices[0][0]"
                               " + texture2DLod(bonetexture, vec2(0.5), 0.0) + bonetextureparams")},
                    7),
              nullptr);
    drawWith(0);
    // The shader declares matrices as well, with room for 8, so the next technique in the order
    // can take over.
    EXPECT_EQ(choiceOf(mesh()->getSkinBuffer(0).technique), Matrix);
    driver()->setFeature(video::EVDF_TEXTURE_NSQUARE, true);
}

/// The texture-format table of a driver, to play a context without float textures.
struct FormatTable : video::CCommonGLDriverBase
{
    // Deriving from the driver base makes its table reachable, and the pointer to member then
    // works on any driver of that base; no FormatTable object is created. The result is a
    // reference, so writing to it changes the live driver.
    static STextureFormat& row(video::CCommonGLDriverBase& driver, video::E_PIXEL_FORMAT format)
    {
        return (driver.*(&FormatTable::TextureFormats))[format];
    }
};

TEST_F(GLSkinTechniquesTest, BoneTextureOfAnotherPixelFormatIsNotWrittenAsFloats)
{
    auto* gl = dynamic_cast<video::CCommonGLDriverBase*>(driver());
    ASSERT_NE(gl, nullptr);
    video::CTextureManager& textures = *driver()->getTextureManager();
    // Offers both texture and matrix data, so a refused bone texture shows up as the choice
    // Matrix.
    const std::string shader = declaring({"attribute vec4 skinweights;", "attribute vec4 skinindices;",
                                          "uniform mat4 bonematrices[8];", "uniform sampler2D bonetexture;",
                                          "uniform float bonetextureparams;"},
                                         " + skinweights + skinindices + bonematrices[0][0]"
                                         " + texture2DLod(bonetexture, vec2(0.5), 0.0) + bonetextureparams");
    // 8 joints need 32 texels of 16 bytes. A texture of four-byte texels is a quarter of that.
    struct Case
    {
        const char* what;
        bool driverHasFloatTextures;
        bool registeredBytesTexture;
        EChoice expected;
    };
    // In the first case no float texture can be had and the matrices take over. In the second the
    // driver can make one, so the byte texture found under the name must give way to it: 32 texels
    // need 512 bytes as floats, but the registered texture has only 128.
    const Case cases[] = {
        {"driver without float textures", false, false, Matrix},
        {"\"TextureSkin\" registered with byte texels", true, true, Texture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Copied by value, since row() refers to the live table that the next step changes; the
        // copy is written back right after the draw.
        const video::CCommonGLDriverBase::STextureFormat saved = FormatTable::row(*gl, video::RGBA32F);
        if (!c.driverHasFloatTextures)
            FormatTable::row(*gl, video::RGBA32F).UploadFormat = video::R8G8B8A8;
        boost::intrusive_ptr<video::ITexture> bytes;
        if (c.registeredBytesTexture)
        {
            // Has exactly the size that 8 joints need, so only the pixel format can rule it out.
            bytes = textures.addTexture(core::dimension2d<int>(32, 1), "TextureSkin", video::R8G8B8A8, false);
            ASSERT_NE(bytes, nullptr);
        }
        ASSERT_NE(build({shader}, 8), nullptr);
        drawWith(0);
        FormatTable::row(*gl, video::RGBA32F) = saved;
        EXPECT_EQ(choiceOf(mesh()->getSkinBuffer(0).technique), c.expected);
        const boost::intrusive_ptr<video::ITexture> bone = mesh()->getCache().boneTexture;
        if (c.expected == Texture)
        {
            ASSERT_NE(bone, nullptr);
            EXPECT_EQ(bone->getPixelFormat(), video::RGBA32F);
            EXPECT_GE(bone->getWidth(), 32u);
        }
        // Clears away what this case left, so that the next one does not start with its bone
        // texture under the shared name.
        if (bone)
            textures.removeTexture(bone.get(), true);
        if (bytes)
            textures.removeTexture(bytes.get(), true);
    }
}

} // namespace
