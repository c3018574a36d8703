/*
 * Runs a level object's life: its components, its zone membership, its event relay and its visible
 * and enabled state. `AddComponent` files each component in the list and, for known ids, in a
 * typed slot; health, damage, targeting and team questions are answered through those slots.
 * Events come down from one upper manager, the zone or the global one, and `SetZone` moves the
 * subscriptions along with the object. `m_isPlayer` and `m_zone` together choose that manager, so
 * attaching and detaching must see the same values of both. `Init` applies the placement record
 * before the components initialise, so they start from the final transform.
 */
#include "game/objects/CGameObject.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CDebugDrawComponent.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IComponent.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IObjectPool.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ITargetable.h"
#include "game/objects/IZone.h"

using vitrel::os::Printer;

namespace
{

// A component with this id turns its owner into a player object, which subscribes at the global
// manager and which `SetZone` does not enter in a zone's object list.
constexpr int kPlayerComponentId = 33;

} // namespace

CGameObject::CGameObject(short templateId) : m_templateId(templateId)
{
    // Inside the constructor this virtual call runs the version of this class, not a derived
    // override; the component list is still empty, so only the object's own state is set.
    ResetObject();
}

CGameObject::~CGameObject()
{
    // Components go first, while the scene node, the zone pointer and the cover points of their
    // owner still exist.
    for (IComponent* component : m_components)
        delete component;
    m_components.clear();
    if (m_ownsBaseRecord)
        delete m_baseRecord;
    m_baseRecord = nullptr;
    for (CCoverPoint* coverPoint : m_coverPoints)
        delete coverPoint;
    m_coverPoints.clear();
    if (m_sceneNode != nullptr)
    {
        // The node leaves its parent before the object's reference is dropped, since the pointer
        // may be dead after `drop`.
        m_sceneNode->remove();
        m_sceneNode->drop();
        m_sceneNode = nullptr;
    }
    ClearQuickAccess();
    // Acts only for a player object; the call at the end of the destructor covers a non-player
    // without a zone. Each function tests `m_isPlayer` itself, so at most one of the two does any
    // work.
    DetachPlayerEventsFromGlobalEventManager();
    ReleaseMaterials();
    m_batchIds.clear();
    // A non-player object outside any zone is subscribed at the global manager; it must not stay
    // there once gone.
    if (m_zone == nullptr)
        DetachEventsFromGlobalEventManager();
}

void CGameObject::ClearQuickAccess()
{
    m_animationComponent = m_playerAnimationComponent = m_npcAnimationComponent = nullptr;
    m_automatAIComponent = m_soldierAIComponent = m_enemySpawnPointComponent = nullptr;
    m_motionComponent = m_targetableComponent = m_healthComponent = m_actorsCollisionComponent = nullptr;
    m_awarenessComponent = m_jumpComponent = m_interactiveComponent = m_debugDrawComponent = nullptr;
    m_footstepSoundsComponent = m_destroyableComponent = m_affectableComponent = nullptr;
}

EventManager* CGameObject::UpperManager() const
{
    // A player's subscriptions stay at the global manager whatever zone it is in, so changing zone
    // does not touch them. The global singleton may be null, which is why callers test the result.
    if (m_zone != nullptr && !m_isPlayer)
        return m_zone;
    return GlobalEventManager::Singleton;
}

void CGameObject::OnReceiverAttached(unsigned int id, bool first)
{
    // The object subscribes upward once per id, however many of its own receivers want that id;
    // `OnReceiverDetached` mirrors this by leaving only with the last one.
    if (!first)
        return;
    if (EventManager* upper = UpperManager())
        upper->attach(id, AsReceiver());
}

void CGameObject::OnReceiverDetached(unsigned int id, bool last)
{
    if (!last)
        return;
    if (EventManager* upper = UpperManager())
        upper->detach(id, AsReceiver());
}

void CGameObject::onEvent(const IEvent* event, const EventManager* manager)
{
    // An event that arrives while the object is disabled is dropped, not kept for later.
    if (m_enabled && event != nullptr)
        raiseAsync(*event);
}

