#include "engine/io/CAttributes.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/CXMLWriter.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IXMLReader.h"
#include "engine/os/Randomizer.h"
#include "engine/os/Timer.h"
#include "engine/ps/PSManager.h"
#include "engine/ps/classic/CParticleBoxEmitter.h"
#include "engine/ps/classic/CParticleSphereEmitter.h"
#include "engine/ps/classic/CParticleSystemSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using core::vector3d;
using os::Timer;

std::uint32_t fixedWallClock()
{
    return 1000;
}

/// Hands out the records it was given, once per call, and counts its calls.
class ScriptedEmitter : public IParticleEmitter
{
public:
    std::uint32_t emitt(std::uint32_t, std::uint32_t, SParticle*& outArray) override
    {
        ++calls;
        if (next.empty())
            return 0;
        handed = next;
        next.clear();
        outArray = handed.data();
        return static_cast<std::uint32_t>(handed.size());
    }
    void setDirection(const vector3d<float>&) override {}
    void setMinParticlesPerSecond(std::uint32_t) override {}
    void setMaxParticlesPerSecond(std::uint32_t rate) override { maxRate = rate; }
    void setMinStartColor(const video::SColor&) override {}
    void setMaxStartColor(const video::SColor&) override {}
    const vector3d<float>& getDirection() const override { return direction; }
    std::uint32_t getMinParticlesPerSecond() const override { return 0; }
    std::uint32_t getMaxParticlesPerSecond() const override { return maxRate; }
    const video::SColor& getMinStartColor() const override { return colour; }
    const video::SColor& getMaxStartColor() const override { return colour; }

    /// `count` records at `position`, still, living until `end`.
    void queue(std::size_t count, const vector3d<float>& position, std::uint32_t end,
               const vector3d<float>& velocity = vector3d<float>())
    {
        SParticle p;
        p.position = position;
        p.velocity = velocity;
        p.startVelocity = velocity;
        p.endTime = end;
        next.assign(count, p);
    }

    std::vector<SParticle> next;
    std::vector<SParticle> handed;
    int calls = 0;
    std::uint32_t maxRate = 10;
    vector3d<float> direction;
    video::SColor colour;
};

/// A classic node with a scripted emitter, driven by the engine timer set to chosen times.
class ClassicNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Timer::setWallClock(&fixedWallClock);
        Timer::VirtualTimerStopCounter = 0;
        Timer::VirtualTimerSpeed = 1.0f;
        os::Randomizer::reset();
        node = new CParticleSystemSceneNode(true, -1, vector3d<float>(), vector3d<float>(),
                                            vector3d<float>(1, 1, 1));
        emitter = new ScriptedEmitter();
        node->setEmitter(emitter);
    }
    void TearDown() override
    {
        emitter->drop();
        node->drop();
        Timer::setTime(0);
        Timer::setWallClock(nullptr);
        os::Randomizer::reset();
    }

    /// One animation pass at engine time `now`.
    void at(std::uint32_t now)
    {
        Timer::setTime(now);
        node->onAnimate(now);
    }

    CParticleSystemSceneNode* node = nullptr;
    ScriptedEmitter* emitter = nullptr;
};

TEST_F(ClassicNodeTest, FirstUpdateOnlyStartsTheClock)
{
    emitter->queue(3, vector3d<float>(), 90000, vector3d<float>(1, 0, 0));
    at(500);
    EXPECT_EQ(emitter->calls, 0);
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    at(510);
    EXPECT_EQ(emitter->calls, 1);
    ASSERT_EQ(node->getNumberOfParticles(), 3u);
    // Moved by velocity × the 10 ms since the last update, in the update that adopted them.
    EXPECT_EQ(node->getParticles()[0].position, vector3d<float>(10, 0, 0));
}

TEST_F(ClassicNodeTest, EmissionNeedsVisibilityAndARate)
{
    at(100);
    emitter->queue(2, vector3d<float>(), 150, vector3d<float>(0, 1, 0));
    at(110);
    ASSERT_EQ(node->getNumberOfParticles(), 2u);
    node->setVisible(false);
    emitter->queue(5, vector3d<float>(), 90000);
    at(120);
    EXPECT_EQ(emitter->calls, 1) << "a hidden node is not given particles";
    ASSERT_EQ(node->getNumberOfParticles(), 2u);
    EXPECT_EQ(node->getParticles()[0].position, vector3d<float>(0, 20, 0)) << "but its particles still move";
    at(151);
    EXPECT_EQ(node->getNumberOfParticles(), 0u) << "and expire";

    node->setVisible(true);
    emitter->maxRate = 0;
    at(160);
    EXPECT_EQ(emitter->calls, 1) << "a maximum rate of 0 is never asked";
}

