// Force instances of resource files built into scenes: the force nodes made from their records,
// bound by the emitters that name their nodes, acting on the particles as the scene steps, and
// hostile force records that must build safely.

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SParticleFactoryHooks.h"
#include "engine/ps/CDeflectorForceSceneNode.h"
#include "engine/ps/CGravityForceSceneNode.h"
#include "engine/ps/CParticleSystemSceneNode.h"
#include "engine/ps/CVitrelNewParticleSystemSceneNode.h"
#include "engine/ps/CWindForceSceneNode.h"
#include "engine/ps/IParticleSystem.h"
#include "engine/ps/PForcesModel.h"
#include "engine/ps/PSManager.h"
#include "engine/scene/CSceneManager.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/VdaeParticles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vitrel
{
namespace
{

using collada::CParticleSystemSceneNode;
using collada::CVitrelNewParticleSystemSceneNode;
using collada::particle_system::CDeflectorForceSceneNode;
using collada::particle_system::CForceSceneNode;
using collada::particle_system::CGravityForceSceneNode;
using collada::particle_system::CWindForceSceneNode;
using testsupport::VdaeForce;

/// A scene: the emitter node "E" at (0, 0, 5) with the given emitters naming the force node "D",
/// and "D" at the origin with an instance of each force.
struct SForceFile
{
    // Emitters of the newer kind; each gets an instance of type 10 on "E".
    std::vector<testsupport::VdaeVNPSEmitter> vnps;
    // Emitters of the older kind, instanced on "E" with type 9.
    std::vector<testsupport::VdaeEmitter> old;
    // Written to the force library and instanced on "D" in this order, which is the order forcesOf
    // returns for the records that become nodes.
    std::vector<VdaeForce> forces;
    /// Force instances on "D" whose force the library does not hold.
    std::vector<std::string> missing;
    /// Edits the built file before it is saved (a hostile change).
    std::function<void(testsupport::VdaeWriter&)> patch;
};

// Builds scene files in memory, loads them through the collada database and hangs them under a
// scene manager. The manager's root owns the scenes, so the pointers the helpers return are
// borrowed and end with the node they point to.
class ColladaForcesTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        // The base fixture may skip or fail, and then its driver and device cannot be relied on;
        // manager stays null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The copy must be taken before installDeviceHooks changes the shared hooks, because
        // TearDown writes it back for the tests that follow.
        m_savedHooks = collada::getParticleFactoryHooks();
        ps::installDeviceHooks();
        manager = new scene::CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The manager was made with the base fixture's driver and file system, so it has to go
        // before the base tears those down.
        if (manager)
            manager->drop();
        // A skipped test returned from SetUp before saving any hooks, so it has nothing to put
        // back.
        if (!IsSkipped())
            collada::getParticleFactoryHooks() = m_savedHooks;
        GLEffectFixture::TearDown();
    }

    // Writes the description as a file, loads it and adds the result to the scene. Returns null
    // when the load is refused, and in that case the scene is left unchanged.
    collada::CRootSceneNode* build(const SForceFile& file)
    {
        testsupport::VdaeWriter w;
        testsupport::VdaeNode e;
        e.id = "E";
        e.position[2] = 5;
        for (const auto& emitter : file.vnps)
        {
            testsupport::VdaeInstance instance{10, "#" + emitter.id, "", 0, {}};
            // The newer kind names the force node by its bare id, while the older kind below uses
            // a reference with a leading "#". Both have to resolve to the same node "D".
            instance.forces = {"D"};
            e.instances.push_back(instance);
        }
        for (const auto& emitter : file.old)
        {
            testsupport::VdaeInstance instance{9, "#" + emitter.id, "", 0, {}};
            instance.forces = {"#D"};
            e.instances.push_back(instance);
        }
        testsupport::VdaeNode d;
        d.id = "D";
        for (const VdaeForce& force : file.forces)
            d.instances.push_back(testsupport::VdaeInstance{12, "#" + force.id, "", 0, {}});
        // These instances follow the valid ones and refer to ids that writeForces is not given, so
        // resolving them has to search the library in vain.
        for (const std::string& id : file.missing)
            d.instances.push_back(testsupport::VdaeInstance{12, "#" + id, "", 0, {}});
        testsupport::writeScene(w, {e, d});
        testsupport::writeVNPSEmitters(w, file.vnps);
        testsupport::writeEmitters(w, file.old);
        testsupport::writeForces(w, file.forces);
        // The patch runs after all the records are written, so it can address them and no later
        // writer overwrites its change, and before build turns the writer's content into the final
        // bytes.
        if (file.patch)
            file.patch(w);
        const std::vector<std::uint8_t> bytes = w.build();
        WriteFile("f.vdae", std::string(bytes.begin(), bytes.end()));
        collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
            driver(), "f.vdae", false, &collada::CColladaDatabase::DefaultFactory);
        if (root)
        {
            // The parent takes its own reference, so the one that came from constructScene is
            // dropped. From here root lives as long as it stays in the scene.
            manager->getRootSceneNode()->addChild(root);
            root->drop();
        }
        return root;
    }

    /// The children of "D" that are force nodes, in order.
    static std::vector<CForceSceneNode*> forcesOf(collada::CRootSceneNode* root)
    {
        // A null root or a scene without "D" gives an empty list, so callers should check the size
        // before they index it.
        std::vector<CForceSceneNode*> found;
        scene::ISceneNode* d = root ? root->getSceneNodeFromUID("D") : nullptr;
        if (!d)
            return found;
        // The type check filters out other children. The const_cast is needed because the child
        // list is walked as const, while the tests call the nodes through plain pointers.
        for (const scene::ISceneNode& child : d->getChildren())
            if (child.getType() == CForceSceneNode::Type)
                found.push_back(dynamic_cast<CForceSceneNode*>(const_cast<scene::ISceneNode*>(&child)));
        return found;
    }

    // Finds the first child of "E" whose dynamic type is Node, which tells the two emitter kinds
    // apart when both hang there. Null if the root, "E" or such a child is absent.
    template <class Node>
    static Node* emitterOf(collada::CRootSceneNode* root)
    {
        scene::ISceneNode* e = root ? root->getSceneNodeFromUID("E") : nullptr;
        if (!e)
            return nullptr;
        for (const scene::ISceneNode& child : e->getChildren())
            if (auto* node = dynamic_cast<Node*>(const_cast<scene::ISceneNode*>(&child)))
                return node;
        return nullptr;
    }

    // The time is absolute, so the length of a step is the difference from the previous call:
    // animate(100) followed by animate(200) steps the particles by 0.1 s.
    void animate(unsigned int timeMs) { manager->getRootSceneNode()->onAnimate(timeMs); }

    // Looks for part of a message in the captured entries. The capture has to exist before build
    // is called, since the messages come while the scene is loaded.
    static bool logged(const test::LogCapture& log, const std::string& part)
    {
        for (const auto& entry : log.entries)
            if (entry.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Owned by the fixture; null when SetUp returned early, which TearDown checks.
    scene::CSceneManager* manager = nullptr;
    collada::SParticleFactoryHooks m_savedHooks;
};

/// A newer-kind emitter at its node, shooting particles along −Z at `speed`, living long.
testsupport::VdaeVNPSEmitter fallingStream(float speed, std::int32_t maximum, float birthRate)
{
    // With zero shape dimensions the particles all start at the node's own position. The life of
    // 100 s outlasts the longest run here, 3 s, so no particle expires during a test. The id
    // "vnps" is the name the root is later asked for.
    testsupport::VdaeVNPSEmitter e;
    e.id = "vnps";
    e.emitterType = 0;
    e.shapeDimensions = {0, 0, 0};
    e.maxParticles = maximum;
    e.birthRate = birthRate;
    e.life = 100;
    e.speed = speed;
    e.direction[0] = 0;
    e.direction[1] = 0;
    e.direction[2] = -1;
    return e;
}

TEST_F(ColladaForcesTest, ForceRecordsBecomeNodesWithTheirParameters)
{
    // Each parameter of the wind and the deflector has a value of its own, so two fields read in
    // the wrong order would show up.
    test::LogCapture log;
    SForceFile file;
    file.forces = {VdaeForce::gravity("g", 0.5f, 0.25f, 1), VdaeForce::wind("w", 1, 2, 3, 4, 5, 6),
                   VdaeForce::deflector("d", 1, 2, 3, 4, 5, 6, 7)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(logged(log, "skips"));
    const std::vector<CForceSceneNode*> forces = forcesOf(root);
    ASSERT_EQ(forces.size(), 3u);

    auto* gravity = dynamic_cast<CGravityForceSceneNode*>(forces[0]);
    ASSERT_NE(gravity, nullptr);
    // A force node keeps the empty UID: a search for its record's id does not find it.
    EXPECT_STREQ(gravity->getUID(), "");
    EXPECT_STREQ(gravity->recordId(), "g");
    // The record's id is kept apart from the UID, so it can be read from the node without making
    // the node searchable by it.
    EXPECT_EQ(root->getSceneNodeFromUID("g"), nullptr);
    EXPECT_EQ(gravity->getID(), -1);
    EXPECT_EQ(gravity->getParameters().Strength, 0.5f);
    EXPECT_EQ(gravity->getParameters().Decay, 0.25f);
    EXPECT_EQ(gravity->getParameters().Type, 1);
    // The parameters point at the node's own matrix instead of holding a copy, so a moved force
    // node acts from its new place. It also means the parameters must not outlive the node.
    EXPECT_EQ(gravity->getParameters().Transformation, &gravity->getAbsoluteTransformation());

    // The wind's type is word 2; turbulence, frequency and scale follow it.
    auto* wind = dynamic_cast<CWindForceSceneNode*>(forces[1]);
    ASSERT_NE(wind, nullptr);
    const ps::SWindParameters& w = wind->getParameters();
    EXPECT_EQ(w.Strength, 1);
    EXPECT_EQ(w.Decay, 2);
    EXPECT_EQ(w.Type, 3);
    EXPECT_EQ(w.Turbulence, 4);
    EXPECT_EQ(w.Frequency, 5);
    EXPECT_EQ(w.Scale, 6);

    auto* deflector = dynamic_cast<CDeflectorForceSceneNode*>(forces[2]);
    ASSERT_NE(deflector, nullptr);
    const ps::SDeflectorParameters& d = deflector->getParameters();
    EXPECT_EQ(d.Bounce, 1);
    EXPECT_EQ(d.Variation, 2);
    EXPECT_EQ(d.Chaos, 3);
    EXPECT_EQ(d.Friction, 4);
    EXPECT_EQ(d.InheritVelocity, 5);
    EXPECT_EQ(d.Width, 6);
    EXPECT_EQ(d.Length, 7);
    // The addresses are compared, not the values: the force nodes share a single box object.
    EXPECT_EQ(&deflector->getBoundingBox(), &gravity->getBoundingBox());
}

TEST_F(ColladaForcesTest, NoParticleEndsBelowADeflector)
{
    SForceFile file;
    // At speed 10 from a height of 5 a particle needs 0.5 s to reach the plane at Z = 0, well
    // within the 3 s run. At 40 births a second the 20 particles are also out after about 0.5 s.
    file.vnps = {fallingStream(10, 20, 40)};
    file.forces = {VdaeForce::deflector("d", 1, 0, 0, 0, 0, 100, 100)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    auto* node = emitterOf<CVitrelNewParticleSystemSceneNode>(root);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParticleSystem(), nullptr);
    ASSERT_EQ(forcesOf(root).size(), 1u);
    EXPECT_EQ(forcesOf(root)[0]->getBoundCount(), 2u) << "the newer kind binds its forces twice";
    std::size_t bounced = 0;
    // Starts at the emitter's height, so a later value below 1 proves that particles really came
    // near the plane.
    float lowest = 5;
    // A step of 20 ms moves a particle by 0.2, so one that was not turned back would be seen below
    // zero soon after it crossed.
    for (unsigned int t = 0; t <= 3000; t += 20)
    {
        animate(t);
        for (const ps::VNPSParticle& p : node->getParticleSystem()->Particles)
        {
            EXPECT_GE(p.Position.Z, 0) << "at " << t << " ms";
            lowest = std::min(lowest, p.Position.Z);
            // The stream is shot downwards with no other force, so an upward velocity comes from
            // the deflector. This counts sightings per step, not separate particles.
            if (p.Velocity.Z > 0)
                ++bounced;
        }
    }
    // Without this check and the next, the test would also pass if no particle had ever met the
    // deflector.
    EXPECT_GT(bounced, 0u);
    EXPECT_LT(lowest, 1.0f) << "the particles reached the plane";
}

TEST_F(ColladaForcesTest, TheNewerKindFeelsAGravityTwiceAndTheOlderOnce)
{
    SForceFile file;
    // At rest, one particle each; a planar pull of 1000 × 0.001 along the node's Z axis.
    file.vnps = {fallingStream(0, 1, 100)};
    testsupport::VdaeEmitter old;
    old.id = "old";
    old.emitterType = 0;
    // One particle at most, so index 0 is the same particle in both readings below.
    old.maxParticles = 1;
    old.birthRate = 100;
    old.life = 100;
    old.speed = 0;
    file.old = {old};
    file.forces = {VdaeForce::gravity("g", 0.001f, 0, 0)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    auto* vnps = emitterOf<CVitrelNewParticleSystemSceneNode>(root);
    auto* older = emitterOf<CParticleSystemSceneNode>(root);
    ASSERT_NE(vnps, nullptr);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(vnps->getParticleSystem(), nullptr);
    ASSERT_NE(older->getParticleSystem(), nullptr);
    // The first call sets the starting time; the step to 100 ms then gives each system its
    // particle.
    animate(0);
    animate(100);
    ASSERT_EQ(vnps->getParticleSystem()->Particles.size(), 1u);
    ASSERT_EQ(older->getParticleSystem()->Particles.size(), 1u);
    // Gravity may already have acted during the step of birth, so the velocity is read here and
    // just the gain of the next step is compared.
    const float vnpsBefore = vnps->getParticleSystem()->Particles[0].Velocity.Z;
    const float olderBefore = older->getParticleSystem()->Particles[0].Velocity.Z;
    animate(200);
    // 0.1 s at a pull of 1: twice for the newer kind, once for the older.
    EXPECT_NEAR(vnps->getParticleSystem()->Particles[0].Velocity.Z - vnpsBefore, 0.2f, 1e-4f);
    EXPECT_NEAR(older->getParticleSystem()->Particles[0].Velocity.Z - olderBefore, 0.1f, 1e-4f);
}

// Five faulty records, each with its own fault, must leave a scene that loads and steps, with a
// log message naming the record and the reason.
TEST_F(ColladaForcesTest, HostileForceRecordsBuildSafelyAndSayWhy)
{
    test::LogCapture log;
    SForceFile file;
    file.vnps = {fallingStream(1, 5, 50)};
    // A complete gravity record whose kind alone is changed, so its parameters cannot be the
    // reason it is turned down.
    VdaeForce unknown = VdaeForce::gravity("k3", 1, 0, 0);
    unknown.kind = 3;
    VdaeForce bare{"bare", 2, {}};
    // Last in the file: one word where a deflector reads seven.
    VdaeForce shortBlock{"short", 2, {VdaeForce::word(1.0f)}};
    file.forces = {unknown, bare, VdaeForce{"bareGravity", 0, {}}, VdaeForce{"bareWind", 1, {}}, shortBlock};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged(log, "Force [k3] of unknown kind 3 not built"));
    EXPECT_TRUE(logged(log, "Deflector force [bare] has no parameters"));
    EXPECT_TRUE(logged(log, "Gravity force [bareGravity] has no parameters"));
    EXPECT_TRUE(logged(log, "Wind force [bareWind] has no parameters"));
    EXPECT_TRUE(logged(log, "Deflector force [short] has parameters outside the file"));
    const std::vector<CForceSceneNode*> forces = forcesOf(root);
    // The unknown kind gives no node. The other four are still built without usable parameters, so
    // the short deflector is at index 3.
    ASSERT_EQ(forces.size(), 4u);
    auto* shortNode = dynamic_cast<CDeflectorForceSceneNode*>(forces[3]);
    ASSERT_NE(shortNode, nullptr);
    // The block does hold a first word, 1.0, but a block that is cut short is not read in part:
    // Bounce stays 0.
    EXPECT_EQ(shortNode->getParameters().Bounce, 0);
    auto* node = emitterOf<CVitrelNewParticleSystemSceneNode>(root);
    ASSERT_NE(node, nullptr);
    // The emitter is bound to all four nodes, so each step runs forces that have no parameters
    // from the file. A division by a zero size, for instance, could show up as NaN in the
    // particles.
    for (unsigned int t = 0; t <= 500; t += 50)
        animate(t);
    // An empty system would let the loop below pass without checking anything.
    ASSERT_FALSE(node->getParticleSystem()->Particles.empty());
    for (const ps::VNPSParticle& p : node->getParticleSystem()->Particles)
    {
        EXPECT_FALSE(std::isnan(p.Position.X) || std::isnan(p.Position.Y) || std::isnan(p.Position.Z));
        EXPECT_FALSE(std::isnan(p.Velocity.Z));
    }
}

TEST_F(ColladaForcesTest, ASceneTornDownWithItsForcesLeavesNothingBehind)
{
    SForceFile file;
    file.vnps = {fallingStream(1, 5, 50)};
    file.forces = {VdaeForce::gravity("g", 0.001f, 0, 1), VdaeForce::deflector("d", 1, 0, 0, 0, 0, 9, 9)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    const std::vector<CForceSceneNode*> forces = forcesOf(root);
    ASSERT_EQ(forces.size(), 2u);
    // The force node "D" goes first (its children with it); the system steps on without it.
    scene::ISceneNode* d = root->getSceneNodeFromUID("D");
    ASSERT_NE(d, nullptr);
    auto* node = emitterOf<CVitrelNewParticleSystemSceneNode>(root);
    ASSERT_NE(node, nullptr);
    // The list of bound forces belongs to the forces part of the system, so the test reaches it by
    // a cast across the class hierarchy.
    auto* model = dynamic_cast<ps::PForcesModel<ps::VNPSParticle>*>(node->getParticleSystem());
    ASSERT_NE(model, nullptr);
    // Two forces, each bound twice by the newer kind, make four entries.
    EXPECT_EQ(model->Forces.size(), 4u);
    // Removing "D" takes its force nodes with it, so the pointers in forces must not be used after
    // this line. The nodes have to take themselves off the system's list, or the steps below would
    // call freed objects.
    d->remove();
    EXPECT_EQ(model->Forces.size(), 0u);
    for (unsigned int t = 0; t <= 300; t += 50)
        animate(t);
    EXPECT_FALSE(node->getParticleSystem()->Particles.empty());
}

// The reverse of the previous case: the forces stay in the scene and the emitter leaves, so the
// forces must let go of its system.
TEST_F(ColladaForcesTest, AnEmitterThatGoesFirstIsForgottenByTheForces)
{
    SForceFile file;
    file.vnps = {fallingStream(1, 5, 50)};
    file.forces = {VdaeForce::wind("w", 0.001f, 0, 1, 1, 1, 1),
                   VdaeForce::deflector("d", 1, 0, 0, 0, 0, 9, 9)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    const std::vector<CForceSceneNode*> forces = forcesOf(root);
    ASSERT_EQ(forces.size(), 2u);
    // Both bindings exist before the removal, so the zero checked at the end is a real change.
    EXPECT_EQ(forces[0]->getBoundCount(), 2u);
    scene::ISceneNode* e = root->getSceneNodeFromUID("E");
    ASSERT_NE(e, nullptr);
    e->remove();
    // The emitter's node and its system went with "E"; the forces step on nothing.
    for (CForceSceneNode* force : forces)
        EXPECT_EQ(force->getBoundCount(), 0u);
}

TEST_F(ColladaForcesTest, ARootForgetsAnEmitterThatWentBeforeIt)
{
    SForceFile file;
    file.vnps = {fallingStream(1, 5, 50)};
    file.forces = {VdaeForce::gravity("g", 0.001f, 0, 1)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    // The root answers for the emitter while it is there, which shows that the null below comes
    // from the removal and not from a wrong id.
    ASSERT_NE(root->getParticleSystem("vnps"), nullptr);
    scene::ISceneNode* e = root->getSceneNodeFromUID("E");
    ASSERT_NE(e, nullptr);
    e->remove();
    // The emitter node is gone: the root neither answers it nor attaches it again.
    EXPECT_EQ(root->getParticleSystem("vnps"), nullptr);
    // Attaching again would bind the force to any emitter the root still listed, so a count of 0
    // confirms that its list is clear too.
    root->attachParticleSystems();
    EXPECT_EQ(forcesOf(root)[0]->getBoundCount(), 0u);
}

TEST_F(ColladaForcesTest, AnEmitterThatOutlivesItsRootForgetsIt)
{
    SForceFile file;
    file.vnps = {fallingStream(1, 5, 50)};
    collada::CRootSceneNode* root = build(file);
    ASSERT_NE(root, nullptr);
    auto* node = emitterOf<CVitrelNewParticleSystemSceneNode>(root);
    ASSERT_NE(node, nullptr);
    // The extra reference keeps the emitter alive when its root is removed; without it the getRoot
    // call below would read a destroyed node.
    node->grab();
    root->remove();
    // The emitter's link back to the root must be cleared when the root goes, since it would
    // otherwise dangle.
    EXPECT_EQ(node->getRoot(), nullptr);
    node->drop();
}

TEST_F(ColladaForcesTest, AForceLibraryPastTheFileRefusesTheFile)
{
    // The force library's count runs far past the file: looking for "absent" among its records
    // would walk beyond the image, so the file is refused when it loads.
    SForceFile file;
    file.forces = {VdaeForce::gravity("g", 0.001f, 0, 1)};
    // The valid record "g" does not match this id, so the search cannot stop early and has to rely
    // on the count.
    file.missing = {"absent"};
    // Replaces the true count of one record with 100000 and leaves the rest of the file as it was.
    file.patch = [](testsupport::VdaeWriter& w) { w.put32(w.root() + 132, 100000); };
    test::LogCapture log;
    // The refusal reaches the caller as a null root, so nothing was added to the scene, and the
    // log gives the reason.
    EXPECT_EQ(build(file), nullptr);
    EXPECT_TRUE(logged(log, "refused: "));
}

} // namespace
} // namespace vitrel
