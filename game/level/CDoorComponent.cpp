/*
 * Runs a door: its open, locked and enabled flags, and the clips, sounds, collision objects and
 * zone portal that follow them. Interact closes an open door at once but opens a closed one by way
 * of a generated script, which waits and then calls DoorOpen. SetOpened is where a change of state
 * is carried out, and m_side, chosen on opening, decides which clip and which collision object
 * apply until the next opening. Update closes the door automatically and keeps the interaction and
 * the portal in step with the state.
 */
#include "game/level/CDoorComponent.h"

#include "engine/core/aabbox3d.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentDoor.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoundServices.h"

#include <cstdio>
#include <string>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using vitrel::os::Printer;

/// Pooled effects this close to the door's box are freed when it opens.
constexpr float kFreeEffectsMargin = 10.0f;
/// The player's opening move plays this long before the door opens.
constexpr int kOpenDelayMs = 700;

} // namespace

CDoorComponent::CDoorComponent(CGameObject* owner) : IComponent(owner)
{
    ResetComponent();
    // Listens for unloading objects because the two collision pointers belong to other objects
    // that may go away before the door does; onEvent then clears them.
    if (GlobalEventManager* events = GlobalEventManager::Singleton)
        events->attach(kObjectUnloadedEvent, this);
}

CDoorComponent::~CDoorComponent()
{
    // The record may be shared with the template, so it is deleted only when m_ownsRecord says it
    // was read for this door.
    if (m_ownsRecord)
        delete m_record;
    if (GlobalEventManager* events = GlobalEventManager::Singleton)
        events->detach(kObjectUnloadedEvent, this);
}

void CDoorComponent::Load(CMemoryStream* stream)
{
    // A failed read has been logged by the reader; the component keeps the record it had.
    if (!LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord) || m_record == nullptr)
        return;
    // These values are copied out of the record once. A later change to the record's clip names or
    // portal id has no effect until Load runs again.
    m_portalId = m_record->m_value;
    // The record's first pair of clips serves the side where m_side is true, and its second pair
    // the other side.
    m_openAnimationSide = m_record->m_openAnimation;
    m_closeAnimationSide = m_record->m_closeAnimation;
    m_openAnimation = m_record->m_secondOpenAnimation;
    m_closeAnimation = m_record->m_secondCloseAnimation;
}

void CDoorComponent::Init()
{
    m_side = false;
    if (m_record != nullptr)
    {
        // The instant form puts the clip at its end and leaves out the sound, the freeing of
        // effects and the calls to Activate or Deactivate, so a level starts with doors already in
        // place.
        SetOpened(m_record->m_opened, false, true, false);
        SetLocked(m_record->m_locked);
        SetEnabled(m_record->m_enabled);
        SetAutoClosed(m_record->m_autoClose);
    }
    if (m_owner != nullptr)
        m_owner->GetListeners().AddComponent(this);
}

void CDoorComponent::ResetComponent()
{
    m_doorEnabled = true;
    m_opened = false;
    m_locked = false;
}

CInteractiveComponent* CDoorComponent::Interactive()
{
    auto* interactive =
        m_owner != nullptr
            ? dynamic_cast<CInteractiveComponent*>(m_owner->GetComponent(CInteractiveComponent::Id))
            : nullptr;
    if (interactive == nullptr && !m_loggedNoInteractive)
    {
        m_loggedNoInteractive = true;
        Printer::logf(vitrel::ELL_WARNING, "CDoorComponent: door %d has no interactive component",
                      m_owner != nullptr ? m_owner->GetId() : -1);
    }
    return interactive;
}

bool CDoorComponent::HasAnimation()
{
    IPlayerServices* players = IPlayerServices::Get();
    const bool has = m_owner != nullptr && players != nullptr && players->HasAnimationComponent(m_owner);
    if (!has && !m_loggedNoAnimation)
    {
        m_loggedNoAnimation = true;
        Printer::logf(vitrel::ELL_WARNING, "CDoorComponent: door %d has no animation component",
                      m_owner != nullptr ? m_owner->GetId() : -1);
    }
    return has;
}

// A door with nothing to play counts as finished; otherwise Update would keep its portal enabled
// after closing. A looping clip does not count as finished, which is why SetOpened turns looping
// off.
bool CDoorComponent::IsClipFinished()
{
    IPlayerServices* players = IPlayerServices::Get();
    if (players == nullptr || m_owner == nullptr || !players->HasAnimator(m_owner))
        return true;
    IPlayerServices::SAnimationState state;
    if (!players->GetCurrentAnimation(m_owner, state))
        return true;
    return state.Ended && !state.Loop;
}

void CDoorComponent::SetEnabled(bool enabled)
{
    // The flag is stored as well as passed on because Update sets the interactive component again
    // from it, combined with the open state.
    m_doorEnabled = enabled;
    if (CInteractiveComponent* interactive = Interactive())
        interactive->Enable(enabled);
}