TEST_F(ClassicNodeTest, CapAndEndTime)
{
    at(100);
    emitter->queue(16240, vector3d<float>(), 200);
    at(110);
    ASSERT_EQ(node->getNumberOfParticles(), 16240u);
    emitter->queue(20, vector3d<float>(), 300);
    at(120);
    EXPECT_EQ(node->getNumberOfParticles(), 16250u) << "only 10 of 20 taken";
    at(200);
    EXPECT_EQ(node->getNumberOfParticles(), 16250u) << "end time equal to now survives";
    at(201);
    EXPECT_EQ(node->getNumberOfParticles(), 10u);
    EXPECT_EQ(node->getParticles()[0].endTime, 300u) << "the survivors keep their order";
}

TEST_F(ClassicNodeTest, BoxRestartsAtTheNodeAndHoldsWithoutParticles)
{
    EXPECT_EQ(node->getBoundingBox().MinEdge, vector3d<float>(-1, -1, -1));
    node->setPosition(vector3d<float>(100, 0, 0));
    for (bool global : {false, true})
    {
        SCOPED_TRACE(global);
        node->setParticlesAreGlobal(global);
        at(100);
        emitter->queue(1, vector3d<float>(50, 0, 0), 150);
        at(110);
        ASSERT_EQ(node->getNumberOfParticles(), 1u);
        EXPECT_EQ(node->getParticles()[0].position.X, global ? 150.0f : 50.0f);
        // From the node's origin (its world place when global) to the particle, grown by 2.5,
        // in node space either way.
        EXPECT_EQ(node->getBoundingBox().MinEdge, vector3d<float>(-2.5f, -2.5f, -2.5f));
        EXPECT_EQ(node->getBoundingBox().MaxEdge, vector3d<float>(52.5f, 2.5f, 2.5f));
        // The update that removes the last particle still restarts the box.
        at(151);
        EXPECT_EQ(node->getNumberOfParticles(), 0u);
        EXPECT_EQ(node->getBoundingBox().MaxEdge, vector3d<float>(2.5f, 2.5f, 2.5f));
        at(160);
        EXPECT_EQ(node->getBoundingBox().MinEdge, vector3d<float>(-2.5f, -2.5f, -2.5f)) << "kept while empty";
    }
    node->setParticleSize(core::dimension2d<float>(2, 8));
    emitter->queue(1, vector3d<float>(), 900);
    at(170);
    EXPECT_EQ(node->getBoundingBox().MinEdge, vector3d<float>(-4, -4, -4)) << "half the larger dimension";
}

TEST_F(ClassicNodeTest, AdoptedParticlesTurnTheirStartVelocityButNotTheirVelocity)
{
    // A quarter turn about Y (quaternion (0, √½, 0, √½)): the node's first row is (0, 0, 2yw) =
    // (0, 0, 1), so +X goes to +Z; translation (100, 0, 0).
    auto* turned = new CParticleSystemSceneNode(true, -1, vector3d<float>(100, 0, 0),
                                                vector3d<float>(0, 1.5707964f, 0), vector3d<float>(1, 1, 1));
    turned->setEmitter(emitter);
    for (bool global : {true, false})
    {
        SCOPED_TRACE(global);
        turned->setParticlesAreGlobal(global);
        Timer::setTime(100);
        turned->onAnimate(100);
        emitter->queue(1, vector3d<float>(50, 0, 0), 90000, vector3d<float>(1, 0, 0));
        turned->onAnimate(100);
        ASSERT_EQ(turned->getNumberOfParticles(), 1u);
        const SParticle& p = turned->getParticles()[0];
        EXPECT_NEAR(p.startVelocity.X, 0.0f, 1e-6f);
        EXPECT_NEAR(p.startVelocity.Z, 1.0f, 1e-6f);
        EXPECT_EQ(p.velocity, vector3d<float>(1, 0, 0));
        EXPECT_NEAR(p.position.X, global ? 100.0f : 50.0f, 1e-4f);
        EXPECT_NEAR(p.position.Z, global ? 50.0f : 0.0f, 1e-4f);
        turned->removeAllAffectors();
        Timer::setTime(100000);
        turned->onAnimate(100000);
        EXPECT_EQ(turned->getNumberOfParticles(), 0u);
    }
    turned->drop();
}

