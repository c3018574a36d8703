/*
 * Sets up an object's movement state, connects it to the events that steer it and carries it
 * through checkpoints. The constructor obtains a navigation path and resets the state, Init
 * subscribes to the owner, its health and the global events, and ReInit ties the component to the
 * animation component. From then on OnEvent passes root motion, hurt, death and script events to
 * their handlers. SaveSave and SaveLoad share one untagged field order, so they must be changed
 * together.
 */
#include "game/actors/CMotionComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentMotion.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/ScriptEventData.h"

#include <cstring>

namespace
{

// These ids are case labels in OnEvent beside SScriptEventData::Id, so the ones used there must
// differ from each other and from it.
constexpr int kEventRootTranslation = 2;
constexpr int kEventHurt = 7;
constexpr int kEventDeath = 10;
constexpr int kEventObjectDeleted = 36;
/// Soldier mood whose hits play a hurt clip.
constexpr int kMoodHurtClips = 4;
/// Root-motion mask of ordinary movement: the horizontal axes.
constexpr int kHorizontalMotion = 3;

} // namespace

CMotionComponent::CMotionComponent(CGameObject* owner) : IComponent(owner)
{
    if (INavigationServices* navigation = INavigationServices::Get())
        path = navigation->CreatePath();
    // A virtual call made during construction runs this class's version, so an override in a
    // derived class would not take part here.
    ResetComponent();
}

CMotionComponent::~CMotionComponent()
{
    // Detaching keeps the manager from calling a destroyed listener; it is skipped when nothing
    // was attached or the manager is already gone.
    if (listeningForDeletes && GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(kEventObjectDeleted, this);
    if (path != nullptr)
    {
        // The path goes back to the services that created it and is not deleted directly.
        if (INavigationServices* navigation = INavigationServices::Get())
            navigation->DeletePath(path);
    }
    if (ownsTemplate)
        delete motionTemplate;
}

void CMotionComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), motionTemplate, ownsTemplate))
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CMotionComponent: object %d: its motion record is cut off; the record "
                                  "held before is kept",
                                  m_owner ? m_owner->GetId() : -1);
}

void CMotionComponent::Init()
{
    if (m_owner != nullptr)
    {
        m_owner->GetListeners().AddComponent(this);
        // The owner's health component has to be in place by now: without it, no hurt or death
        // subscription is made here.
        if (auto* health = dynamic_cast<IHealthListeners*>(m_owner->m_healthComponent))
        {
            health->GetDeathListeners().AddComponent(this);
            health->GetHurtListeners().AddComponent(this);
        }
    }
    // The look target may be freed by a zone unload: hear of deletions for as long as we live.
    if (!listeningForDeletes && GlobalEventManager::Singleton)
    {
        GlobalEventManager::Singleton->attach(kEventObjectDeleted, this);
        listeningForDeletes = true;
    }
    ReInit();
}

void CMotionComponent::ReInit()
{
    forwardJumpClip = -1;
    NPCAnimationComponent* animation = npcAnimation();
    if (animation != nullptr)
    {
        if (motionTemplate != nullptr && !motionTemplate->m_pair7Name.empty())
        {
            const int clip = animation->GetAnimnationIdFromName(motionTemplate->m_pair7Name.c_str());
            // Any negative answer becomes -1, the one value that stands for no clip; an empty name
            // or a missing record leaves the -1 set above.
            forwardJumpClip = clip >= 0 ? clip : -1;
        }
        // Passes the addresses of the fields, not their values. All six have the same type, so
        // swapped arguments would still compile and mix up the directions.
        animation->SetMoveIntensities(&moveLeft, &moveRight, &moveLeftBack, &moveRightBack, &moveForward,
                                      &moveBack);
        animation->GetMotionListeners().AddComponent(this);
    }
    // Lighter than ResetComponent: the motion state, the look target and the dying phase stay as
    // they are.
    motionPaused = false;
    rotationPaused = false;
    rememberedClip = -1;
}

