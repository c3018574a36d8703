/*
 * Fires script handlers when an object's position enters or leaves the visible screen area. Load
 * supplies the record, Init runs its script and looks up the two handlers, and Update projects the
 * owner's position each time and compares the result with m_inView, so that only a change of state
 * starts a handler. Entries use up the remaining fires, and the last one disables the component.
 */
#include "game/level/CSpotTriggerComponent.h"

#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/level/ObjectScripts.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentSpotTrigger.h"
#include "game/objects/CGameObject.h"

#include <limits>

CSpotTriggerComponent::CSpotTriggerComponent(CGameObject* owner) : IComponent(owner) {}

CSpotTriggerComponent::~CSpotTriggerComponent()
{
    if (m_ownsRecord)
        delete m_record;
}

void CSpotTriggerComponent::Load(CMemoryStream* stream)
{
    LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord);
}

void CSpotTriggerComponent::Init()
{
    Enable(true);
    m_inView = false;
    if (!m_record)
        return;
    m_remainingFires = m_record->m_activations;
    // The script has to run before the lookups below, because it is what defines the handlers.
    ObjectScripts::Run(m_record->m_script, "spotTrigger");
    const int id = m_owner ? m_owner->GetId() : 0;
    m_onEnter = ObjectScripts::HandlerRef(id, "OnEnter");
    m_onExit = ObjectScripts::HandlerRef(id, "OnExit");
}

void CSpotTriggerComponent::ReInit()
{
    Enable(true);
    // With the flag cleared, a spot that is already on screen counts as a new entry at the next
    // Update.
    m_inView = false;
}

void CSpotTriggerComponent::ResetComponent()
{
    Enable(true);
    m_inView = false;
}

void CSpotTriggerComponent::Update(int)
{
    if (!IsEnabled() || !m_owner)
        return;
    int x = -1;
    int y = -1;
    CLevel* level = CLevel::GetLevel();
    const bool projected = level && level->GetScreenCoordinatesFrom3DPosition(m_owner->GetPosition(), x, y);
    // Both limits are exclusive: on a screen 800 pixels wide, x from 21 to 779 is in view. A
    // failed projection counts as out of view.
    const bool inView = projected && x > kScreenMargin && x < LEVEL_GetScreenWidth() - kScreenMargin &&
                        y > kScreenMargin && y < LEVEL_GetScreenHeight() - kScreenMargin;
    if (inView && !m_inView)
    {
        ExecuteOnEnterScript();
        // A record may give the lowest count: a spent trigger stays spent without wrapping around.
        if (m_remainingFires > std::numeric_limits<int>::min())
            --m_remainingFires;
        // A count of 1 disables the trigger at its first entry. So does a count of 0 or less,
        // after the handler has been started once.
        if (m_remainingFires <= 0)
            Enable(false);
        m_inView = true;
    }
    else if (!inView && m_inView)
    {
        m_inView = false;
        ExecuteOnExitScript();
    }
}

void CSpotTriggerComponent::ExecuteOnEnterScript()
{
    ObjectScripts::Start(m_onEnter);
}

void CSpotTriggerComponent::ExecuteOnExitScript()
{
    ObjectScripts::Start(m_onExit);
}
