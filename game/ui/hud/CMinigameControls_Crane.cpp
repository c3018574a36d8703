// The crane: the player steers a level crane with the move stick, lowers its hook onto a tank,
// lifts it, carries it to the drop target and puts it down there.
#include "game/ui/hud/CMinigameControls.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashJoystick.h"

#include <cstring>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// Min X, max X, min Y, max Y of the rail offsets.
constexpr float kCraneBounds[4] = {-1600.0f, 150.0f, -180.0f, 280.0f};
/// Two crate stacks the crane cannot pass through: min X, max X, min Y, max Y each.
constexpr float kCraneCrateBounds[2][4] = {{-960.0f, -445.0f, -181.0f, 116.0f},
                                           {-192.0f, 151.0f, 120.0f, 281.0f}};
// Cast to int for the crate loop in moveCraneRails. It must match the number of rows in
// kCraneCrateBounds: a larger value would read past the table, a smaller one would leave a stack
// without collision.
constexpr float kCraneCratesCount = 2.0f;
constexpr float kStickDeadZone = 0.19f;
// Rail units per unit of dt, so a dt of 50 at this speed moves the crane 10 units along an axis.
constexpr float kStickSpeed = 0.2f;
// A fifth of the stick speed, used while the crane centres itself over its goal without the
// player.
constexpr float kAutoMoveSpeed = 0.04f;
// The square of 120, because craneHeadNear compares squared distances and takes no root.
constexpr float kGrabRangeSquared = 14400.0f;
// The square of 160, so the drop target accepts the crane from a little farther away than the tank
// does.
constexpr float kDropRangeSquared = 25600.0f;
// Playback speed of the pick clip. Phase 2 runs the clip forwards with it, phase 5 backwards with
// its negative.
constexpr float kHookSpeed = 0.5f;
/// The tank counts as set down below this height above the drop target.
constexpr float kDropHeight = 10.0f;
/// The phase after the end event: nothing more happens until the game is reset.
constexpr int kPhaseEnded = 6;
constexpr const char* kPickClip = "c02_pick";
constexpr const char* kGrabEvent = "CRANE_GRAB_BOTTLE";
constexpr const char* kUseKey = "use";

constexpr const char* kRailLoop = "sfx_crane_rail_move_start_loop";
constexpr const char* kRailEnd = "sfx_crane_rail_move_end";
constexpr const char* kArmLoop = "sfx_crane_arm_move_start_loop";
constexpr const char* kArmEnd = "sfx_crane_arm_move_end";
constexpr const char* kIdleLoop = "sfx_activate_crane_idle_loop";

// Accepts a null root, so startCrane can look up its nodes in a row and test the results together
// afterwards.
vitrel::scene::ISceneNode* findNode(vitrel::scene::ISceneNode* root, const char* name)
{
    return root != nullptr ? root->getSceneNodeFromUID(name) : nullptr;
}

CAnimationComponent* animationOf(CGameObject* object)
{
    return object != nullptr
               ? static_cast<CAnimationComponent*>(object->GetComponent(CAnimationComponent::kType))
               : nullptr;
}

// The stick works as a switch for each axis, not in proportion: 0.5 gives 0.2, -0.3 gives -0.2.
// The comparisons are strict, so a deflection of exactly 0.19 still counts as rest.
float stickSpeed(float deflection)
{
    return deflection > kStickDeadZone ? kStickSpeed : deflection < -kStickDeadZone ? -kStickSpeed : 0.0f;
}

} // namespace