void CMotionComponent::ResetComponent()
{
    state = STATE_IDLE;
    rememberedClip = -1;
    lookTarget = nullptr;
    turnRate = 0.0f;
    motionPaused = false;
    rotationPaused = false;
    lockTarget = false;
    sharpTurnSeen = false;
    // CMeleeCombatComponent reads this phase to tell whether its enemy is falling, so a reset
    // object must return to the value that means no fall.
    dyingPhase = DYING_CHECK_FALL;
    slideOffset = vector3df();
    slideVelocity = vector3df();
    if (NPCAnimationComponent* animation = npcAnimation())
        animation->EnableCurrentAnimationMotionUpdate(true, kHorizontalMotion);
}

// The event id alone decides what `data` is cast to: a vector for root motion, a CDamage for
// death, an SScriptEventData for scripts. A sender must pair id and type correctly, as nothing
// here can check it. A null pointer is dropped for root motion and scripts but handed on to
// StartDying.
void CMotionComponent::OnEvent(int eventId, const void* data)
{
    switch (eventId)
    {
    case kEventRootTranslation:
        if (data != nullptr)
            onRootTranslation(*static_cast<const vector3df*>(data));
        break;
    case kEventHurt:
        onHurt();
        break;
    case kEventDeath:
        StartDying(static_cast<CDamage*>(const_cast<void*>(data)));
        break;
    case SScriptEventData::Id:
        onScriptEvent(data);
        break;
    default:
        break;
    }
}

void CMotionComponent::onHurt()
{
    ISoldierAI* soldier = soldierAI();
    NPCAnimationComponent* animation = npcAnimation();
    if (soldier != nullptr && animation != nullptr && soldier->GetMood() == kMoodHurtClips)
        animation->StartHurtAnim(soldier->GetWeaponHurtKind());
}

void CMotionComponent::onScriptEvent(const void* data)
{
    const auto* event = static_cast<const SScriptEventData*>(data);
    // Other script events are passed over without a log entry; only a malformed "move" is
    // reported.
    if (event == nullptr || event->name == nullptr || std::strcmp(event->name, "move") != 0)
        return;
    const int objectId = m_owner ? m_owner->GetId() : -1;
    // The count and the array are tested before the first element is touched. With the number 12
    // as first argument the object runs to waypoint 12; further arguments are ignored.
    if (event->argumentCount < 1 || event->arguments == nullptr || event->arguments[0].isText)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CMotionComponent: object %d: script event \"move\" needs a waypoint id "
                                  "as its first argument; ignored",
                                  objectId);
        return;
    }
    const int waypointId = event->arguments[0].number;
    // A missing zones manager ends in the same warning as an unknown id.
    CWayPointObject* waypoint =
        CZonesManager::Singleton ? CZonesManager::Singleton->FindWayPoint(waypointId) : nullptr;
    if (waypoint == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CMotionComponent: object %d: script event \"move\" names no waypoint %d; "
                                  "ignored",
                                  objectId, waypointId);
        return;
    }
    StartRunToPosition(waypoint->m_position);
}

// The block has no tags or version, so a field's place is its only identity: adding, removing or
// moving one here needs the same change in SaveLoad. The look target, the pause flags, the
// remembered clip and the path are not written.
void CMotionComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(lastMoveFailed);
    stream->WriteInt(state);
    stream->WriteInt(dyingPhase);
    stream->Write(direction);
    stream->WriteFloat(segmentLength);
    stream->Write(pathPoint);
    stream->WriteFloat(travelled);
    stream->Write(moveDelta);
    stream->Write(strafeDirection);
    stream->Write(strafeOrigin);
    stream->WriteFloat(strafeLength);
    stream->Write(jumpDirection);
    stream->Write(jumpOrigin);
    stream->WriteFloat(jumpLength);
    stream->Write(lookPoint);
    for (float value : {turnRate, yawAngle, pitchAngle, rollAngle, yawLeft, pitchLeft, rollLeft})
        stream->WriteFloat(value);
    stream->Write(reservedVector);
    stream->WriteInt(rotationFlags);
    stream->WriteInt(rotationStatus);
    stream->WriteBool(lockTarget);
    // The order inside the braces is part of the format too.
    for (float value : {moveLeft, moveRight, moveLeftBack, moveRightBack, moveForward, moveBack})
        stream->WriteFloat(value);
    stream->WriteBool(chase);
    stream->Write(chaseTargetPosition);
    stream->WriteFloat(aimLeft);
    stream->WriteFloat(aimCentre);
    stream->WriteFloat(aimRight);
    stream->WriteBool(targetOutOfRange);
    stream->WriteInt(coverApproachMode);
    for (bool flag : {moveWithoutAim, sprint, relaxed, closeStrafe})
        stream->WriteBool(flag);
    stream->WriteInt(lastFrameMs);
    stream->Write(slideOffset);
    stream->Write(slideVelocity);
    stream->Write(slideAnchor);
}

