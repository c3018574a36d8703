/*
 * Plays cinematic records against a level and checks what they do to objects, cameras, scripts and
 * the player. A test describes a record in plain structs; it is written to bytes, loaded and
 * initialised by the component, started with Enable and then driven by Update with hand-picked
 * milliseconds, after which positions, Lua globals or counters are read back. The fixture's
 * members replace global services as they are made, so their order of declaration matters. Objects
 * named by a record have to be in the level before the component is initialised. A time of −1
 * stands for a cinematic that is not playing.
 */
#include "tests/support/services/CNullPlayerServices.h"
#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/SCamera.h"
#include "engine/io/CMemoryStream.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "engine/scene/CCameraSceneNode.h"
#include "game/fx/CCinematicComponent.h"
#include "game/fx/CDecalComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/FxComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentCinematic.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/script/CLuaScriptManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/game/objects/ObjectFakes.h"
#include "tools/gol/CinematicRecordWriter.h"
#include "tools/gol/DecalRecordWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

/// Objects by level id.
class TestLevel : public ILevelServices
{
public:
    TestLevel() { ILevelServices::Set(this); }
    ~TestLevel() override { ILevelServices::Set(nullptr); }

    IZone* FindZone(int) override { return nullptr; }
    CGameObject* FindObject(int id) override
    {
        auto it = m_objects.find(id);
        return it != m_objects.end() ? it->second.get() : nullptr;
    }
    bool CollisionCheck(const vector3df&, IZone*, const vector3df&, vector3df&) override { return false; }
    void StartFlash(int) override {}
    int getLightsCount() override { return 0; }
    bool getLight(int, SLight&) override { return false; }
    vector3df GenDirectionToSun() override { return DefaultDirectionToSun(); }
    float GetFadeNear() override { return kDefaultFadeNear; }
    float GetFadeFar() override { return kDefaultFadeFar; }
    bool GetPostEffectsScreen(vitrel::video::ITexture*&, vitrel::core::vector2d<float>&) override
    {
        return false;
    }

    // Makes the object and lists it in the zone. An id already present is replaced and its old
    // object destroyed, so a pointer from an earlier Add with that id is dead. The table tests use
    // this: they add object 7 afresh in each round, after the previous round's cinematic is gone.
    CGameObject* Add(int id, const vector3df& position = vector3df(0, 0, 0))
    {
        auto object = std::make_unique<CGameObject>(1);
        auto* base = new CComponentBase();
        base->m_id = id;
        base->m_position = position;
        base->m_scale = vector3df(1, 1, 1);
        base->m_visible = true;
        object->InitComponentBase(base, true);
        CGameObject* raw = object.get();
        auto replaced = m_objects.find(id);
        // The zone has to let go of the old object first, because the map assignment below
        // destroys it.
        if (replaced != m_objects.end() && m_zone != nullptr)
            m_zone->RemoveObject(replaced->second.get());
        m_objects[id] = std::move(object);
        // The zones manager finds objects through its zones: the zone lists them, this level
        // owns them.
        if (m_zone != nullptr)
        {
            m_zone->AddObject(raw);
            m_zone->UpdateAddRemoveLists();
        }
        return raw;
    }

    std::map<int, std::unique_ptr<CGameObject>> m_objects;
    CZone* m_zone = nullptr;
};

/// The player services of the player library, with the cinematic starts and ends counted on the
/// way through.
class CountingPlayer : public CNullPlayerServices
{
public:
    // The initialiser reads the installed services before the body replaces them. Swapped, m_real
    // would be this object and the forwarding calls would recurse without end.
    CountingPlayer() : m_real(Get()) { Set(this); }
    ~CountingPlayer() override { Set(m_real); }

    void StartCinematic(CGameObject* player, const vector3df& lookAt, float parameter) override
    {
        ++m_starts;
        m_parameter = parameter;
        m_real->StartCinematic(player, lookAt, parameter);
    }
    void EndCinematic(CGameObject* player) override
    {
        ++m_ends;
        m_real->EndCinematic(player);
    }

    // These calls pass straight through. A service without an override here would be answered by
    // the null base class and not by m_real, so a method added to the interface needs its forward
    // too.
    bool ReadPlayer(CGameObject* o, SPlayerView& out) override { return m_real->ReadPlayer(o, out); }
    bool IsWatchingCinematic(CGameObject* o) override { return m_real->IsWatchingCinematic(o); }
    bool IsCurrentWeaponSniper(CGameObject* o) override { return m_real->IsCurrentWeaponSniper(o); }
    bool HasAnimationComponent(CGameObject* o) override { return m_real->HasAnimationComponent(o); }
    bool HasAnimator(CGameObject* o) override { return m_real->HasAnimator(o); }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject* o) override
    {
        return m_real->GetAnimationEventListeners(o);
    }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject* o) override
    {
        return m_real->GetAnimationSecondEventListeners(o);
    }
    int GetAnimationIdFromName(CGameObject* o, const char* name) override
    {
        return m_real->GetAnimationIdFromName(o, name);
    }
    void PlayAnimation(CGameObject* o, int id) override { m_real->PlayAnimation(o, id); }
    bool GetCurrentAnimation(CGameObject* o, SAnimationState& out) override
    {
        return m_real->GetCurrentAnimation(o, out);
    }
    void SetCurrentAnimationLoop(CGameObject* o, bool loop) override
    {
        m_real->SetCurrentAnimationLoop(o, loop);
    }
    void SetCurrentAnimationSpeed(CGameObject* o, float speed) override
    {
        m_real->SetCurrentAnimationSpeed(o, speed);
    }
    void SetCurrentAnimationPosition(CGameObject* o, int ms) override
    {
        m_real->SetCurrentAnimationPosition(o, ms);
    }

    IPlayerServices* m_real;
    int m_starts = 0;
    int m_ends = 0;
    // Starts at −1, which tells a call never made from a parameter of 0 or 1.
    float m_parameter = -1.0f;
};

