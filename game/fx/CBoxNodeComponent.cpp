#include "game/fx/CBoxNodeComponent.h"

#include "engine/os/Printer.h"
#include "game/fx/CBoxSceneNode.h"
#include "game/fx/VolumeNodeSupport.h"
#include "game/objects/CGameObject.h"

namespace
{

/// Component id of the trigger kind: a box on a trigger object shows in the trigger display.
constexpr int TriggerComponentId = 5;

} // namespace

CBoxNodeComponent::CBoxNodeComponent(CGameObject* owner) : IComponent(owner)
{
    if (m_owner)
        VolumeNode::SetOwnerNode(m_owner, new CBoxSceneNode(-1));
}

CBoxNodeComponent::~CBoxNodeComponent() = default;

void CBoxNodeComponent::Load(CMemoryStream* stream)
{
    if (stream)
    {
        // A record cut short (logged by the reader) leaves the component's record as it was.
        CComponentBuiltinBox read;
        if (read.Load(stream))
            m_record = read;
        return;
    }
    if (const auto* shared = dynamic_cast<const CComponentBuiltinBox*>(m_template))
    {
        m_record = *shared;
        return;
    }
    vitrel::os::Printer::logf(vitrel::ELL_ERROR, "CBoxNodeComponent: no record to read; the box stays empty");
}

void CBoxNodeComponent::Init()
{
    if (!m_owner)
        return;
    auto* node = dynamic_cast<CBoxSceneNode*>(m_owner->GetSceneNode());
    if (!node)
        return;
    node->Init(m_owner->GetComponent(TriggerComponentId) != nullptr);
    node->ChangeSize(
        vitrel::core::vector3d<float>(m_record.m_size[0], m_record.m_size[1], m_record.m_size[2]));
    for (int i = 0; i < 6; ++i)
    {
        node->SetFaceType(i, m_record.m_faces[i].m_faceType);
        node->ChangeFaceColor(i, m_record.m_faces[i].m_color);
    }
    VolumeNode::PushOwnerTransform(m_owner, node);
}
