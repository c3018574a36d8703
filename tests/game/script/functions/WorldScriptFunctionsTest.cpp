// The level script functions on objects, doors, the world, zones and the level, called from Lua
// text in script threads of the script test level: each group's main path, a missing object (nil,
// −1, an unknown id), argument conversions, and the waits they yield.

#include "ScriptLevelFixture.h"

#include "engine/scene/ISceneNode.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/combat/CEnemySpawnPointComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IComponentEventListener.h"
#include "game/objects/ScriptEventData.h"
#include "game/script/CLuaScriptManager.h"
#include "game/script/LuaThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scripttest
{
namespace
{

/// One delivered script event, copied while the call lasts.
struct ReceivedEvent
{
    std::string name;
    // One argument of the event. `isText` tells which of the other two fields carries the value:
    // `text` stays empty for a number cell, and `number` is copied as delivered in both cases.
    struct Cell
    {
        bool isText;
        int number;
        std::string text;
    };
    std::vector<Cell> cells;
};

/// Records the script events (component event 14) sent to an object.
class ScriptEventRecorder : public IComponentEventListener
{
public:
    void OnEvent(int id, const void* data) override
    {
        // The id decides what `data` points to, so the cast below is valid only once this check
        // has passed.
        if (id != SScriptEventData::Id)
            return;
        const auto* event = static_cast<const SScriptEventData*>(data);
        ReceivedEvent copy;
        // Building a std::string from a null pointer is undefined, so a null name is recorded as a
        // visible marker. A null text cell becomes an empty string below for the same reason.
        copy.name = event->name != nullptr ? event->name : "<null>";
        for (int i = 0; i < event->argumentCount; ++i)
        {
            const SScriptEventData::SArgument& cell = event->arguments[i];
            copy.cells.push_back(
                {cell.isText, cell.number, cell.isText && cell.text != nullptr ? cell.text : ""});
        }
        events.push_back(copy);
    }
    int GetType() const override { return 101; }
    std::vector<ReceivedEvent> events;
};

// Each test calls script functions by text and then reads the result from the C++ objects or from
// Lua globals. The level is built anew for each test, but inside a test the state carries over
// from one script to the next, so the order of calls and table rows matters.
class WorldScriptFunctionsTest : public ScriptLevelFixture
{
protected:
    // The camera's near and far planes are static and outlive the level. They are put back here so
    // that the draw-distance test cannot change what later tests see.
    void TearDown() override
    {
        CGameCamera::ZFAR = m_savedFar;
        CGameCamera::ZNEAR = m_savedNear;
        ScriptLevelFixture::TearDown();
    }

    /// Runs `body` and expects it to end at once, without waiting.
    void Run(const std::string& body)
    {
        // A fatal failure returns from this helper only, and the calling test goes on to its next
        // statement. An answer other than 1 means the function was not started, for example
        // because the text does not compile.
        ASSERT_EQ(RunScript(body), 1) << body;
        EXPECT_FALSE(ScriptBusy()) << body;
    }

    CGameObject* Prop() const { return Object(ScriptLevel::kProp); }
    CAnimationComponent::SCurrentAnimation PropClip() const { return PropAnimation()->GetCurrentAnimation(); }
    // The name of the clip the component plays now, found by using the current animation's id as
    // an index into its clips. A negative id means no clip and gives an empty string instead of an
    // out-of-range access.
    std::string ClipName(CAnimationComponent* animation) const
    {
        const int id = animation->GetCurrentAnimation().id;
        return id >= 0 ? animation->GetClips()[static_cast<std::size_t>(id)].name : "";
    }

    // Read while the fixture object is constructed, before `SetUp` and the test body run, so these
    // are the values from before the test touched the planes.
    float m_savedFar = CGameCamera::ZFAR;
    float m_savedNear = CGameCamera::ZNEAR;
    // As a member it lives until after `TearDown`, which GoogleTest runs before it destroys the
    // fixture, so the address handed to the prop's listener list stays valid while the level is
    // taken down.
    ScriptEventRecorder m_recorder;
};

// ---- Objects ----

TEST_F(WorldScriptFunctionsTest, EnableAndDisableFindObjectsInAnyZoneAndIgnoreMissingOnes)
{
    struct Case
    {
        const char* script;
        int id;
        bool enabled;
    };
    // The rows run in order on the same level. Each one that switches an object off is followed by
    // one that switches it back on, so every row has a change to show and both objects end enabled
    // for the checks below.
    const Case cases[] = {
        {"Disable(310)", ScriptLevel::kProp, false},
        {"Enable(310)", ScriptLevel::kProp, true},
        {"HideObject('310')", ScriptLevel::kProp, false}, // a numeric string converts
        {"ShowObject(310.9)", ScriptLevel::kProp, true},  // truncated toward zero
        // Zone 2 is not active: these four search every zone.
        {"Disable(420)", ScriptLevel::kObjectB, false},
        {"Enable(420)", ScriptLevel::kObjectB, true},
        {"HideObject(420)", ScriptLevel::kObjectB, false},
        {"ShowObject(420)", ScriptLevel::kObjectB, true},
    };
    for (const Case& c : cases)
    {
        Run(c.script);
        EXPECT_EQ(Object(c.id)->IsEnabled(), c.enabled) << c.script;
    }

    // Arguments that name no placed object: an unknown id, a negative one, a table, NaN and a
    // number far beyond the range of int. The four objects are enabled on entry, so one that is
    // off afterwards was reached by mistake.
    for (const char* script :
         {"Disable(9999)", "Disable(-1)", "Disable({})", "Disable(0/0)", "Disable(1e300)"})
    {
        Run(script);
        for (int id : {ScriptLevel::kProp, ScriptLevel::kObjectB, ScriptLevel::kDoor, ScriptLevel::kSoldier})
            EXPECT_TRUE(Object(id)->IsEnabled()) << script << " touched " << id;
    }
}

TEST_F(WorldScriptFunctionsTest, HealthQueriesAnswerMinusOneAndIsDeadNilWithoutAnObject)
{
    struct Case
    {
        const char* script;
        const char* type;
        double value;
    };
    // For the boolean and nil rows only the Lua type is compared; `value` counts just for the
    // numbers. The −1 rows cover both a missing object and an object that lacks the health
    // component.
    const Case cases[] = {
        {"r = GetHealth(310)", "number", 50.0},
        {"r = GetHealth('310')", "number", 50.0},
        {"r = GetHealth01(310)", "number", 1.0},
        {"r = GetHealth(0)", "number", 100.0}, // the player
        {"r = GetHealth(9999)", "number", -1.0},
        {"r = GetHealth(-1)", "number", -1.0},
        {"r = GetHealth01(9999)", "number", -1.0},
        {"r = GetHealth(300)", "number", -1.0}, // the door has no health component
        {"r = GetHealth01(300)", "number", -1.0},
        {"r = IsDead(310)", "boolean", 0.0},
        {"r = IsDead(0)", "boolean", 0.0},
        {"r = IsDead(nil)", "boolean", 0.0}, // nil reads 0: the player
        {"r = IsDead(9999)", "nil", 0.0},
        {"r = IsDead(-1)", "nil", 0.0},
    };
    for (const Case& c : cases)
    {
        // `r` starts as a string, so a result left by the previous row cannot pass for this one,
        // and a nil shows that the assignment really ran.
        Run("r = 'untouched'; " + std::string(c.script));
        EXPECT_EQ(TypeOf("r"), c.type) << c.script;
        if (std::string(c.type) == "number")
        {
            EXPECT_DOUBLE_EQ(Number("r"), c.value) << c.script;
        }
    }

    // IsDead(0) asks about the player.
    Player()->SetHealth(0.0f);
    Run("r = IsDead(0)");
    EXPECT_TRUE(Boolean("r"));
    // The prop's full health is 50, so 25 left gives the fraction 0.5.
    Prop()->SetHealth(25.0f);
    Run("r = GetHealth01(310)");
    EXPECT_DOUBLE_EQ(Number("r"), 0.5);
}

TEST_F(WorldScriptFunctionsTest, GiveDamageScalesAPerSecondAmountToTheFrameInIntegers)
{
    // The frame is 33 ms: 30 × 33 / 1000 truncates to 0, 100 × 33 / 1000 to 3.
    struct Case
    {
        const char* script;
        float lost;
    };
    // The third argument chooses the unit: when true, the amount is per second and is scaled to
    // the frame; when false, nil or absent, the whole amount is taken. Amounts are cut to integers
    // first, so 2.9 costs 2. The last row gives 1000 × 33 / 1000 = 33.
    const Case cases[] = {
        {"GiveDamage(310, 30, true)", 0.0f}, {"GiveDamage(310, 100, true)", 3.0f},
        {"GiveDamage(310, 7)", 7.0f},        {"GiveDamage(310, '4')", 4.0f},
        {"GiveDamage(310, 2.9, nil)", 2.0f}, {"GiveDamage(310, 5, false)", 5.0f},
        {"GiveDamage(310, 1000, 0)", 33.0f}, // 0 is true
    };
    for (const Case& c : cases)
    {
        // Every row starts mortal and at 50 health, so the losses do not add up. Even the largest,
        // 33, leaves the prop alive.
        PropHealth()->SetImmortal(false);
        Prop()->SetHealth(ScriptLevel::kPropHealth);
        Run(c.script);
        EXPECT_FLOAT_EQ(Prop()->GetHealth(), ScriptLevel::kPropHealth - c.lost) << c.script;
    }

    Prop()->SetHealth(ScriptLevel::kPropHealth);
    // None of these may reach the prop: two ids name no object, and the last call has nil for an
    // id and deals 0.
    Run("GiveDamage(9999, 10); GiveDamage(-1, 10); GiveDamage(nil, 0)");
    EXPECT_FLOAT_EQ(Prop()->GetHealth(), ScriptLevel::kPropHealth);

    // From here the health carries over from step to step: 50 while immortal, 30 once both
    // switches are off, still 30 after `EnableImmortability` without a flag, and 25 after the
    // explicit nil switches it off again.
    Run("SetImmortal(310, true); GiveDamage(310, 20)");
    EXPECT_FLOAT_EQ(Prop()->GetHealth(), ScriptLevel::kPropHealth) << "immortal";
    Run("SetImmortal(310, false); EnableImmortability(310, false); GiveDamage(310, 20)");
    EXPECT_FLOAT_EQ(Prop()->GetHealth(), ScriptLevel::kPropHealth - 20.0f);
    Run("EnableImmortability(310); GiveDamage(310, 20)");
    EXPECT_FLOAT_EQ(Prop()->GetHealth(), ScriptLevel::kPropHealth - 20.0f) << "the flag defaults to true";
    Run("EnableImmortability(310, nil); GiveDamage(310, 5)");
    EXPECT_FLOAT_EQ(Prop()->GetHealth(), ScriptLevel::kPropHealth - 25.0f)
        << "an explicit nil is present: false";
}

TEST_F(WorldScriptFunctionsTest, SendEventDeliversTheNameAndOneCellPerArgument)
{
    Prop()->GetListeners().AddComponent(&m_recorder);
    Run("SendEvent(310, 'open', 5, 'x', true)");
    ASSERT_EQ(m_recorder.events.size(), 1u);
    const ReceivedEvent& open = m_recorder.events[0];
    EXPECT_EQ(open.name, "open");
    ASSERT_EQ(open.cells.size(), 3u);
    EXPECT_FALSE(open.cells[0].isText);
    EXPECT_EQ(open.cells[0].number, 5);
    EXPECT_TRUE(open.cells[1].isText);
    EXPECT_EQ(open.cells[1].text, "x");
    EXPECT_FALSE(open.cells[2].isText);
    EXPECT_EQ(open.cells[2].number, 1) << "a boolean fills its whole cell";

    // `open` refers to an element of this vector and must not be read after the clear. The same
    // holds for `mixed` at the next one.
    m_recorder.events.clear();
    Run("SendEvent(310, 42, false, -2.7, '12', {}, nil)");
    ASSERT_EQ(m_recorder.events.size(), 1u);
    const ReceivedEvent& mixed = m_recorder.events[0];
    EXPECT_EQ(mixed.name, "42") << "a number names the event by its text";
    // Lua counts a nil that is passed explicitly, even as the last argument, so false, −2.7, '12',
    // the table and nil make five cells. The 42 is the name and takes none.
    ASSERT_EQ(mixed.cells.size(), 5u);
    EXPECT_EQ(mixed.cells[0].number, 0);
    EXPECT_EQ(mixed.cells[1].number, -2) << "truncated toward zero";
    EXPECT_TRUE(mixed.cells[2].isText) << "a numeric string stays a text";
    EXPECT_EQ(mixed.cells[2].text, "12");
    for (int i : {3, 4})
    {
        EXPECT_FALSE(mixed.cells[static_cast<std::size_t>(i)].isText);
        EXPECT_EQ(mixed.cells[static_cast<std::size_t>(i)].number, 0) << "tables and nil give 0";
    }

    m_recorder.events.clear();
    Run("SendEvent(310); SendEvent(310, nil, 1); SendEvent(310, {}, 1); SendEvent(9999, 'open'); "
        "SendEvent(-1, 'open')");
    EXPECT_TRUE(m_recorder.events.empty()) << "no name or no object: nothing is sent";

    // A name alone is enough to send an event; it arrives with no cells, unlike the nameless calls
    // above, which send nothing.
    Run("SendEvent(310, 'bare')");
    ASSERT_EQ(m_recorder.events.size(), 1u);
    EXPECT_TRUE(m_recorder.events[0].cells.empty());
}

TEST_F(WorldScriptFunctionsTest, SendEventReachesTheSoldiersOwnReceiver)
{
    // No recorder takes part here. The soldier's own component handles the event and turns the
    // number cell 700 into the waypoint object, so the check compares pointers with the zones
    // manager's lookup.
    Run("SendEvent(400, 'setWaypoint', 700)");
    CWayPointObject* waypoint = Level()->GetZonesManager()->FindWayPoint(ScriptLevel::kWaypointA);
    EXPECT_EQ(Soldier()->GetWaypoint(), waypoint);
}

TEST_F(WorldScriptFunctionsTest, PlayAnimationSetsLoopAndSpeedAndMirrorsThePositionWhenReversed)
{
    ASSERT_EQ(ClipName(PropAnimation()), "swing");
    Frames(15); // 495 ms into the looping 1000 ms clip
    // The position is read back instead of assumed, and the mirrored value below is worked out
    // from it: length − position − 1. A clip at 495 of 1000 ms would continue at 504.
    const float halfway = PropClip().position;
    ASSERT_GT(halfway, 400.0f);
    Run("SetAnimationSpeed(310, -1)");
    EXPECT_FLOAT_EQ(PropClip().speed, -1.0f);
    EXPECT_FLOAT_EQ(PropClip().position, 1000.0f - halfway - 1.0f)
        << "reversing continues from the same pose";
    Run("SetAnimationSpeed(310, -2)");
    EXPECT_FLOAT_EQ(PropClip().position, 1000.0f - halfway - 1.0f) << "same sign: no mirror";

    // A clip played reversed starts from its far end.
    Run("PlayAnimation(310, 'spin', true, 0, -1)");
    EXPECT_EQ(ClipName(PropAnimation()), "spin");
    EXPECT_TRUE(PropClip().loop);
    EXPECT_FLOAT_EQ(PropClip().speed, -1.0f);
    // "spin" runs from 1000 to 1500 ms and is 500 long, so its start at 0 mirrors to 500 − 0 − 1 =
    // 499.
    EXPECT_FLOAT_EQ(PropClip().position, 499.0f);

    Run("PlayAnimation(310, 'swing')");
    EXPECT_EQ(ClipName(PropAnimation()), "swing");
    EXPECT_FALSE(PropClip().loop) << "loop defaults to false";
    EXPECT_FLOAT_EQ(PropClip().speed, 1.0f);
    EXPECT_FLOAT_EQ(PropClip().position, 0.0f);

    // The loop flag takes any true Lua value, here 1, and the numeric strings convert. This leaves
    // "spin" at speed 0.5 as the baseline for the calls below that must change nothing.
    Run("PlayAnimation(310, 'spin', 1, '0', '0.5')");
    EXPECT_EQ(ClipName(PropAnimation()), "spin");
    EXPECT_TRUE(PropClip().loop);
    EXPECT_FLOAT_EQ(PropClip().speed, 0.5f);

    for (const char* script : {"PlayAnimation(310)", "PlayAnimation(310, nil)", "PlayAnimation(310, {})",
                               "PlayAnimation(9999, 'swing')", "PlayAnimation(-1, 'swing')",
                               "SetAnimationSpeed(9999, -1)", "PlayAnimation(300, 'no such clip')"})
    {
        Run(script);
        EXPECT_EQ(ClipName(PropAnimation()), "spin") << script;
        EXPECT_FLOAT_EQ(PropClip().speed, 0.5f) << script;
    }
}

TEST_F(WorldScriptFunctionsTest, PlayAnimationWaitWaitsForTheClipsLength)
{
    ASSERT_EQ(RunScript("PlayAnimationWait(310, 'spin'); done = true"), 1);
    EXPECT_EQ(ClipName(PropAnimation()), "spin");
    EXPECT_EQ(ScriptStatus(), 2);
    // The wait is the clip's length, 1500 − 1000 = 500 ms. Fifteen frames make 495 ms, just short
    // of it, and the sixteenth reaches 528.
    EXPECT_EQ(ScriptThread()->GetRemainingWait(), 500);
    Frames(15); // 495 ms
    EXPECT_TRUE(ScriptBusy());
    Frame();
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Boolean("done"));

    // `Run` also checks that the script has ended, so this shows that no wait is yielded when the
    // object or the clip name is missing.
    Run("PlayAnimationWait(9999, 'spin'); PlayAnimationWait(310); PlayAnimationWait(310, nil)");
}

// The host that `EnterCinematic` acts on. A plain C function cannot capture the fixture, so the
// test sets this before its script runs; it is valid only during that test.
CLuaScriptManager* g_host = nullptr;
// Called from Lua, so it starts the cinematic from inside the calling script's thread. The 0 is
// the number of results it returns to Lua.
int EnterCinematic(lua_State*)
{
    g_host->StartCinematic();
    return 0;
}

TEST_F(WorldScriptFunctionsTest, PlayAnimationWaitStartsTheClipButDoesNotWaitInASkippedCinematic)
{
    g_host = &Scripts();
    Scripts().RegisterCFunction("EnterCinematic", &EnterCinematic);
    // The script enters the cinematic and parks in a 5000 ms wait, which gives the test a point to
    // skip it from outside. One 33 ms frame then has to be enough for the whole rest: the skip
    // cuts the long wait short, and the clip's 500 ms are not waited for.
    ASSERT_EQ(
        RunScript("EnterCinematic(); coroutine.yield(2, 5000); PlayAnimationWait(310, 'spin'); done = true"),
        1);
    Scripts().SkipCinematic();
    Frame();
    EXPECT_EQ(ClipName(PropAnimation()), "spin");
    EXPECT_TRUE(Boolean("done")) << "the wait is left out";
    Scripts().StopThreads();
}

TEST_F(WorldScriptFunctionsTest, ShowShadowSetsTheShadowNodesVisibility)
{
    vitrel::scene::ISceneNode* shadow = Prop()->GetSceneNode()->getSceneNodeFromUID("shadow-node");
    ASSERT_NE(shadow, nullptr);
    Run("ShowShadow(310, false)");
    EXPECT_FALSE(shadow->isVisible());
    Run("ShowShadow(310, 1)");
    EXPECT_TRUE(shadow->isVisible());
    Run("ShowShadow(310)");
    EXPECT_FALSE(shadow->isVisible()) << "a missing flag reads false";
    // The node is hidden at this point and both calls pass true, so a call that reached the prop
    // by mistake would make it visible.
    Run("ShowShadow(9999, true); ShowShadow(300, true)");
    EXPECT_FALSE(shadow->isVisible());
}

TEST_F(WorldScriptFunctionsTest, ComponentQueriesGiveNilWithoutTheirComponent)
{
    // The prop has neither a highway sign nor a door component. `StartRollingBarrel` gives no
    // result to look at, so that script sets `r` to nil itself, which shows that it ran past the
    // call without an error.
    for (const char* script : {"r = GetNextHighwaySign(310)", "r = GetNextHighwaySign(9999)",
                               "r = DoorIsOpened(310)", "StartRollingBarrel(310); r = nil"})
    {
        Run("r = 'untouched'; " + std::string(script));
        EXPECT_EQ(TypeOf("r"), "nil") << script;
    }
}

TEST_F(WorldScriptFunctionsTest, ObjectRotationsAddDegreesAtOnce)
{
    const float before = Prop()->GetRotation().Z;
    Run("ObjectRotateYaw(310, 30)");
    EXPECT_NEAR(Prop()->GetRotation().Z, before + 30.0f, 1e-3f);
    Run("ObjectRotateYaw(310, '15')");
    EXPECT_NEAR(Prop()->GetRotation().Z, before + 45.0f, 1e-3f);
    // An unknown id, a negative id and a table for the angle all leave the yaw at the 30 + 15 = 45
    // degrees added so far.
    Run("ObjectRotateYaw(9999, 15); ObjectRotateYaw(-1, 15); ObjectRotateYaw(310, {})");
    EXPECT_NEAR(Prop()->GetRotation().Z, before + 45.0f, 1e-3f);
}

TEST_F(WorldScriptFunctionsTest, MotionFunctionsDriveTheMotionComponent)
{
    CMotionComponent* motion = PropMotion();
    Run("PauseObjectMotion(310); PauseObjectRotation(310)");
    EXPECT_TRUE(motion->motionPaused);
    EXPECT_TRUE(motion->rotationPaused);
    Run("UnpauseObjectMotion(310); UnpauseObjectRotation(310)");
    EXPECT_FALSE(motion->motionPaused);
    EXPECT_FALSE(motion->rotationPaused);

    // No turn may be under way beforehand, or the unfinished rotation below would not prove that
    // the call started one.
    ASSERT_TRUE(CMotionComponent::IsRotationFinished(motion));
    Run("RotateObjectYawByAngle(310, 90, 1)");
    EXPECT_FALSE(CMotionComponent::IsRotationFinished(motion)) << "a turn over time";

    // No frame has passed, so the 90 degree turn is still running, and these calls must not end
    // it. They name an unknown object, the door, which has no motion component, and an unknown
    // target.
    Run("PauseObjectMotion(9999); RotateObjectYawByAngle(300, 90, 1); RotateYawObjectToObject(310, 9999, 1)");
    EXPECT_FALSE(CMotionComponent::IsRotationFinished(motion));
}

TEST_F(WorldScriptFunctionsTest, TurningTowardAnObjectFollowsItWithEachAxisOwnBit)
{
    CMotionComponent* motion = PropMotion();
    struct Case
    {
        const char* script;
        int flag;
        CGameObject* target;
    };
    const Case cases[] = {
        {"RotateYawObjectToObject(310, 300, 2)", CMotionComponent::ROTATE_YAW_TO_TARGET,
         Object(ScriptLevel::kDoor)},
        {"RotatePitchObjectToObject(310, 0, 2)", CMotionComponent::ROTATE_PITCH_TO_TARGET, Player()},
        {"RotateRollObjectToObject(310, '400', 2)", CMotionComponent::ROTATE_ROLL_TO_TARGET,
         Object(ScriptLevel::kSoldier)},
    };
    for (const Case& c : cases)
    {
        // Cleared for each row because the check compares the whole flag word: a bit left by the
        // previous axis, or one set for the wrong axis, would fail it.
        motion->rotationFlags = 0;
        motion->lookTarget = nullptr;
        Run(c.script);
        EXPECT_EQ(motion->rotationFlags, c.flag) << c.script;
        EXPECT_EQ(motion->lookTarget, c.target) << c.script;
        EXPECT_FLOAT_EQ(motion->turnRate, 2.0f) << c.script;
    }
    // Only the flags are cleared here, so they alone tell whether a turn was started; `lookTarget`
    // still holds the soldier from the last row.
    motion->rotationFlags = 0;
    Run("RotateYawObjectToObject(310, 9999, 2); RotateYawObjectToObject(9999, 300, 2)");
    EXPECT_EQ(motion->rotationFlags, 0) << "no target or no turner: nothing";
}

TEST_F(WorldScriptFunctionsTest, RotateHeadToTurnsTowardAnObjectWithZeroForThePlayer)
{
    Run("RotateHeadTo(310, 0)");
    EXPECT_EQ(PropAnimation()->GetHeadTarget(), Player());
    Run("RotateHeadTo(310, 400)");
    EXPECT_EQ(PropAnimation()->GetHeadTarget(), Object(ScriptLevel::kSoldier));
    // The two unknown ids differ in effect. An unknown turner changes nothing, so the prop keeps
    // looking at the soldier, while an unknown target below clears the prop's head target.
    Run("RotateHeadTo(9999, 0)");
    EXPECT_EQ(PropAnimation()->GetHeadTarget(), Object(ScriptLevel::kSoldier));
    Run("RotateHeadTo(310, 9999)");
    EXPECT_EQ(PropAnimation()->GetHeadTarget(), nullptr) << "no target: the head turn stops";
}

TEST_F(WorldScriptFunctionsTest, TeleportObjectToWaypointMovesTheObjectIntoTheWaypointsZone)
{
    Run("TeleportObjectToWaypoint(310, 701)");
    EXPECT_EQ(Prop()->GetZone(), static_cast<IZone*>(ZoneB()));
    EXPECT_EQ(Prop()->GetPosition(),
              vector3df(ScriptLevel::kWaypointBPosition[0], ScriptLevel::kWaypointBPosition[1],
                        ScriptLevel::kWaypointBPosition[2]));
    // The prop now stands in the inactive zone 2, yet the level must still find it by its id, as
    // later script calls would name it.
    EXPECT_EQ(Level()->FindObject(ScriptLevel::kProp), Prop());

    const vector3df there = Prop()->GetPosition();
    // An unknown waypoint, an unknown object and a missing waypoint argument: each must leave both
    // the position and the zone as the first teleport set them.
    Run("TeleportObjectToWaypoint(310, 9999); TeleportObjectToWaypoint(9999, 700); "
        "TeleportObjectToWaypoint(310)");
    EXPECT_EQ(Prop()->GetPosition(), there);
    EXPECT_EQ(Prop()->GetZone(), static_cast<IZone*>(ZoneB()));
}

TEST_F(WorldScriptFunctionsTest, AttachObjectKeepsTheObjectOnTheParentUntilDetached)
{
    CGameObject* door = Object(ScriptLevel::kDoor);
    Run("AttachObject(310, 300)");
    EXPECT_EQ(Prop()->GetAttachParent(), door);
    // The object follows the parent's node, keeping its offset.
    const vector3df offset = Prop()->GetPosition() - door->GetPosition();
    // No frame runs in this test, so the attachment is updated by hand after the door moves. The
    // offset was measured after attaching, so moving the door by 100 must carry the prop along by
    // 100.
    door->SetPosition(door->GetPosition() + vector3df(100.0f, 0.0f, 0.0f));
    Prop()->UpdateAttachToObject();
    EXPECT_NEAR(Prop()->GetPosition().X, door->GetPosition().X + offset.X, 1e-2f);
    Run("DettachObject(310)");
    EXPECT_EQ(Prop()->GetAttachParent(), nullptr);

    // The prop is detached at this point, so a null parent shows that all three calls were
    // refused. A node name that is not found refuses the attachment, whereas the explicit nil
    // below attaches to the parent itself.
    Run("AttachObject(310, 0, 'no such node'); AttachObject(310, 9999); AttachObject(9999, 300)");
    EXPECT_EQ(Prop()->GetAttachParent(), nullptr);
    Run("AttachObject(310, 300, nil)");
    EXPECT_EQ(Prop()->GetAttachParent(), door) << "an explicit nil names no node";
}

TEST_F(WorldScriptFunctionsTest, SnapToCollisionDropsTheObjectOntoTheFloor)
{
    // Lifted 250 above its own place, over the floor of zone 1 at height 0, which is where the
    // drop must end.
    Prop()->SetPosition(vector3df(0.0f, -300.0f, 250.0f));
    Run("SnapToCollision(310)");
    EXPECT_NEAR(Prop()->GetPosition().Z, 0.0f, 1e-3f);
}

// ---- Doors ----

TEST_F(WorldScriptFunctionsTest, DoorQueriesAndSwitchesFollowTheDoorComponent)
{
    struct Case
    {
        const char* script;
        const char* type;
        bool value;
    };
    // The rows share one door and build on each other: it is locked and then unlocked by nil,
    // disabled and then enabled by 1. As in other flags, 0 counts as true, so `DoorAutoClose(300,
    // 0)` switches closing on.
    const Case cases[] = {
        {"r = DoorIsOpened(300)", "boolean", false},
        {"r = DoorIsLocked(300)", "boolean", false},
        {"r = DoorIsEnabled(300)", "boolean", true},
        {"r = DoorIsAutoClosed(300)", "boolean", false},
        {"DoorLock(300, true); r = DoorIsLocked(300)", "boolean", true},
        {"DoorLock('300', nil); r = DoorIsLocked(300)", "boolean", false},
        {"DoorAutoClose(300, 0); r = DoorIsAutoClosed(300)", "boolean", true},
        {"DoorEnable(300, false); r = DoorIsEnabled(300)", "boolean", false},
        {"DoorEnable(300, 1); r = DoorIsEnabled(300)", "boolean", true},
        {"r = DoorIsOpened(9999)", "nil", false},
        {"r = DoorIsLocked(-1)", "nil", false},
        {"r = DoorIsEnabled(310)", "nil", false}, // not a door
        {"DoorLock(310, true); r = DoorIsAutoClosed(nil)", "nil", false},
    };
    for (const Case& c : cases)
    {
        Run("r = 'untouched'; " + std::string(c.script));
        EXPECT_EQ(TypeOf("r"), c.type) << c.script;
        if (std::string(c.type) == "boolean")
        {
            EXPECT_EQ(Boolean("r"), c.value) << c.script;
        }
    }
}

TEST_F(WorldScriptFunctionsTest, DoorOpenPlaysTheSidesClipAndWaitsForItWhenAsked)
{
    Run("DoorOpen(300, true)");
    EXPECT_TRUE(Door()->IsOpened());
    EXPECT_EQ(ClipName(DoorAnimation()), "open_b") << "the side defaults to true";
    // `IsOpened` turns false at once, while the closing clip is still playing; it reports the
    // state asked for, not the end of the movement.
    Run("DoorOpen(300, false)");
    EXPECT_FALSE(Door()->IsOpened());
    EXPECT_EQ(ClipName(DoorAnimation()), "close_b") << "closing keeps the side it opened on";

    // After the id come open, side and wait. Side false picks "open", the clip of side A, whose
    // 1000 ms become the wait. Thirty frames make 990 ms, and the thirty-first reaches 1023.
    ASSERT_EQ(RunScript("DoorOpen(300, true, false, true); done = true"), 1);
    EXPECT_EQ(ClipName(DoorAnimation()), "open");
    EXPECT_EQ(ScriptStatus(), 2);
    EXPECT_EQ(ScriptThread()->GetRemainingWait(), 1000);
    Frames(30);
    EXPECT_TRUE(ScriptBusy());
    Frame();
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Boolean("done"));

    // Both calls ask to wait, but an unknown object and the prop have no door, so the script must
    // end at once.
    Run("DoorOpen(9999, true, true, true); DoorOpen(310, true, true, true)");
}

