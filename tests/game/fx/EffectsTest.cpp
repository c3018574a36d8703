// The effects library read from files made by the effect writer, and the effect component that
// builds, restarts, loops and saves an effect's game particle systems on the game scene manager.

#include "tests/support/services/CNullZone.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Randomizer.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CEffectsManager.h"
#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/IFpsParticleSizeAffector.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IObjectPool.h"
#include "game/objects/IZone.h"
#include "game/fx/FxComponents.h"
#include "tests/game/fx/NodeFixture.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/fpsfx/FpsFxWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

using namespace vitrel;
using core::vector3d;

/// A system whose emitter makes nothing and whose emitting life is 100 ms without restart, so
/// it has ended once 100 ms have passed; `name` tells the systems apart.
fpsfx::Bytes ShortSystem(const std::string& name)
{
    CFpsParticleBoxEmitter emitter(core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1), vector3d<f32>(0, 0, 0), 0, 0, 0,
                                   1.0f, 1.0f, 0, video::SColor(255, 255, 255, 255),
                                   video::SColor(255, 255, 255, 255), 100, 100, 0, 0, 0, 0, 0);
    fpsfx::SParticleSystemRecord record;
    record.name = name;
    record.sysMinLifeTime = 100;
    record.sysMaxLifeTime = 100;
    record.emitterRecord = fpsfx::EmitterRecord(emitter);
    return fpsfx::WriteParticleSystem(record);
}

fpsfx::SEffectEntry Effect(const std::string& name, const std::vector<std::string>& systems)
{
    std::vector<fpsfx::Bytes> records;
    for (const std::string& system : systems)
        records.push_back(ShortSystem(system));
    return {name, fpsfx::WriteEffectData(name, records)};
}

/// A pool that counts what it takes back.
struct CountingPool : IObjectPool
{
    void FreeElement(CGameObject* object) override
    {
        ++freed;
        object->Invalidate();
    }
    int freed = 0;
};

/// A zone with one scene node and the objects it is told about.
class TestZone : public CNullZone
{
public:
    TestZone() : m_node(new scene::CEmptySceneNode(-1)) {}
    ~TestZone() override { m_node->drop(); }
    void AddObject(CGameObject*) override {}
    void RemoveObject(CGameObject*) override {}
    int GetActiveCount() const override { return 0; }
    IZone* CheckChangedZone(const vector3d<float>&, const vector3d<float>&) override { return this; }
    void SetBatchVisibility(const std::vector<std::int32_t>&, bool) override {}
    void AddCoverPoints(const std::vector<CCoverPoint*>&) override {}
    scene::ISceneNode* GetSceneNode() const override { return m_node; }
    std::int32_t GetZoneId() const override { return 1; }
    CGameObject* FindObject(int id) override
    {
        for (CGameObject* object : objects)
            if (object->GetId() == id)
                return object;
        return nullptr;
    }
    std::vector<CGameObject*> objects;
    scene::ISceneNode* m_node;
};

class EffectsTest : public fxtest::NodeFixture
{
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        os::Randomizer::reset();
        CFpsParticleSystemSceneNode::m_bInterrupt = false;
        library.reset(new CEffectsManager(m_device->getFileSystem().get()));
    }
    void TearDown() override
    {
        // The components take their systems off the objects' nodes before the objects go.
        components.clear();
        objects.clear();
        library.reset();
        NodeFixture::TearDown();
    }
    /// Writes a library file and loads it.
    int Load(const std::vector<std::uint8_t>& bytes, const char* name = "effects.bin")
    {
        writeBytes(name, bytes);
        return library->Deserialize(name);
    }
    /// The name string at the stream's position (the effect data's first field).
    static std::string NameAt(CMemoryStream* stream)
    {
        core::stringc name;
        stream->ReadString(name);
        return name.c_str();
    }
    /// An object with id `id` whose effect component reads `record`; the component is returned.
    CEffectComponent* MakeEffect(int id, const testsupport::GolBytes& record)
    {
        auto object = std::make_unique<CGameObject>(static_cast<short>(1));
        auto* base = new CComponentBase();
        base->m_id = id;
        object->InitComponentBase(base, true);
        auto* component = new CEffectComponent(object.get());
        components.emplace_back(component);
        CMemoryStream stream(record.Data().data(), static_cast<unsigned>(record.Size()), false);
        component->Load(&stream);
        objects.push_back(std::move(object));
        return component;
    }

    std::unique_ptr<CEffectsManager> library;
    std::vector<std::unique_ptr<CEffectComponent>> components;
    std::vector<std::unique_ptr<CGameObject>> objects;
};

