/*
 * Watches one object move relative to a volume and starts the script handler that fits. Load takes
 * the record, places the owner and resolves the handlers; Init then picks the tracked object and
 * builds the shape from the owner's placement, so Load has to come first. Update tests the
 * previous and the current position against the shape and passes the outcome to DoAction, which
 * starts the handler and uses up the action count. An unload event clears the tracked pointer
 * before it can dangle.
 */
#include "game/level/CTriggerComponent.h"

#include "engine/io/CMemoryStream.h"
#include "game/level/CLevel.h"
#include "game/level/CTriggerShape.h"
#include "game/level/Capsule.h"
#include "game/level/IBuiltinShapeSource.h"
#include "game/level/ObjectScripts.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentTrigger.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"

namespace
{

constexpr int kBoxNodeComponentId = 64;
constexpr int kCylinderNodeComponentId = 66;

} // namespace

CTriggerComponent::CTriggerComponent(CGameObject* owner) : IComponent(owner) {}

CTriggerComponent::~CTriggerComponent()
{
    // The event manager was given a pointer to this component, so it has to be withdrawn before
    // the component goes away.
    if (m_attached && GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(kEventObjectUnloaded, this);
    delete m_shape;
    if (m_ownsRecord)
        delete m_record;
}

void CTriggerComponent::Load(CMemoryStream* stream)
{
    // A failed read has been logged by the reader; the component keeps the record it had.
    if (!LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord) || m_record == nullptr)
        return;

    if (m_owner)
    {
        auto* base = new CComponentBase();
        base->m_id = m_record->m_value;
        base->m_position = m_record->m_position;
        base->m_rotation = vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
        // The record's size becomes the owner's scale, which the shape built in Init multiplies
        // into the box or cylinder dimensions.
        base->m_scale = m_record->m_size;
        base->m_visible = m_record->m_visible;
        m_owner->InitComponentBase(base, true);
    }

    // Running the script defines the handlers, so the lookups have to follow it. They use the id
    // from the record, the same one the owner was just given.
    ObjectScripts::Run(m_record->m_script, "trigger");
    const int id = m_record->m_value;
    m_onEnter = ObjectScripts::HandlerRef(id, "OnEnter");
    m_onExit = ObjectScripts::HandlerRef(id, "OnExit");
    m_whileIn = ObjectScripts::HandlerRef(id, "WhileIn");
    m_whileOut = ObjectScripts::HandlerRef(id, "WhileOut");
}

void CTriggerComponent::Init()
{
    if (!m_record || !m_owner)
        return;
    m_remainingActions = m_record->m_activations;
    CLevel* level = CLevel::GetLevel();
    m_tracked = nullptr;
    // Without a level nothing is tracked, and Update then returns at once.
    if (level)
        // Every zone in list order, whether active or not: the first object of that id is tracked.
        m_tracked =
            m_record->m_activator < 0 ? level->GetPlayer() : level->FindObjectInRooms(m_record->m_activator);
    // Init may run more than once; the flag keeps the component attached a single time and tells
    // the destructor whether to detach.
    if (!m_attached && GlobalEventManager::Singleton)
    {
        GlobalEventManager::Singleton->attach(kEventObjectUnloaded, this);
        m_attached = true;
    }

    // The shape is built once and kept by later calls. It holds the owner's position and scale
    // from that moment. If the owner has both a box and a cylinder, the box wins.
    if (!m_shape)
    {
        auto* boxSource = dynamic_cast<IBuiltinShapeSource*>(m_owner->GetComponent(kBoxNodeComponentId));
        auto* cylinderSource =
            dynamic_cast<IBuiltinShapeSource*>(m_owner->GetComponent(kCylinderNodeComponentId));
        if (boxSource && boxSource->GetBuiltinBox())
            m_shape = new CTriggerShapeAABB(m_owner, boxSource->GetBuiltinBox());
        else if (cylinderSource && cylinderSource->GetBuiltinCylinder())
            m_shape = new CTriggerShapeCylinder(m_owner, cylinderSource->GetBuiltinCylinder());
    }
    if (!m_shape)
    {
        m_owner->Enable(m_record->m_visible);
        m_flag = true;
    }
}