// Resets the game state first, then looks up what the crane needs and stores the pointers once the
// checks have passed. The clip, the idle sound and the HUD start last, so a start that fails
// leaves them untouched.
void CMinigameControls::startCrane(int craneObjectId, int targetObjectId, const char* text0,
                                   const char* text1, const char* text2)
{
    begin("crane");
    m_parameter.clear();
    for (int& duration : m_durations)
        duration = -1;
    m_craneControl = true;
    // Phases: 0 steer to the tank, 1 centre over it, 2 run the pick clip, 3 steer to the drop
    // target, 4 centre over that, 5 run the clip backwards, 6 ended. The order matters, as 0 and 3
    // share code, and so do 1 and 4.
    m_cranePhase = 0;
    // A pointer to four floats, not a copy: it refers either to this table or, during an automatic
    // move, to m_craneAutoBounds.
    m_craneBounds = kCraneBounds;
    m_craneUseAllowed = false;
    m_craneGrabbed = false;
    // Offsets are relative to the node positions read below. The start at (100, -100) lies within
    // the rails and outside both crate boxes; a start inside a box would hold the crane there,
    // since moveCraneRails undoes a step that ends in one.
    m_craneOffsetX = 100.0f;
    m_craneOffsetY = -100.0f;
    m_craneSpeedX = m_craneSpeedY = 0.0f;
    // Drops what an earlier game stored before the new lookup. While m_craneObject is null,
    // updateCraneTime and updateCraneTouch return early.
    forgetCrane();

    CLevel* level = CLevel::GetLevel();
    CGameObject* crane = level ? level->FindObject(craneObjectId) : nullptr;
    CGameObject* target = level ? level->FindObject(targetObjectId) : nullptr;
    m_craneTexts[0] = text0 ? text0 : "";
    m_craneTexts[1] = text1 ? text1 : "";
    m_craneTexts[2] = text2 ? text2 : "";

    vitrel::scene::ISceneNode* scene = crane ? crane->GetSceneNode() : nullptr;
    vitrel::scene::ISceneNode* rootNode = findNode(scene, "ROOT-node");
    vitrel::scene::ISceneNode* horizontalNode = findNode(scene, "horizontal-node");
    vitrel::scene::ISceneNode* headNode = findNode(scene, "crane_head-node");
    CAnimationComponent* animation = animationOf(crane);
    // A crane without an animation component also gives -1, so the pick < 0 test below covers it
    // and animation is non-null after that test.
    const int pick = animation ? animation->GetAnimnationIdFromName(kPickClip) : -1;
    // The script's ids are checked: a crane game that cannot run ends at once, so the waiting
    // script goes on instead of waiting for ever or the game reaching a missing node.
    if (crane == nullptr || target == nullptr || rootNode == nullptr || horizontalNode == nullptr ||
        headNode == nullptr || pick < 0)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_WARNING,
            "crane minigame: crane %d or target %d missing, or the crane lacks its nodes "
            "or \"%s\"; the game ends at once",
            craneObjectId, targetObjectId, kPickClip);
        abortCrane();
        return;
    }
    m_craneObject = crane;
    m_craneTarget = target;
    // level needs no test here: crane is non-null at this point and could only have come from it.
    m_craneDropTarget = level->FindObject(kCraneDropTargetId);
    m_craneRootNode = rootNode;
    m_craneHorizontalNode = horizontalNode;
    m_craneHeadNode = headNode;
    // The resting positions of the two moving nodes. moveCraneRails writes base plus offset each
    // time instead of adding to the current position, so rounding does not build up in the nodes.
    const vector3df rootBase = rootNode->getPosition();
    const vector3df horizontalBase = horizontalNode->getPosition();
    m_craneRootBase[0] = rootBase.X;
    m_craneRootBase[1] = rootBase.Y;
    m_craneRootBase[2] = rootBase.Z;
    m_craneHorizontalBase[0] = horizontalBase.X;
    m_craneHorizontalBase[1] = horizontalBase.Y;
    m_craneHorizontalBase[2] = horizontalBase.Z;

    // The clip is selected now but held at speed 0 until phase 1 or 4 hands over to the hook.
    // Looping is off because phases 2 and 5 wait for the clip to finish.
    animation->PlayAnimation(pick, 0);
    animation->SetCurrentLoop(false);
    animation->SetCurrentSpeed(0.0f);
    // The listener list keeps one entry per kind, so a second start does not register again.
    animation->GetEventListeners().AddComponent(this);

    playSound(kIdleLoop);
    setupHud();
}

// Ends a game that could not start. The flags are cleared before the event goes out, so a listener
// that looks at this object during the call already finds the game stopped and without success.
void CMinigameControls::abortCrane()
{
    forgetCrane();
    m_running = false;
    m_lastResult = false;
    m_craneControl = false;
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseSync(EvGeneric(kEventMinigameEnd));
}

