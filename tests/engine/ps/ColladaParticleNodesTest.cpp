// Particle emitters of resource files built into scenes: both kinds constructed from writer-made
// files, stepped and drawn on Mesa's software renderer, bound to forces and animation channels,
// and hostile records that must build safely. The camera sits at the origin looking along +Z with
// a 90° field of view over 64 × 64 pixels, so one world unit at distance d spans 32 / d pixels.

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/SParticleFactoryHooks.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/ps/CForceSceneNode.h"
#include "engine/ps/CParticleSystemSceneNode.h"
#include "engine/ps/CVitrelNewParticleSystemSceneNode.h"
#include "engine/ps/IParticleSystem.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSLimits.h"
#include "engine/ps/PSManager.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ITimelineController.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IBuffer.h"
#include "engine/video/EShaderParameterTypes.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "engine/video/ITexture.h"
#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/VdaeAnimations.h"
#include "tools/vdae/VdaeEffects.h"
#include "tools/vdae/VdaeGeometry.h"
#include "tools/vdae/VdaeParticles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace vitrel
{
namespace
{

using vec3 = core::vector3d<float>;
using collada::CParticleSystemSceneNode;
using collada::CVitrelNewParticleSystemSceneNode;
constexpr float Pi = 3.14159265358979f;

const char* const VertexSource =
    "attribute vec3 Position;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";
const char* const FragmentSource = "precision mediump float;\n"
                                   "uniform vec4 DiffuseColor;\n"
                                   "void main() { gl_FragColor = DiffuseColor; }\n";

/// Where the emitter libraries of a test file lie, and the end of its data (one past the last
/// byte of a file without streamed blocks).
struct SPlaces
{
    testsupport::VdaePlace vnps;
    testsupport::VdaePlace old;
    testsupport::VdaePlace end;
};

/// What one test file holds besides its emitters: the node "E" carrying the emitter instances,
/// the node "F" that force references name, and animations.
struct SFile
{
    /// Damages the written records before the file is built (files without animations).
    void (*patch)(testsupport::VdaeWriter&, const SPlaces&) = nullptr;
    std::vector<testsupport::VdaeVNPSEmitter> vnps;
    std::vector<testsupport::VdaeEmitter> old;
    std::vector<testsupport::VdaeAnimation> animations;
    std::vector<testsupport::VdaeGeometry> geometries;
    /// Further nodes of the scene, beside "E" and "F".
    std::vector<testsupport::VdaeNode> nodes;
    float z = 10;
    bool materials = true;
    /// The force reference each emitter kind lists.
    std::string newerForce = "F";
    std::string olderForce = "#F";
    /// Loaded files are cached by path: a test building several files names each apart.
    std::string path = "p.vdae";
    /// Non-empty: the animation library names this stream file and its key data is written there.
    std::string streamFile;
};

/// A force node that counts the systems bound to it, by kind.
class CountingForce : public collada::particle_system::CForceSceneNode
{
public:
    explicit CountingForce(const collada::CColladaDatabase& database) : CForceSceneNode(database, nullptr) {}
    void bind(CParticleSystemSceneNode*) override { ++oldBinds; }
    void bind(CVitrelNewParticleSystemSceneNode*) override { ++newBinds; }
    int oldBinds = 0;
    int newBinds = 0;
};

class ColladaParticleNodesTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_savedParticleHooks = collada::getParticleFactoryHooks();
        ps::installDeviceHooks();
        if (!collada::CAnimationStreamingManager::Instance)
            m_streaming.reset(new collada::CAnimationStreamingManager());
        manager = new scene::CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        auto* camera = new scene::CCameraSceneNode(-1, vec3(0, 0, 0), vec3(0, 0, 10));
        camera->setFOV(Pi / 2);
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        WriteFile("fx.vsh", VertexSource);
        WriteFile("fx.fsh", FragmentSource);
    }
    void TearDown() override
    {
        if (manager)
            manager->drop();
        if (!IsSkipped())
            collada::getParticleFactoryHooks() = m_savedParticleHooks;
        GLEffectFixture::TearDown();
        m_streaming.reset();
    }

    /// Writes `file` as "p.vdae" and builds its scene under the scene manager's root; the scene's
    /// root (held by the scene manager).
    collada::CRootSceneNode* build(const SFile& file, bool withAnimator = false)
    {
        testsupport::VdaeWriter w;
        testsupport::VdaeNode e;
        e.id = "E";
        e.position[2] = file.z;
        for (const auto& emitter : file.vnps)
        {
            testsupport::VdaeInstance instance{10, "#" + emitter.id, "", 0, {}};
            if (file.materials)
                instance.materials = {0};
            instance.forces = {file.newerForce};
            e.instances.push_back(instance);
        }
        for (const auto& emitter : file.old)
        {
            testsupport::VdaeInstance instance{9, "#" + emitter.id, "", 0, {}};
            if (file.materials)
                instance.materials = {0};
            instance.forces = {file.olderForce};
            e.instances.push_back(instance);
        }
        testsupport::VdaeNode f;
        f.id = "F";
        std::vector<testsupport::VdaeNode> nodes{e, f};
        nodes.insert(nodes.end(), file.nodes.begin(), file.nodes.end());
        testsupport::writeScene(w, nodes);
        testsupport::writeGeometries(w, file.geometries);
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
        fx.gles2Params = {
            {"DiffuseColor", video::ESPT_DIFFUSE_COLOR, 1, testsupport::VdaeValue::floats(7, {1, 0, 0, 1})}};
        testsupport::writeEffects(w, {fx});
        testsupport::VdaeMaterial material;
        material.id = "mat";
        material.effectUrl = "#fx";
        testsupport::writeMaterials(w, {material});
        SPlaces places;
        places.vnps = testsupport::writeVNPSEmitters(w, file.vnps);
        places.old = testsupport::writeEmitters(w, file.old);
        testsupport::VdaeAnimationLibrary library;
        library.animations = file.animations;
        library.defaultClip = {"", 0, 1000};
        if (file.patch)
        {
            // The external-name record (4 bytes) follows the last record and ends the data.
            places.end = w.alloc(0) + 4;
            file.patch(w, places);
        }
        std::vector<std::uint8_t> bytes;
        if (file.animations.empty())
            bytes = w.build();
        else if (file.streamFile.empty())
            bytes = testsupport::buildWithStream(w, testsupport::writeAnimations(w, library));
        else
        {
            testsupport::VdaeStreamedImage streamed = testsupport::buildWithStreamFile(
                w, testsupport::writeAnimations(w, library), file.streamFile);
            bytes = streamed.image;
            WriteFile(file.streamFile.c_str(), std::string(streamed.stream.begin(), streamed.stream.end()));
        }
        WriteFile(file.path.c_str(), std::string(bytes.begin(), bytes.end()));
        collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
            driver(), file.path.c_str(), withAnimator, &collada::CColladaDatabase::DefaultFactory);
        if (root)
        {
            manager->getRootSceneNode()->addChild(root);
            root->drop();
        }
        return root;
    }

    /// Steps every node of the scene to `timeMs`.
    void animate(unsigned int timeMs) { manager->getRootSceneNode()->onAnimate(timeMs); }

    void draw()
    {
        test::ScopedMesaLeakIgnore ignore;
        driver()->beginScene();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->drawAll();
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static bool logged(const test::LogCapture& log, const std::string& part)
    {
        for (const auto& entry : log.entries)
            if (entry.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    scene::CSceneManager* manager = nullptr;
    std::unique_ptr<collada::CAnimationStreamingManager> m_streaming;
    collada::SParticleFactoryHooks m_savedParticleHooks;
};

/// A newer-kind emitter of one billboard at the emitter's place: size 2, never moving, living on.
testsupport::VdaeVNPSEmitter oneBillboard()
{
    testsupport::VdaeVNPSEmitter e;
    e.id = "vnps";
    e.emitterType = 0;
    e.shapeDimensions = {0, 0, 0};
    e.maxParticles = 1;
    e.birthRate = 100;
    e.life = 100;
    e.targetSize = 2;
    e.sizeScale = 1;
    e.speed = 0;
    e.speedScale = 1;
    e.startAngleType = 1;
    e.spinAxisType = 1;
    return e;
}

TEST_F(ColladaParticleNodesTest, BothEmitterKindsAreBuiltFromTheFileAndStep)
{
    SFile file;
    testsupport::VdaeVNPSEmitter vnps = oneBillboard();
    vnps.maxParticles = 20;
    vnps.birthRate = 50;
    vnps.speed = 1;
    vnps.lock.enabled = true;
    vnps.lock.mode = 1;
    vnps.lock.axis1[1] = 2;
    file.vnps = {vnps};
    testsupport::VdaeEmitter old;
    old.id = "old";
    old.maxParticles = 30;
    old.birthRate = 50;
    old.life = 5;
    old.shape.kind = 3;
    old.shape.lockFlags = 4;
    old.shape.lockMode = 1;
    old.shape.axis1[2] = 1;
    file.old = {old};
    test::LogCapture log;
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(logged(log, "skips")) << "emitter instances are built, not skipped";

    auto* newer = dynamic_cast<CVitrelNewParticleSystemSceneNode*>(root->getParticleSystem("VNPS"));
    auto* older = dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem("old"));
    ASSERT_NE(newer, nullptr);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(newer->getType()), 0x76656164u); // "daev"
    EXPECT_EQ(static_cast<std::uint32_t>(older->getType()), 1885692260u); // "daep"
    ASSERT_NE(newer->getParticleSystem(), nullptr);
    ASSERT_NE(older->getParticleSystem(), nullptr);
    EXPECT_EQ(newer->getMaterialCount(), 1u);
    EXPECT_EQ(older->getMaterialCount(), 1u);
    EXPECT_EQ(newer->getParent(), root->getSceneNodeFromUID("E"));
    // The lock records: axis 1 locked to the normalised, halved direction.
    EXPECT_TRUE(newer->getParticleSystem()->AxisLocked[1]);
    EXPECT_FLOAT_EQ(newer->getParticleSystem()->Axis[1].Y, 0.5f);
    EXPECT_TRUE(older->getParticleSystem()->AxisLocked[1]);
    EXPECT_FLOAT_EQ(older->getParticleSystem()->Axis[1].Z, 0.5f);
    // Both billboard kinds share their quads: 20 and 30 quads' worth of indices.
    EXPECT_EQ(ps::PSBillboardGeometry<ps::VNPSParticle>::BillboardMaxParticles, 20);
    EXPECT_EQ(ps::PSBillboardGeometry<ps::SParticle>::BillboardMaxParticles, 30);

    for (unsigned int t = 0; t <= 1000; t += 100)
        animate(t);
    EXPECT_EQ(newer->getParticleCount(), 20);
    EXPECT_EQ(older->getParticleCount(), 30);
    // The particles leave from the emitter node's place, 10 units ahead.
    const core::aabbox3d<float>& box = newer->getTransformedBoundingBox();
    EXPECT_NEAR(box.getCenter().Z, 10.0f, 1.5f);
    EXPECT_NEAR(newer->getBoundingBox().getCenter().Z, 0.0f, 1.5f);
    draw();

    // The scene manager's teardown releases the shared billboard geometry.
    manager->drop();
    manager = nullptr;
    EXPECT_EQ(ps::PSBillboardGeometry<ps::VNPSParticle>::BillboardMaxParticles, 0);
    EXPECT_FALSE(ps::PSBillboardGeometry<ps::SParticle>::BillboardMeshBuffer);
}

