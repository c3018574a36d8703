/*
 * Runs the Lua source carried by a level object and starts the death handler that the source may
 * define. `Load` executes the source, which puts its handlers into globals, so it has to come
 * before `ReInit`, which looks the handler up by the object's id. A non-negative `m_onDeadRef` is
 * the sign that a handler is bound. Without an installed script host nothing is run or bound.
 */
#include "game/script/CRunScriptComponent.h"

#include "engine/os/Printer.h"
#include "game/actors/HealthComponent.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CComponentRunScript.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/IScriptServices.h"

#include <cstdio>

namespace
{

const char kChunkName[] = "runScript";

// Null stands for no owner, no health component or one without listener support; `ReInit` then
// skips registration but still binds the handler.
CComponentListenerArray* DeathListeners(CGameObject* owner)
{
    if (owner == nullptr)
        return nullptr;
    auto* health = dynamic_cast<IHealthListeners*>(owner->GetComponent(CHealthComponent::kType));
    return health != nullptr ? &health->GetDeathListeners() : nullptr;
}

IComponent* MakeRunScript(CGameObject* owner)
{
    return new CRunScriptComponent(owner);
}

} // namespace

CRunScriptComponent::CRunScriptComponent(CGameObject* owner) : IComponent(owner)
{
    m_flag = false;
    m_enabled = true;
    // `m_onDeadRef` already holds −1 from its initialiser, so this reset has nothing to release.
    ResetComponent();
}

// The reference is not given back here: the script host may be gone already, and a later host's
// registry must not see numbers of this one.
CRunScriptComponent::~CRunScriptComponent() = default;

void CRunScriptComponent::Load(CMemoryStream* stream)
{
    const int id = m_owner != nullptr ? m_owner->GetId() : -1;
    if (stream != nullptr)
    {
        m_ownRecord = std::make_unique<CComponentRunScript>();
        m_record = m_ownRecord.get();
        if (!m_ownRecord->Load(stream))
        {
            vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                      "CRunScriptComponent: object %d: its script record is cut short; "
                                      "nothing is run",
                                      id);
            return;
        }
    }
    else
    {
        m_record = dynamic_cast<const CComponentRunScript*>(m_template);
    }
    if (m_record == nullptr)
        return;
    IScriptServices* scripts = IScriptServices::Get();
    if (scripts == nullptr)
        return;
    const int result = scripts->LoadFromBuffer(m_record->m_script.c_str(),
                                               static_cast<int>(m_record->m_script.size()), kChunkName, true);
    if (result != 0)
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR,
            "CRunScriptComponent: object %d: its script failed (Lua status %d); what it "
            "defined before the failure stays",
            id, result);
}

void CRunScriptComponent::ReInit()
{
    // The old registration is removed before the reference is dropped, because the held reference
    // is the only record that one was made.
    CComponentListenerArray* listeners = DeathListeners(m_owner);
    if (m_onDeadRef >= 0 && listeners != nullptr)
        listeners->RemoveComponent(this);
    IScriptServices* scripts = IScriptServices::Get();
    ReleaseDeathHandler();
    if (scripts == nullptr || m_owner == nullptr)
        return;
    char name[32];
    // Object 37 gives "Obj37_OnDead". Even an eleven-character id needs only 22 bytes with the
    // terminator, so the buffer does not cut the name.
    std::snprintf(name, sizeof name, "Obj%d_OnDead", static_cast<int>(m_owner->GetId()));
    m_onDeadRef = scripts->GetFuncRef(name);
    if (m_onDeadRef >= 0 && listeners != nullptr)
        listeners->AddComponent(this);
}

void CRunScriptComponent::ResetComponent()
{
    ReleaseDeathHandler();
}

void CRunScriptComponent::ReleaseDeathHandler()
{
    if (m_onDeadRef >= 0)
    {
        if (IScriptServices* scripts = IScriptServices::Get())
            scripts->ReleaseFuncRef(m_onDeadRef);
    }
    // Set even when the host is gone, so a second call releases nothing.
    m_onDeadRef = -1;
}

void CRunScriptComponent::OnEvent(int eventId, const void* data)
{
    // The handler gets no arguments; it is tied to its object only through the id in its global
    // name.
    if (eventId != CHealthComponent::kEventDeath || m_onDeadRef < 0)
        return;
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartFunction(m_onDeadRef, 0, nullptr);
}

void SCRIPT_RegisterComponents()
{
    CComponentFactory::RegisterMaker(CRunScriptComponent::kType, &MakeRunScript);
}