TEST_F(EffectsTest, LibraryFindsTheFirstOfEqualNamesExactlyThroughOneSharedStream)
{
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary(
                  {Effect("blood", {"a"}), Effect("Blood", {"b", "c"}), Effect("blood", {"d"})})),
              0);
    EXPECT_EQ(library->GetCount(), 3);
    EXPECT_EQ(CEffectsManager::Singleton, library.get());
    CMemoryStream* first = library->GetEffectStream("blood");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPos(), 0);
    EXPECT_EQ(NameAt(first), "blood");
    EXPECT_EQ(first->ReadInt(), 1); // the first "blood", one system
    CMemoryStream* second = library->GetEffectStream("Blood");
    EXPECT_EQ(second, first);
    EXPECT_EQ(NameAt(second), "Blood");
    EXPECT_EQ(second->ReadInt(), 2);
    EXPECT_EQ(library->GetEffectStream("BLOOD"), nullptr);
    EXPECT_EQ(library->GetEffectStream("blo"), nullptr);
}

// A library laid out byte by byte: the header words little-endian, the blob in the big-endian
// stream encoding (16-bit string lengths, 32-bit counts).
TEST_F(EffectsTest, HandLaidLibraryFindsEachEffectAtItsOffset)
{
    const std::vector<std::uint8_t> bytes = {
        0x06, 0x00, 0x00, 0x00,                         // version 6
        0x02, 0x00, 0x00, 0x00,                         // two effects
        0x02, 0x00, 0x00, 0x00, 'a',  'b',              // name "ab"
        0x00, 0x00, 0x00, 0x00,                         //   at blob offset 0
        0x01, 0x00, 0x00, 0x00, 'c',                    // name "c"
        0x08, 0x00, 0x00, 0x00,                         //   at blob offset 8
        0x0F, 0x00, 0x00, 0x00,                         // blob of 15 bytes
        0x00, 0x02, 'a',  'b',  0x00, 0x00, 0x00, 0x00, // "ab", no systems
        0x00, 0x01, 'c',  0x00, 0x00, 0x00, 0x00,       // "c", no systems
    };
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(library->GetCount(), 2);
    CMemoryStream* c = library->GetEffectStream("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetPos(), 8);
    EXPECT_EQ(NameAt(c), "c");
    EXPECT_EQ(c->ReadInt(), 0);
    EXPECT_FALSE(c->HasError());
    CMemoryStream* ab = library->GetEffectStream("ab");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->GetPos(), 0);
    EXPECT_EQ(NameAt(ab), "ab");
    EXPECT_EQ(ab->ReadInt(), 0);
}

