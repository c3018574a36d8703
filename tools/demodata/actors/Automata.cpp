#include "tools/demodata/actors/Automata.h"

#include "tools/graphml/GraphmlWriter.h"

namespace demodata
{

using testsupport::GraphmlState;
using testsupport::GraphmlTransition;

namespace
{

// Expression tokens: operators, and constants written as 325 + value.
constexpr std::int32_t kNot = 0;
constexpr std::int32_t kAnd = 1;
constexpr std::int32_t kOr = 2;
constexpr std::int32_t kGreater = 6;
constexpr std::int32_t kTrue = 325 + 1;
/// The constant `value` in an expression.
constexpr std::int32_t Value(std::int32_t value)
{
    return 325 + value;
}

// Conditions of the automata.
constexpr std::int32_t kAnimationFinished = 19;
constexpr std::int32_t kTargetInAttackRange = 36;
constexpr std::int32_t kClipEmpty = 41;
constexpr std::int32_t kTargetVisibleNotShooting = 42;
constexpr std::int32_t kHeardShot = 44;
constexpr std::int32_t kHasTarget = 118;
/// A waypoint has been set for the soldier (by a level script).
constexpr std::int32_t kHasWaypoint = 39;
/// The target is in the field of view and nothing stands between.
constexpr std::int32_t kTargetSeen = 147;
constexpr std::int32_t kMsSinceMark = 73;
/// The owner's health plus one, 0 once he is dead.
constexpr std::int32_t kAlive = 135;
constexpr std::int32_t kPlayerPassesRight = 83;
constexpr std::int32_t kPlayerPassesLeft = 84;
constexpr std::int32_t kPlayerCrossesBehind = 85;
constexpr std::int32_t kPlayerCrossesAhead = 86;

// Instructions run on entering a state.
constexpr std::int32_t kAlert = 4;
constexpr std::int32_t kLockOnPlayer = 7;
constexpr std::int32_t kReleaseTarget = 8;
constexpr std::int32_t kFireAtTarget = 10;
constexpr std::int32_t kMark = 12;
constexpr std::int32_t kRunToWaypoint = 21;
constexpr std::int32_t kApproachTarget = 22;
constexpr std::int32_t kStopMotion = 32;
constexpr std::int32_t kRefillClip = 36;

// Game time between two rounds and taken by a reload.
constexpr std::int32_t kRoundPauseMs = 1000;
constexpr std::int32_t kReloadMs = 1500;

// The clips: each name picks the body motion its words say.
const char* const kIdleClip = "npc_idle";
const char* const kAlertClip = "npc_aim_idle";
const char* const kShootClip = "npc_aim_shoot";
const char* const kPauseClip = "npc_aim_pause";
const char* const kReloadClip = "npc_aim_reload";
const char* const kCivilianIdleClip = "civ_idle";
const char* const kCivilianWatchClip = "civ_idle_watch";

/// An object state: its clip (looping or played once), the instruction run on entry, and its
/// transitions tried in order.
GraphmlState State(const std::string& name, const std::string& clip, bool loop,
                   std::vector<GraphmlTransition> transitions, std::int32_t instruction = -1,
                   std::int32_t parameter = 0)
{
    GraphmlState state;
    state.type = 1;
    state.objectState = true;
    state.comment = name;
    state.animation = clip;
    state.animationLoop = loop ? 1 : 0;
    state.transitions = std::move(transitions);
    state.entryInstruction = instruction;
    state.entryParameter = parameter;
    return state;
}

} // namespace

std::vector<std::uint8_t> SoldierAutomat()
{
    enum
    {
        kIdle,
        kAlerted,
        kFire,
        kReload,
        kApproach,
        kStop,
        kPause,
        kRefill,
        kDead,
        kPatrol
    };
    // A dead soldier leaves whatever he was doing for a state that does nothing and names no clip,
    // so that his death plays out undisturbed; every state tries that first.
    const GraphmlTransition died{{kNot, kAlive}, kDead};
    // The pauses count game time from a mark, so that they last as long whatever the clips do.
    const std::vector<GraphmlState> states = {
        // A soldier sent to a waypoint patrols while he neither sees his target nor hears a shot
        // (a target he only knows of, out of sight, does not stop him).
        State("idle", kIdleClip, true,
              {died,
               {{kAnd, kHasWaypoint, kNot, kOr, kTargetSeen, kHeardShot}, kPatrol},
               {{kOr, kHasTarget, kHeardShot}, kAlerted}}),
        State("alerted", kAlertClip, true,
              {died,
               {{kClipEmpty}, kReload},
               {{kTargetVisibleNotShooting}, kFire},
               {{kAnd, kHasTarget, kNot, kTargetInAttackRange}, kApproach},
               {{kNot, kHasTarget}, kIdle}},
              kAlert),
        State("fire", kShootClip, false, {died, {{kTrue}, kPause}}, kFireAtTarget, 0),
        State("reload", kReloadClip, false, {died, {{kGreater, kMsSinceMark, Value(kReloadMs)}, kRefill}},
              kMark),
        State("approach", "", false, {died, {{kTargetInAttackRange}, kStop}, {{kNot, kHasTarget}, kStop}},
              kApproachTarget),
        State("stop", kAlertClip, true, {died, {{kTrue}, kAlerted}}, kStopMotion),
        // One round per pause.
        State("pause", kPauseClip, false,
              {died, {{kClipEmpty}, kReload}, {{kGreater, kMsSinceMark, Value(kRoundPauseMs)}, kAlerted}},
              kMark),
        State("refill", kAlertClip, true, {died, {{kTrue}, kAlerted}}, kRefillClip),
        State("dead", "", false, {}),
        // The patrol runs to the waypoint; the soldier's brain takes him on from each waypoint
        // reached to the next one. No clip, which would stop the run.
        State("patrol", "", false,
              {died, {{kOr, kTargetSeen, kHeardShot}, kAlerted}, {{kNot, kHasWaypoint}, kIdle}},
              kRunToWaypoint, 0),
    };
    return testsupport::GraphmlWriter::File(states);
}

std::vector<std::uint8_t> CivilianAutomat()
{
    enum
    {
        kIdle,
        kWatch,
        kRelease
    };
    const std::vector<GraphmlState> states = {
        State("idle", kCivilianIdleClip, true,
              {{{kOr, kOr, kPlayerPassesRight, kPlayerPassesLeft, kOr, kPlayerCrossesBehind,
                 kPlayerCrossesAhead},
                kWatch}}),
        State("watch", kCivilianWatchClip, false, {{{kAnimationFinished}, kRelease}}, kLockOnPlayer),
        State("release", kCivilianIdleClip, true, {{{kTrue}, kIdle}}, kReleaseTarget),
    };
    return testsupport::GraphmlWriter::File(states);
}

std::vector<std::string> AutomatClipNames()
{
    return {kIdleClip,   kAlertClip,        kShootClip,        kPauseClip,
            kReloadClip, kCivilianIdleClip, kCivilianWatchClip};
}

} // namespace demodata