/// The container written through the XML attribute writer and read back by the XML reader.
void throughXml(io::CAttributes& in, io::CAttributes& out)
{
    auto* file = new io::CMemoryWriteFile();
    auto* xml = new io::CXMLWriter(file);
    {
        io::CXMLAttributesWriter writer(xml, true, nullptr);
        ASSERT_TRUE(writer.write(&in));
    }
    xml->drop();
    std::vector<unsigned char> bytes(file->getBuffer(), file->getBuffer() + file->getBufferSize());
    file->drop();
    auto* readFile =
        new io::CMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "ptcl.xml", false);
    io::IXMLReader* reader = io::createIXMLReader(readFile);
    readFile->drop();
    ASSERT_NE(reader, nullptr);
    {
        io::CXMLAttributesReader attributesReader(reader, false, nullptr);
        ASSERT_TRUE(attributesReader.read(&out));
    }
    reader->drop();
}

std::vector<std::string> namesOf(io::CAttributes& attributes)
{
    std::vector<std::string> names;
    for (unsigned int i = 0; i < attributes.getAttributeCount(); ++i)
        names.push_back(attributes.getAttributeName(static_cast<int>(i)));
    return names;
}

TEST_F(ClassicNodeTest, AttributesRoundTripThroughXmlWithTheirQuirks)
{
    auto* source = new CParticleSystemSceneNode(true, 5, vector3d<float>(1, 2, 3), vector3d<float>(),
                                                vector3d<float>(1, 1, 1));
    IParticleBoxEmitter* box =
        source->createBoxEmitter(core::aabbox3d<float>(0, 0, 0, 4, 6, 8), vector3d<float>(0, 0.5f, 0), 7, 9,
                                 video::SColor(1, 2, 3, 4), video::SColor(5, 6, 7, 8), 100, 300, 20);
    source->setEmitter(box);
    box->drop();
    IParticleAffector* affectors[] = {
        source->createGravityAffector(vector3d<float>(0, -2, 0), 700),
        source->createAttractionAffector(vector3d<float>(), 1, true, true, true, true),
        source->createSpinAffector(1500, 3),
        source->createFadeOutParticleAffector(video::SColor(9, 9, 9, 9), 250)};
    for (IParticleAffector* a : affectors)
    {
        source->addAffector(a);
        a->drop();
    }
    source->setParticlesAreGlobal(false);
    source->setParticleSize(core::dimension2d<float>(3, 4));

    io::CAttributes written;
    io::SAttributeReadWriteOptions editor;
    editor.Flags = 2;
    source->serializeAttributes(&written, &editor);
    const std::vector<std::string> names = namesOf(written);
    const auto own = std::find(names.begin(), names.end(), "GlobalParticles");
    EXPECT_EQ(std::vector<std::string>(own, names.end()), (std::vector<std::string>{"GlobalParticles",
                                                                                    "ParticleWidth",
                                                                                    "ParticleHeight",
                                                                                    "Emitter",
                                                                                    "Box",
                                                                                    "Direction",
                                                                                    "MinParticlesPerSecond",
                                                                                    "MaxParticlesPerSecond",
                                                                                    "MinStartColor",
                                                                                    "MaxStartColor",
                                                                                    "MinLifeTime",
                                                                                    "MaxLifeTime",
                                                                                    "MaxAngleDegrees",
                                                                                    "Affector",
                                                                                    "Gravity",
                                                                                    "TimeForceLost",
                                                                                    "Affector",
                                                                                    "Affector",
                                                                                    "SpinTime",
                                                                                    "Variation",
                                                                                    "Affector",
                                                                                    "TargetColor",
                                                                                    "FadeOutTime",
                                                                                    "Affector"}));
    EXPECT_STREQ(written.getEnum("Emitter"), "Box");
    EXPECT_STREQ(written.getEnum(static_cast<int>(names.size()) - 1), "None") << "the editor's closing entry";

    io::CAttributes read;
    throughXml(written, read);
    auto* loaded = new CParticleSystemSceneNode(true, -1, vector3d<float>(), vector3d<float>(),
                                                vector3d<float>(1, 1, 1));
    loaded->deserializeAttributes(&read);
    EXPECT_EQ(loaded->getID(), 5);
    EXPECT_EQ(loaded->getPosition(), vector3d<float>(1, 2, 3));
    auto* loadedBox = dynamic_cast<IParticleBoxEmitter*>(loaded->getEmitter());
    ASSERT_NE(loadedBox, nullptr);
    EXPECT_EQ(loadedBox->getBox().MinEdge, vector3d<float>(-2, -3, -4)) << "comes back centred";
    EXPECT_EQ(loadedBox->getBox().MaxEdge, vector3d<float>(2, 3, 4));
    EXPECT_EQ(loadedBox->getDirection(), vector3d<float>(0, 0.5f, 0));
    EXPECT_EQ(loadedBox->getMinParticlesPerSecond(), 7u);
    EXPECT_EQ(loadedBox->getMaxStartColor().color, video::SColor(5, 6, 7, 8).color);
    EXPECT_EQ(static_cast<CParticleBoxEmitter*>(loadedBox)->getMaxAngleDegrees(), 20);

    // Gravity, then the skipped attraction, spin and fade-out: the closing "None" makes nothing.
    io::CAttributes again;
    loaded->serializeAttributes(&again);
    std::vector<std::string> kinds;
    for (unsigned int i = 0; i < again.getAttributeCount(); ++i)
        if (std::string(again.getAttributeName(static_cast<int>(i))) == "Affector")
            kinds.push_back(again.getEnum(static_cast<int>(i)));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Gravity", "Spin", "FadeOut"}));
    EXPECT_EQ(again.getVector3d("Gravity"), vector3d<float>(0, -2, 0));
    EXPECT_EQ(again.getFloat("TimeForceLost"), 700.0f);
    EXPECT_EQ(again.getFloat("SpinTime"), 1500.0f);
    EXPECT_EQ(again.getFloat("FadeOutTime"), 250.0f);
    EXPECT_FALSE(again.getBool("GlobalParticles"));
    EXPECT_EQ(again.getFloat("ParticleHeight"), 4.0f);
    loaded->drop();
    source->drop();
}