// ---- World, zones and level ----

TEST_F(WorldScriptFunctionsTest, PortalsAndOcclusionsChangeBothPortals)
{
    CZonePortal* a = Level()->GetZonesManager()->FindPortal(ScriptLevel::kPortalA);
    CZonePortal* b = Level()->GetZonesManager()->FindPortal(ScriptLevel::kPortalB);
    Run("DisablePortal(1000)");
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_TRUE(b->IsEnabled());
    Run("EnablePortal('1000'); DisablePortal(1001)");
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_FALSE(b->IsEnabled());

    // Occlusion is mutual, so the two calls name the same pair in either order and each portal
    // ends up holding just the other. One removal, in either order, clears both sides.
    Run("AddOcclusion(1000, 1001); AddOcclusion(1001, 1000)");
    EXPECT_TRUE(a->IsOccludedBy(b));
    EXPECT_TRUE(b->IsOccludedBy(a));
    EXPECT_EQ(a->GetOccludingPortals().size(), 1u) << "a set: no duplicates";
    Run("RemoveOcclusion(1001, 1000)");
    EXPECT_FALSE(a->IsOccludedBy(b));
    EXPECT_FALSE(b->IsOccludedBy(a));

    // With one portal unknown or missing, the known one must not keep a half link, so both sets
    // are checked.
    Run("AddOcclusion(1000, 9999); AddOcclusion(9999, 1001); AddOcclusion(1000); DisablePortal(9999)");
    EXPECT_TRUE(a->GetOccludingPortals().empty());
    EXPECT_TRUE(b->GetOccludingPortals().empty());
}