TEST_F(ColladaParticleNodesTest, OneBillboardLandsOnItsPixels)
{
    SFile file;
    file.vnps = {oneBillboard()};
    file.z = 4;
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    animate(0);
    animate(100);
    auto* node = dynamic_cast<CVitrelNewParticleSystemSceneNode*>(root->getParticleSystem("vnps"));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getParticleCount(), 1);
    draw();
    // A quad of edge 2 at distance 4: ±8 pixels around the centre, in the material's red.
    test::GLEffectFixture::expectNear(pixel(32, 32), 255, 0, 0);
    for (int d : {-5, 5})
    {
        test::GLEffectFixture::expectNear(pixel(32 + d, 32), 255, 0, 0);
        test::GLEffectFixture::expectNear(pixel(32, 32 + d), 255, 0, 0);
    }
    for (int d : {-11, 11})
    {
        test::GLEffectFixture::expectNear(pixel(32 + d, 32), 0, 0, 0);
        test::GLEffectFixture::expectNear(pixel(32, 32 + d), 0, 0, 0);
    }

    // Textured: the built-in textured type over an 8 × 8 texture whose left half is red and right
    // half green. The quad's left edge has u = 0, so the left of the billboard shows red and its
    // right green, each out to 8 pixels from the centre.
    ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
    video::STextureDesc desc;
    desc.PixelFormat = video::R8G8B8A8;
    desc.Width = 8;
    desc.Height = 8;
    boost::intrusive_ptr<video::ITexture> texture = driver()->createTexture("halves", desc);
    ASSERT_TRUE(texture);
    {
        video::SMapTextureWrite map(texture, video::EBMA_WRITE);
        ASSERT_NE(map.Data, nullptr);
        auto* texels = static_cast<unsigned char*>(map.Data);
        for (int i = 0; i < 64; ++i)
        {
            const unsigned char red[4] = {255, 0, 0, 255};
            const unsigned char green[4] = {0, 255, 0, 255};
            std::memcpy(texels + 4 * i, i % 8 < 4 ? red : green, 4);
        }
    }
    boost::intrusive_ptr<video::CMaterial> textured = renderers().createMaterialInstance(6);
    ASSERT_TRUE(textured);
    ASSERT_TRUE(textured->setParameter(textured->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE),
                                       0u, texture));
    node->getMaterials()[0] = textured;
    node->init();
    animate(0);
    animate(100);
    ASSERT_EQ(node->getParticleCount(), 1);
    draw();
    test::GLEffectFixture::expectNear(pixel(32 - 5, 32), 255, 0, 0);
    test::GLEffectFixture::expectNear(pixel(32 - 5, 32 + 5), 255, 0, 0);
    test::GLEffectFixture::expectNear(pixel(32 + 5, 32), 0, 255, 0);
    test::GLEffectFixture::expectNear(pixel(32 + 5, 32 - 5), 0, 255, 0);
    test::GLEffectFixture::expectNear(pixel(32 + 11, 32), 0, 0, 0);
    test::GLEffectFixture::expectNear(pixel(32 - 11, 32), 0, 0, 0);
}

