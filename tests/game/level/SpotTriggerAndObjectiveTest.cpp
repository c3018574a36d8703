#include "engine/io/CMemoryStream.h"
#include "game/level/CLevel.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CSpotTriggerComponent.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentPlayerObjective.h"
#include "game/objects/CComponentSpotTrigger.h"
#include "game/objects/CGameObject.h"
#include "tests/game/level/ObjectTestSupport.h"
#include "tools/lvc/TriggerRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using objecttest::FakeCamera;
using objecttest::FakeHud;
using objecttest::FakePlayers;
using objecttest::FakeScripts;
using objecttest::StreamOf;

/// A new object with id `id` at `position`.
CGameObject* MakeObject(int id, const vector3df& position)
{
    auto* record = new CComponentBase();
    record->m_id = id;
    record->m_position = position;
    record->m_scale = vector3df(1, 1, 1);
    record->m_visible = true;
    auto* object = new CGameObject(1);
    object->InitComponentBase(record, true);
    return object;
}

/// The world x at depth 1 that the fake camera puts on screen pixel `px` (the screen is 1024
/// wide: pixel 512 + 512 x; exact in binary for whole pixels).
float WorldXForPixel(int px)
{
    return static_cast<float>(px - 512) / 512.0f;
}

class SpotTriggerTest : public ::testing::Test
{
protected:
    SpotTriggerTest() : object(MakeObject(31, {0, 0, 1})) {}
    ~SpotTriggerTest() override { delete object; }

    CSpotTriggerComponent* AddSpot(int fireCount, const std::string& script)
    {
        auto* spot = new CSpotTriggerComponent(object);
        auto stream = StreamOf(lvc::SpotTriggerRecordBytes(fireCount, script, 99));
        spot->Load(stream.get());
        object->AddComponent(spot);
        spot->Init();
        return spot;
    }

    /// The spot at pixel (px, 300), at depth `depth`, then one update.
    void LookAt(CSpotTriggerComponent* spot, int px, float depth = 1.0f)
    {
        object->SetPosition(vector3df(WorldXForPixel(px) * depth, 0, depth));
        spot->Update(33);
    }

    FakeScripts scripts;
    FakeCamera camera;
    CLevel level;
    CGameObject* object;
};

TEST_F(SpotTriggerTest, InitRunsTheChunkAndResolvesTheObjectsHandlers)
{
    scripts.Define("Obj31_OnEnter");
    scripts.Define("Obj31_OnExit");
    CSpotTriggerComponent* spot = AddSpot(2, "function Obj31_OnEnter() end");
    ASSERT_EQ(scripts.loads.size(), 1u);
    EXPECT_EQ(scripts.loads[0].chunk, "spotTrigger");
    EXPECT_EQ(scripts.loads[0].source, "function Obj31_OnEnter() end");
    EXPECT_EQ(spot->GetRemainingFires(), 2);
    EXPECT_TRUE(spot->IsEnabled());
}