void CTriggerComponent::ResetComponent()
{
    if (!m_record)
        return;
    // Only the count and the owner's enabled state go back to the record; the tracked object, the
    // shape and the handlers stay.
    m_remainingActions = m_record->m_activations;
    if (m_owner)
        m_owner->Enable(m_record->m_visible);
}

void CTriggerComponent::Update(int)
{
    if (!IsEnabled() || !m_tracked || !m_shape)
        return;
    const float height = m_tracked->GetHeight();
    const float radius = m_tracked->GetRadius();
    const vitrel::core::vector3d<float> up(0.0f, 0.0f, height);
    const vitrel::core::vector3d<float>& previous = m_tracked->GetPreviousPosition();
    const vitrel::core::vector3d<float>& current = m_tracked->GetPosition();
    // Each capsule stands upright, from the object's position to its height above it. Comparing
    // the two frames takes the place of a stored inside flag: outside then inside is an entry, and
    // inside at both is a stay.
    const bool wasIn = m_shape->IntersectWith(Capsule(previous, previous + up, radius));
    const bool isIn = m_shape->IntersectWith(Capsule(current, current + up, radius));

    if (!wasIn && isIn)
        DoAction(ACTION_ON_ENTER);
    else if (wasIn && !isIn)
        DoAction(ACTION_ON_EXIT);
    else if (wasIn && isIn)
        DoAction(ACTION_WHILE_IN);
    else if (m_shape->IntersectWith(Capsule(previous, current, 0.0f)))
    {
        // Crossed the whole volume within one frame.
        DoAction(ACTION_ON_ENTER);
        // The exit follows the entry, as it would in a slower crossing. Each call uses up one
        // action if its handler exists, so a count of 5 drops to 3.
        DoAction(ACTION_ON_EXIT);
    }
    else
        DoAction(ACTION_WHILE_OUT);
}

int CTriggerComponent::GetHandler(int kind) const
{
    switch (kind)
    {
    case ACTION_WHILE_IN:
        return m_whileIn;
    case ACTION_WHILE_OUT:
        return m_whileOut;
    case ACTION_ON_EXIT:
        return m_onExit;
    case ACTION_ON_ENTER:
        return m_onEnter;
    default:
        // The same value as an undefined handler, so DoAction ignores an unknown kind.
        return -1;
    }
}

void CTriggerComponent::DoAction(int kind)
{
    const int handler = GetHandler(kind);
    // An undefined handler returns before the count, so events without a script use up no actions.
    if (handler < 0)
        return;
    // A start refused because the handler still runs or no thread is free counts all the same.
    ObjectScripts::Start(handler);
    // With a count of 2, the second handler run disables the owner. A record that starts at zero
    // or below is never counted down, which leaves the runs unlimited. The WhileIn and WhileOut
    // handlers count as well, one action per Update.
    if (m_remainingActions > 0)
    {
        --m_remainingActions;
        if (m_remainingActions == 0 && m_owner)
            m_owner->Enable(false);
    }
}

void CTriggerComponent::SaveSave(CMemoryStream* stream)
{
    if (stream)
        stream->WriteInt(m_remainingActions);
}

void CTriggerComponent::SaveLoad(CMemoryStream* stream)
{
    // Reads the single integer that SaveSave writes; the two have to stay in step or the rest of
    // the stream shifts.
    if (stream)
        m_remainingActions = stream->ReadInt();
}

void CTriggerComponent::onEvent(const IEvent* event, const EventManager*)
{
    // The id has to be checked before the cast below, which does not check the event's type
    // itself.
    if (!event || event->m_id != kEventObjectUnloaded)
        return;
    const auto* unloaded = static_cast<const EvGenericParam*>(event);
    // Clearing the pointer stops Update from touching a deleted object. The trigger then stays
    // idle until Init finds an object again.
    if (unloaded->m_param == m_tracked)
        m_tracked = nullptr;
}