// Clears the pointers without deleting anything, as the objects and nodes belong to the level and
// its scene. They are set and cleared as a group, which is why a non-null m_craneObject vouches
// for the node pointers elsewhere.
void CMinigameControls::forgetCrane()
{
    m_craneObject = m_craneTarget = m_craneDropTarget = nullptr;
    m_craneRootNode = m_craneHorizontalNode = m_craneHeadNode = nullptr;
}

// Takes stick input only while the player steers, in phases 0 and 3. In the other phases it would
// overwrite the speeds of the automatic move or shift the crane while the hook is working.
void CMinigameControls::moveCrane(float x, float y)
{
    if (!m_craneControl || (m_cranePhase != 0 && m_cranePhase != 3))
        return;
    // Tests the speeds of the previous call, so it has to come before they are overwritten. A
    // released stick thus sounds once; further zero input finds both speeds at 0 and stays silent.
    if (x == 0.0f && y == 0.0f && (m_craneSpeedX != 0.0f || m_craneSpeedY != 0.0f))
        StopRailMoveSound();
    m_craneSpeedX = stickSpeed(x);
    m_craneSpeedY = stickSpeed(y);
}

void CMinigameControls::StopRailMoveSound()
{
    stopSound(kRailLoop, 0);
    playSound(kRailEnd);
}

// Ties the tank to the hook at the moment the pick clip reports the grab. The clip's timing
// decides when that happens, not updateCranePhase.
void CMinigameControls::OnEvent(int eventId, const void* data)
{
    if (eventId != CAnimationComponent::kEventAnimationEvent || data == nullptr)
        return;
    // For this event kind, data points to a pointer to the event's name, hence the double
    // indirection.
    const char* name = *static_cast<const char* const*>(data);
    if (name == nullptr || std::strcmp(name, kGrabEvent) != 0)
        return;
    // The same clip runs backwards in phase 5 and may pass the grab mark again. The phase test
    // ignores that, and m_craneGrabbed makes a repeated event within phase 2 harmless to the
    // stored offset.
    if (!m_running || !m_craneControl || m_cranePhase != 2 || m_craneGrabbed || m_craneHeadNode == nullptr ||
        m_craneTarget == nullptr)
        return;
    m_craneGrabbed = true;
    // Keeps the distance between tank and head so the tank does not jump to the hook. With the
    // head at Z 60 and the tank at Z 10 the offset is -50; when the head rises to 200,
    // updateCraneTime puts the tank at 150.
    const vector3df head = m_craneHeadNode->getAbsolutePosition();
    const vector3df& target = m_craneTarget->GetPosition();
    m_craneGrabOffset[0] = target.X - head.X;
    m_craneGrabOffset[1] = target.Y - head.Y;
    m_craneGrabOffset[2] = target.Z - head.Z;
    playSound("sfx_crane_grab_butane_tank");
}

// Handles the use button. A press counts while the player steers and the last updateCranePhase
// found the head in range, which it records in m_craneUseAllowed.
void CMinigameControls::updateCraneTouch(vitrel::core::position2d<int> position, bool press)
{
    if (!press || m_craneObject == nullptr || (m_cranePhase != 0 && m_cranePhase != 3) || !m_craneUseAllowed)
        return;
    MinigameArea* area = FindArea();
    if (area == nullptr)
        return;
    const vitrel::core::rect<int> r = area->GetCraneButtonRect(m_craneTexts[1]);
    // The edges belong to the button, so a touch exactly on the border still counts.
    if (position.X < r.UpperLeftCorner.X || position.X > r.LowerRightCorner.X ||
        position.Y < r.UpperLeftCorner.Y || position.Y > r.LowerRightCorner.Y)
        return;
    CGameObject* goal = m_cranePhase == 0 ? m_craneTarget : m_craneDropTarget;
    if (goal == nullptr)
        return;
    // Leaving phase 0 or 3 makes moveCrane ignore the stick, so the speeds set by autoMoveCraneTo
    // stay in force until the crane arrives.
    m_cranePhase = m_cranePhase == 0 ? 1 : 4;
    autoMoveCraneTo(goal);
}