TEST_F(ClassicNodeTest, NodesWithoutAReadableEmitterReadNoAffectors)
{
    struct SCase
    {
        const char* What;
        bool Ring;
    };
    for (const SCase& c : {SCase{"no emitter writes 7", false}, SCase{"a ring is not read back", true}})
    {
        SCOPED_TRACE(c.What);
        auto* source = new CParticleSystemSceneNode(true, -1, vector3d<float>(), vector3d<float>(),
                                                    vector3d<float>(1, 1, 1));
        if (c.Ring)
        {
            IParticleRingEmitter* ring =
                source->createRingEmitter(vector3d<float>(), 1, 1, vector3d<float>(0, 1, 0), 1, 2,
                                          video::SColor(), video::SColor(), 1, 2, 0);
            source->setEmitter(ring);
            ring->drop();
        }
        IParticleGravityAffector* gravity = source->createGravityAffector(vector3d<float>(0, -1, 0), 100);
        source->addAffector(gravity);
        gravity->drop();
        io::CAttributes written;
        source->serializeAttributes(&written);
        if (!c.Ring)
        {
            EXPECT_STREQ(written.getEnum("Emitter"), "") << "one past the names";
        }
        io::CAttributes read;
        throughXml(written, read);
        node->deserializeAttributes(&read);
        EXPECT_EQ(node->getEmitter(), nullptr);
        io::CAttributes again;
        node->serializeAttributes(&again);
        EXPECT_EQ(again.findAttribute("Affector"), -1);
        source->drop();
    }
}

