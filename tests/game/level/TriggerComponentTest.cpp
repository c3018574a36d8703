#include "tests/support/services/CNullBuiltinShapeSource.h"
#include "engine/io/CMemoryStream.h"
#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CTriggerComponent.h"
#include "game/level/CTriggerShape.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/Capsule.h"
#include "game/level/IBuiltinShapeSource.h"
#include "game/level/LevelComponents.h"
#include "game/level/CHighwayComponent.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CSpotTriggerComponent.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/CComponentTrigger.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "tests/game/level/ObjectTestSupport.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/TriggerRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using objecttest::FakeScripts;
using objecttest::StreamOf;

/// A box (64) or cylinder (66) node component as far as its builtin record goes.
class ShapeSource : public IComponent, public CNullBuiltinShapeSource
{
public:
    ShapeSource(CGameObject* owner, int type) : IComponent(owner), m_type(type) {}
    int GetType() const override { return m_type; }
    void Update(int) override {}
    const CComponentBuiltinBox* GetBuiltinBox() const override { return m_type == 64 ? &box : nullptr; }
    const CComponentBuiltinCylinder* GetBuiltinCylinder() const override
    {
        return m_type == 66 ? &cylinder : nullptr;
    }

    CComponentBuiltinBox box;
    CComponentBuiltinCylinder cylinder;

private:
    int m_type;
};

/// An object placed at `position` with rotation `degrees` and `scale`.
void Place(CGameObject& object, const vector3df& position, const vector3df& degrees, const vector3df& scale)
{
    auto* base = new CComponentBase();
    base->m_position = position;
    base->m_rotation = degrees;
    base->m_scale = scale;
    base->m_visible = true;
    object.InitComponentBase(base, true);
}

CComponentBuiltinBox BoxOf(float sx, float sy, float sz)
{
    CComponentBuiltinBox box;
    box.m_size[0] = sx;
    box.m_size[1] = sy;
    box.m_size[2] = sz;
    return box;
}

TEST(TriggerShapeTest, ShapesTakeTheirObjectsTransformAsTheDataSays)
{
    // A cylinder of radius 10 and height 50 on an object at (100, 0, 5) scaled (1, 1, 2): radius
    // 20, from z 5 up to z 105.
    CGameObject tall(1);
    Place(tall, {100, 0, 5}, {0, 0, 0}, {1, 1, 2});
    CComponentBuiltinCylinder cylinderRecord;
    cylinderRecord.m_radius = 10.0f;
    cylinderRecord.m_height = 50.0f;
    const CTriggerShapeCylinder cylinder(&tall, &cylinderRecord);
    EXPECT_FLOAT_EQ(cylinder.GetRadius(), 20.0f);
    EXPECT_FLOAT_EQ(cylinder.GetTopZ(), 105.0f);

    // A 20 × 40 × 10 box on an object at (0, 0, 0) turned 45° about z and scaled (2, 1, 1): the
    // world box is (−20, −20, 0)–(20, 20, 10), the rotation ignored.
    CGameObject turned(1);
    Place(turned, {0, 0, 0}, {0, 0, 45}, {2, 1, 1});
    const CComponentBuiltinBox boxRecord = BoxOf(20, 40, 10);
    const CTriggerShapeAABB aabb(&turned, &boxRecord);
    EXPECT_FLOAT_EQ(aabb.GetBox().MinEdge.X, -20.0f);
    EXPECT_FLOAT_EQ(aabb.GetBox().MaxEdge.Y, 20.0f);
    EXPECT_FLOAT_EQ(aabb.GetBox().MinEdge.Z, 0.0f);
    EXPECT_FLOAT_EQ(aabb.GetBox().MaxEdge.Z, 10.0f);

    // The oriented box of the same object: local x (length 40 after scaling) now runs along the
    // world diagonal x = y.
    const CTriggerShapeBox oriented(&turned, &boxRecord);

    struct Case
    {
        const char* name;
        Capsule capsule;
        bool cylinder;
        bool aabb;
        bool oriented;
    };
    const Case cases[] = {
        // Axis 25 units from the cylinder's axis, radius 6: the radii together reach it.
        {"grazing with the radius", Capsule({125, 0, 0}, {125, 0, 180}, 6), true, false, false},
        {"axis just out of reach", Capsule({126.5f, 0, 0}, {126.5f, 0, 180}, 6), false, false, false},
        {"equal reach touches", Capsule({120, 0, 5}, {120, 0, 6}, 0), true, false, false},
        {"standing on the cylinder's top", Capsule({100, 0, 105}, {100, 0, 285}, 0), true, false, false},
        {"floating above it", Capsule({100, 0, 105.5f}, {100, 0, 285}, 0), false, false, false},
        {"hanging below it", Capsule({100, 0, -180}, {100, 0, 4.5f}, 0), false, false, false},
        // Inside the world box, and on the oriented box's long diagonal.
        {"at the centre", Capsule({0, 0, 1}, {0, 0, 2}, 0), false, true, true},
        // Inside the unrotated box's corner but outside the turned one.
        {"box corner", Capsule({19, -19, 1}, {19, -19, 2}, 0), false, true, false},
        // The radius never counts for boxes.
        {"box grazed by the radius", Capsule({40, 0, 0}, {40, 0, 10}, 25), false, false, false},
        {"segment through the box", Capsule({-50, 0, 5}, {50, 0, 5}, 0), false, true, true},
        // Along the unrotated box's face, and through the middle of the turned one.
        {"segment along a face", Capsule({-50, 20, 5}, {50, 20, 5}, 0), false, true, true},
        {"segment missing the box", Capsule({-50, 0, 11}, {50, 0, 12}, 0), false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cylinder.IntersectWith(c.capsule), c.cylinder);
        EXPECT_EQ(aabb.IntersectWith(c.capsule), c.aabb);
        EXPECT_EQ(oriented.IntersectWith(c.capsule), c.oriented);
    }
}