/// An animation component with clips "run" (id 0, 500 ms) and "walk" (id 1, 1000 ms), added to
/// `object`.
CAnimationComponent* AddClips(CGameObject* object)
{
    auto* animation = new CAnimationComponent(object);
    // Ids follow the order of these calls: a clip added ahead of "walk" would change its id 1,
    // which the animation event test expects.
    animation->AddClip("run", 500);
    animation->AddClip("walk", 1000);
    object->AddComponent(animation);
    return animation;
}

// A level with one zone and an owner object, plus Lua and counted player services. Members are
// built in declaration order and destroyed in reverse, so m_player wraps the services last and
// gives them back first.
class CinematicComponentTest : public ::testing::Test
{
protected:
    // Part of the tests' expectations: the Lua event functions are named after it (Obj100_…) and
    // the log line about a damaged record quotes it.
    static constexpr int kOwnerId = 100;

    void SetUp() override
    {
        m_level.m_zone = new CZone;
        m_zones.AddZone(m_level.m_zone);
        m_owner = m_level.Add(kOwnerId);
    }
    // m_zones is declared after m_level and so destroyed before it, while the objects are still
    // alive; the zone must by then hold none of them.
    void TearDown() override
    {
        // The objects are the level's: the zone lets go of them before it is deleted.
        for (CGameObject* object : m_level.m_zone->GetObjects())
            m_level.m_zone->RemoveObject(object);
        m_level.m_zone->UpdateAddRemoveLists();
    }

    // Takes the record through its written bytes, so loading is covered as well. Once Load and
    // Init have run, in this order, the component holds pointers to the objects its record names,
    // so the level must contain them by then. The bytes and the stream end with this call, so the
    // component may keep nothing that points into them.
    std::unique_ptr<CCinematicComponent> Make(const CinematicRecord& record)
    {
        const std::vector<std::uint8_t> bytes = record.Write().Data();
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        auto component = std::make_unique<CCinematicComponent>(m_owner);
        component->Load(&stream);
        component->Init();
        return component;
    }

    // Reads a Lua global as a number. A global never set is nil and comes back as −999, so it
    // cannot be mistaken for a counter at 0. Clearing the stack keeps repeated calls from filling
    // it.
    double Global(const char* name)
    {
        lua_State* L = m_lua.GetState();
        lua_getglobal(L, name);
        const double value = lua_isnil(L, -1) ? -999.0 : lua_tonumber(L, -1);
        lua_settop(L, 0);
        return value;
    }

    /// A record of `length` ms at `speed` moving object 7 along x from 0 to 100 over the length.
    static CinematicRecord Mover(int length, float speed)
    {
        CinematicRecord record;
        record.length = length;
        record.speed = speed;
        CinematicObject object;
        object.id = 7;
        CinematicPosKey from;
        CinematicPosKey to;
        to.offset = {100, 0, 0};
        // The last key lies at the length, so x is 100 · t / length: with a length of 1000, time
        // 250 gives x 25. The first key is left at its defaults.
        to.time = length;
        object.positions = {{"x", {from, to}}};
        record.objects = {object};
        return record;
    }

    // The level object first: it installs itself as the level's services, which the test level
    // then replaces for the test.
    CLevel m_cLevel;
    TestLevel m_level;
    CZonesManager m_zones;
    CLuaScriptManager m_lua;
    CountingPlayer m_player;
    CGameObject* m_owner = nullptr;
};

} // namespace

TEST_F(CinematicComponentTest, MakersBuildDecalsAndCinematics)
{
    FX_RegisterComponents();
    std::unique_ptr<IComponent> decal(CComponentFactory::CreateComponent(31, m_owner, nullptr));
    std::unique_ptr<IComponent> cinematic(CComponentFactory::CreateComponent(41, m_owner, nullptr));
    EXPECT_NE(dynamic_cast<CDecalComponent*>(decal.get()), nullptr);
    EXPECT_NE(dynamic_cast<CCinematicComponent*>(cinematic.get()), nullptr);
}