void CGameObject::Update(int elapsedMs)
{
    if (!m_enabled)
        return;
    // The attach parent is followed first, so that event handlers and components already work with
    // this frame's placement.
    UpdateAttachToObject();
    UpdateEvents(elapsedMs);
    // Time stands still while the object is disabled, because the early return above skips this
    // line.
    m_timeAccumulator += elapsedMs;
    // By index: a component may add another during its update.
    for (std::size_t i = 0; i < m_components.size(); ++i)
    {
        if (m_components[i]->IsEnabled())
            m_components[i]->Update(elapsedMs);
    }
    // Detail level and material values come after the components, so they reflect whatever the
    // components changed this frame.
    if (!m_lodNodes.empty())
        UpdateLevelOfDetail();
    if (!m_materials.empty())
        UpdateMaterialParams();
}

bool CGameObject::ForceUpdate()
{
    if (m_enemySpawnPointComponent != nullptr)
        return true;
    if (const ISoldierAI* soldier = SoldierAI())
        return soldier->GetKeepUpdating() > 0;
    return false;
}

void CGameObject::Draw()
{
    if (!m_enabled)
        return;
    for (IComponent* component : m_components)
    {
        if (component->IsEnabled())
            component->RenderDebug();
    }
    // An empty slot needs no test of its own: `dynamic_cast` of a null pointer gives null.
    if (auto* debugDraw = dynamic_cast<CDebugDrawComponent*>(m_debugDrawComponent))
        debugDraw->Draw();
}

const ISoldierAI* CGameObject::SoldierAI() const
{
    // The slot holds whatever component has id 45; only the soldier AI answers these questions.
    // Teams are asked for every object of the active zones by every perceiving actor each pass, so
    // the cast is kept for the component it was made from (a component lives as long as its
    // object, so the same pointer in the slot is the same component).
    if (m_soldierAICastFrom != m_soldierAIComponent)
    {
        // Both cached pointers start as null, so an empty slot returns null without a cast. A
        // failed cast is remembered too, and is not tried again until the slot changes.
        m_soldierAICastFrom = m_soldierAIComponent;
        m_soldierAICast = dynamic_cast<const ISoldierAI*>(m_soldierAIComponent);
    }
    return m_soldierAICast;
}

template <class Interface>
Interface* CGameObject::SlotCast<Interface>::Of(IComponent* slot) const
{
    // `from` is compared rather than `cast`, so a component that lacks the interface costs one
    // cast and then keeps answering null.
    if (slot != from)
    {
        from = slot;
        cast = dynamic_cast<Interface*>(slot);
    }
    return cast;
}

void CGameObject::ReceiveDamage(CDamage& damage)
{
    IDamageReceiver* health = m_healthAsDamage.Of(m_healthComponent);
    IDamageReceiver* destroyable = m_destroyableAsDamage.Of(m_destroyableComponent);
    // Health takes precedence: an object with both components passes the hit to health alone.
    // `IsDead` asks in the opposite order, destroyable first.
    if (health)
        health->ReceiveDamage(damage);
    else if (destroyable)
        destroyable->ReceiveDamage(damage);
    // Runs whichever branch was taken, even neither. `damage` is passed by reference, so the
    // affectable component sees any change the first receiver made to it.
    if (IDamageReceiver* affectable = m_affectableAsDamage.Of(m_affectableComponent))
        affectable->ReceiveDamage(damage);
}

bool CGameObject::IsDead() const
{
    // A destroyable decides for itself; anything else lives only as long as it has health, so an
    // object with no health component at all counts as dead.
    if (const IDamageReceiver* destroyable = m_destroyableAsDamage.Of(m_destroyableComponent))
        return destroyable->IsDead();
    if (!m_healthComponent)
        return true;
    if (const IDamageReceiver* health = m_healthAsDamage.Of(m_healthComponent))
        return health->IsDead();
    // Reached when the health component does not take damage itself. If it offers no health
    // interface either, `GetHealth` gives 0 and the object counts as dead.
    return GetHealth() <= 0.0f;
}

float CGameObject::GetHealth() const
{
    const IHealthListeners* health = m_healthAsHealth.Of(m_healthComponent);
    return health ? health->GetHealth() : 0.0f;
}

void CGameObject::SetHealth(float value)
{
    if (IHealthListeners* health = m_healthAsHealth.Of(m_healthComponent))
        health->SetHealth(value);
}