TEST(TriggerShapeTest, FlatObjectKeepsTheIdentityInverse)
{
    // A zero scale has no inverse: the local box is tested as it stands.
    CGameObject flat(1);
    Place(flat, {500, 0, 0}, {0, 0, 0}, {0, 1, 1});
    const CComponentBuiltinBox boxRecord = BoxOf(10, 10, 10);
    const CTriggerShapeBox oriented(&flat, &boxRecord);
    EXPECT_TRUE(oriented.IntersectWith(Capsule({0, 0, 1}, {0, 0, 2}, 0)));
    EXPECT_FALSE(oriented.IntersectWith(Capsule({500, 0, 1}, {500, 0, 2}, 0)));
}

/// A level with zones, a player of radius 10 and height 100 (actors collision), and a trigger
/// object at the origin with a 100 × 100 × 100 box.
class TriggerTest : public ::testing::Test
{
protected:
    class ZonedLevel : public CLevel
    {
    public:
        ZonedLevel() { m_zonesManager = new CZonesManager(); }
        CZonesManager& zones() { return *m_zonesManager; }
    };

    TriggerTest()
    {
        player = new CGameObject(1);
        auto* actors = new CActorsCollisionComponent(player);
        auto stream = StreamOf(lvc::ActorsCollisionRecordBytes(10.0f, 100.0f, 50.0f));
        actors->Load(stream.get());
        player->AddComponent(actors);
        level.SetPlayer(player);
        zone = new CZone();
        level.zones().AddZone(zone);
    }

    /// Adds a trigger with `record` to `object` (given a box source first) and initialises it.
    CTriggerComponent* AddTrigger(CGameObject& object, const lvc::TriggerRecord& record, int shapeType = 64)
    {
        auto* shape = new ShapeSource(&object, shapeType);
        shape->box = BoxOf(100, 100, 100);
        shape->cylinder.m_radius = 50.0f;
        shape->cylinder.m_height = 100.0f;
        if (shapeType != 0)
            object.AddComponent(shape);
        else
            delete shape;
        auto* trigger = new CTriggerComponent(&object);
        auto stream = StreamOf(lvc::TriggerRecordBytes(record));
        trigger->Load(stream.get());
        object.AddComponent(trigger);
        trigger->Init();
        return trigger;
    }

    /// Moves the player from `from` to `to` in one frame and runs the trigger.
    void Frame(CTriggerComponent* trigger, const vector3df& from, const vector3df& to)
    {
        player->SetPosition(from);
        player->SetPosition(to);
        trigger->Update(33);
    }

    lvc::TriggerRecord RecordWith(int id, int actions)
    {
        lvc::TriggerRecord record;
        record.objectId = id;
        record.actionCount = actions;
        record.script = "function Obj" + std::to_string(id) + "_OnEnter() end";
        return record;
    }

    GlobalEventManager events;
    FakeScripts scripts;
    ZonedLevel level;
    CGameObject* player = nullptr;
    CZone* zone = nullptr;
};

