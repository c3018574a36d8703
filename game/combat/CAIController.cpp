/*
 * Tracks the enemies of a level by pointer: a registry, a separate active set, one melee slot and
 * the latest report of where their target was. It owns the groups but none of the objects.
 * Registering or unregistering an enemy is passed on to its group, so the group's flags follow the
 * registry. An object leaves either through UnregisterEnemy, which may raise event 29 and cause a
 * hand-over in the group, or through the unload event, which removes its pointers without either.
 */
#include "game/combat/CAIController.h"

#include "game/combat/CAIGroup.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IAwareness.h"

CAIController* CAIController::Singleton = nullptr;

CAIController::CAIController(const CComponentAIController* settings) : settings(settings)
{
    Singleton = this;
    IAIServices::Set(this);
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->attach(kObjectUnloadedEvent, this);
}

CAIController::~CAIController()
{
    // Detached before the teardown, so that no unload event reaches a controller whose groups are
    // already deleted.
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(kObjectUnloadedEvent, this);
    ClearAll();
    // Each global pointer is cleared only while it still names this controller; if another one was
    // constructed in the meantime, it has taken both over and must keep them.
    if (IAIServices::Get() == this)
        IAIServices::Set(nullptr);
    if (Singleton == this)
        Singleton = nullptr;
}

void CAIController::Reset()
{
    // The maps are emptied directly rather than through UnregisterEnemy, so no event 29 is raised
    // and group members keep their flags.
    registeredEnemies.clear();
    activeEnemies.clear();
}

void CAIController::ClearAll()
{
    Reset();
    for (CAIGroup* group : groups)
        delete group;
    groups.clear();
}

void CAIController::Update(int elapsedMs)
{
    for (CAIGroup* group : groups)
        group->Update(elapsedMs);
}

void CAIController::RegisterEnemy(CGameObject* object)
{
    // The second half of emplace's result is false for an object already present, so a repeated
    // registration stops here and does not reach the group.
    if (object == nullptr || !registeredEnemies.emplace(object, object).second)
        return;
    if (CAIGroup* group = object->GetGroup())
        group->Activate(object);
}

void CAIController::UnregisterEnemy(CGameObject* object)
{
    // Done before the registry lookup, so an object that holds the slot without being registered
    // still gives it up.
    if (meleeEnemy == object)
        meleeEnemy = nullptr;
    auto found = registeredEnemies.find(object);
    if (found == registeredEnemies.end())
        return;
    registeredEnemies.erase(found);
    // Tested after the erase: removing one of two enemies leaves one and raises nothing, removing
    // the last raises the event. An unregistered object has returned above, so it cannot raise the
    // event again.
    if (registeredEnemies.empty() && GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseSync(EvGeneric(kAllEnemiesDeadEvent));
    if (CAIGroup* group = object->GetGroup())
        group->Deactivate(object);
}

bool CAIController::IsEnemyRegistered(CGameObject* object) const
{
    return registeredEnemies.count(object) != 0;
}

void CAIController::RegisterLastPositionOfTarget(const vitrel::core::vector3d<float>& position,
                                                 CGameObject* reporter, IZone* zone)
{
    // One record serves all enemies, and the latest report replaces the previous one whoever made
    // it.
    lastTargetPosition = position;
    lastTargetReporter = reporter;
    lastTargetZone = zone;
}

void CAIController::AlertEnemies(CGameObject* source)
{
    // Alerting does not register or unregister anybody, so the registry can be walked directly.
    for (const auto& entry : registeredEnemies)
    {
        if (entry.first == source)
            continue;
        IAwareness* awareness = IAwareness::Of(entry.first);
        // Passing false for propagation matters: CAwarenessComponent::Alert would otherwise call
        // AlertEnemies again from inside this walk.
        if (awareness != nullptr && !awareness->IsAlerted())
            awareness->Alert(true, false);
    }
}

CAIGroup* CAIController::CreateGroup(int id)
{
    CAIGroup* group = new CAIGroup(id);
    // Ids are not checked for uniqueness; a second group with the same id is owned and updated,
    // but GetGroupById keeps finding the first.
    groups.push_back(group);
    return group;
}

CAIGroup* CAIController::GetGroupById(int id)
{
    for (CAIGroup* group : groups)
        if (group->GetId() == id)
            return group;
    return nullptr;
}

void CAIController::AddGroupMember(CAIGroup* group, CGameObject* object)
{
    if (group != nullptr)
        group->AddMember(object);
}

void CAIController::RemoveGroupMember(CAIGroup* group, CGameObject* object)
{
    if (group != nullptr)
        group->RemoveMember(object);
}

void CAIController::UnsetMeleeEnemy(CGameObject* object)
{
    if (meleeEnemy == object)
        meleeEnemy = nullptr;
}

void CAIController::SetEnemyActive(CGameObject* object)
{
    if (object != nullptr)
        activeEnemies.emplace(object, object);
}

void CAIController::UnsetEnemyActive(CGameObject* object)
{
    activeEnemies.erase(object);
}

void CAIController::SafeUnsetEnemyActive(CGameObject* object)
{
    if (IsEnemyActive(object))
        UnsetEnemyActive(object);
}

bool CAIController::IsEnemyActive(CGameObject* object) const
{
    return activeEnemies.count(object) != 0;
}

CGameObject* CAIController::GetClosestEnemy(const vitrel::core::vector3d<float>& position,
                                            CGameObject* except) const
{
    CGameObject* closest = nullptr;
    float closestSq = 0.0f;
    for (const auto& entry : registeredEnemies)
    {
        if (entry.first == except)
            continue;
        const float distanceSq = entry.first->GetPosition().getDistanceFromSQ(position);
        // The null test accepts the first candidate at any distance, so the initial 0 is never
        // compared. Squares order like distances (9 before 16, as 3 before 4), which spares the
        // root.
        if (closest == nullptr || distanceSq < closestSq)
        {
            closest = entry.first;
            closestSq = distanceSq;
        }
    }
    return closest;
}

bool CAIController::IsPositionSafe(const vitrel::core::vector3d<float>& position, float radius) const
{
    for (const auto& entry : registeredEnemies)
    {
        const vitrel::core::vector3d<float>& at = entry.first->GetPosition();
        const float dx = at.X - position.X;
        const float dy = at.Y - position.Y;
        // The comparison is strict: with radius 5, an enemy offset by 3 and 4 gives 25 < 25, which
        // is false, so it does not count as inside.
        if (dx * dx + dy * dy < radius * radius)
            return false;
    }
    return true;
}

void CAIController::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (event == nullptr || event->m_id != kObjectUnloadedEvent)
        return;
    // The cast relies on the id check above, since the parameter is taken as an object only for
    // this event. From here on the pointer is only compared, not dereferenced.
    auto* object = static_cast<CGameObject*>(static_cast<const EvGenericParam*>(event)->m_param);
    if (object == nullptr)
        return;
    // Nobody died: the object only leaves, so no event 29 and no hand-over of its objective.
    registeredEnemies.erase(object);
    activeEnemies.erase(object);
    if (meleeEnemy == object)
        meleeEnemy = nullptr;
    if (lastTargetReporter == object)
        lastTargetReporter = nullptr;
    // Every group is searched instead of asking the object for its own, which also reaches groups
    // that only hold it as their target.
    for (CAIGroup* group : groups)
        group->ForgetObject(object);
}