// Builds the automatic move out of speed and bounds: on each axis one bound is the goal and the
// other lies far out of reach. moveCraneRails then clamps the crane at the goal and zeroes that
// axis's speed, which updateCranePhase reads as arrival.
void CMinigameControls::autoMoveCraneTo(CGameObject* goal)
{
    const vector3df head = m_craneHeadNode->getAbsolutePosition();
    const vector3df& g = goal->GetPosition();
    const float dx = g.X - head.X;
    const float dy = g.Y - head.Y;
    // With an offset of 100 and dx of 30 the bounds become -10000 and 130, and the crane creeps up
    // to 130. A dx of 0 takes the other branch, where the lower bound equals the current offset
    // and the first step is clamped at once.
    if (dx > 0.0f)
    {
        m_craneSpeedX = kAutoMoveSpeed;
        m_craneAutoBounds[0] = -10000.0f;
        m_craneAutoBounds[1] = m_craneOffsetX + dx;
    }
    else
    {
        m_craneSpeedX = -kAutoMoveSpeed;
        m_craneAutoBounds[0] = m_craneOffsetX + dx;
        m_craneAutoBounds[1] = 10000.0f;
    }
    // The horizontal node's x axis runs against the world's y.
    if (dy < 0.0f)
    {
        // At an offset of -100, a goal 40 units lower in world y has dy = -40, so the offset rises
        // to its upper bound of -60.
        m_craneSpeedY = kAutoMoveSpeed;
        m_craneAutoBounds[2] = -10000.0f;
        m_craneAutoBounds[3] = m_craneOffsetY - dy;
    }
    else
    {
        m_craneSpeedY = -kAutoMoveSpeed;
        m_craneAutoBounds[2] = m_craneOffsetY - dy;
        m_craneAutoBounds[3] = 10000.0f;
    }
    // These bounds stay in use until phase 2 ends, where the rail limits return; after a put-down
    // startCrane sets them for the next game.
    m_craneBounds = m_craneAutoBounds;
    showCraneButtons("", "");
}

// The order matters: the rails move first, then a grabbed tank follows the new head position, and
// the phase logic comes last so that it judges range and arrival by this frame's state.
void CMinigameControls::updateCraneTime(int dt)
{
    if (m_craneObject == nullptr || m_cranePhase == kPhaseEnded)
        return;
    moveCraneRails(dt);
    if (m_craneGrabbed && m_craneTarget != nullptr)
    {
        const vector3df head = m_craneHeadNode->getAbsolutePosition();
        const float t = static_cast<float>(dt);
        m_craneTarget->SetPosition(vector3df(head.X + m_craneGrabOffset[0] + t * m_craneSpeedX,
                                             head.Y + m_craneGrabOffset[1] + t * m_craneSpeedY,
                                             head.Z + m_craneGrabOffset[2]));
    }
    updateCranePhase(dt);
}