TEST(LevelComponentsTest, FactoryMakesTheTriggerLikeKinds)
{
    LEVEL_RegisterComponents();
    CGameObject object(1);
    CComponentTrigger record;
    struct Case
    {
        int id;
        bool (*isKind)(IComponent*);
    };
    const Case cases[] = {
        {5, [](IComponent* c) { return dynamic_cast<CTriggerComponent*>(c) != nullptr; }},
        {6, [](IComponent* c) { return dynamic_cast<CSpotTriggerComponent*>(c) != nullptr; }},
        {8, [](IComponent* c) { return dynamic_cast<CPlayerObjectiveComponent*>(c) != nullptr; }},
        {10, [](IComponent* c) { return dynamic_cast<CHighwayComponent*>(c) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        IComponent* component = CComponentFactory::CreateComponent(c.id, &object, &record);
        ASSERT_NE(component, nullptr);
        EXPECT_TRUE(c.isKind(component));
        EXPECT_EQ(component->GetType(), c.id);
        EXPECT_EQ(component->GetTemplate(), &record);
        delete component;
    }
}

TEST_F(TriggerTest, LibraryRecordIsUsedWithoutOwningIt)
{
    scripts.Define("Obj44_WhileIn");
    CComponentTrigger library;
    library.m_value = 44;
    library.m_size = vector3df(1, 1, 1);
    library.m_activations = 2;
    library.m_visible = true;
    library.m_activator = -1;
    CGameObject object(1);
    auto* shape = new ShapeSource(&object, 64);
    shape->box = BoxOf(100, 100, 100);
    object.AddComponent(shape);
    auto* trigger = new CTriggerComponent(&object);
    trigger->SetTemplate(&library);
    trigger->Load(nullptr);
    object.AddComponent(trigger);
    trigger->Init();
    EXPECT_EQ(trigger->GetRecord(), &library);
    EXPECT_EQ(object.GetId(), 44);
    Frame(trigger, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(scripts.StartedNames(), (std::vector<std::string>{"Obj44_WhileIn"}));
    EXPECT_EQ(trigger->GetRemainingActions(), 1);
}

TEST_F(TriggerTest, LoadPlacesTheObjectRunsItsChunkAndResolvesItsHandlers)
{
    scripts.Define("Obj42_OnEnter");
    scripts.Define("Obj42_WhileOut");
    scripts.Define("Obj41_OnExit"); // another object's handler
    lvc::TriggerRecord record = RecordWith(42, 0);
    record.position[0] = 7.0f;
    record.position[2] = 3.0f;
    record.scale[1] = 2.0f;
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, record);

    EXPECT_EQ(object.GetId(), 42);
    EXPECT_EQ(object.GetPosition(), vector3df(7, 0, 3));
    EXPECT_EQ(object.GetScale(), vector3df(1, 2, 1));
    ASSERT_EQ(scripts.loads.size(), 1u);
    EXPECT_EQ(scripts.loads[0].chunk, "trigger");
    EXPECT_EQ(scripts.loads[0].source, record.script);
    EXPECT_TRUE(scripts.loads[0].run);
    EXPECT_EQ(scripts.NameOf(trigger->GetHandler(CTriggerComponent::ACTION_ON_ENTER)), "Obj42_OnEnter");
    EXPECT_EQ(scripts.NameOf(trigger->GetHandler(CTriggerComponent::ACTION_WHILE_OUT)), "Obj42_WhileOut");
    EXPECT_EQ(trigger->GetHandler(CTriggerComponent::ACTION_ON_EXIT), -1);
    EXPECT_EQ(trigger->GetHandler(CTriggerComponent::ACTION_WHILE_IN), -1);
    EXPECT_EQ(trigger->GetTrackedObject(), player);
}

TEST_F(TriggerTest, EachFrameRunsTheHandlerOfThePlayersMove)
{
    for (const char* name : {"Obj5_OnEnter", "Obj5_OnExit", "Obj5_WhileIn", "Obj5_WhileOut"})
        scripts.Define(name);
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, RecordWith(5, 0));

    // The box runs from (−50, −50, 0) to (50, 50, 100); the player is a capsule of radius 10
    // standing 100 high on its position.
    struct Case
    {
        const char* name;
        vector3df from;
        vector3df to;
        std::vector<std::string> handlers;
    };
    const Case cases[] = {
        {"walks in", {-80, 0, 0}, {-40, 0, 0}, {"Obj5_OnEnter"}},
        {"walks out", {40, 0, 0}, {80, 0, 0}, {"Obj5_OnExit"}},
        {"stays in", {0, 0, 0}, {10, 0, 0}, {"Obj5_WhileIn"}},
        {"stays out", {-200, 0, 0}, {-100, 0, 0}, {"Obj5_WhileOut"}},
        {"crosses within one frame", {-200, 0, 10}, {200, 0, 10}, {"Obj5_OnEnter", "Obj5_OnExit"}},
        // Its axis 5 units off the box, its radius over it: a box ignores the radius.
        {"passes beside", {-200, 55, 10}, {200, 55, 10}, {"Obj5_WhileOut"}},
        // Standing on the box's top touches it; above it, the capsule is outside.
        {"lands on the top", {0, 0, 150}, {0, 0, 100}, {"Obj5_OnEnter"}},
        // Its head reaches into the box from below.
        {"rises from below", {0, 0, -150}, {0, 0, -50}, {"Obj5_OnEnter"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scripts.started.clear();
        Frame(trigger, c.from, c.to);
        EXPECT_EQ(scripts.StartedNames(), c.handlers);
    }
}

TEST_F(TriggerTest, ActionCountDisablesTheObjectOnItsLastRun)
{
    scripts.Define("Obj6_WhileIn");
    struct Case
    {
        const char* name;
        int actions;
        int startResult;
        int disabledAfterFrame; // 0: never within five frames
    };
    const Case cases[] = {
        {"three actions", 3, 1, 3},
        {"no limit", 0, 1, 0},
        {"negative: no limit", -2, 1, 0},
        // The handler still runs: the refused starts count all the same.
        {"refused starts still count", 3, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scripts.startResult = c.startResult;
        scripts.started.clear();
        CGameObject object(1);
        CTriggerComponent* trigger = AddTrigger(object, RecordWith(6, c.actions));
        int disabledAt = 0;
        for (int frame = 1; frame <= 5; ++frame)
        {
            if (object.IsEnabled())
                Frame(trigger, {0, 0, 0}, {1, 0, 0});
            if (!object.IsEnabled() && disabledAt == 0)
                disabledAt = frame;
        }
        EXPECT_EQ(disabledAt, c.disabledAfterFrame);
        EXPECT_EQ(scripts.started.size(), c.disabledAfterFrame ? 3u : 5u);
    }
    scripts.startResult = 1;

    // Undefined handlers do not count: a trigger with only on-enter defined stays in place.
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, RecordWith(9, 1));
    for (int frame = 0; frame < 3; ++frame)
        Frame(trigger, {0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(object.IsEnabled());
    EXPECT_EQ(trigger->GetRemainingActions(), 1);
}

TEST_F(TriggerTest, CheckpointAndResetRestoreTheActionsLeft)
{
    scripts.Define("Obj7_WhileIn");
    CGameObject object(1);
    lvc::TriggerRecord record = RecordWith(7, 4);
    CTriggerComponent* trigger = AddTrigger(object, record);
    Frame(trigger, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(trigger->GetRemainingActions(), 3);

    CMemoryStream saved(16);
    trigger->SaveSave(&saved);
    EXPECT_EQ(saved.GetSize(), 4);
    Frame(trigger, {0, 0, 0}, {1, 0, 0});
    saved.SetPos(0);
    trigger->SaveLoad(&saved);
    EXPECT_EQ(trigger->GetRemainingActions(), 3);

    object.Enable(false);
    trigger->ResetComponent();
    EXPECT_EQ(trigger->GetRemainingActions(), 4);
    EXPECT_TRUE(object.IsEnabled());
}

TEST_F(TriggerTest, CylinderShapeAndPointLikeTrackedObject)
{
    scripts.Define("Obj8_OnEnter");
    scripts.Define("Obj8_OnExit");
    // A tracked object without actors collision is a point moving between its positions.
    auto* crate = new CGameObject(1);
    Place(*crate, {-200, 0, 10}, {0, 0, 0}, {1, 1, 1});
    auto* crateRecord = new CComponentBase();
    crateRecord->m_id = 77;
    crateRecord->m_position = vector3df(-200, 0, 10);
    crateRecord->m_scale = vector3df(1, 1, 1);
    crate->InitComponentBase(crateRecord, true);
    zone->AddObject(crate);
    zone->UpdateAddRemoveLists();

    lvc::TriggerRecord record = RecordWith(8, 0);
    record.trackedId = 77;
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, record, 66);
    ASSERT_EQ(trigger->GetTrackedObject(), crate);

    struct Case
    {
        const char* name;
        vector3df to;
        std::vector<std::string> handlers;
    };
    const Case cases[] = {
        // The cylinder of radius 50: a point 50 from the axis touches it.
        {"to the rim", {50, 0, 10}, {"Obj8_OnEnter"}},
        {"out past the rim", {50.5f, 0, 10}, {"Obj8_OnExit"}},
        // From the far side back in: the cylinder tests where a capsule starts.
        {"back in", {0, 0, 10}, {"Obj8_OnEnter"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scripts.started.clear();
        crate->SetPosition(c.to);
        trigger->Update(33);
        EXPECT_EQ(scripts.StartedNames(), c.handlers);
    }
}

TEST_F(TriggerTest, TrackedObjectThatGoesWithItsZoneIsForgotten)
{
    scripts.Define("Obj9_WhileOut");
    auto* crate = new CGameObject(1);
    auto* crateRecord = new CComponentBase();
    crateRecord->m_id = 78;
    crateRecord->m_position = vector3df(-500, 0, 0);
    crateRecord->m_scale = vector3df(1, 1, 1);
    crate->InitComponentBase(crateRecord, true);
    zone->AddObject(crate);
    zone->UpdateAddRemoveLists();

    lvc::TriggerRecord record = RecordWith(9, 0);
    record.trackedId = 78;
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, record);
    events.UpdateEvents(0);
    ASSERT_EQ(trigger->GetTrackedObject(), crate);

    // The zone announces and deletes the crate; the trigger no longer reads it.
    zone->Unload(false);
    EXPECT_EQ(trigger->GetTrackedObject(), nullptr);
    scripts.started.clear();
    trigger->Update(33);
    EXPECT_TRUE(scripts.started.empty());

    // An id that names no object leaves the trigger inert.
    record.trackedId = 12345;
    CGameObject other(1);
    CTriggerComponent* lost = AddTrigger(other, record);
    EXPECT_EQ(lost->GetTrackedObject(), nullptr);
    lost->Update(33);
    EXPECT_TRUE(scripts.started.empty());
}

TEST_F(TriggerTest, TheTrackedObjectIsTheFirstOfItsIdInZoneListOrder)
{
    // Two crates of one id: one in the first zone (inactive), one in a second zone that is active.
    // The trigger tracks the first zone's, whatever zone is active.
    auto* second = new CZone();
    level.zones().AddZone(second);
    second->RegisterActive();
    ASSERT_GT(second->GetActiveCount(), 0);
    ASSERT_EQ(zone->GetActiveCount(), 0);
    CGameObject* crates[2] = {};
    CZone* zones[2] = {zone, second};
    for (int i = 0; i < 2; ++i)
    {
        crates[i] = new CGameObject(1);
        auto* crateRecord = new CComponentBase();
        crateRecord->m_id = 79;
        crateRecord->m_position = vector3df(-300.0f * static_cast<float>(i + 1), 0, 0);
        crateRecord->m_scale = vector3df(1, 1, 1);
        crates[i]->InitComponentBase(crateRecord, true);
        zones[i]->AddObject(crates[i]);
        zones[i]->UpdateAddRemoveLists();
    }
    ASSERT_EQ(level.FindObject(79), crates[1]) << "the level's own search prefers the active zone";

    lvc::TriggerRecord record = RecordWith(10, 0);
    record.trackedId = 79;
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, record);
    EXPECT_EQ(trigger->GetTrackedObject(), crates[0]);
}

TEST_F(TriggerTest, ObjectWithoutShapeTakesTheRecordsEnabledFlagAndNeverFires)
{
    scripts.Define("Obj10_WhileOut");
    lvc::TriggerRecord record = RecordWith(10, 0);
    record.enabled = false;
    CGameObject object(1);
    CTriggerComponent* trigger = AddTrigger(object, record, 0);
    EXPECT_EQ(trigger->GetShape(), nullptr);
    EXPECT_FALSE(object.IsEnabled());
    Frame(trigger, {0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(scripts.started.empty());
}

TEST_F(TriggerTest, DamagedRecordsLeaveAnInertTrigger)
{
    const testsupport::GolBytes whole = lvc::TriggerRecordBytes(RecordWith(11, 0));
    for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(30), whole.Size() - 1})
    {
        SCOPED_TRACE(cut);
        testsupport::GolBytes bytes;
        for (std::size_t i = 0; i < cut; ++i)
            bytes.Byte(whole.Data()[i]);
        CGameObject object(1);
        auto* trigger = new CTriggerComponent(&object);
        auto stream = StreamOf(bytes);
        trigger->Load(stream.get());
        object.AddComponent(trigger);
        trigger->Init();
        trigger->Update(33);
        EXPECT_EQ(trigger->GetRecord(), nullptr);
    }
    // A string length far past the end of the stream.
    testsupport::GolBytes huge;
    huge.Int(11).Vec3(0, 0, 0).Vec3(1, 1, 1).Int(0).Flag(true).Short(-1);
    CGameObject object(1);
    auto* trigger = new CTriggerComponent(&object);
    auto stream = StreamOf(huge);
    trigger->Load(stream.get());
    object.AddComponent(trigger);
    EXPECT_EQ(trigger->GetRecord(), nullptr);
}

} // namespace