TEST_F(ColladaParticleNodesTest, ForceChildrenOfTheNamedNodesAreBoundTwiceForTheNewerKind)
{
    // The newer kind names the force node by its UID as it stands and stands twice in the root;
    // the older kind's reference starts with a marker character, dropped whatever it is.
    struct Case
    {
        const char* newer;
        const char* older;
        int newBinds;
        int oldBinds;
    };
    const Case cases[] = {{"F", "#F", 2, 1}, {"#F", "xF", 0, 1}, {"F", "F", 2, 0}};
    for (const Case& c : cases)
    {
        SFile file;
        file.vnps = {oneBillboard()};
        testsupport::VdaeEmitter old;
        old.id = "old";
        file.old = {old};
        file.newerForce = c.newer;
        file.olderForce = c.older;
        file.path = "forces" + std::to_string(&c - cases) + ".vdae";
        collada::CRootSceneNode* root = build(file);
        ASSERT_NE(root, nullptr);
        scene::ISceneNode* named = root->getSceneNodeFromUID("F");
        ASSERT_NE(named, nullptr);
        auto* force = new CountingForce(collada::CColladaDatabase());
        named->addChild(force);
        force->drop();
        root->attachParticleSystems();
        EXPECT_EQ(force->newBinds, c.newBinds) << c.newer;
        EXPECT_EQ(force->oldBinds, c.oldBinds) << c.older;
    }
}