TEST_F(WorldScriptFunctionsTest, EnableAltNavMeshSetsTheZonesFlag)
{
    // Zone 2 is loaded but not active, and the flag must still reach it. The unknown zone at the
    // end only has to run through without an error.
    Run("EnableAltNavMesh(2, true)");
    EXPECT_TRUE(ZoneB()->IsUsingAltNavMesh());
    Run("EnableAltNavMesh(2, nil)");
    EXPECT_FALSE(ZoneB()->IsUsingAltNavMesh());
    Run("EnableAltNavMesh(9999, true)");
}

TEST_F(WorldScriptFunctionsTest, FogAndDrawDistanceReachTheLevelAndTheCamera)
{
    const vitrel::video::SColor fog(ScriptLevel::kFog[0], ScriptLevel::kFog[1], ScriptLevel::kFog[2],
                                    ScriptLevel::kFog[3]);
    // Fractions are cut off: 30.9 gives 30 and 100.7 gives 100. The script names three channels,
    // and the alpha is 255.
    Run("SetFogColor(10, '20', 30.9); SetFogDistance(100.7, 900)");
    EXPECT_EQ(Level()->GetFogColor(), vitrel::video::SColor(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(Level()->GetFogNear(), 100.0f) << "integers";
    EXPECT_FLOAT_EQ(Level()->GetFogFar(), 900.0f);
    Run("ResetFog()");
    EXPECT_EQ(Level()->GetFogColor(), fog);
    EXPECT_FLOAT_EQ(Level()->GetFogNear(), ScriptLevel::kFogStart);
    EXPECT_FLOAT_EQ(Level()->GetFogFar(), ScriptLevel::kFogEnd);

    struct Case
    {
        const char* script;
        float zfar;
        float znear;
    };
    // The rows build on each other: 1234.5 from `SetZFar` is still expected after `SetZNear`. A
    // draw distance of 0 or nil sets the far plane to 50000, and `SetZFar` keeps its fraction.
    const Case cases[] = {
        {"SetDrawDistance(3000)", 3000.0f, 10.0f}, {"SetDrawDistance(0)", 50000.0f, 10.0f},
        {"SetDrawDistance(nil)", 50000.0f, 10.0f}, {"SetZFar(1234.5)", 1234.5f, 10.0f},
        {"SetZNear('2.5')", 1234.5f, 2.5f},
    };
    CGameCamera::ZNEAR = 10.0f;
    for (const Case& c : cases)
    {
        Run(c.script);
        EXPECT_FLOAT_EQ(CGameCamera::ZFAR, c.zfar) << c.script;
        EXPECT_FLOAT_EQ(CGameCamera::ZNEAR, c.znear) << c.script;
    }
}

TEST_F(WorldScriptFunctionsTest, SetFirstWaypointPassesNullForAnUnknownIdAndSkipsNegativeOnes)
{
    CWayPointObject* waypoint = Level()->GetZonesManager()->FindWayPoint(ScriptLevel::kWaypointA);
    Run("SetFirstWaypoint(700)");
    EXPECT_EQ(Level()->GetFirstWaypoint(), waypoint);
    // The order matters: with waypoint 700 already set, an unchanged pointer shows that a negative
    // id is ignored. An unknown id of 0 or more is looked up, and the null result is passed on,
    // which clears the waypoint.
    Run("SetFirstWaypoint(-1)");
    EXPECT_EQ(Level()->GetFirstWaypoint(), waypoint);
    Run("SetFirstWaypoint(9999)");
    EXPECT_EQ(Level()->GetFirstWaypoint(), nullptr);
}

// Counts the calls of the replaced save service. It is a global because a free function has no
// fixture to keep state in, so the test resets it before use.
int g_checkpointSaves = 0;
bool CountCheckpointSave()
{
    ++g_checkpointSaves;
    return true;
}

TEST_F(WorldScriptFunctionsTest, CheckpointSavesAtTheSpawnPointWhileThePlayerLives)
{
    // The installed services are copied and only the save entry is replaced, so the level keeps
    // the other ones it may call.
    SLevelShellServices shell = LEVEL_GetShellServices();
    shell.saveCheckPoint = &CountCheckpointSave;
    LEVEL_InstallShellServices(shell); // the fixture puts the original back
    g_checkpointSaves = 0;
    // No spawn point of the level has this id, so it shows whether `Checkpoint` wrote a new one:
    // the refused calls must leave −5 in place, and the accepted one must store 100.
    Level()->SetPlayerStartSpawnPointId(-5);

    Run("Checkpoint(9999); Checkpoint(-1)");
    EXPECT_EQ(g_checkpointSaves, 0);
    EXPECT_EQ(Level()->GetPlayerStartSpawnPointId(), -5);
    Run("Checkpoint(100)");
    EXPECT_EQ(g_checkpointSaves, 1);
    EXPECT_EQ(Level()->GetPlayerStartSpawnPointId(), ScriptLevel::kSpawnPoint);

    Player()->SetHealth(0.0f);
    Run("Checkpoint(100)");
    EXPECT_EQ(g_checkpointSaves, 1) << "a dead player saves nothing";
}

TEST_F(WorldScriptFunctionsTest, EndLevelRequestsTheEndAndWaitsTenSeconds)
{
    struct Case
    {
        const char* script;
        bool success;
    };
    // Success defaults to true only when the argument is absent. An explicit nil is present and
    // reads false, and 0 is true in Lua.
    for (const Case& c : {Case{"EndLevel()", true}, Case{"EndLevel(false)", false},
                          Case{"EndLevel(nil)", false}, Case{"EndLevel(0)", true}})
    {
        // The opposite outcome is set first, so the value read after the script can only come from
        // the script.
        Level()->RequestEndLevel(!c.success);
        ASSERT_EQ(RunScript(c.script), 1);
        EXPECT_TRUE(Level()->IsEndLevelRequested()) << c.script;
        EXPECT_EQ(Level()->GetEndLevelSuccess(), c.success) << c.script;
        EXPECT_EQ(ScriptStatus(), 2) << c.script;
        EXPECT_EQ(ScriptThread()->GetRemainingWait(), 10000) << c.script;
        // The thread would wait 10000 ms, over 300 frames. Stopping it here lets the next row
        // start without it.
        Scripts().StopThreads();
    }
}

TEST_F(WorldScriptFunctionsTest, LoadZoneGroupWaitsUntilTheReloadIsDone)
{
    // The level has no zone groups: the switch is ignored and the reload is done at once, so the
    // thread waits on its predicate until the next update.
    ASSERT_EQ(RunScript("LoadZoneGroup(1); done = true"), 1);
    EXPECT_EQ(ScriptStatus(), 3);
    EXPECT_FALSE(Level()->IsReloading());
    Frame();
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Boolean("done"));

    // The smallest int and a nil must be accepted as group numbers too. With the reload done at
    // once, each call holds the thread for at most one update, so two frames are enough for the
    // pair.
    ASSERT_EQ(RunScript("LoadZoneGroup(-2147483648); LoadZoneGroup(nil); done2 = true"), 1);
    Frames(2);
    EXPECT_TRUE(Boolean("done2"));
}

TEST_F(WorldScriptFunctionsTest, CleanupEnemiesInZonesDespawnsAndDisablesTheSpawnersOfTheListedZones)
{
    CGameObject* spawner = Object(ScriptLevel::kEnemySpawner);
    auto* component =
        dynamic_cast<CEnemySpawnPointComponent*>(spawner->GetComponent(CEnemySpawnPointComponent::kType));
    ASSERT_NE(component, nullptr);
    // Let the spawner make its one enemy.
    Level()->SetMaxSpawnedEnemies(1);
    // Nothing could spawn before, because the level's maximum was 0. With the maximum at 1, these
    // frames give the spawner the updates it needs to make its enemy.
    Frames(3);
    ASSERT_TRUE(component->AllEnemiesAreSpawned());
    ASSERT_EQ(component->GetSpawnedEnemies().size(), 1u);
    // Kept by pointer because the clean-up empties the spawner's list. The enemy is disabled, not
    // destroyed, so it can still be asked for its state afterwards.
    CGameObject* spawned = component->GetSpawnedEnemies().front();
    ASSERT_TRUE(spawned->IsEnabled());

    Run("CleanupEnemiesInZones()");
    // Zone 2 is real but is not the spawner's zone; an unknown id, nil and a table must not stand
    // for zone 1 either.
    Run("CleanupEnemiesInZones(9999, 2, nil, {})");
    EXPECT_TRUE(spawner->IsEnabled()) << "zone 1 was not listed";
    EXPECT_TRUE(spawned->IsEnabled());

    Run("CleanupEnemiesInZones(2, '1')");
    EXPECT_FALSE(spawner->IsEnabled());
    EXPECT_FALSE(spawned->IsEnabled());
    EXPECT_TRUE(component->GetSpawnedEnemies().empty());
    // Both placed soldiers stand in zones that were listed, 400 in zone 1 and 401 in zone 2. The
    // clean-up must take only what the spawner made.
    EXPECT_TRUE(Object(ScriptLevel::kSoldier)->IsEnabled()) << "a placed soldier stays";
    EXPECT_TRUE(Object(ScriptLevel::kSoldierB)->IsEnabled());
}

} // namespace
} // namespace scripttest
