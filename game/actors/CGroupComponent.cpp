/*
 * Keeps the owner's group pointer in step with the record in use. Load only picks the record;
 * membership changes in ReInit, so a newly loaded group id has no effect until that runs.
 */
#include "game/actors/CGroupComponent.h"

#include "engine/os/Printer.h"
#include "game/objects/CComponentEnemyGroup.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IAIServices.h"
#include "game/objects/OwnedComponentRecord.h"

CGroupComponent::CGroupComponent(CGameObject* owner) : IComponent(owner) {}

CGroupComponent::~CGroupComponent()
{
    // Cleared only while the owner still points at this component's group, so a group set by other
    // code since then is kept.
    if (m_owner != nullptr && m_owner->GetGroup() == group)
        m_owner->SetGroup(nullptr);
    if (ownsTemplate)
        delete groupTemplate;
}

void CGroupComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), groupTemplate, ownsTemplate))
        vitrel::os::Printer::log("group: the record is cut off; the record held before is kept",
                                 vitrel::ELL_ERROR);
}

void CGroupComponent::ReInit()
{
    IAIServices* ai = IAIServices::Get();
    if (currentGroupId >= 0 && ai != nullptr)
    {
        if (CAIGroup* old = ai->GetGroupById(currentGroupId))
            ai->RemoveGroupMember(old, m_owner);
    }
    currentGroupId = groupTemplate ? groupTemplate->m_groupId : -1;
    group = nullptr;
    // Without AI services the id is still stored, but the group stays null and the owner's pointer
    // is cleared below.
    if (currentGroupId >= 0 && ai != nullptr)
    {
        group = ai->GetGroupById(currentGroupId);
        if (group == nullptr)
            group = ai->CreateGroup(currentGroupId);
        ai->AddGroupMember(group, m_owner);
    }
    if (m_owner != nullptr)
        m_owner->SetGroup(group);
}