/// A channel of the newer emitter's "Speed" (type 54) drives the speed of particles born later.
TEST_F(ColladaParticleNodesTest, ASpeedChannelDrivesNewParticles)
{
    SFile file;
    testsupport::VdaeVNPSEmitter e = oneBillboard();
    e.maxParticles = 0;
    e.speed = 1;
    e.birthRate = 10;
    file.vnps = {e};
    testsupport::VdaeAnimation speed;
    speed.id = "speed";
    speed.target = "vnps";
    speed.type = 54;
    speed.msKeys({0, 1000}).values(std::vector<float>{5, 5});
    file.animations = {speed};
    collada::CRootSceneNode* root = build(file, true);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getAnimators().size(), 1u);
    auto* animator = dynamic_cast<collada::CSceneNodeAnimator*>(root->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    auto* node = dynamic_cast<CVitrelNewParticleSystemSceneNode*>(root->getParticleSystem("vnps"));
    ASSERT_NE(node, nullptr);
    auto* value = static_cast<float*>(node->getParticleSystemParameter("Speed"));
    ASSERT_NE(value, nullptr);
    EXPECT_FLOAT_EQ(*value, 1.0f);
    animator->forceBind();
    EXPECT_EQ(animator->getBinding(0).Target, value);
    animator->animateNode(root, 500);
    EXPECT_FLOAT_EQ(*value, 5.0f);
    animate(0);
    animate(1000);
    ASSERT_GT(node->getParticleCount(), 0);
    for (const ps::VNPSParticle& p : node->getParticleSystem()->Particles)
        EXPECT_NEAR(p.Velocity.getLength(), 5.0f, 1e-4f);
}

/// Both kinds bind their material's colour track and the streamed animation data when the key data
/// lies in the file; a library that names an external animation file skips every material, so
/// both stay unbound.
TEST_F(ColladaParticleNodesTest, ALibraryNamingAnAnimationFileBindsNoMaterialTracks)
{
    for (const bool external : {false, true})
    {
        SCOPED_TRACE(external ? "external animation file" : "key data in the file");
        SFile file;
        file.vnps = {oneBillboard()};
        testsupport::VdaeEmitter old;
        old.id = "old";
        file.old = {old};
        testsupport::VdaeAnimation colour;
        colour.id = "colour";
        colour.target = "mat";
        colour.type = 86;
        colour.parameter = "__vitrel_Diffuse_color";
        colour.components = 4;
        colour.msKeys({0, 1000}).values(std::vector<float>{1, 0, 0, 1, 0, 1, 0, 1});
        file.animations = {colour};
        file.path = external ? "streamed.vdae" : "inline.vdae";
        if (external)
            file.streamFile = "streamed.vks";
        collada::CRootSceneNode* root = build(file);
        ASSERT_NE(root, nullptr);
        auto* newer = dynamic_cast<CVitrelNewParticleSystemSceneNode*>(root->getParticleSystem("vnps"));
        auto* older = dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem("old"));
        ASSERT_NE(newer, nullptr);
        ASSERT_NE(older, nullptr);
        ASSERT_NE(newer->getParticleSystem(), nullptr);
        ASSERT_NE(older->getParticleSystem(), nullptr);
        const ps::PAnimationRef* newerTrack =
            newer->getParticleSystem()->getParameter<ps::PAnimationRef>("DiffuseColorTrack");
        const ps::PAnimationRef* olderTrack =
            older->getParticleSystem()->getParameter<ps::PAnimationRef>("DiffuseColorTrack");
        ASSERT_NE(newerTrack, nullptr);
        ASSERT_NE(olderTrack, nullptr);
        EXPECT_EQ(static_cast<bool>(*newerTrack), !external);
        EXPECT_EQ(static_cast<bool>(*olderTrack), !external);
        EXPECT_EQ(newer->getParticleSystem()->AnimationData != nullptr, !external);
        EXPECT_EQ(older->getParticleSystem()->AnimationData != nullptr, !external);
        manager->getRootSceneNode()->removeChild(root);
    }
}

/// A channel writing three floats ("DirectionVariation", type 58) is left unbound on the older kind,
/// whose parameter holds one float: written, it overran into the parameters beside it.
TEST_F(ColladaParticleNodesTest, AChannelWiderThanItsParameterStaysUnbound)
{
    SFile file;
    testsupport::VdaeEmitter old;
    old.id = "old";
    old.speed = 1;
    file.old = {old};
    testsupport::VdaeAnimation variation;
    variation.id = "variation";
    variation.target = "old";
    variation.type = 58;
    variation.components = 3;
    variation.msKeys({0, 1000}).values(std::vector<float>{9, 9, 9, 9, 9, 9});
    file.animations = {variation};
    test::LogCapture log;
    collada::CRootSceneNode* root = build(file, true);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getAnimators().size(), 1u);
    auto* animator = dynamic_cast<collada::CSceneNodeAnimator*>(root->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    auto* node = dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem("old"));
    ASSERT_NE(node, nullptr);
    auto* speed = static_cast<float*>(node->getParticleSystemParameter("Speed"));
    ASSERT_NE(speed, nullptr);
    animator->forceBind();
    EXPECT_EQ(animator->getBinding(0).Target, nullptr);
    EXPECT_TRUE(logged(log, "Particle parameter DirectionVariation holds 4 bytes, not the 12"));
    animator->animateNode(root, 500);
    EXPECT_FLOAT_EQ(*speed, 1.0f);
}