float CGameObject::GetMaxHealth() const
{
    const IHealthListeners* health = m_healthAsHealth.Of(m_healthComponent);
    return health ? health->GetMaxHealth() : 0.0f;
}

bool CGameObject::IsTargetable() const
{
    const ITargetable* targetable = m_targetableAsTargetable.Of(m_targetableComponent);
    return targetable && targetable->IsTargetable();
}

bool CGameObject::IsTargetVisible() const
{
    const ITargetable* targetable = m_targetableAsTargetable.Of(m_targetableComponent);
    return targetable && targetable->IsTargetVisible();
}

bool CGameObject::CheckCollisionWithRay(const Capsule& ray, TTarget& target, bool force)
{
    ITargetable* targetable = m_targetableAsTargetable.Of(m_targetableComponent);
    // On this early return `target` keeps its old contents, so callers must look at the result
    // before reading it.
    if (!targetable || !targetable->IsTargetable())
        return false;
    return targetable->CheckCollisionWithRay(ray, target, force, false);
}

bool CGameObject::CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum, TTarget& target)
{
    ITargetable* targetable = m_targetableAsTargetable.Of(m_targetableComponent);
    if (!targetable || !targetable->IsTargetable())
        return false;
    return targetable->CheckCollisionWithFrustum(frustum, target);
}

int CGameObject::GetTeam() const
{
    // The soldier AI's team hides `m_team`: on such an object `SetTeam` still stores its value,
    // but this method does not report it.
    if (const ISoldierAI* soldier = SoldierAI())
        return soldier->GetTeam();
    return m_team;
}

void CGameObject::SetTeam(char team)
{
    // Plain `char` is unsigned on some platforms. Going through `signed char` keeps the unset
    // value −1 as −1 there instead of turning it into 255.
    m_team = static_cast<signed char>(team);
}

bool CGameObject::IsEnemy(const CGameObject* other) const
{
    // Without a soldier AI every object counts as an enemy; a soldier AI needs the other's team,
    // which a missing object does not have.
    if (const ISoldierAI* soldier = SoldierAI())
        return other != nullptr && soldier->IsEnemy(other->GetTeam());
    // `other` is not looked at on this path, so even null gives true.
    return true;
}

bool CGameObject::IsEnemyTeam(int team) const
{
    if (const ISoldierAI* soldier = SoldierAI())
        return soldier->IsEnemy(team);
    return true;
}

void CGameObject::GiveUp() {}

void CGameObject::Init(IZone* zone)
{
    // The zone comes first because a batched object shows or hides itself through `m_zone` when
    // the record is applied below.
    SetZone(zone);
    if (m_baseRecord != nullptr)
    {
        // Restores the start transform and visibility of a reused object.
        InitComponentBase(m_baseRecord, m_ownsBaseRecord);
        // An object that can move may have ended up elsewhere, so it returns to its home zone. A
        // null home zone takes it out of its zone altogether.
        if (m_motionComponent != nullptr && m_homeZone != m_zone)
            SetZone(m_homeZone);
        // The record's visible flag also decides the enabled state: an object placed as hidden
        // starts disabled and gets no updates.
        Enable(m_visible);
    }
    // Cover points go to the zone passed in, even when the step above moved the object to its home
    // zone.
    if (zone != nullptr)
        zone->AddCoverPoints(m_coverPoints);
    // Indexing keeps the loop valid if a component adds another and the vector reallocates; a
    // range-based loop would be left with dead iterators.
    for (std::size_t i = 0; i < m_components.size(); ++i)
        m_components[i]->Init();
    DetachFromObject();
    // Equal positions mean the first frame sees no movement from wherever the object stood before.
    m_previousPosition = m_position;
    if (m_sceneNode != nullptr)
        m_sceneNode->onAnimate(0);
}

void CGameObject::ReInit(IZone* zone)
{
    // Unlike `Init`, this does not apply the placement record, so position, rotation and
    // visibility must already be right.
    for (std::size_t i = 0; i < m_components.size(); ++i)
        m_components[i]->ReInit();
    DetachFromObject();
    m_previousPosition = m_position;
}