TEST_F(ClassicNodeTest, HostileAttributeListsAreMendedAndLogged)
{
    io::CAttributes in;
    in.addBool("Visible", true);
    in.addBool("GlobalParticles", false);
    in.addEnum("Emitter", 0, ParticleEmitterTypeNames);
    in.addVector3d("Direction", vector3d<float>(0, 0, 1));
    in.addInt("MinParticlesPerSecond", 100);
    in.addInt("MaxParticlesPerSecond", 100);
    in.addInt("MinLifeTime", 5000);
    in.addInt("MaxLifeTime", 5000);
    in.addInt("MaxAngleDegrees", 1 << 30);
    in.addEnum("Affector", 3, ParticleAffectorTypeNames);
    in.addVector3d("Gravity", vector3d<float>(0, -1, 0));
    in.addFloat("TimeForceLost", 0);
    in.addEnum("Affector", 5, ParticleAffectorTypeNames);
    in.addFloat("TargetSize", 1);
    in.addFloat("Variation", 0.005f);
    in.addEnum("Affector", 6, ParticleAffectorTypeNames);
    in.addFloat("SpinTime", 100);
    in.addFloat("Variation", 0.005f);
    test::LogCapture log;
    node->deserializeAttributes(&in);
    EXPECT_EQ(log.entries.size(), 3u);
    ASSERT_NE(node->getEmitter(), nullptr);
    for (std::uint32_t now = 1000; now <= 3000; now += 100)
        at(now);
    ASSERT_GT(node->getNumberOfParticles(), 0u);
    for (std::uint32_t i = 0; i < node->getNumberOfParticles(); ++i)
    {
        const SParticle& p = node->getParticles()[i];
        ASSERT_TRUE(std::isfinite(p.position.X) && std::isfinite(p.position.Y) &&
                    std::isfinite(p.position.Z));
        EXPECT_TRUE(std::isfinite(p.size) && std::isfinite(p.spinAngle));
        EXPECT_EQ(p.velocity, p.startVelocity) << "gravity lost at once";
    }
}

TEST_F(ClassicNodeTest, CloneSharesAffectorsAndCopiesTheEmitter)
{
    IParticleSphereEmitter* sphere =
        node->createSphereEmitter(vector3d<float>(1, 2, 3), 4, vector3d<float>(0, 1, 0), 5, 6,
                                  video::SColor(1, 2, 3, 4), video::SColor(5, 6, 7, 8), 70, 80, 9);
    node->setEmitter(sphere);
    sphere->drop();
    IParticleSpinAffector* spin = node->createSpinAffector(1000, 0);
    node->addAffector(spin);
    node->setParticleSize(core::dimension2d<float>(7, 8));
    node->setPosition(vector3d<float>(4, 5, 6));
    node->setRotation(core::quaternion(0, 0.5f, 0));
    at(100);

    ISceneNode* copy = node->clone();
    auto* classic = dynamic_cast<CParticleSystemSceneNode*>(copy);
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->getNumberOfParticles(), 0u);
    EXPECT_EQ(classic->getPosition(), vector3d<float>(4, 5, 6));
    EXPECT_NEAR(classic->getRotation().Y, node->getRotation().Y, 1e-6f);
    EXPECT_EQ(spin->getReferenceCount(), 3) << "mine, the node's and the clone's";
    auto* copied = dynamic_cast<CParticleSphereEmitter*>(classic->getEmitter());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, static_cast<IParticleEmitter*>(sphere));
    EXPECT_EQ(copied->getCenter(), vector3d<float>(1, 2, 3));
    EXPECT_EQ(copied->getRadius(), 4.0f);
    EXPECT_EQ(copied->getMaxParticlesPerSecond(), 6u);
    EXPECT_EQ(copied->getMinStartColor().color, video::SColor(1, 2, 3, 4).color);
    EXPECT_EQ(copied->getMaxLifeTime(), 80u);
    EXPECT_EQ(copied->getMaxAngleDegrees(), 9);
    io::CAttributes a;
    io::CAttributes b;
    node->serializeAttributes(&a);
    copy->serializeAttributes(&b);
    EXPECT_EQ(a.getFloat("ParticleHeight"), b.getFloat("ParticleHeight"));
    copy->drop();
    EXPECT_EQ(spin->getReferenceCount(), 2);
    spin->drop();
}

TEST_F(ClassicNodeTest, CloneOfAnEmitterOfAnotherClassHasNoEmitter)
{
    // The scripted emitter answers type 0 like the point emitter, but is not one: its settings
    // cannot be read back as a point emitter's.
    ASSERT_EQ(emitter->getType(), 0);
    ISceneNode* copy = node->clone();
    auto* classic = dynamic_cast<CParticleSystemSceneNode*>(copy);
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->getEmitter(), nullptr);
    copy->drop();
}

