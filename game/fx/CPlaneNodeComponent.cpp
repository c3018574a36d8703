/*
 * Turns a plane record into a visible node in steps: construction gives the owner a bare node,
 * Load fills the record, and Init builds the node and applies the record. Load must therefore run
 * before Init.
 */
#include "game/fx/CPlaneNodeComponent.h"

#include "engine/os/Printer.h"
#include "game/fx/CPlaneSceneNode.h"
#include "game/fx/VolumeNodeSupport.h"
#include "game/objects/CGameObject.h"

CPlaneNodeComponent::CPlaneNodeComponent(CGameObject* owner) : IComponent(owner)
{
    if (m_owner)
        VolumeNode::SetOwnerNode(m_owner, new CPlaneSceneNode(-1));
}

CPlaneNodeComponent::~CPlaneNodeComponent() = default;

void CPlaneNodeComponent::Load(CMemoryStream* stream)
{
    if (stream)
    {
        // A record cut short (logged by the reader) leaves the component's record as it was.
        CComponentBuiltinPlane read;
        if (read.Load(stream))
            m_record = read;
        return;
    }
    // The cast gives null for a missing template and for one of another type; both end in the
    // error below.
    if (const auto* shared = dynamic_cast<const CComponentBuiltinPlane*>(m_template))
    {
        m_record = *shared;
        return;
    }
    vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                              "CPlaneNodeComponent: no record to read; the plane stays empty");
}

void CPlaneNodeComponent::Init()
{
    if (!m_owner)
        return;
    auto* node = dynamic_cast<CPlaneSceneNode*>(m_owner->GetSceneNode());
    if (!node)
        return;
    // Must come first: it creates the buffers and resets size and colour to defaults, which would
    // overwrite the record's values.
    node->Init();
    node->ChangeSize(vitrel::core::vector2d<float>(m_record.m_width, m_record.m_height));
    node->ChangeColor(m_record.m_color);
    node->SetFaceType(2);
    VolumeNode::PushOwnerTransform(m_owner, node);
}