/// With its over-life flag set, the size scale comes from the animation named after the node and
/// the channel of type 53 stays unbound; without the flag the channel binds to "SizeScale".
TEST_F(ColladaParticleNodesTest, ASetSizeScaleFlagKeepsItsChannelUnbound)
{
    for (const bool overLife : {true, false})
    {
        SCOPED_TRACE(overLife ? "over life" : "constant");
        SFile file;
        testsupport::VdaeVNPSEmitter e = oneBillboard();
        e.targetSize = 1;
        e.sizeScale = 7;
        e.sizeScaleOverLife = overLife;
        file.vnps = {e};
        testsupport::VdaeAnimation scale;
        scale.id = "vnps_particle_size_scale";
        scale.target = "vnps";
        scale.type = 53;
        scale.msKeys({0, 1000}).values(std::vector<float>{3, 3});
        file.animations = {scale};
        collada::CRootSceneNode* root = build(file, true);
        ASSERT_NE(root, nullptr);
        auto* animator = dynamic_cast<collada::CSceneNodeAnimator*>(root->getAnimators().front());
        auto* node = dynamic_cast<CVitrelNewParticleSystemSceneNode*>(root->getParticleSystem("vnps"));
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_sizeScale, overLife);
        animator->forceBind();
        auto* constant = static_cast<float*>(node->getParticleSystemParameter("SizeScale"));
        EXPECT_EQ(animator->getBinding(0).Target, overLife ? nullptr : constant);
        animator->animateNode(root, 500);
        animate(0);
        animate(100);
        ASSERT_EQ(node->getParticleCount(), 1);
        EXPECT_NEAR(node->getParticleSystem()->Particles[0].Size, 3.0f, 1e-4f);
        // The constant is left at its default when the animation drives the size.
        EXPECT_FLOAT_EQ(*constant, overLife ? 0.0f : 3.0f);
        manager->getRootSceneNode()->removeChild(root);
    }
}

/// Mesh-style emitters of the older kind draw copies of a cube, the star, a sphere or a mesh of
/// the scene; each copy's indices are offset by the template's vertex count.
TEST_F(ColladaParticleNodesTest, MeshStyleEmittersDrawCopiesOfTheirTemplate)
{
    struct SCase
    {
        const char* name;
        std::uint32_t meshSource;
        std::uint32_t kind;
        std::uint32_t vertices;
        std::uint32_t indices;
    };
    const SCase cases[] = {{"cube", 0, 1, 24, 36},
                           {"star", 0, 2, 24, 36},
                           {"sphere", 0, 7, 16 * 16 + 2, 0},
                           {"scene mesh", 2, 0, 3, 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFile file;
        testsupport::VdaeEmitter old;
        old.id = "old";
        old.maxParticles = 5;
        old.birthRate = 100;
        old.life = 10;
        old.speed = 1;
        old.meshSource = c.meshSource;
        old.shape.kind = c.kind;
        old.shape.nodeURL = "#G";
        file.old = {old};
        testsupport::VdaeGeometry triangle;
        triangle.id = "tri";
        triangle.vertexCount = 3;
        triangle.vertexData = testsupport::floatBytes({0, 0, 0, 1, 0, 0, 0, 1, 0});
        triangle.streams.resize(1);
        triangle.groups.resize(1);
        triangle.groups[0].indices = {0, 1, 2};
        triangle.max[0] = 1;
        triangle.max[1] = 1;
        file.geometries = {triangle};
        testsupport::VdaeNode g;
        g.id = "G";
        g.instances.push_back({3, "#tri", "", 0, {}});
        file.nodes = {g};
        collada::CRootSceneNode* root = build(file);
        ASSERT_NE(root, nullptr);
        auto* node = dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem("old"));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParticleSystem(), nullptr);
        auto* mesh = static_cast<scene::CMeshBuffer**>(node->getParticleSystemParameter("RenderMesh"));
        ASSERT_TRUE(mesh && *mesh);
        if (c.indices)
        {
            EXPECT_EQ((*mesh)->getVertexStreams()->getVertexCount(), c.vertices);
            EXPECT_EQ((*mesh)->getPrimitiveStream().IndexCount, c.indices);
        }
        // Copy q of the template's indices is offset by q × its vertex count.
        auto* indices =
            node->getParticleSystem()->getParameter<boost::intrusive_ptr<video::IBuffer>>("OutIndexBuffer");
        ASSERT_TRUE(indices && *indices);
        const std::uint32_t count = (*mesh)->getPrimitiveStream().IndexCount;
        const std::uint32_t vertices = (*mesh)->getVertexStreams()->getVertexCount();
        ASSERT_GE((*indices)->getSize(), 5u * count * 2u);
        {
            video::SMapBufferRead first((*mesh)->getPrimitiveStream().IndexBuffer, video::EBRMA_CLIENT);
            video::SMapBufferRead copies(*indices, video::EBRMA_CLIENT);
            const auto* a = static_cast<const std::uint16_t*>(first.Pointer);
            const auto* b = static_cast<const std::uint16_t*>(copies.Pointer);
            ASSERT_TRUE(a && b);
            for (std::uint32_t j = 0; j < count; ++j)
                EXPECT_EQ(b[4 * count + j], a[j] + 4 * vertices);
        }
        for (unsigned int t = 0; t <= 500; t += 100)
            animate(t);
        EXPECT_EQ(node->getParticleCount(), 5);
        draw();
        manager->getRootSceneNode()->removeChild(root);
    }
}