// The side argument matters only when opening. Closing ignores it and uses the remembered m_side,
// so the door swings back with the clip that matches the way it opened.
void CDoorComponent::SetOpened(bool open, bool side, bool instant, bool withSound)
{
    // Looks the collision objects up again and switches them off; UpdateCollisionMesehs at the end
    // turns on the one that fits the new state. The new m_opened and m_side must be set between
    // the two.
    FindCollsionMeshes();
    m_opened = open;
    const vitrel::core::stringc* clip = nullptr;
    if (open)
    {
        m_side = side;
        clip = m_side ? &m_openAnimationSide : &m_openAnimation;
    }
    else
    {
        clip = m_side ? &m_closeAnimationSide : &m_closeAnimation;
    }

    IPlayerServices* players = IPlayerServices::Get();
    if (HasAnimation() && players != nullptr)
    {
        const int id = players->GetAnimationIdFromName(m_owner, clip->c_str());
        if (id >= 0)
            players->PlayAnimation(m_owner, id);
        if (players->HasAnimator(m_owner))
            players->SetCurrentAnimationLoop(m_owner, false);
        if (instant)
        {
            // Moving the position to the clip's length shows the final pose without playing the
            // swing.
            IPlayerServices::SAnimationState state;
            if (players->GetCurrentAnimation(m_owner, state))
                players->SetCurrentAnimationPosition(m_owner, state.Length);
        }
    }

    if (!instant)
    {
        CInteractiveComponent* interactive = Interactive();
        if (open)
        {
            if (interactive != nullptr)
                interactive->Activate();
            vitrel::scene::ISceneNode* node = m_owner != nullptr ? m_owner->GetSceneNode() : nullptr;
            if (CLevel* level = CLevel::GetLevel(); level != nullptr && node != nullptr)
            {
                // The box is a copy, widened by the margin on both ends of each axis: an X range
                // of 0 to 100 becomes -10 to 110.
                vitrel::core::aabbox3d<float> box = node->getTransformedBoundingBox();
                const vector3df margin(kFreeEffectsMargin, kFreeEffectsMargin, kFreeEffectsMargin);
                box.MinEdge -= margin;
                box.MaxEdge += margin;
                level->FreeEffectsInArea(box);
            }
        }
        else if (interactive != nullptr)
        {
            interactive->Deactivate();
        }
    }

    if (withSound && m_record != nullptr)
        if (ISoundServices* sound = ISoundServices::Get())
        {
            const vitrel::core::stringc& label = open ? m_record->m_openSound : m_record->m_closeSound;
            // A sound that is not 3D is played at the origin, as is one for a door without an
            // owner.
            const vector3df at = sound->SoundIs3D(label.c_str()) && m_owner != nullptr
                                     ? m_owner->GetPosition()
                                     : vector3df(0.0f, 0.0f, 0.0f);
            sound->Play(label.c_str(), at, 0, false);
        }

    UpdateCollisionMesehs();
}

// With both ids at -1 the pointers are left as they are. If just one is set, both are looked up,
// and an object that cannot be found gives null, which UpdateCollisionMesehs skips.
void CDoorComponent::FindCollsionMeshes()
{
    if (m_record == nullptr || (m_record->m_collisionObject1 == -1 && m_record->m_collisionObject2 == -1))
        return;
    CLevel* level = CLevel::GetLevel();
    auto find = [level](int id) -> CCollisionComponent*
    {
        CGameObject* object = level != nullptr ? level->FindObject(id) : nullptr;
        if (object == nullptr)
            return nullptr;
        auto* collision = dynamic_cast<CCollisionComponent*>(object->GetComponent(CCollisionComponent::Id));
        if (collision != nullptr)
            collision->SetCollisionEnabledFlag(false);
        return collision;
    };
    m_collisionA = find(m_record->m_collisionObject1);
    m_collisionB = find(m_record->m_collisionObject2);
}

// At most one of the two flags is true: A for a door open with m_side true, B for one open with
// m_side false. A closed door switches both off.
void CDoorComponent::UpdateCollisionMesehs()
{
    if (m_collisionA != nullptr)
        m_collisionA->SetCollisionEnabledFlag(m_opened && m_side);
    if (m_collisionB != nullptr)
        m_collisionB->SetCollisionEnabledFlag(m_opened && !m_side);
}