/// Scene managers with a file system, the particle library's hooks installed.
class ClassicNodeFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { ps::installDeviceHooks(); }

    CSceneManager* newManager() { return new CSceneManager(nullptr, fileSystem, nullptr, nullptr, nullptr); }

    /// Loads `bytes` as a scene file into a new manager.
    CSceneManager* load(std::vector<char> bytes)
    {
        CSceneManager* manager = newManager();
        auto* file =
            new io::CMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "ptcl.xml", false);
        EXPECT_TRUE(manager->loadScene(file));
        file->drop();
        return manager;
    }

    boost::intrusive_ptr<io::IFileSystem> fileSystem{io::createFileSystem()};
};

TEST_F(ClassicNodeFactoryTest, HandWrittenSceneFileMakesAParticleSystem)
{
    const std::string xml = "<dud_scene><node type=\"particleSystem\"><attributes>"
                            "<string name=\"Name\" value=\"smoke\" />"
                            "<bool name=\"Visible\" value=\"true\" />"
                            "<enum name=\"Emitter\" value=\"Point\" />"
                            "<vector3d name=\"Direction\" value=\"0.000000, 0.100000, 0.000000\" />"
                            "<int name=\"MinParticlesPerSecond\" value=\"20\" />"
                            "<int name=\"MaxParticlesPerSecond\" value=\"30\" />"
                            "<int name=\"MaxAngleDegrees\" value=\"0\" />"
                            "<enum name=\"Affector\" value=\"FadeOut\" />"
                            "<color name=\"TargetColor\" value=\"00000000\" />"
                            "<float name=\"FadeOutTime\" value=\"400.000000\" />"
                            "</attributes></node></dud_scene>";
    CSceneManager* manager = load(std::vector<char>(xml.begin(), xml.end()));
    auto* node = dynamic_cast<CParticleSystemSceneNode*>(manager->getSceneNodeFromName("smoke"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), ESNT_PARTICLE_SYSTEM);
    ASSERT_NE(node->getEmitter(), nullptr);
    EXPECT_EQ(node->getEmitter()->getType(), 0);
    EXPECT_EQ(node->getEmitter()->getMaxParticlesPerSecond(), 30u);
    EXPECT_EQ(node->getEmitter()->getDirection(), vector3d<float>(0, 0.1f, 0));
    io::CAttributes out;
    node->serializeAttributes(&out);
    EXPECT_STREQ(out.getEnum("Affector"), "FadeOut");
    EXPECT_EQ(out.getFloat("FadeOutTime"), 400.0f);
    manager->drop();
}

TEST_F(ClassicNodeFactoryTest, SavedSceneWithAParticleSystemLoadsBack)
{
    CSceneManager* manager = newManager();
    auto* node = dynamic_cast<CParticleSystemSceneNode*>(manager->addSceneNode("particleSystem"));
    ASSERT_NE(node, nullptr);
    node->setName("sparks");
    IParticleBoxEmitter* box =
        node->createBoxEmitter(core::aabbox3d<float>(-1, -2, -3, 1, 2, 3), vector3d<float>(0, 0, 0.2f), 40,
                               60, video::SColor(0), video::SColor(0xFFFFFFFFu), 500, 900, 10);
    node->setEmitter(box);
    box->drop();
    IParticleGravityAffector* gravity = node->createGravityAffector(vector3d<float>(0, -0.5f, 0), 300);
    node->addAffector(gravity);
    gravity->drop();
    auto* written = new io::CMemoryWriteFile();
    ASSERT_TRUE(manager->saveScene(written));
    manager->drop();
    std::vector<char> bytes(written->getBuffer(), written->getBuffer() + written->getBufferSize());
    written->drop();

    CSceneManager* loaded = load(bytes);
    auto* back = dynamic_cast<CParticleSystemSceneNode*>(loaded->getSceneNodeFromName("sparks"));
    ASSERT_NE(back, nullptr);
    auto* backBox = dynamic_cast<IParticleBoxEmitter*>(back->getEmitter());
    ASSERT_NE(backBox, nullptr);
    EXPECT_EQ(backBox->getBox().MaxEdge, vector3d<float>(1, 2, 3));
    EXPECT_EQ(backBox->getMaxParticlesPerSecond(), 60u);
    io::CAttributes out;
    back->serializeAttributes(&out);
    EXPECT_EQ(out.getVector3d("Gravity"), vector3d<float>(0, -0.5f, 0));
    EXPECT_EQ(out.getFloat("TimeForceLost"), 300.0f);
    loaded->drop();
}

} // namespace