/// An emitter without materials steps but draws nothing; an older-kind node without a parent
/// emits from its own place.
TEST_F(ColladaParticleNodesTest, NoMaterialAndNoParentAreHandled)
{
    SFile file;
    file.vnps = {oneBillboard()};
    file.materials = false;
    file.z = 4;
    testsupport::VdaeEmitter old;
    old.id = "old";
    old.emitterType = 0;
    old.shapeValues = {0, 0, 0};
    old.maxParticles = 1;
    old.birthRate = 100;
    old.life = 10;
    old.shape.kind = 1;
    file.old = {old};
    test::LogCapture log;
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged(log, "has no material"));
    animate(0);
    animate(100);
    auto* node = root->getParticleSystem("vnps");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParticleCount(), 1);
    draw();
    test::GLEffectFixture::expectNear(pixel(32, 32), 0, 0, 0);

    const collada::CColladaDatabase& database = node->getDatabase();
    collada::IParticleSystemSceneNode* alone = database.constructEmitter("old", driver(), nullptr, nullptr);
    ASSERT_NE(alone, nullptr);
    // A node with no materials of its own reports none, past-the-end gives nothing, and a
    // particle node is never cloned.
    EXPECT_EQ(alone->getMaterialCount(), 0u);
    EXPECT_EQ(alone->getMaterial(0), nullptr);
    EXPECT_EQ(alone->clone(), nullptr);
    alone->setPosition(vec3(3, 4, 5));
    alone->updateAbsolutePosition();
    alone->init();
    alone->onAnimate(0);
    alone->onAnimate(100);
    ASSERT_EQ(alone->getParticleCount(), 1);
    const vec3 at = static_cast<CParticleSystemSceneNode*>(alone)->getParticleSystem()->Particles[0].Position;
    EXPECT_NEAR(at.X, 3.0f, 1e-3f);
    EXPECT_NEAR(at.Y, 4.0f, 1e-3f);
    EXPECT_NEAR(at.Z, 5.0f, 1e-3f);
    alone->drop();
}

/// Without the particle library's hooks the factory builds no particle system and says so.
TEST_F(ColladaParticleNodesTest, WithoutTheParticleLibraryNoSystemIsBuilt)
{
    collada::getParticleFactoryHooks() = collada::SParticleFactoryHooks();
    SFile file;
    file.vnps = {oneBillboard()};
    test::LogCapture log;
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged(log, "particle systems are not available"));
    EXPECT_EQ(root->getParticleSystem("vnps"), nullptr);
    EXPECT_TRUE(root->getSceneNodeFromUID("E")->getChildren().empty());
}

/// A system holding more particles than 16-bit indices can draw says so once, not every frame.
TEST_F(ColladaParticleNodesTest, ASystemBeyondTheIndexCapSaysSoOnce)
{
    struct SCase
    {
        const char* name;
        std::uint32_t kind;
        const char* logPart;
    };
    const SCase cases[] = {{"billboards", 3, "drawn at most"}, {"cubes", 1, "capped at"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFile file;
        testsupport::VdaeEmitter old;
        old.id = "old";
        old.maxParticles = 65536;
        old.birthRate = 1e9f;
        old.life = 100;
        old.shape.kind = c.kind;
        file.old = {old};
        collada::CRootSceneNode* root = build(file);
        ASSERT_NE(root, nullptr);
        collada::IParticleSystemSceneNode* node = root->getParticleSystem("old");
        ASSERT_NE(node, nullptr);
        animate(0);
        animate(100);
        ASSERT_GT(node->getParticleCount(), ps::PS_MAX_BILLBOARD_QUADS);
        test::LogCapture log;
        for (int frame = 0; frame < 3; ++frame)
            draw();
        int lines = 0;
        for (const auto& entry : log.entries)
            lines += entry.text.find(c.logPart) != std::string::npos;
        EXPECT_LE(lines, 1);
        manager->getRootSceneNode()->removeChild(root);
    }
}

/// A full system (65536 particles) of a 2048-vertex scene mesh draws the 32 copies its
/// indices reach: its vertex memory is asked for those, not for every particle (65536 × 2048
/// vertices of 32 bytes is 2^32 bytes, which 32 bits hold as 0).
TEST_F(ColladaParticleNodesTest, AFullMeshStyleSystemAsksVertexMemoryForWhatItDraws)
{
    SFile file;
    testsupport::VdaeEmitter old;
    old.id = "old";
    old.maxParticles = 65536;
    old.birthRate = 1e9f;
    old.life = 100;
    old.meshSource = 2;
    old.shape.nodeURL = "#G";
    file.old = {old};
    testsupport::VdaeGeometry big;
    big.id = "big";
    big.vertexCount = 2048;
    big.vertexData = testsupport::floatBytes(std::vector<float>(3 * 2048, 0.0f));
    big.streams.resize(1);
    big.groups.resize(1);
    big.groups[0].indices = {0, 1, 2};
    file.geometries = {big};
    testsupport::VdaeNode g;
    g.id = "G";
    g.instances.push_back({3, "#big", "", 0, {}});
    file.nodes = {g};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    auto* node = dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem("old"));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParticleSystem(), nullptr);
    animate(0);
    animate(100);
    ASSERT_EQ(node->getParticleCount(), 65536);
    // Without the general heap behind it the scratch heap refuses any block past 256 KiB and says
    // how many bytes were asked for: at most 65536 vertices of at most 64 bytes.
    const bool excess = core::isProcessBufferHeapExcessEnabled();
    core::setProcessBufferHeapExcessEnabled(false);
    test::LogCapture log;
    draw();
    core::setProcessBufferHeapExcessEnabled(excess);
    unsigned long long asked = 0;
    for (const auto& entry : log.entries)
        if (std::sscanf(entry.text.c_str(), "getProcessBuffer: no scratch memory for %llu bytes", &asked) ==
            1)
            break;
    EXPECT_LE(asked, 65536ull * 64ull);
}