void CGameObject::ResetObject()
{
    m_side = vector3df(1.0f, 0.0f, 0.0f);
    m_front = vector3df(0.0f, 1.0f, 0.0f);
    m_up = vector3df(0.0f, 0.0f, 1.0f);
    for (std::size_t i = 0; i < m_components.size(); ++i)
        m_components[i]->ResetComponent();
    // Applies the unchanged flag again, so that the node and the freshly reset components agree
    // with it.
    SetVisible(m_visible);
    m_timeAccumulator = 0;
    m_previousPosition = m_position;
}

void CGameObject::SetVisible(bool visible)
{
    // A batched object has no scene of its own; its geometry belongs to the zone's batches and is
    // switched by id. Without a zone only the components and the flag change.
    if (m_batched)
    {
        if (m_zone != nullptr)
            m_zone->SetBatchVisibility(m_batchIds, visible);
    }
    else if (m_sceneNode != nullptr)
    {
        m_sceneNode->setVisible(visible);
    }
    for (IComponent* component : m_components)
        component->SetVisible(visible);
    // Stored last, so a component that calls `IsVisible` from its own `SetVisible` still gets the
    // previous state.
    m_visible = visible;
}

bool CGameObject::IsVisible()
{
    return m_visible;
}

void CGameObject::ReceiveFlash(int duration)
{
    if (!m_isPlayer)
        return;
    if (ILevelServices* level = ILevelServices::Get())
        level->StartFlash(duration);
}

void CGameObject::AddComponent(IComponent* component)
{
    if (component == nullptr)
        return;
    // With two components of one id the slot keeps the last one added, while `GetComponent`
    // returns the first.
    m_components.push_back(component);
    switch (component->GetType())
    {
    case 12:
        m_animationComponent = component;
        break;
    case 32:
        m_playerAnimationComponent = component;
        break;
    case 13:
        m_npcAnimationComponent = component;
        break;
    case 16:
        m_actorsCollisionComponent = component;
        break;
    case 17:
        m_healthComponent = component;
        break;
    case 18:
        m_targetableComponent = component;
        break;
    case 19:
        m_motionComponent = component;
        break;
    case 21:
        m_awarenessComponent = component;
        break;
    case 24:
        m_jumpComponent = component;
        break;
    case 36:
        m_debugDrawComponent = component;
        break;
    case 42:
        m_interactiveComponent = component;
        break;
    case 47:
        m_destroyableComponent = component;
        break;
    case 52:
        m_footstepSoundsComponent = component;
        break;
    case 53:
        m_affectableComponent = component;
        break;
    case 59:
        m_enemySpawnPointComponent = component;
        break;
    case 44:
        m_automatAIComponent = component;
        break;
    case 45:
        // The soldier AI fills both slots, so code that reads only the automat slot finds it as
        // well. If components 44 and 45 are both added, the later one holds that slot.
        m_soldierAIComponent = component;
        m_automatAIComponent = component;
        break;
    case kPlayerComponentId:
        // Add this component before the object enters a zone or takes subscriptions: attaching and
        // detaching choose their manager by this flag, and earlier subscriptions are not moved
        // when it changes.
        m_isPlayer = true;
        break;
    default:
        break;
    }
}

IComponent* CGameObject::GetComponent(int id) const
{
    for (IComponent* component : m_components)
    {
        if (component->GetType() == id)
            return component;
    }
    return nullptr;
}

void CGameObject::OnEvent(int eventId, const void* data)
{
    // There is no enabled test here, which lets `Enable` report a deactivation after the object
    // has already been switched off.
    m_listeners.SendEvent(eventId, data);
}

void CGameObject::AttachAllEventsFromZone(IZone* zone)
{
    if (m_isPlayer || zone == nullptr)
        return;
    // `m_receivers` is keyed by event id, so this makes one subscription per id, matching
    // `OnReceiverAttached`.
    for (const auto& entry : m_receivers)
        zone->attach(entry.first, AsReceiver());
}

void CGameObject::DetachAllEventsFromZone(IZone* zone)
{
    if (m_isPlayer || zone == nullptr)
        return;
    for (const auto& entry : m_receivers)
        zone->detach(entry.first, AsReceiver());
}

void CGameObject::DetachEventsFromGlobalEventManager()
{
    GlobalEventManager* global = GlobalEventManager::Singleton;
    if (m_isPlayer || global == nullptr)
        return;
    for (const auto& entry : m_receivers)
        global->detach(entry.first, AsReceiver());
}