TEST_F(SpotTriggerTest, SpotMustLieMoreThanTwentyPixelsInside)
{
    scripts.Define("Obj31_OnEnter");
    struct Case
    {
        const char* name;
        int px;
        bool fires;
    };
    const Case cases[] = {
        {"20 px from the left edge", 20, false},
        {"21 px from the left edge", 21, true},
        {"20 px from the right edge", 1024 - 20, false},
        {"21 px from the right edge", 1024 - 21, true},
        {"off the screen", -300, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scripts.started.clear();
        CSpotTriggerComponent* spot = AddSpot(5, "");
        LookAt(spot, c.px);
        EXPECT_EQ(scripts.StartedNames().size(), c.fires ? 1u : 0u);
        EXPECT_EQ(spot->IsInView(), c.fires);
    }
}

TEST_F(SpotTriggerTest, FireCountEndsTheTriggerOnItsLastEntry)
{
    scripts.Define("Obj31_OnEnter");
    scripts.Define("Obj31_OnExit");
    CSpotTriggerComponent* spot = AddSpot(3, "");
    for (int visit = 0; visit < 4; ++visit)
    {
        LookAt(spot, 512);
        LookAt(spot, 512); // staying in view runs nothing
        LookAt(spot, 0);
    }
    // Three entries, two exits: the third entry switched the trigger off before its exit.
    EXPECT_EQ(scripts.StartedNames(),
              (std::vector<std::string>{"Obj31_OnEnter", "Obj31_OnExit", "Obj31_OnEnter", "Obj31_OnExit",
                                        "Obj31_OnEnter"}));
    EXPECT_FALSE(spot->IsEnabled());

    // A reset turns it on again with no fires left: it fires once more and stops.
    spot->ResetComponent();
    scripts.started.clear();
    LookAt(spot, 512);
    LookAt(spot, 0);
    LookAt(spot, 512);
    EXPECT_EQ(scripts.StartedNames(), (std::vector<std::string>{"Obj31_OnEnter"}));
    EXPECT_FALSE(spot->IsEnabled());

    // A fire count of 0 fires once as well.
    scripts.started.clear();
    CSpotTriggerComponent* once = AddSpot(0, "");
    LookAt(once, 512);
    EXPECT_FALSE(once->IsEnabled());
    EXPECT_EQ(scripts.started.size(), 1u);
}

TEST_F(SpotTriggerTest, LowestFireCountFiresOnceOnEveryVisitAfterAReset)
{
    // A record's fire count may be the lowest int32: counting it down must not wrap around.
    scripts.Define("Obj31_OnEnter");
    CSpotTriggerComponent* spot = AddSpot(std::numeric_limits<std::int32_t>::min(), "");
    LookAt(spot, 512);
    EXPECT_FALSE(spot->IsEnabled());
    EXPECT_LE(spot->GetRemainingFires(), 0);
    spot->ResetComponent();
    LookAt(spot, 0);
    LookAt(spot, 512);
    EXPECT_FALSE(spot->IsEnabled());
    EXPECT_LE(spot->GetRemainingFires(), 0);
    EXPECT_EQ(scripts.StartedNames(), (std::vector<std::string>{"Obj31_OnEnter", "Obj31_OnEnter"}));
}

TEST_F(SpotTriggerTest, BehindTheCameraOrWithoutOneIsOutOfView)
{
    scripts.Define("Obj31_OnEnter");
    scripts.Define("Obj31_OnExit");
    CSpotTriggerComponent* spot = AddSpot(5, "");
    LookAt(spot, 512);
    // Turning away: the spot now lies behind the camera, where it would project back onto the
    // screen's middle.
    LookAt(spot, 512, -1.0f);
    LookAt(spot, 512, -1.0f);
    EXPECT_EQ(scripts.StartedNames(), (std::vector<std::string>{"Obj31_OnEnter", "Obj31_OnExit"}));

    scripts.started.clear();
    camera.active = false;
    LookAt(spot, 512);
    EXPECT_TRUE(scripts.started.empty());

    // A trigger without an exit handler only runs its entry.
    camera.active = true;
    CGameObject* other = MakeObject(32, {0, 0, 1});
    scripts.Define("Obj32_OnEnter");
    auto* lone = new CSpotTriggerComponent(other);
    auto stream = StreamOf(lvc::SpotTriggerRecordBytes(5, ""));
    lone->Load(stream.get());
    other->AddComponent(lone);
    lone->Init();
    lone->Update(33);
    other->SetPosition(vector3df(0, 0, -1));
    lone->Update(33);
    EXPECT_EQ(scripts.StartedNames(), (std::vector<std::string>{"Obj32_OnEnter"}));
    delete other;
}

TEST_F(SpotTriggerTest, DamagedRecordLeavesAQuietTrigger)
{
    scripts.Define("Obj31_OnEnter");
    testsupport::GolBytes cut;
    cut.Int(0).Int(3).Short(500); // a string running past the end
    auto* spot = new CSpotTriggerComponent(object);
    auto stream = StreamOf(cut);
    spot->Load(stream.get());
    object->AddComponent(spot);
    spot->Init();
    EXPECT_EQ(spot->GetRecord(), nullptr);
    EXPECT_TRUE(scripts.loads.empty());
    LookAt(spot, 512);
    EXPECT_TRUE(scripts.started.empty());
}

/// A level with one zone of objectives and a player at the origin.
class ObjectiveTest : public ::testing::Test
{
protected:
    class ZonedLevel : public CLevel
    {
    public:
        ZonedLevel() { m_zonesManager = new CZonesManager(); }
        CZonesManager& zones() { return *m_zonesManager; }
    };

    ObjectiveTest()
    {
        level.SetPlayer(MakeObject(0, {0, 0, 0}));
        zone = new CZone();
        level.zones().AddZone(zone);
    }

    /// An object with an objective of `radius` placed at `position`, in the zone.
    CPlayerObjectiveComponent* AddObjective(int id, const vector3df& position, bool current, int next,
                                            float radius)
    {
        CGameObject* object = MakeObject(id, position);
        auto* objective = new CPlayerObjectiveComponent(object);
        auto stream = StreamOf(lvc::PlayerObjectiveRecordBytes(current, next, radius));
        objective->Load(stream.get());
        object->AddComponent(objective);
        zone->AddObject(object);
        zone->UpdateAddRemoveLists();
        objective->Init();
        return objective;
    }

    FakeHud hud;
    FakePlayers players;
    ZonedLevel level;
    CZone* zone = nullptr;
};

TEST_F(ObjectiveTest, ReachingTheRadiusHandsTheMarkerAlongTheChain)
{
    CPlayerObjectiveComponent* first = AddObjective(51, {100, 0, 0}, true, 52, 50.0f);
    CPlayerObjectiveComponent* second = AddObjective(52, {300, 0, 0}, false, 0, 10.0f);
    EXPECT_TRUE(first->IsCurrent());
    EXPECT_EQ(hud.target, vector3df(100, 0, 0));
    EXPECT_EQ(players.currentObjectiveId, 51);
    EXPECT_TRUE(hud.radarObjective);

    struct Step
    {
        const char* name;
        vector3df player;
        bool firstCurrent;
        bool secondCurrent;
        int objectiveId;
        bool radar;
    };
    const Step steps[] = {
        {"just outside the first radius", {49.9f, 0, 0}, true, false, 51, true},
        // The second is not current: standing on it attains nothing.
        {"on the second, too early", {300, 0, 0}, true, false, 51, true},
        {"exactly at the first radius", {100, 50, 0}, false, true, 52, true},
        {"exactly at the second radius", {310, 0, 0}, false, false, 52, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        level.GetPlayer()->SetPosition(step.player);
        first->Update(33);
        second->Update(33);
        EXPECT_EQ(first->IsCurrent(), step.firstCurrent);
        EXPECT_EQ(second->IsCurrent(), step.secondCurrent);
        EXPECT_EQ(players.currentObjectiveId, step.objectiveId);
        EXPECT_EQ(hud.radarObjective, step.radar);
    }
    // The last objective leaves the HUD's target where it was.
    EXPECT_EQ(hud.target, vector3df(300, 0, 0));
}

TEST_F(ObjectiveTest, BrokenChainKeepsThePresentObjective)
{
    CPlayerObjectiveComponent* missingNext = AddObjective(61, {0, 0, 0}, true, 999, 5.0f);
    CGameObject* plain = MakeObject(62, {0, 0, 0});
    zone->AddObject(plain);
    zone->UpdateAddRemoveLists();
    CPlayerObjectiveComponent* plainNext = AddObjective(63, {0, 0, 0}, true, 62, 5.0f);
    missingNext->Update(33);
    plainNext->Update(33);
    EXPECT_TRUE(missingNext->IsCurrent());
    EXPECT_TRUE(plainNext->IsCurrent());
}

TEST_F(ObjectiveTest, WithoutHudAttainingOnlyClearsTheFlag)
{
    CPlayerObjectiveComponent* objective = AddObjective(71, {0, 0, 0}, true, 0, 5.0f);
    ASSERT_TRUE(objective->IsCurrent());
    hud.hasHud = false;
    hud.radarObjective = true;
    objective->Update(33);
    EXPECT_FALSE(objective->IsCurrent());
    EXPECT_TRUE(hud.radarObjective);

    // Without a HUD, nothing becomes current.
    CPlayerObjectiveComponent* later = AddObjective(72, {0, 0, 0}, true, 0, 5.0f);
    EXPECT_FALSE(later->IsCurrent());
}

TEST_F(ObjectiveTest, CheckpointRestoresTheMarkers)
{
    CPlayerObjectiveComponent* objective = AddObjective(81, {40, 0, 0}, false, 0, 5.0f);
    objective->SetAsCurrentObjective();
    CMemoryStream saved(8);
    objective->SaveSave(&saved);
    ASSERT_EQ(saved.GetSize(), 2);
    EXPECT_EQ(saved.GetBuffer()[0], 0); // done
    EXPECT_EQ(saved.GetBuffer()[1], 1); // current

    // A fresh level state: another objective is current, then the checkpoint is read back.
    AddObjective(82, {-40, 0, 0}, true, 0, 5.0f);
    CPlayerObjectiveComponent* restored = AddObjective(81, {40, 0, 0}, false, 0, 5.0f);
    hud.radarObjective = false;
    saved.SetPos(0);
    restored->SaveLoad(&saved);
    EXPECT_TRUE(restored->IsCurrent());
    EXPECT_EQ(hud.target, vector3df(40, 0, 0));
    EXPECT_EQ(players.currentObjectiveId, 81);
    EXPECT_TRUE(hud.radarObjective);

    // A done objective never checks the player again.
    const unsigned char doneAndCurrent[] = {1, 1};
    CMemoryStream done(doneAndCurrent, 2, false);
    restored->SaveLoad(&done);
    level.GetPlayer()->SetPosition(vector3df(40, 0, 0));
    restored->Update(33);
    EXPECT_TRUE(restored->IsDone());
    EXPECT_TRUE(restored->IsCurrent());
}

} // namespace