// The two arguments of Enable act apart: the first shows or hides the owner and the record's
// objects, the second says whether the timeline starts or stops with it. Shown but not playing,
// the mover stays at x 0, where a running timeline would have it at 50 after 500 ms.
TEST_F(CinematicComponentTest, WithoutPlayAtStartTheObjectsStartHiddenAndEnableShowsWithoutPlaying)
{
    CGameObject* actor = m_level.Add(7);
    auto cinematic = Make(Mover(1000, 1.0f));
    EXPECT_FALSE(m_owner->IsEnabled());
    EXPECT_FALSE(actor->IsEnabled());
    cinematic->Enable(true, false);
    EXPECT_TRUE(m_owner->IsEnabled());
    EXPECT_TRUE(actor->IsEnabled());
    cinematic->Update(500);
    EXPECT_EQ(actor->GetPosition(), vector3df(0, 0, 0)) << "the timeline does not run";
    cinematic->Enable(false, false);
    EXPECT_FALSE(actor->IsEnabled());
}

// Each update adds the step times the speed to the time. At speed 2 the steps 100, 200 and 200
// give 200, 600 and 1000, and reaching the length exactly already ends it. At speed −1 the time
// runs 1000, 750, 250 and ends below 0. At speed 0.5 a step of 3 adds 1.5, cut to 1, so two steps
// give x 0.2 and not 0.3.
TEST_F(CinematicComponentTest, SpeedAndDirection)
{
    struct Case
    {
        const char* what;
        float speed;
        int startTime;
        std::vector<int> steps;
        std::vector<float> xs; ///< object x after each step; < 0: the cinematic has ended
    };
    const Case cases[] = {
        {"speed 1", 1.0f, 0, {250, 500, 300}, {25, 75, -1}},
        {"speed 2 plays twice as fast", 2.0f, 0, {100, 200, 200}, {20, 60, -1}},
        {"speed -1 plays backwards from the length", -1.0f, 1000, {250, 500, 300}, {75, 25, -1}},
        {"speed 0.5 truncates each step", 0.5f, 0, {3, 3}, {0.1f, 0.2f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameObject* actor = m_level.Add(7);
        auto cinematic = Make(Mover(1000, c.speed));
        cinematic->Enable(true, true);
        EXPECT_EQ(cinematic->GetTime(), c.startTime);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            cinematic->Update(c.steps[i]);
            if (c.xs[i] < 0)
            {
                EXPECT_EQ(cinematic->GetTime(), -1);
                EXPECT_FALSE(actor->IsEnabled());
            }
            else
                EXPECT_NEAR(actor->GetPosition().X, c.xs[i], 1e-4f) << "step " << i;
        }
    }
}

// A fired flag keeps an event from firing twice in one pass, and the wrap of a loop clears the
// flags. The time goes 0, 1, 601, then 1101 wrapped to 101, 102, and 1102 wrapped to 102. In the
// two wrapping frames the late events fire before the wrap; the event at 0 has to wait for the
// frame after it.
TEST_F(CinematicComponentTest, ScriptEventsFireOncePerPassWithTheirActor)
{
    m_level.Add(7);
    CinematicRecord record = Mover(1000, 1.0f);
    record.loop = true;
    // Function names carry the owner's id, then the track index and the event index: both events
    // are in track 0, so they end in _0_0 and _0_1. The name for an object's event has one more
    // index.
    record.scriptTracks = {
        {{0, "function Obj100_0_0_OnScriptEvent() own = (own or 0) + 1; ownActor = CurrentActor end"},
         {900, "function Obj100_0_1_OnScriptEvent() late = (late or 0) + 1 end"}}};
    record.objects[0].scripts = {
        {{500,
          "function Obj100_0_0_0_OnScriptEvent() actor = (actor or 0) + 1; actorId = CurrentActor end"}}};
    auto cinematic = Make(record);
    ASSERT_EQ(cinematic->GetScriptEvents().size(), 3u);

    cinematic->Enable(true, true);
    cinematic->Update(0);
    EXPECT_EQ(Global("own"), -999.0) << "an event at 0 never fires at time 0";
    cinematic->Update(1);
    EXPECT_EQ(Global("own"), 1.0) << "it fires at the first time above 0";
    EXPECT_EQ(Global("ownActor"), -1.0);
    cinematic->Update(600);
    EXPECT_EQ(Global("actor"), 1.0);
    EXPECT_EQ(Global("actorId"), 7.0) << "an object's event runs with that object as the actor";
    EXPECT_EQ(CLuaScriptManager::m_currentObjectPtr, cinematic.get());
    EXPECT_EQ(CLuaScriptManager::m_currentObjectType, -1);
    // From 601 to 1101: the event at 900 fires in the frame of the wrap, then the wrap clears
    // every fired flag.
    cinematic->Update(500);
    EXPECT_EQ(Global("late"), 1.0);
    EXPECT_EQ(cinematic->GetTime(), 101);
    cinematic->Update(1);
    EXPECT_EQ(Global("own"), 2.0) << "the second pass fires again";
    cinematic->Update(1000);
    EXPECT_EQ(Global("actor"), 2.0);
    EXPECT_EQ(Global("late"), 2.0);
    EXPECT_EQ(Global("own"), 2.0);
}

// A stand-in for the script function that ends a cinematic object.
static CCinematicComponent* s_endTarget = nullptr;
// Lua takes a plain C function, which cannot capture the test's cinematic; it travels through
// s_endTarget, to be set before the first Update that may call this. The returned 0 is the number
// of results left for Lua.
static int EndTarget(lua_State*)
{
    s_endTarget->Enable(false, true);
    return 0;
}

// Both events at 300 fall due in the step from 250 to 500. The first one ends the cinematic from
// inside the update, and the update must bear this: it goes on to the second event and to the
// placement, now with time −1. The fired marks are set after the call, so they outlast the end and
// hold for the next start.
TEST_F(CinematicComponentTest, AScriptEventThatEndsTheCinematicLetsItsFrameRunOn)
{
    CGameObject* actor = m_level.Add(7);
    m_lua.RegisterCFunction("EndIt", &EndTarget);
    CinematicRecord record = Mover(1000, 1.0f);
    record.scriptTracks = {{{300, "function Obj100_0_0_OnScriptEvent() ends = (ends or 0) + 1; EndIt() end"},
                            {300, "function Obj100_0_1_OnScriptEvent() after = (after or 0) + 1 end"}}};
    auto cinematic = Make(record);
    s_endTarget = cinematic.get();
    cinematic->Enable(true, true);
    cinematic->Update(250);
    EXPECT_NEAR(actor->GetPosition().X, 25.0f, 1e-4f);
    cinematic->Update(250);
    EXPECT_EQ(Global("ends"), 1.0);
    EXPECT_EQ(Global("after"), 1.0)
        << "the event after the one that ended the cinematic fires in the same frame";
    EXPECT_EQ(cinematic->GetTime(), -1);
    EXPECT_FALSE(actor->IsEnabled());
    EXPECT_NEAR(actor->GetPosition().X, 0.0f, 1e-4f) << "the frame goes on at time -1: the initial placement";
    for (const auto& event : cinematic->GetScriptEvents())
        EXPECT_TRUE(event.m_fired) << "marked after the function ended the cinematic";

    // Started again without a new end or wrap: the events of the last pass stay fired.
    cinematic->Enable(true, true);
    cinematic->Update(500);
    EXPECT_EQ(Global("ends"), 1.0);
    EXPECT_EQ(Global("after"), 1.0);
    EXPECT_NEAR(actor->GetPosition().X, 50.0f, 1e-4f) << "so the replay plays on";
}

// 999 is reached by the wrap, −1 + 1000, but it is also what a plain backwards step from 1000
// gives. The time therefore does not show that the cinematic ended; the disabled actor and
// component do.
TEST_F(CinematicComponentTest, AScriptEventThatEndsALoopingBackwardsCinematicWrapsOnce)
{
    CGameObject* actor = m_level.Add(7);
    m_lua.RegisterCFunction("EndIt", &EndTarget);
    CinematicRecord record = Mover(1000, -1.0f);
    record.loop = true;
    // Backwards from 1000, an event at 0 fires in the first frame.
    record.scriptTracks = {{{0, "function Obj100_0_0_OnScriptEvent() EndIt() end"}}};
    auto cinematic = Make(record);
    s_endTarget = cinematic.get();
    cinematic->Enable(true, true);
    cinematic->Update(1);
    // The end sets the time to -1, which the looping backwards timeline wraps to 999 once.
    EXPECT_EQ(cinematic->GetTime(), 999);
    EXPECT_NEAR(actor->GetPosition().X, 99.9f, 1e-3f);
    EXPECT_FALSE(actor->IsEnabled());
    EXPECT_FALSE(cinematic->IsEnabled()) << "the owner updates it no further";
}

// The first end drops the cutscene state, so the second Enable(false, true) has nothing to hand
// back and the player's end count stays at 1. A restart does not count as a cutscene either and
// leaves the starts at 1; ReInit brings the state back from the record.
TEST_F(CinematicComponentTest, ACutsceneEndedTwiceEndsCinematicModeOnce)
{
    CinematicRecord record = Mover(100, 1.0f);
    record.noCutscene = false;
    record.startParameter = true;
    m_level.Add(7);
    auto cinematic = Make(record);
    EXPECT_TRUE(cinematic->IsCutscene());
    cinematic->Enable(true, true);
    EXPECT_EQ(m_player.m_starts, 1);
    EXPECT_EQ(m_player.m_parameter, 1.0f);
    cinematic->Update(200);
    EXPECT_EQ(m_player.m_ends, 1);
    cinematic->Enable(false, true);
    EXPECT_EQ(m_player.m_ends, 1);
    EXPECT_FALSE(cinematic->IsCutscene()) << "started again it plays as an in-game animation";
    cinematic->Enable(true, true);
    EXPECT_EQ(m_player.m_starts, 1);
    cinematic->ReInit();
    EXPECT_TRUE(cinematic->IsCutscene()) << "until the record's flag is read again";
}

// Play at start wins over the cutscene flag: although noCutscene is false, the component does not
// count as a cutscene. Make alone starts it, with no call to Enable, so the time is 0 at once and
// 500 ms give x 50.
TEST_F(CinematicComponentTest, PlayAtStartRunsFromInitialisationAsAnInGameAnimation)
{
    CGameObject* actor = m_level.Add(7);
    CinematicRecord record = Mover(1000, 1.0f);
    record.playAtStart = true;
    record.noCutscene = false;
    auto cinematic = Make(record);
    EXPECT_TRUE(actor->IsEnabled());
    EXPECT_EQ(cinematic->GetTime(), 0);
    EXPECT_FALSE(cinematic->IsCutscene());
    cinematic->Update(500);
    EXPECT_NEAR(actor->GetPosition().X, 50.0f, 1e-4f);
}

// Position tracks are averaged and added to the start position: (100, 40, 0) and an empty track
// give (50, 20, 0), plus (10, 20, 30) makes (60, 40, 30). Scale tracks multiply with the start
// scale 2, so x is 2 · 1.5 · 3 = 9. The rotation runs from no turn at time 0 to its only key at
// 1000.
TEST_F(CinematicComponentTest, TracksCombinePerObject)
{
    CGameObject* actor = m_level.Add(7, vector3df(10, 20, 30));
    actor->SetScale(vector3df(2, 2, 2));
    CinematicRecord record;
    record.length = 1000;
    CinematicObject object;
    object.id = 7;
    CinematicPosKey key;
    key.offset = {100, 40, 0};
    key.time = 0;
    // A track without keys still counts in the average.
    object.positions = {{"moves", {key}}, {"still", {}}};
    CinematicScaleKey half;
    half.factors = {2, 3, 4};
    half.time = 500;
    CinematicScaleKey triple;
    triple.factors = {3, 1, 1};
    object.scales = {{"a", {half}}, {"b", {triple}}};
    CinematicRotKey yaw;
    yaw.rotation = {0, 0, 90};
    yaw.time = 1000;
    object.rotations = {{"r", {yaw}}};
    record.objects = {object};
    auto cinematic = Make(record);
    cinematic->Enable(true, true);
    cinematic->Update(250);
    EXPECT_EQ(actor->GetPosition(), vector3df(60, 40, 30));
    // Scale track a is halfway from (1, 1, 1) to (2, 3, 4); track b holds (3, 1, 1).
    EXPECT_EQ(actor->GetScale(), vector3df(2 * 1.5f * 3, 2 * 2.0f, 2 * 2.5f));
    vitrel::core::quaternion rotation;
    actor->GetQuaternionRotation(rotation);
    const vitrel::core::quaternion expected =
        GetInterpolatedRotation(vector3df(0, 0, 0), vector3df(0, 0, 90), 0, 1000, 250);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared: 1 means equal.
    EXPECT_NEAR(std::fabs(rotation.dotProduct(expected)), 1.0f, 1e-4f) << "a quarter of the turn";
}

namespace
{

/// The Hamilton product a ⊗ b (w the real part), written out by hand.
vitrel::core::quaternion Hamilton(const vitrel::core::quaternion& a, const vitrel::core::quaternion& b)
{
    return vitrel::core::quaternion(
        a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y, a.W * b.Y + a.Y * b.W + a.Z * b.X - a.X * b.Z,
        a.W * b.Z + a.Z * b.W + a.X * b.Y - a.Y * b.X, a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z);
}

} // namespace

// Two tracks on an unturned object and one track on an object already turned by the first must end
// in the same rotation: the start rotation stands on the left and the tracks follow in the order
// of the record.
TEST_F(CinematicComponentTest, RotationTracksComposeAfterTheInitialRotationInTrackOrder)
{
    // Quarter turns about x and about z do not commute, so only initial ⊗ q1 ⊗ q2 matches.
    const vector3df quarterX(90, 0, 0);
    const vector3df quarterZ(0, 0, 90);
    const vitrel::core::quaternion qx = CinematicEulerToQuaternion(quarterX);
    const vitrel::core::quaternion qz = CinematicEulerToQuaternion(quarterZ);
    // Makes sure that the order shows: for two quarter turns about different axes the two products
    // have a dot product of size 0.5, far from the 1 of equal rotations.
    ASSERT_LT(std::fabs(Hamilton(qx, qz).dotProduct(Hamilton(qz, qx))), 0.9f);
    struct Case
    {
        const char* what;
        bool turnedAtStart;
        std::vector<vector3df> tracks;
        vitrel::core::quaternion expected;
    };
    const Case cases[] = {
        {"two tracks on an unturned object", false, {quarterX, quarterZ}, Hamilton(qx, qz)},
        {"one track on a turned object", true, {quarterZ}, Hamilton(qx, qz)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameObject* actor = m_level.Add(7);
        if (c.turnedAtStart)
            actor->SetRotationQauternion(qx);
        CinematicRecord record;
        record.length = 1000;
        CinematicObject object;
        object.id = 7;
        for (const vector3df& degrees : c.tracks)
        {
            CinematicRotKey key;
            key.rotation = {degrees.X, degrees.Y, degrees.Z};
            object.rotations.push_back({"r", {key}});
        }
        record.objects = {object};
        auto cinematic = Make(record);
        cinematic->Enable(true, true);
        cinematic->Update(100);
        vitrel::core::quaternion rotation;
        actor->GetQuaternionRotation(rotation);
        EXPECT_NEAR(std::fabs(rotation.dotProduct(c.expected)), 1.0f, 1e-4f);
    }
}

// The expected position is ((min(t, end) − start) + offset) · |speed|, wrapped into the 1000 ms of
// "walk". The offset is added before the speed applies: (1000 + 100) · 2 = 2200 gives 200, where
// scaling first would give 100. With the negative offset, 100 − 300 = −200 wraps up to 800.
TEST_F(CinematicComponentTest, AnimationEventsSetThePlayPositionInsideTheAnimation)
{
    struct Case
    {
        const char* what;
        int offset;
        float speed;
        int start;
        int end;
        int t;
        int position;
    };
    const Case cases[] = {
        {"running", 0, 1.0f, 0, 5000, 2500, 500},
        {"offset and double speed", 100, 2.0f, 0, 5000, 1000, 200},
        {"held at its end once ended", 0, 1.0f, 0, 300, 900, 300},
        {"negative offset wraps into the animation", -300, 1.0f, 0, 5000, 100, 800},
        {"negative speed uses its size", 0, -1.0f, 100, 5000, 350, 250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameObject* actor = m_level.Add(7);
        CAnimationComponent* animation = AddClips(actor);
        CinematicRecord record;
        record.length = 10000;
        CinematicObject object;
        object.id = 7;
        object.animations = {{"walk", c.offset, c.speed, c.start, c.end}};
        record.objects = {object};
        auto cinematic = Make(record);
        cinematic->Enable(true, true);
        cinematic->Update(c.t);
        const CAnimationComponent::SCurrentAnimation& clip = animation->GetCurrentAnimation();
        EXPECT_EQ(clip.id, 1) << "the actor's clip named by the event plays";
        EXPECT_EQ(clip.speed, c.speed);
        EXPECT_EQ(clip.position, static_cast<float>(c.position)) << "and the pose update leaves it there";
    }
}

// Built by hand and not by Make, because the component has to sit in the second listener list
// before Init runs. Init moves it to the first list.
TEST_F(CinematicComponentTest, ListensToTheOwnersAnimationComponent)
{
    CAnimationComponent* animation = AddClips(m_owner);
    CCinematicComponent stray(m_owner);
    animation->GetSecondEventListeners().AddComponent(&stray);
    CinematicRecord record;
    record.length = 10;
    const std::vector<std::uint8_t> bytes = record.Write().Data();
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    CCinematicComponent cinematic(m_owner);
    cinematic.Load(&stream);
    animation->GetSecondEventListeners().AddComponent(&cinematic);
    cinematic.Init();
    EXPECT_TRUE(animation->GetEventListeners().Contains(&cinematic));
    EXPECT_FALSE(animation->GetSecondEventListeners().Contains(&cinematic));
    // cinematic is a local and ends before the owner's animation component, whose list would
    // otherwise keep a pointer to it.
    animation->GetEventListeners().RemoveComponent(&cinematic);
}

// Covers lengths of 0 or less, speeds beyond any sensible step, ids without an object, and data
// that is cut short or claims too much. The component must end or refuse such records and go on
// answering calls.
TEST_F(CinematicComponentTest, HostileRecordsEndCleanly)
{
    vitrel::test::LogCapture log;
    struct Case
    {
        const char* what;
        int length;
        float speed;
        bool loop;
    };
    // A loop with no positive length has no range to wrap into, so it must end. 3.0e38 · 16 is
    // above the largest float, about 3.4e38, so the step has to be limited before it can become a
    // whole number of milliseconds.
    const Case loops[] = {
        {"looping length 0 forwards", 0, 1.0f, true}, {"looping length 0 backwards", 0, -1.0f, true},
        {"looping negative length", -50, 1.0f, true}, {"looping negative length backwards", -50, -2.0f, true},
        {"huge speed", 1000, 3.0e38f, true},          {"huge negative speed", 1000, -3.0e38f, true},
    };
    for (const Case& c : loops)
    {
        SCOPED_TRACE(c.what);
        CinematicRecord record;
        record.length = c.length;
        record.speed = c.speed;
        record.loop = c.loop;
        auto cinematic = Make(record);
        cinematic->Enable(true, true);
        cinematic->Update(16);
        if (c.length <= 0)
        {
            EXPECT_EQ(cinematic->GetTime(), -1);
        }
        else
        {
            EXPECT_GE(cinematic->GetTime(), 0);
            EXPECT_LT(cinematic->GetTime(), c.length);
        }
    }

    // An id that names no object leaves an empty row that every update skips.
    CGameObject* actor = m_level.Add(7);
    CinematicRecord missing = Mover(1000, 1.0f);
    CinematicObject ghost = missing.objects[0];
    ghost.id = 99;
    ghost.animations = {{"walk", 0, 1.0f, 0, 1000}};
    // Put in front of the valid row, so a loop that stopped at the empty row would leave object 7
    // unmoved.
    missing.objects.insert(missing.objects.begin(), ghost);
    auto cinematic = Make(missing);
    ASSERT_EQ(cinematic->GetAnimatedObjects().size(), 2u);
    EXPECT_EQ(cinematic->GetAnimatedObjects()[0].m_object, nullptr);
    EXPECT_EQ(cinematic->GetAnimatedObjects()[1].m_object, actor);
    cinematic->Enable(true, true);
    cinematic->Update(500);
    EXPECT_NEAR(actor->GetPosition().X, 50.0f, 1e-4f);
    cinematic->Update(600);
    EXPECT_EQ(cinematic->GetTime(), -1);

    // Truncated records and impossible counts give no cinematic.
    const std::vector<std::uint8_t> full = missing.Write().Data();
    std::vector<std::vector<std::uint8_t>> damaged = {
        std::vector<std::uint8_t>(full.begin(), full.end() - 3)};
    GolBytes huge;
    // The data stops right after a count of 268,435,456 entries, so not one of them can be read.
    huge.Int(100)
        .Flag(true)
        .Float(1.0f)
        .Flag(true)
        .Flag(false)
        .Flag(false)
        .Count(0)
        .Count(0)
        .Count(0)
        .Count(0)
        .Count(0x10000000);
    damaged.push_back(huge.Data());
    for (const std::vector<std::uint8_t>& bytes : damaged)
    {
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        CCinematicComponent broken(m_owner);
        broken.Load(&stream);
        broken.Init();
        EXPECT_EQ(broken.GetRecord(), nullptr);
        broken.Enable(true, true);
        broken.Update(100);
        EXPECT_EQ(broken.GetTime(), -1);
        EXPECT_TRUE(broken.GetScriptEvents().empty());
    }
    bool logged = false;
    for (const auto& entry : log.entries)
        logged =
            logged || entry.text.find("CCinematicComponent: object 100: damaged record") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The track's offsets are added to the owner's position (10, 20, 30). At 500 the eye is halfway to
// its key, (50, 0, 25), which gives (60, 20, 55); the look point (0, 50, 0) gives (10, 70, 30).
// From 1000 on the key holds, so 1500 gives (110, 20, 80).
TEST_F(CinematicComponentTest, ACutsceneMovesTheLevelCameraAlongItsFirstCameraTrack)
{
    // The camera object's root node is itself a camera, which the track must leave alone: the
    // look point goes to the object's camera node.
    CGameCamera camera;
    camera.SetSceneNode(new vitrel::scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100)));
    vitrel::collada::CColladaDatabase database;
    vitrel::collada::SCamera cameraRecord{};
    vitrel::collada::CCameraSceneNode cameraNode(database, cameraRecord);
    camera.SetVitrelCamera(&cameraNode);
    m_cLevel.SetGameCamera(&camera);
    m_owner->SetPosition(vector3df(10, 20, 30));
    CinematicRecord record;
    record.length = 2000;
    record.noCutscene = false;
    CinematicCameraKey key;
    key.time = 1000;
    key.eye = {100, 0, 50};
    key.target = {0, 100, 0};
    CinematicCameraKey unused;
    unused.eye = {-1, -1, -1};
    record.cameraTracks = {{"first", {key}}, {"second", {unused}}};
    auto cinematic = Make(record);
    cinematic->Enable(true, true);
    // Before the first key the offsets run from (0, 0, 0) at time 0.
    cinematic->Update(500);
    EXPECT_EQ(camera.GetPosition(), vector3df(60, 20, 55));
    EXPECT_EQ(cameraNode.getTarget(), vector3df(10, 70, 30));
    auto* root = static_cast<vitrel::scene::ICameraSceneNode*>(camera.GetSceneNode());
    EXPECT_EQ(root->getTarget(), vector3df(0, 0, 100));
    cinematic->Update(1000);
    EXPECT_EQ(camera.GetPosition(), vector3df(110, 20, 80)) << "past the last key it holds";
    cinematic->Update(1000);
    EXPECT_EQ(m_player.m_ends, 1);
    // m_cLevel outlives the local camera, so it must not be left pointing at it.
    m_cLevel.SetGameCamera(nullptr);
}

// The start puts the player in the cinematic state, clears the controls and leaves no current
// zone. The end makes the player's zone current, sets the camera state to 0 and returns the player
// to normal, with the cinematic state as the previous one.
TEST_F(CinematicComponentTest, ACutsceneTakesThePlayerOutOfPlayAndItsEndTeleportsIntoTheCameraTargetsZone)
{
    // The zones manager takes only level zones: an empty one stands in (the player leaves it at the end).
    CZone zone;
    CGameObject* player = m_level.Add(1);
    auto* playerComponent = new PlayerComponent(player);
    player->AddComponent(playerComponent);
    // Not the fixture's zone, so finding it as the current one shows that it was taken from the
    // player.
    player->SetZone(&zone);
    playerComponent->moveX = 30.0f;
    playerComponent->aimYawOffset = 40.0f;
    m_cLevel.SetPlayer(player);
    CGameCamera camera;
    camera.SetSceneNode(new vitrel::scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100)));
    camera.setTarget(player, 0.0f, 150.0f, vector3df(0, 0, 1));
    m_cLevel.SetGameCamera(&camera);

    CinematicRecord record = Mover(100, 1.0f);
    record.noCutscene = false;
    m_level.Add(7);
    auto cinematic = Make(record);
    cinematic->Enable(true, true);
    EXPECT_TRUE(playerComponent->watchingCinematic);
    EXPECT_EQ(playerComponent->state, PlayerComponent::PLAYER_STATE_CINEMATIC);
    EXPECT_EQ(playerComponent->moveX, 0.0f) << "the controls are reset";
    EXPECT_EQ(m_zones.GetCurrentZone(), nullptr);

    cinematic->Update(200);
    EXPECT_EQ(cinematic->GetTime(), -1);
    EXPECT_EQ(m_zones.GetCurrentZone(), &zone) << "visibility starts again from the player's zone";
    EXPECT_EQ(camera.GetCameraState(), 0);
    EXPECT_FALSE(playerComponent->watchingCinematic);
    EXPECT_EQ(playerComponent->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_EQ(playerComponent->previousState, PlayerComponent::PLAYER_STATE_CINEMATIC);
    EXPECT_EQ(playerComponent->aimYawOffset, 0.0f);
    // The level and the player outlive this test's local camera and zone, so their pointers are
    // cleared before the locals end.
    m_cLevel.SetGameCamera(nullptr);
    m_cLevel.SetPlayer(nullptr);
    player->SetZone(nullptr);
}

// Builds a library with one template, loads it and creates an object from it with per-instance
// data. A component marked fixed takes the template's record; the others are read again from the
// instance stream, in template order, so the stream holds a placement and a cinematic but nothing
// for the decal.
TEST_F(CinematicComponentTest, ObjectsOfTheLibraryGetDecalsAndCinematics)
{
    FX_RegisterComponents();
    DecalRecord decal;
    decal.startScale = 0.5f;
    decal.targetScaleMin = 3.0f;
    decal.targetScaleMax = 3.0f;
    decal.growTimeMin = 100;
    decal.growTimeMax = 100;
    GolTemplate entry;
    entry.id = 500;
    entry.name = "cutscene";
    // Every component has a template record; those not fixed are read again per object.
    GolBytes base;
    base.Int(0).Vec3(0, 0, 0).Vec3(0, 0, 0).Vec3(1, 1, 1).Flag(true);
    CinematicRecord shared;
    // Differs from the 800 of the instance, so the length read back tells which record was used.
    shared.length = 5;
    entry.components = {{0, false, base}, {31, true, decal.Write()}, {41, false, shared.Write()}};
    GolLibraryWriter writer;
    writer.Add(entry);
    const std::vector<std::uint8_t> library = writer.Write();
    CMemoryStream libraryStream(library.data(), static_cast<unsigned>(library.size()), false);
    CGameObjectManager manager(nullptr);
    ASSERT_TRUE(manager.Load(&libraryStream));

    // The level's per-instance data: the placement, then the cinematic's own record.
    GolBytes instance;
    instance.Int(55).Vec3(1, 2, 3).Vec3(0, 0, 0).Vec3(1, 1, 1).Flag(true);
    instance.Append(Mover(800, 1.0f).Write());
    vitrel::test::LogCapture log;
    CMemoryStream stream(instance.Data().data(), static_cast<unsigned>(instance.Size()), false);
    std::unique_ptr<CGameObject> object(manager.CreateObject(500, &stream, nullptr));
    ASSERT_NE(object, nullptr);
    // Read to the last byte: a component that took too much or too little would leave the position
    // elsewhere.
    EXPECT_EQ(stream.GetPos(), static_cast<int>(instance.Size()));
    auto* cinematic = dynamic_cast<CCinematicComponent*>(object->GetComponent(41));
    ASSERT_NE(cinematic, nullptr);
    ASSERT_NE(cinematic->GetRecord(), nullptr);
    EXPECT_EQ(cinematic->GetRecord()->m_length, 800);
    auto* decalComponent = dynamic_cast<CDecalComponent*>(object->GetComponent(31));
    ASSERT_NE(decalComponent, nullptr);
    EXPECT_FLOAT_EQ(decalComponent->GetTargetScale(), 3.0f);
    // From 0.5 to 3.0 in 100 ms is 0.025 per ms, or 25 per second.
    EXPECT_FLOAT_EQ(decalComponent->GetGrowSpeed(), 25.0f);
    for (const auto& line : log.entries)
        EXPECT_EQ(line.text.find("no component of kind"), std::string::npos) << line.text;
}