// Only builds text, without touching a door. For door 12, by hand, side false, the body plays the
// opening move, then has Wait(700) and DoorOpen(12, true, false), and the last line starts the
// function in its own thread so that the wait does not hold up the caller.
vitrel::core::stringc CDoorComponent::BuildKickDoorScript(int doorId, const float position[3], bool side,
                                                          bool byHand)
{
    char line[256];
    std::string chunk = "function kickDoor ()\n";
    chunk += byHand ? "PlayMCBlockingAnimation(\"mc_open_door\")\n"
                    : "PlayMCBlockingAnimation(\"mc_open_door_kick\")\n";
    std::snprintf(line, sizeof line, "Wait(%d)\n", kOpenDelayMs);
    chunk += line;
    if (!byHand)
    {
        // Even the largest floats written with %f take 47 characters each, so the line fits the
        // 256-byte buffer.
        std::snprintf(line, sizeof line, "PlaySoundAtPosition(\"sfx_smash_wood_door\", %f, %f, %f)\n",
                      static_cast<double>(position[0]), static_cast<double>(position[1]),
                      static_cast<double>(position[2]));
        chunk += line;
    }
    std::snprintf(line, sizeof line, "DoorOpen(%d, %s, %s)\n", doorId, "true", side ? "true" : "false");
    chunk += line;
    chunk += "end\n";
    chunk += "StartInNewThread(kickDoor)\n";
    return vitrel::core::stringc(chunk.c_str());
}

void CDoorComponent::Interact(CGameObject* who)
{
    // The lock is tested before the open state, so a locked door that stands open cannot be closed
    // by interacting either.
    if (m_locked)
    {
        if (CInteractiveComponent* interactive = Interactive())
        {
            interactive->Unavailable();
            interactive->SetState(CInteractiveComponent::EIIS_PRESSED);
        }
        return;
    }
    if (m_opened)
    {
        SetOpened(false, false, false, true);
        return;
    }
    if (m_owner == nullptr)
        return;
    // True when the one interacting stands behind the door's front: with the door at the origin
    // facing (0, 0, 1), someone at (0, 0, -2) gives -2. Without anyone the side is false.
    const bool side = who != nullptr &&
                      (who->GetPosition() - m_owner->GetPosition()).dotProduct(m_owner->GetFront()) < 0.0f;
    IPlayerServices* players = IPlayerServices::Get();
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    // A player in forced walk opens by hand, which picks the quieter script without the smash
    // sound; without a player or player services the door is kicked.
    const bool byHand = players != nullptr && player != nullptr && players->IsForcedWalk(player);
    const vector3df& p = m_owner->GetPosition();
    const float position[3] = {p.X, p.Y, p.Z};
    const vitrel::core::stringc chunk = BuildKickDoorScript(m_owner->GetId(), position, side, byHand);
    // A chunk that fails leaves the door closed; the script host reports nothing.
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->LoadFromString(chunk.c_str());
}

void CDoorComponent::Update(int)
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (m_autoClosed && m_opened && player != nullptr && m_owner != nullptr)
    {
        const vector3df d = m_owner->GetPosition() - player->GetPosition();
        // Closes only when the player is far enough away and has the door behind them, so it is
        // not seen shutting. The distance is compared squared, which saves a square root.
        if (d.getLengthSQ() >= kAutoCloseDistanceSq && d.dotProduct(player->GetFront()) < 0.0f)
            SetOpened(false, false, false, true);
    }

    // Runs on each update, so an open door cannot be used through its interactive component, and
    // it becomes usable again once closed if m_doorEnabled is set.
    if (CInteractiveComponent* interactive = Interactive())
        interactive->Enable(m_doorEnabled && !m_opened);

    if (m_portalId >= 1 && level != nullptr && level->GetZonesManager() != nullptr)
        if (CZonePortal* portal = level->GetZonesManager()->FindPortal(m_portalId))
            portal->SetEnabled(m_opened || !IsClipFinished());
}

// The five flags have no tags or count, so SaveLoad must read them in this same order.
void CDoorComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(m_opened);
    stream->WriteBool(m_locked);
    stream->WriteBool(m_doorEnabled);
    stream->WriteBool(m_autoClosed);
    stream->WriteBool(m_side);
}

void CDoorComponent::SaveLoad(CMemoryStream* stream)
{
    m_opened = stream->ReadBool();
    m_locked = stream->ReadBool();
    m_doorEnabled = stream->ReadBool();
    m_autoClosed = stream->ReadBool();
    m_side = stream->ReadBool();
    // Loading sets the flags directly and plays no clip; only the collision objects found earlier
    // are brought in line with the restored m_opened and m_side.
    UpdateCollisionMesehs();
}

void CDoorComponent::onEvent(const IEvent* event, const EventManager*)
{
    // The id has to be checked before the casts below, because only this event is taken to carry a
    // CGameObject pointer in m_param.
    if (event == nullptr || event->m_id != kObjectUnloadedEvent)
        return;
    auto* object = static_cast<CGameObject*>(static_cast<const EvGenericParam*>(event)->m_param);
    if (object == nullptr)
        return;
    IComponent* collision = object->GetComponent(CCollisionComponent::Id);
    if (collision == nullptr)
        return;
    // Pointers are compared without using the component, and the matching one is cleared so that
    // later updates do not reach into an unloaded object.
    if (collision == m_collisionB)
        m_collisionB = nullptr;
    else if (collision == m_collisionA)
        m_collisionA = nullptr;
}