// An effect whose offset lies at or past the blob's end (or reads as negative) reads as empty;
// the library and its other effects load.
TEST_F(EffectsTest, AnOffsetOutsideTheBlobLeavesOnlyThatEffectEmpty)
{
    const std::vector<std::uint8_t> bytes = {
        0x06, 0x00, 0x00, 0x00,                         // version 6
        0x03, 0x00, 0x00, 0x00,                         // three effects
        0x02, 0x00, 0x00, 0x00, 'a',  'b',              // name "ab"
        0x00, 0x00, 0x00, 0x00,                         //   at blob offset 0
        0x01, 0x00, 0x00, 0x00, 'c',                    // name "c"
        0x08, 0x00, 0x00, 0x00,                         //   at blob offset 8, the blob's end
        0x01, 0x00, 0x00, 0x00, 'd',                    // name "d"
        0xFF, 0xFF, 0xFF, 0xFF,                         //   at blob offset 0xFFFFFFFF
        0x08, 0x00, 0x00, 0x00,                         // blob of 8 bytes
        0x00, 0x02, 'a',  'b',  0x00, 0x00, 0x00, 0x00, // "ab", no systems
    };
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(library->GetCount(), 3);
    for (const char* name : {"c", "d"})
    {
        SCOPED_TRACE(name);
        CMemoryStream* stream = library->GetEffectStream(name);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(NameAt(stream), "");
        EXPECT_EQ(stream->ReadInt(), 0) << "no systems";
        EXPECT_TRUE(stream->HasError());
    }
    CMemoryStream* ab = library->GetEffectStream("ab");
    ASSERT_NE(ab, nullptr);
    EXPECT_FALSE(ab->HasError());
    EXPECT_EQ(NameAt(ab), "ab");
    EXPECT_EQ(ab->ReadInt(), 0);
    EXPECT_FALSE(ab->HasError());
}

TEST_F(EffectsTest, BadFilesAreRefusedAndTheLoadedLibraryStaysWhole)
{
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary({Effect("spark", {"s"})})), 0);
    const std::vector<std::uint8_t> good = fpsfx::WriteEffectsLibrary({Effect("smoke", {"a", "b"})});
    // Header words are little-endian: version at 0, count at 4, the one entry's name length at 8,
    // its name at 12, its offset at 17, the blob size at 21 and the blob at 25.
    auto with = [&good](std::size_t at, std::uint32_t value)
    {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    const std::uint32_t blob = static_cast<std::uint32_t>(good.size() - 25);
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"version 5", fpsfx::WriteEffectsLibrary({Effect("smoke", {"a"})}, 5)},
        {"empty file", {}},
        {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 6)},
        {"huge count", with(4, 0x7FFFFFFF)},
        {"negative count", with(4, 0xFFFFFFFF)},
        {"name length 0xFFFFFFFF", with(8, 0xFFFFFFFF)},
        {"name past the end", with(8, static_cast<std::uint32_t>(good.size()))},
        {"blob size past the end", with(21, blob + 1)},
        {"blob cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes, "bad.bin"), -1);
        EXPECT_EQ(library->GetCount(), 1);
        CMemoryStream* stream = library->GetEffectStream("spark");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(NameAt(stream), "spark");
        EXPECT_EQ(library->GetEffectStream("smoke"), nullptr);
    }
    EXPECT_EQ(library->Deserialize("no-such-file.bin"), -1);
    EXPECT_NE(library->GetEffectStream("spark"), nullptr);
    // The unchanged file loads, and replaces the library.
    EXPECT_EQ(Load(good), 0);
    EXPECT_EQ(library->GetEffectStream("spark"), nullptr);
    EXPECT_NE(library->GetEffectStream("smoke"), nullptr);
}