/// A newer-kind library whose count runs past the end of the file refuses the file when it loads: a
/// look-up of an id it does not hold ("M" names one) would walk records beyond the file.
TEST_F(ColladaParticleNodesTest, ALibraryPastTheFileRefusesTheFile)
{
    SFile file;
    file.vnps = {oneBillboard()};
    testsupport::VdaeNode m;
    m.id = "M";
    m.instances.push_back({10, "#missing", "", 0, {}});
    file.nodes = {m};
    file.patch = [](testsupport::VdaeWriter& w, const SPlaces&) { w.put32(w.root() + 124, 100000); };
    test::LogCapture log;
    EXPECT_EQ(build(file), nullptr);
    EXPECT_TRUE(logged(log, "refused: "));
}

TEST_F(ColladaParticleNodesTest, AnOlderLibraryPastTheFileRefusesTheFile)
{
    // A scene-mesh emitter's shape record is rewritten when the file loads; with the library's
    // count running far past the file, that walk would read and write outside it, so the file is
    // refused before it.
    SFile file;
    testsupport::VdaeEmitter old;
    old.id = "old";
    old.maxParticles = 5;
    old.meshSource = 2;
    old.shape.nodeURL = "#M";
    file.old = {old};
    testsupport::VdaeNode m;
    m.id = "M";
    file.nodes = {m};
    file.patch = [](testsupport::VdaeWriter& w, const SPlaces&) { w.put32(w.root() + 116, 100000); };
    test::LogCapture log;
    EXPECT_EQ(build(file), nullptr);
    EXPECT_TRUE(logged(log, "refused: "));
}

struct SHostileCase
{
    const char* name;
    void (*edit)(SFile&);
    const char* logPart;
    /// The most particles the emitter may hold after a second of births; −1: it has no system.
    int maxParticles;
    /// The file's load-time record check refuses the whole image (a reference leads out of it).
    bool refusedAtLoad = false;
};

testsupport::VdaeVNPSEmitter hostileNew()
{
    testsupport::VdaeVNPSEmitter e = oneBillboard();
    e.maxParticles = 50;
    e.birthRate = 1000;
    return e;
}

testsupport::VdaeEmitter hostileOld()
{
    testsupport::VdaeEmitter e;
    e.id = "old";
    e.maxParticles = 50;
    e.birthRate = 1000;
    e.life = 10;
    return e;
}

