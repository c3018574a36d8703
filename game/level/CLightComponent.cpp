#include "game/level/CLightComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentLight.h"
#include "game/objects/CGameObject.h"

namespace
{

constexpr float kByteToUnit = 1.0f / 255.0f;

} // namespace

CLightComponent::CLightComponent(CGameObject* owner) : IComponent(owner)
{
    // Library objects and pools are made while no level exists: they are in no light list.
    if (CLevel* level = CLevel::GetLevel())
        level->addLight(this);
}

CLightComponent::~CLightComponent()
{
    if (m_ownsRecord)
        delete m_record;
    // Pools outlive the level's light list; without a level there is no list to leave.
    if (CLevel* level = CLevel::GetLevel())
        level->removeLight(this);
    if (m_node == nullptr)
        return;
    if (m_owner != nullptr && m_owner->GetSceneNode() == m_node)
    {
        m_owner->SetNode(nullptr);
        m_node->drop(); // the object's reference
    }
    m_node->remove();
    m_node->drop();
}

void CLightComponent::OnEvent(int eventId, const void* data)
{
    if (eventId != CGameObject::ECE_ENABLE_CHANGED || data == nullptr)
        return;
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr)
        return;
    // The list keeps at most one entry per light: a destroyed light must leave nothing behind.
    level->removeLight(this);
    if (*static_cast<const unsigned char*>(data) != 0)
        level->addLight(this);
}

void CLightComponent::Load(CMemoryStream* stream)
{
    // A failed read has been logged by the reader; the component keeps the record it had.
    if (!LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord) || m_record == nullptr)
        return;

    const vitrel::video::SColor& c = m_record->m_color;
    const vitrel::video::SColorf colour(
        static_cast<float>(c.getRed()) * kByteToUnit, static_cast<float>(c.getGreen()) * kByteToUnit,
        static_cast<float>(c.getBlue()) * kByteToUnit, static_cast<float>(c.getAlpha()) * kByteToUnit);
    m_color.set(colour.r, colour.g, colour.b);

    if (m_node != nullptr)
        return;
    ILevelPresentation* presentation = ILevelPresentation::Get();
    m_node = presentation != nullptr ? presentation->CreateLightNode(-1, colour) : nullptr;
    if (m_node == nullptr)
        return;
    m_node->setRenderingLayer(kLightLayer);
    m_node->setAutomaticCulling(vitrel::scene::EAC_OFF);
    if (m_owner == nullptr)
        return;
    if (vitrel::scene::ISceneNode* parent = m_owner->GetSceneNode())
    {
        parent->addChild(m_node);
    }
    else
    {
        m_node->grab(); // the object holds its node
        m_owner->SetNode(m_node);
    }
}

void CLightComponent::Init()
{
    if (m_owner == nullptr)
        return;
    m_owner->GetListeners().AddComponent(this);
    // An object disabled by its record before its components listened sent its event unheard.
    if (!m_owner->IsEnabled())
        if (CLevel* level = CLevel::GetLevel())
            level->removeLight(this);
}

vitrel::core::vector3d<float> CLightComponent::GetPos() const
{
    return m_owner != nullptr ? m_owner->GetPosition() : vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
}

float CLightComponent::GetNear() const
{
    return m_record != nullptr ? m_record->m_near : 0.0f;
}

float CLightComponent::GetFar() const
{
    return m_record != nullptr ? m_record->m_far : 0.0f;
}