// Advances both offsets, then applies the bounds, then the crates, and places the nodes once at
// the end, so a rejected step is not shown.
void CMinigameControls::moveCraneRails(int dt)
{
    // Kept for two uses: undoing a step that runs into a crate, and telling whether the crane was
    // already standing at a rail end.
    const float startX = m_craneOffsetX;
    const float startY = m_craneOffsetY;
    m_craneOffsetX += static_cast<float>(dt) * m_craneSpeedX;
    m_craneOffsetY += static_cast<float>(dt) * m_craneSpeedY;

    bool endSound = false;
    const float* bounds = m_craneBounds != nullptr ? m_craneBounds : kCraneBounds;
    // The references make the loop below work on the members themselves. min is the index of the
    // axis's lower bound in the four-float table, with the upper bound right after it.
    struct Axis
    {
        float& offset;
        float& speed;
        float start;
        int min;
    };
    Axis axes[2] = {{m_craneOffsetX, m_craneSpeedX, startX, 0}, {m_craneOffsetY, m_craneSpeedY, startY, 2}};
    for (Axis& axis : axes)
    {
        for (int side = 0; side < 2; ++side)
        {
            const int b = axis.min + side;
            const bool out = side == 0 ? axis.offset < bounds[b] : axis.offset > bounds[b];
            if (!out)
                continue;
            // Only the axis that ran out is stopped, so the crane can slide along a rail end while
            // the other axis keeps moving.
            axis.offset = bounds[b];
            axis.speed = 0.0f;
            // Only the first frame against a bound sounds: after it the crane starts there.
            if (axis.start != kCraneBounds[b])
                endSound = true;
        }
    }
    // Runs after the clamping. The crate boxes reach one unit beyond the rail ends, for example
    // 151 against 150, because the test below is strict; a crane clamped to the rail end therefore
    // still counts as inside.
    for (int box = 0; box < static_cast<int>(kCraneCratesCount); ++box)
    {
        const float* crate = kCraneCrateBounds[box];
        if (m_craneOffsetX > crate[0] && m_craneOffsetX < crate[1] && m_craneOffsetY > crate[2] &&
            m_craneOffsetY < crate[3])
        {
            // Takes back the whole step on both axes, so the crane does not slide along a crate.
            // From X -440, Y 0 at speed -0.2 a dt of 50 gives X -450, inside -960 to -445, and the
            // crane returns to -440.
            m_craneSpeedX = m_craneSpeedY = 0.0f;
            m_craneOffsetX = startX;
            m_craneOffsetY = startY;
            if (startX != kCraneBounds[0])
                endSound = true;
        }
    }

    // This runs on each update, so the loop is started only when it is not already playing;
    // otherwise it would restart all the time.
    if (m_craneSpeedX == 0.0f && m_craneSpeedY == 0.0f)
        stopSound(kRailLoop, 0);
    else if (!isSoundPlaying(kRailLoop))
        playSound(kRailLoop);
    // The flag gathers stops from both axes and the crates, so hitting several in one step plays
    // one end sound.
    if (endSound)
        playSound(kRailEnd);

    // The two offsets drive different nodes: X shifts the root along its x axis, Y shifts the
    // horizontal node along its own x axis.
    m_craneRootNode->setPosition(
        vector3df(m_craneRootBase[0] + m_craneOffsetX, m_craneRootBase[1], m_craneRootBase[2]));
    m_craneHorizontalNode->setPosition(vector3df(m_craneHorizontalBase[0] + m_craneOffsetY,
                                                 m_craneHorizontalBase[1], m_craneHorizontalBase[2]));
    // Brings the absolute positions up to date now, because the tank placement and craneHeadNear
    // read the head's absolute position later in the same update.
    if (vitrel::scene::ISceneNode* scene = m_craneObject->GetSceneNode())
        scene->updateAbsolutePosition(true);
}

// Measures in the ground plane and ignores height, since the head hangs above its goal. Offsets of
// 90 and 70 give 13000, which is under 14400 and in range; exactly 120 on one axis gives 14400 and
// is not. A null object is out of range.
bool CMinigameControls::craneHeadNear(CGameObject* object, float rangeSquared) const
{
    if (object == nullptr)
        return false;
    const vector3df head = m_craneHeadNode->getAbsolutePosition();
    const vector3df& p = object->GetPosition();
    const float dx = p.X - head.X;
    const float dy = p.Y - head.Y;
    return dx * dx + dy * dy < rangeSquared;
}

void CMinigameControls::setCraneAnimationSpeed(float speed)
{
    CAnimationComponent* animation = animationOf(m_craneObject);
    if (animation == nullptr)
        return;
    // A change of sign mirrors the clip's time; the position set again clears the finished mark
    // the last run of the clip left, so the new run plays to its own end.
    animation->SetCurrentSpeed(speed);
    animation->SetCurrentPosition(animation->GetCurrentAnimation().position);
}

bool CMinigameControls::craneAnimationFinished() const
{
    return CAnimationComponent::IsCurrentAnimationFinished(animationOf(m_craneObject));
}