namespace
{

/// Reads the block field by field into the live fields, stopping at the first read that fails so a
/// cut block keeps what came before the cut and leaves the rest as it was.
class BlockReader
{
public:
    explicit BlockReader(CMemoryStream* stream) : m_stream(stream) {}

    bool ok() const { return m_ok; }

    // The field's declared type picks the overload and so how it is read; it has to agree with the
    // write call in SaveSave. Returning the reader lets calls be chained.
    BlockReader& operator()(bool& field) { return read(field); }
    BlockReader& operator()(int& field) { return read(field); }
    BlockReader& operator()(float& field) { return read(field); }
    BlockReader& operator()(vitrel::core::vector3d<float>& field) { return read(field); }

private:
    template <class T>
    BlockReader& read(T& field)
    {
        // After one failure the later calls do nothing, so no field is filled from a wrong place
        // in the stream.
        if (!m_ok)
            return *this;
        // Read into a temporary first, so a failed read leaves the live field untouched.
        T value{};
        if (!m_stream->Read(value) || m_stream->HasError())
        {
            m_ok = false;
            return *this;
        }
        field = value;
        return *this;
    }

    CMemoryStream* m_stream;
    bool m_ok = true;
};

} // namespace

void CMotionComponent::SaveLoad(CMemoryStream* stream)
{
    const int objectId = m_owner ? m_owner->GetId() : -1;
    BlockReader in(stream);
    // Each call acts on the reader returned by the one before, so the chain reads strictly from
    // left to right. If the block ends inside `travelled`, the fields up to `pathPoint` hold
    // checkpoint values, while `travelled` and all after it keep their old ones.
    in(lastMoveFailed)(state)(dyingPhase)(direction)(segmentLength)(pathPoint)(travelled)(moveDelta);
    in(strafeDirection)(strafeOrigin)(strafeLength)(jumpDirection)(jumpOrigin)(jumpLength)(lookPoint);
    in(turnRate)(yawAngle)(pitchAngle)(rollAngle)(yawLeft)(pitchLeft)(rollLeft)(reservedVector);
    in(rotationFlags)(rotationStatus)(lockTarget);
    in(moveLeft)(moveRight)(moveLeftBack)(moveRightBack)(moveForward)(moveBack);
    in(chase)(chaseTargetPosition)(aimLeft)(aimCentre)(aimRight)(targetOutOfRange)(coverApproachMode);
    in(moveWithoutAim)(sprint)(relaxed)(closeStrafe)(lastFrameMs)(slideOffset)(slideVelocity)(slideAnchor);
    if (!in.ok())
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CMotionComponent: object %d: the checkpoint block is cut short; the "
                                  "fields after the cut are left as they were",
                                  objectId);
    // Checked even after a cut block, since `state` may have been read before the cut. A value of
    // -1 or STATE_COUNT becomes idle; the message comes first so that it shows the rejected
    // number.
    if (state < 0 || state >= STATE_COUNT)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR, "CMotionComponent: object %d: saved motion state %d is unknown; idle instead",
            objectId, state);
        state = STATE_IDLE;
    }
    if (dyingPhase < 0 || dyingPhase >= DYING_PHASE_COUNT)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CMotionComponent: object %d: saved dying phase %d is unknown; 0 instead",
                                  objectId, dyingPhase);
        dyingPhase = DYING_CHECK_FALL;
    }
}

void CMotionComponent::RenderDebug()
{
    // The debug colours of the path, the target and the turn; nothing is drawn in this build.
    static const unsigned int kDebugColours[4] = {0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu, 0xFFFFFF00u};
    (void)kDebugColours;
}