TEST_F(EffectsTest, ComponentBuildsTheSystemsUnderAnEmptyNodeNamedForItsObject)
{
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary({Effect("smoke", {"a", "b"})})), 0);
    CEffectComponent* effect = MakeEffect(12, testsupport::GolEffectRecord("smoke"));
    EXPECT_EQ(effect->GetType(), 71);
    effect->Init();
    CGameObject* owner = objects.back().get();
    scene::ISceneNode* node = owner->GetSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->getName(), "Effect 12");
    EXPECT_EQ(node->getParent(), manager->getGlobalRoot());
    ASSERT_EQ(effect->GetSystems().size(), 2u);
    for (IFpsParticleSystemSceneNode* system : effect->GetSystems())
    {
        EXPECT_EQ(system->getParent(), node);
        EXPECT_TRUE(system->isVisible());
    }
    EXPECT_STREQ(effect->GetSystems()[1]->getName(), "b");
    // A second Init builds nothing more.
    effect->Init();
    EXPECT_EQ(node->getChildren().size(), 2u);
    // A name the library lacks leaves the component without systems: never alive.
    CEffectComponent* missing = MakeEffect(13, testsupport::GolEffectRecord("fire"));
    missing->Init();
    EXPECT_TRUE(missing->GetSystems().empty());
    EXPECT_FALSE(missing->IsAlive());
    // Without a stream the template's record is used (and not owned).
    CComponentBuiltinEffect shared;
    shared.m_effectName = "smoke";
    shared.m_startOn = false;
    CEffectComponent fromTemplate(owner);
    fromTemplate.SetTemplate(&shared);
    fromTemplate.Load(nullptr);
    EXPECT_STREQ(fromTemplate.GetEffectName().c_str(), "smoke");
    fromTemplate.Init();
    ASSERT_EQ(fromTemplate.GetSystems().size(), 2u);
    EXPECT_FALSE(fromTemplate.GetSystems()[0]->isVisible()) << "a record that starts hidden";
    // The factory makes the component for kind 71.
    FX_RegisterComponents();
    std::unique_ptr<IComponent> made(CComponentFactory::CreateComponent(71, owner, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 71);
}

TEST_F(EffectsTest, ComponentAttachesToTheNamedNodeOfAnObjectOfItsZone)
{
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary({Effect("smoke", {"a"})})), 0);
    TestZone zone;
    auto target = std::make_unique<CGameObject>(static_cast<short>(1));
    auto* base = new CComponentBase();
    base->m_id = 40;
    target->InitComponentBase(base, true);
    auto* body = new scene::CEmptySceneNode(-1);
    auto* hand = new scene::CEmptySceneNode(-1);
    hand->setName("hand");
    body->addChild(hand);
    hand->drop();
    target->SetSceneNode(body);
    zone.objects.push_back(target.get());

    const struct
    {
        const char* nodeName;
        scene::ISceneNode* parent;
    } cases[] = {{"hand", hand}, {"", body}, {"no-such-node", body}};
    int id = 50;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nodeName);
        CEffectComponent* effect = MakeEffect(id++, testsupport::GolEffectRecord("smoke", 40, c.nodeName));
        objects.back()->SetZone(&zone);
        effect->Init();
        scene::ISceneNode* node = objects.back()->GetSceneNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getParent(), c.parent);
        objects.back()->SetZone(nullptr);
    }
    // No such object: the node stays under the zone's node.
    CEffectComponent* loose = MakeEffect(id, testsupport::GolEffectRecord("smoke", 41));
    objects.back()->SetZone(&zone);
    loose->Init();
    EXPECT_EQ(objects.back()->GetSceneNode()->getParent(), zone.GetSceneNode());
    objects.back()->SetZone(nullptr);
    components.clear();
    objects.clear();
    body->remove();
    target->SetSceneNode(nullptr);
    body->drop();
}

TEST_F(EffectsTest, LoopRestartAndSizeAffectorsFollowTheEffectName)
{
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary(
                  {Effect("blood", {"a"}), Effect("Blood", {"a"}), Effect("bloody_blood", {"a"})})),
              0);
    const struct
    {
        const char* name;
        std::size_t affectorsAfterRestart;
    } cases[] = {{"blood", 1}, {"Blood", 0}, {"bloody_blood", 1}};
    int id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEffectComponent* effect = MakeEffect(id++, testsupport::GolEffectRecord(c.name));
        effect->Init();
        ASSERT_EQ(effect->GetSystems().size(), 1u);
        IFpsParticleSystemSceneNode* system = effect->GetSystems()[0];
        IFpsParticleSizeAffector* size = system->createSizeAffector(4, 4, 0, 0.0f, 1.0f);
        effect->AddAffector(size);
        size->drop();
        EXPECT_EQ(system->getAffectors().size(), 1u);
        effect->Restart(false);
        EXPECT_EQ(system->getAffectors().size(), c.affectorsAfterRestart);
    }
    IFpsParticleSystemSceneNode* system = components.back()->GetSystems()[0];
    const struct
    {
        int period, min, max;
    } loops[] = {{-5, -3, -6}, {1, 0, 1}, {1000, 750, 1250}};
    for (const auto& l : loops)
    {
        components.back()->Loop(l.period);
        EXPECT_EQ(system->getRestartTimeMin(), l.min) << l.period;
        EXPECT_EQ(system->getRestartTimeMax(), l.max) << l.period;
    }
    components.back()->UnLoop();
    EXPECT_EQ(system->getRestartTimeMin(), -1);
    EXPECT_EQ(system->getRestartTimeMax(), -1);
}