void CGameObject::DetachPlayerEventsFromGlobalEventManager()
{
    GlobalEventManager* global = GlobalEventManager::Singleton;
    if (!m_isPlayer || global == nullptr)
        return;
    for (const auto& entry : m_receivers)
        global->detach(entry.first, AsReceiver());
}

void CGameObject::SetZone(IZone* zone)
{
    if (zone == m_zone)
        return;
    if (m_zone != nullptr)
    {
        // The old zone is left while `m_zone` still names it. Players are skipped because they
        // were neither listed nor subscribed there.
        if (!m_isPlayer)
        {
            m_zone->RemoveObject(this);
            DetachAllEventsFromZone(m_zone);
        }
    }
    else
    {
        DetachEventsFromGlobalEventManager();
    }
    m_zone = zone;
    if (zone == nullptr)
        return;
    if (!m_isPlayer)
        zone->AddObject(this);
    // A player's node is moved under the zone's node too, although the zone does not list the
    // player.
    if (m_sceneNode != nullptr && zone->GetSceneNode() != nullptr)
        zone->GetSceneNode()->addChild(m_sceneNode);
    AttachAllEventsFromZone(zone);
}

void CGameObject::ChangeZone(IZone* zone)
{
    if (zone == m_zone)
        return;
    // Sent before the move, so `GetZone` still returns the old zone in a listener. The array is
    // local: listeners may copy the two pointers but must not keep its address.
    IZone* zones[2] = {m_zone, zone};
    OnEvent(ECE_ZONE_CHANGED, zones);
    // `SetZone` knows nothing of the activity registration, so it is given up on the old zone here
    // and taken on the new one after the move.
    if (m_keepCrtZoneActive && m_zone != nullptr)
        m_zone->UnregisterActive();
    SetZone(zone);
    if (m_keepCrtZoneActive && m_zone != nullptr)
        m_zone->RegisterActive();
}

void CGameObject::KeepCrtZoneActive(bool keep)
{
    // Repeated calls must not reach the zone, or registrations and releases would no longer pair
    // up.
    if (keep == m_keepCrtZoneActive)
        return;
    m_keepCrtZoneActive = keep;
    // Without a zone only the wish is stored; the next `ChangeZone` into a zone makes the
    // registration.
    if (m_zone == nullptr)
        return;
    if (keep)
        m_zone->RegisterActive();
    else
        m_zone->UnregisterActive();
}

void CGameObject::Validate()
{
    m_valid = true;
    SetVisible(true);
}

void CGameObject::Invalidate()
{
    m_valid = false;
    SetZone(nullptr);
    // `SetZone(nullptr)` leaves the scene node under its present parent, so the node has to be
    // hidden explicitly.
    SetVisible(false);
}

void CGameObject::ReqInvalidate()
{
    // Objects without a pool, and pooled ones not marked valid, are left alone.
    if (m_pool != nullptr && m_valid)
        m_pool->FreeElement(this);
}

void CGameObject::Enable(bool on)
{
    if (on == m_enabled)
        return;
    SetVisible(on);
    m_enabled = on;
    // In a zone with no active registration the activation event is left out, but the
    // enable-changed event below is still sent.
    if (m_zone != nullptr && m_zone->GetActiveCount() > 0)
        OnEvent(on ? ECE_ACTIVATED : ECE_DEACTIVATED, nullptr);
    const unsigned char state = on ? 1 : 0;
    OnEvent(ECE_ENABLE_CHANGED, &state);
}

void CGameObject::InitComponentBase(CComponentBase* record, bool owned)
{
    // `Init` passes the current record back in. Deleting it then would leave the reads below on
    // freed memory, so only a different record replaces and frees the owned one.
    if (m_ownsBaseRecord && m_baseRecord != record)
        delete m_baseRecord;
    m_baseRecord = record;
    m_ownsBaseRecord = owned;
    if (record == nullptr)
        return;
    m_id = record->m_id;
    m_scale = record->m_scale;
    m_visible = record->m_visible;
    SetPosition(record->m_position);
    SetRotation(record->m_rotation);
    SetScale(record->m_scale);
    SetVisible(m_visible);
    // A reused object starts again with the materials its scene was loaded with.
    SwitchMaterials(0);
}
