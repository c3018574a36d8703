/*
 * Ties a cylinder record to the cylinder node of the owning object. The constructor gives the
 * owner the node, Load fills the record, and Init prepares the node once and passes on to ReInit,
 * which pushes each record value through the node's setters. ReInit can run again later to apply
 * the record to the same node.
 */
#include "game/fx/CCylinderNodeComponent.h"

#include "engine/os/Printer.h"
#include "game/fx/CCylinderSceneNode.h"
#include "game/fx/VolumeNodeSupport.h"
#include "game/objects/CGameObject.h"

CCylinderNodeComponent::CCylinderNodeComponent(CGameObject* owner) : IComponent(owner)
{
    if (m_owner)
        VolumeNode::SetOwnerNode(m_owner, new CCylinderSceneNode(-1));
}

CCylinderNodeComponent::~CCylinderNodeComponent() = default;

void CCylinderNodeComponent::Load(CMemoryStream* stream)
{
    if (stream)
    {
        // A record cut short (logged by the reader) leaves the component's record as it was.
        CComponentBuiltinCylinder read;
        if (read.Load(stream))
            m_record = read;
        return;
    }
    // A missing template, or one of another record type, makes the cast null, so the error below
    // is logged and the record keeps its values.
    if (const auto* shared = dynamic_cast<const CComponentBuiltinCylinder*>(m_template))
    {
        m_record = *shared;
        return;
    }
    vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                              "CCylinderNodeComponent: no record to read; the cylinder stays empty");
}

void CCylinderNodeComponent::Init()
{
    if (m_owner)
    {
        // Node Init resets the shape to defaults and makes new buffers, so later calls skip it and
        // only reapply the record.
        if (!m_flag)
        {
            if (auto* node = dynamic_cast<CCylinderSceneNode*>(m_owner->GetSceneNode()))
                node->Init();
        }
        ReInit();
    }
    m_flag = true;
}

void CCylinderNodeComponent::ReInit()
{
    if (!m_owner)
        return;
    auto* node = dynamic_cast<CCylinderSceneNode*>(m_owner->GetSceneNode());
    if (!node)
        return;
    node->ChangeTopColor(m_record.m_topColor);
    node->ChangeBottomColor(m_record.m_bottomColor);
    node->ChangeEvenFacesColor(m_record.m_evenFacesColor);
    node->ChangeOddFacesColor(m_record.m_oddFacesColor);
    node->SetTopFaceType(m_record.m_topFaceType);
    node->SetBottomFaceType(m_record.m_bottomFaceType);
    node->SetSectorsFaceType(m_record.m_sectorFaceType);
    node->EnableClosed(m_record.m_closed);
    // The sector count must precede the enabled count, which is clamped to it: with the default 8
    // sectors still set, a record's 10 of 12 would be cut to 8.
    node->ChangeNoSectors(m_record.m_sectors);
    node->SetNoSectorsEnabled(m_record.m_sectorsEnabled);
    node->ChangeRadius(m_record.m_radius);
    node->ChangeHeight(m_record.m_height);
    VolumeNode::PushOwnerTransform(m_owner, node);
}