TEST_F(EffectsTest, AnEndedEffectSavesZeroHidesOnLoadAndReturnsItsPooledOwner)
{
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary({Effect("shell", {"a", "b"})})), 0);
    CEffectComponent* effect = MakeEffect(3, testsupport::GolEffectRecord("shell"));
    CountingPool pool;
    CGameObject* owner = objects.back().get();
    owner->SetPool(&pool);
    owner->Validate();
    effect->Init();
    ASSERT_EQ(effect->GetSystems().size(), 2u);
    auto* a = static_cast<CFpsParticleSystemSceneNode*>(effect->GetSystems()[0]);
    auto* b = static_cast<CFpsParticleSystemSceneNode*>(effect->GetSystems()[1]);
    a->doParticleSystem(1000);
    b->doParticleSystem(1000);
    EXPECT_TRUE(effect->IsAlive());
    effect->Update(33);
    EXPECT_EQ(pool.freed, 0);
    CMemoryStream alive(8);
    effect->SaveSave(&alive);
    ASSERT_EQ(alive.GetSize(), 1);
    EXPECT_EQ(alive.GetBuffer()[0], 1);

    a->doParticleSystem(1200);
    EXPECT_TRUE(effect->IsAlive()); // b has not seen the time pass
    b->doParticleSystem(1200);
    EXPECT_FALSE(effect->IsAlive());
    CMemoryStream ended(8);
    effect->SaveSave(&ended);
    ASSERT_EQ(ended.GetSize(), 1);
    EXPECT_EQ(ended.GetBuffer()[0], 0);
    effect->Update(33);
    EXPECT_EQ(pool.freed, 1);

    // Loading the 0 hides the effect without restarting it; loading 1 shows and restarts it.
    ended.SetPos(0);
    effect->SaveLoad(&ended);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(effect->IsAlive());
    alive.SetPos(0);
    effect->SaveLoad(&alive);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(effect->IsAlive());
    owner->SetPool(nullptr);
}

TEST_F(EffectsTest, EffectDataPastTheBlobBuildsNothing)
{
    const fpsfx::Bytes system = ShortSystem("a");
    // The last record cut short, and a count far above what the blob can hold.
    fpsfx::Bytes cut = fpsfx::WriteEffectData("cut", {system, system});
    cut.resize(cut.size() - 5);
    fpsfx::Bytes huge = fpsfx::WriteEffectData("huge", {system});
    huge[6] = 0x7F; // the count's high byte (after the 2-byte length and 4 name bytes)
    ASSERT_EQ(Load(fpsfx::WriteEffectsLibrary({{"huge", huge}, {"cut", cut}})), 0);
    for (const char* name : {"cut", "huge"})
    {
        SCOPED_TRACE(name);
        CEffectComponent* effect = MakeEffect(7, testsupport::GolEffectRecord(name));
        effect->Init();
        EXPECT_TRUE(effect->GetSystems().empty());
        EXPECT_FALSE(effect->IsAlive());
        if (scene::ISceneNode* node = objects.back()->GetSceneNode())
        {
            EXPECT_TRUE(node->getChildren().empty());
        }
    }
}

} // namespace