// Moves the game from phase to phase. Phases 0 and 3 are left through updateCraneTouch, 1 and 4
// when both axes have stopped, 2 and 5 when the clip has finished.
void CMinigameControls::updateCranePhase(int /*dt*/)
{
    switch (m_cranePhase)
    {
    case 0:
    case 3:
    {
        const bool near = m_cranePhase == 0 ? craneHeadNear(m_craneTarget, kGrabRangeSquared)
                                            : craneHeadNear(m_craneDropTarget, kDropRangeSquared);
        showCraneButtons(near ? kUseKey : "", "");
        // Refreshed on each update, so the permission lapses as soon as the crane leaves the range
        // again.
        m_craneUseAllowed = near;
        break;
    }
    case 1:
    case 4:
        // The axes may arrive in different frames; the hook waits until moveCraneRails has stopped
        // both.
        if (m_craneSpeedX == 0.0f && m_craneSpeedY == 0.0f)
        {
            setCraneAnimationSpeed(m_cranePhase == 1 ? kHookSpeed : -kHookSpeed);
            m_cranePhase = m_cranePhase == 1 ? 2 : 5;
            playSound(kArmLoop);
        }
        break;
    case 2:
        if (craneAnimationFinished())
        {
            m_cranePhase = 3;
            // The automatic bounds still end at the tank's position and would keep the player from
            // steering away from it.
            m_craneBounds = kCraneBounds;
            showCraneButtons("", "");
            stopSound(kArmLoop, 0);
            playSound(kArmEnd);
        }
        break;
    case 5:
    {
        if (m_craneTarget != nullptr && m_craneDropTarget != nullptr)
        {
            const vector3df& t = m_craneTarget->GetPosition();
            const float dropZ = m_craneDropTarget->GetPosition().Z;
            // A tank 8 units above the drop target is set down and snapped to its height; at 10 it
            // is still carried. The clip is not stopped here, so the arm finishes its movement
            // without the tank.
            if (t.Z - dropZ < kDropHeight)
            {
                m_craneTarget->SetPosition(vector3df(t.X, t.Y, dropZ));
                // Once released, the tank stays under the height limit and this block runs again
                // on later updates; the test keeps the sound to a single time.
                if (m_craneGrabbed)
                    playSound("sfx_crane_drop_butane_tank");
                m_craneGrabbed = false;
            }
        }
        // Two things must be done before the game ends: the tank has left the hook and the
        // reversed clip has played out. They can happen in different frames.
        if (m_craneGrabbed || !craneAnimationFinished())
            break;
        stopSound(kArmLoop, 0);
        stopSound(kIdleLoop, 100);
        playSound(kArmEnd);
        // Gives the player back the normal controls before the end event tells the waiting script
        // to go on.
        if (CLevel* level = CLevel::GetLevel())
            if (PlayerComponent* player = level->GetPlayerComponent())
                player->ResetControls();
        // The game stays running until it is reset; the end is announced once.
        m_cranePhase = kPhaseEnded;
        if (GlobalEventManager::Singleton)
            GlobalEventManager::Singleton->raiseSync(EvGeneric(kEventMinigameEnd));
        break;
    }
    default:
        break;
    }
}

void CMinigameControls::showCraneStick()
{
    // The move stick steers the crane: it shows at full strength whatever the HUD did with it.
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    // The kind is tested before the cast below, because the widget is fetched by its index alone
    // and static_cast would not notice another type.
    FlashEventableObject* widget = events != nullptr ? events->GetObject(0) : nullptr;
    if (widget == nullptr || widget->GetKind() != FlashEventableObject::KIND_JOYSTICK)
        return;
    auto* stick = static_cast<FlashJoystick*>(widget);
    stick->ForceActiveState();
    stick->SetAlpha(1.0f);
    stick->FadeIn();
}

void CMinigameControls::showCraneButtons(const char* a, const char* b) const
{
    if (MinigameArea* area = FindArea())
        area->ShowCraneButtons(a, b);
}

// Without a sound service nothing counts as playing.
bool CMinigameControls::isSoundPlaying(const char* label) const
{
    ISoundServices* sound = ISoundServices::Get();
    return sound != nullptr && sound->IsPlaying(label);
}

void CMinigameControls::stopSound(const char* label, int fadeMs) const
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Stop(label, fadeMs);
}