const SHostileCase HostileCases[] = {
    {"newer type 7", [](SFile& f) { f.vnps = {hostileNew()}, f.vnps[0].emitterType = 7; }, "emitter type 7",
     50},
    {"newer type -1", [](SFile& f) { f.vnps = {hostileNew()}, f.vnps[0].emitterType = -1; },
     "emitter type -1", 50},
    {"newer maximum -5", [](SFile& f) { f.vnps = {hostileNew()}, f.vnps[0].maxParticles = -5; }, "negative",
     0},
    {"newer maximum 2^31-1",
     [](SFile& f)
     { f.vnps = {hostileNew()}, f.vnps[0].maxParticles = 2147483647, f.vnps[0].birthRate = 1e9f; },
     "beyond 1048576", 0},
    {"newer null shape", [](SFile& f) { f.vnps = {hostileNew()}, f.vnps[0].shapeDimensions.clear(); },
     "no shape dimensions", 50},
    {"newer null lock", [](SFile& f) { f.vnps = {hostileNew()}, f.vnps[0].hasLock = false; },
     "no axis-lock record", 50},
    {"newer render type 5", [](SFile& f) { f.vnps = {hostileNew()}, f.vnps[0].renderType = 5; },
     "render type 5", -1},
    {"older type 7", [](SFile& f) { f.old = {hostileOld()}, f.old[0].emitterType = 7; }, "emitter type 7",
     50},
    {"older type -1", [](SFile& f) { f.old = {hostileOld()}, f.old[0].emitterType = -1; }, "emitter type -1",
     50},
    {"older maximum -5", [](SFile& f) { f.old = {hostileOld()}, f.old[0].maxParticles = -5; },
     "negative maximum", 0},
    {"older maximum 2^31-1",
     [](SFile& f) { f.old = {hostileOld()}, f.old[0].maxParticles = 2147483647, f.old[0].birthRate = 1e9f; },
     "beyond 1048576", 0},
    {"older null shape values", [](SFile& f) { f.old = {hostileOld()}, f.old[0].shapeValues.clear(); },
     "no shape values", 50},
    {"older null direction", [](SFile& f) { f.old = {hostileOld()}, f.old[0].directionMode = 1; },
     "no direction values", 50},
    {"older null spin axis", [](SFile& f) { f.old = {hostileOld()}, f.old[0].spinAxisType = 1; },
     "no spin-axis values", 50},
    {"older null shape record", [](SFile& f) { f.old = {hostileOld()}, f.old[0].hasShape = false; },
     "no shape record", -1},
    {"older shape kind 5", [](SFile& f) { f.old = {hostileOld()}, f.old[0].shape.kind = 5; }, "shape kind 5",
     -1},
    // Reference cells that lead to the end of the file: the record they designate does not lie in
    // it. The load-time check follows the emitter's shape record (and the clip library, below) and refuses
    // the whole image; the value arrays and the other records read as absent where they are used.
    {"older shape record outside the file",
     [](SFile& f)
     {
         f.old = {hostileOld()}, f.old[0].hasShape = false;
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces& p) { w.ref(p.old + 84, p.end); };
     },
     "shape record lies outside the file", -1, true},
    {"older shape values outside the file",
     [](SFile& f)
     {
         f.old = {hostileOld()}, f.old[0].emitterType = 0, f.old[0].shapeValues.clear();
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces& p) { w.ref(p.old + 12, p.end); };
     },
     "shape values lie outside the file", 50},
    {"older direction values outside the file",
     [](SFile& f)
     {
         f.old = {hostileOld()}, f.old[0].directionMode = 1;
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces& p) { w.ref(p.old + 76, p.end); };
     },
     "direction values lie outside the file", 50},
    {"older spin axis outside the file",
     [](SFile& f)
     {
         f.old = {hostileOld()}, f.old[0].spinAxisType = 1;
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces& p) { w.ref(p.old + 140, p.end); };
     },
     "spin-axis values lie outside the file", 50},
    {"newer shape dimensions outside the file",
     [](SFile& f)
     {
         f.vnps = {hostileNew()}, f.vnps[0].emitterType = 0, f.vnps[0].shapeDimensions.clear();
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces& p) { w.ref(p.vnps + 12, p.end); };
     },
     "shape dimensions lie outside the file", 50},
    {"newer lock record outside the file",
     [](SFile& f)
     {
         f.vnps = {hostileNew()}, f.vnps[0].hasLock = false;
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces& p) { w.ref(p.vnps + 44, p.end); };
     },
     "axis-lock record lies outside the file", 50},
    {"clip list without data",
     [](SFile& f)
     {
         f.vnps = {hostileNew()};
         f.patch = [](testsupport::VdaeWriter& w, const SPlaces&) { w.put32(w.root() + 52, 1); };
     },
     "animation clips lie outside the file", 50, true},
    // A scene mesh of many indices over few vertices: its copies' indices would pass 32 bits of
    // bytes at the most copies 16-bit indices reach.
    {"older scene mesh of 140001 indices over 3 vertices",
     [](SFile& f)
     {
         f.old = {hostileOld()};
         f.old[0].maxParticles = 65536;
         f.old[0].birthRate = 1e9f;
         f.old[0].meshSource = 2;
         f.old[0].shape.nodeURL = "#G";
         testsupport::VdaeGeometry many;
         many.id = "many";
         many.vertexCount = 3;
         many.vertexData = testsupport::floatBytes({0, 0, 0, 1, 0, 0, 0, 1, 0});
         many.streams.resize(1);
         many.groups.resize(1);
         for (int k = 0; k < 46667; ++k)
             many.groups[0].indices.insert(many.groups[0].indices.end(), {0, 1, 2});
         many.max[0] = 1;
         many.max[1] = 1;
         f.geometries = {many};
         testsupport::VdaeNode g;
         g.id = "G";
         g.instances.push_back({3, "#many", "", 0, {}});
         f.nodes = {g};
     },
     "capped", 65536},
    {"older scene mesh without geometry",
     [](SFile& f)
     {
         f.old = {hostileOld()};
         f.old[0].meshSource = 2;
         f.old[0].shape.nodeURL = "#F";
     },
     "scene mesh", 50},
};

TEST_F(ColladaParticleNodesTest, HostileRecordsBuildSafelyAndSayWhy)
{
    for (const SHostileCase& c : HostileCases)
    {
        SCOPED_TRACE(c.name);
        SFile file;
        c.edit(file);
        test::LogCapture log;
        collada::CRootSceneNode* root = build(file);
        if (c.refusedAtLoad)
        {
            EXPECT_EQ(root, nullptr);
            EXPECT_TRUE(logged(log, "refused: ")) << "no refusal logged";
            continue;
        }
        ASSERT_NE(root, nullptr);
        collada::IParticleSystemSceneNode* node = root->getParticleSystem(file.vnps.empty() ? "old" : "vnps");
        ASSERT_NE(node, nullptr);
        for (unsigned int t = 0; t <= 1000; t += 250)
            animate(t);
        draw();
        EXPECT_TRUE(logged(log, c.logPart)) << "no log line with \"" << c.logPart << "\"";
        const bool hasSystem =
            file.vnps.empty()
                ? static_cast<CParticleSystemSceneNode*>(node)->getParticleSystem() != nullptr
                : static_cast<CVitrelNewParticleSystemSceneNode*>(node)->getParticleSystem() != nullptr;
        EXPECT_EQ(hasSystem, c.maxParticles >= 0);
        EXPECT_LE(node->getParticleCount(), std::max(c.maxParticles, 0));
        if (c.maxParticles == 0)
        {
            EXPECT_EQ(node->getParticleCount(), 0);
        }
        EXPECT_EQ(node->getParticleSystemParameter("Speed") != nullptr, hasSystem);
        // No index buffer beyond what 16-bit draws can use, whatever the record asks for.
        if (auto* indices = static_cast<boost::intrusive_ptr<video::IBuffer>*>(
                node->getParticleSystemParameter("OutIndexBuffer")))
            if (*indices)
            {
                EXPECT_LE((*indices)->getSize(), 2u * ps::PS_MAX_COPY_INDICES);
            }
        manager->getRootSceneNode()->removeChild(root);
    }
}

} // namespace
} // namespace vitrel
