/*
 * Builds the particle systems of one named library effect under the owner's scene node and passes
 * gameplay's calls on to them. Load supplies the effect name, the first Init looks it up in
 * CEffectsManager, Deserialize turns the returned stream into systems, and Attach hangs the
 * owner's node under another object. m_systems ties these together: the component holds one
 * reference to each entry until ClearSystems gives it back. Load has to come before Init, because
 * a later Init does not build again.
 */
#include "game/fx/CEffectComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/fx/CEffectsManager.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IZone.h"

#include <cstdio>

using vitrel::os::Printer;
using vitrel::scene::ISceneNode;

namespace
{

/// The fewest bytes one particle-system record takes (its name's 32-bit length).
constexpr int kMinSystemRecordBytes = 4;

} // namespace

CEffectComponent::CEffectComponent(CGameObject* owner) : IComponent(owner) {}

CEffectComponent::~CEffectComponent()
{
    ClearSystems();
    if (m_ownsRecord)
        delete m_record;
}

void CEffectComponent::Load(CMemoryStream* stream)
{
    // A failed read has been logged by the reader; the component keeps its effect.
    if (!LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord))
        return;
    if (!m_record)
    {
        Printer::logf(vitrel::ELL_ERROR, "CEffectComponent: no effect record; the object shows no effect");
        return;
    }
    m_effectName = m_record->m_effectName;
}

void CEffectComponent::Init()
{
    if (!m_initialized && CEffectsManager::Singleton)
    {
        // The stream belongs to the library and is shared, so it is read at once, before another
        // lookup can move it.
        if (CMemoryStream* stream = CEffectsManager::Singleton->GetEffectStream(m_effectName.c_str()))
        {
            Deserialize(*stream);
            Attach();
        }
        else if (!m_effectName.empty())
        {
            // Only a name that was set and not found is reported; an empty one passes silently.
            Printer::logf(vitrel::ELL_WARNING, "CEffectComponent: no effect \"%s\" in the library",
                          m_effectName.c_str());
        }
    }
    if (m_record && m_record->m_startOn)
    {
        SetVisible(true);
        Restart(false);
    }
    else
    {
        SetVisible(false);
    }
    // Set even when the library was absent or lacked the effect, so a later Init does not try
    // again and only applies the start flag.
    m_initialized = true;
}

// Any missing piece on the way to the attach object's node leaves the owner's node where it is. A
// node name that is set but not found falls back to the attach object's own node.
void CEffectComponent::Attach()
{
    if (!m_owner || !m_record)
        return;
    IZone* zone = m_owner->GetZone();
    ISceneNode* own = m_owner->GetSceneNode();
    if (!zone || !own)
        return;
    CGameObject* target = zone->FindObject(m_record->m_attachObject);
    ISceneNode* parent = target ? target->GetSceneNode() : nullptr;
    if (!parent)
        return;
    if (!m_record->m_attachNode.empty())
        if (ISceneNode* named = parent->getSceneNodeFromName(m_record->m_attachNode.c_str()))
            parent = named;
    // The two are the same when the attach object is the owner itself and no other node was found
    // by name; a node must not become its own child.
    if (parent != own)
        parent->addChild(own);
}

ISceneNode* CEffectComponent::OwnerNode()
{
    if (!m_owner)
        return nullptr;
    if (ISceneNode* node = m_owner->GetSceneNode())
        return node;
    if (!g_sceneManager)
        return nullptr;
    ISceneNode* root = g_sceneManager->getGlobalRoot();
    ISceneNode* node = g_sceneManager->addSceneNode("empty", root);
    if (!node)
        return nullptr;
    m_owner->SetNode(node);
    // The owner drops its node when it goes.
    node->grab();
    // The prefix takes 7 characters and a 32-bit id at most 11, so the text and its terminator
    // fit.
    char name[32];
    std::snprintf(name, sizeof name, "Effect %d", static_cast<int>(m_owner->GetId()));
    node->setName(name);
    if (IZone* zone = m_owner->GetZone())
        if (ISceneNode* zoneNode = zone->GetSceneNode())
            zoneNode->addChild(node);
    return node;
}

void CEffectComponent::Deserialize(CMemoryStream& stream)
{
    vitrel::core::stringc unused;
    // The name stored ahead of the count has to be read past to reach it.
    stream.ReadString(unused);
    // The old systems go before the count is checked, so a bad count leaves the component empty
    // instead of showing the previous effect.
    ClearSystems();
    const int count = stream.ReadInt();
    // The bytes left limit what is believed: with 40 bytes remaining, a count above 10 is refused
    // before anything is allocated.
    if (stream.HasError() || count < 0 ||
        count > (stream.GetSize() - stream.GetPos()) / kMinSystemRecordBytes)
    {
        Printer::logf(vitrel::ELL_ERROR,
                      "CEffectComponent: effect \"%s\" has a bad system count; nothing built",
                      m_effectName.c_str());
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        auto* system = new CFpsParticleSystemSceneNode(true, -1, vitrel::core::vector3d<float>(0, 0, 0),
                                                       vitrel::core::vector3d<float>(0, 0, 0),
                                                       vitrel::core::vector3d<float>(1, 1, 1));
        if (ISceneNode* parent = OwnerNode())
            parent->addChild(system);
        system->Init();
        // A record that does not fit what is left is refused whole and leaves the stream where
        // it was, so a stream that did not move ran past the blob as surely as one with an error.
        const int before = stream.GetPos();
        system->Deserialize(stream);
        system->setVisible(true);
        // Stored before the check below, so that ClearSystems also releases the system whose
        // record failed.
        m_systems.push_back(system);
        if (stream.HasError() || stream.GetPos() == before)
        {
            Printer::logf(vitrel::ELL_ERROR,
                          "CEffectComponent: effect \"%s\" runs past the library's data; nothing built",
                          m_effectName.c_str());
            ClearSystems();
            return;
        }
    }
}

void CEffectComponent::ClearSystems()
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
    {
        // The system leaves its parent first, while the component's own reference still keeps it
        // alive; drop then gives that reference up.
        system->remove();
        system->drop();
    }
    m_systems.clear();
}

void CEffectComponent::Restart(bool clearParticles)
{
    const bool keepSizeAffectors = m_effectName == "blood" || m_effectName == "bloody_blood";
    for (IFpsParticleSystemSceneNode* system : m_systems)
    {
        system->Restart(clearParticles);
        if (!keepSizeAffectors)
            system->removeAllSizeAffectors();
    }
}

void CEffectComponent::Loop(int period)
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
    {
        // Multiplying before dividing loses less to truncation: a period of 10 gives 7 to 12,
        // while 10 / 4 * 3 would give 6 as the minimum.
        system->setRestartTimeMin(3 * period / 4);
        system->setRestartTimeMax(5 * period / 4);
    }
}

void CEffectComponent::UnLoop()
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
    {
        system->setRestartTimeMin(-1);
        system->setRestartTimeMax(-1);
    }
}

void CEffectComponent::SetPosition(const vitrel::core::vector3d<float>& position)
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
        system->setPosition(position);
}

void CEffectComponent::SetVisible(bool visible)
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
        system->setVisible(visible);
}

// All systems receive the same affector pointer, not one each.
void CEffectComponent::AddAffector(IFpsParticleAffector* affector)
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
        system->addAffector(affector);
}

void CEffectComponent::RemoveAffector(IFpsParticleAffector* affector)
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
        system->removeAffector(affector);
}

bool CEffectComponent::IsAlive()
{
    for (IFpsParticleSystemSceneNode* system : m_systems)
        if (!system->IsEnded())
            return true;
    return false;
}

void CEffectComponent::Update(int)
{
    // A component without systems counts as not alive, so an owner whose effect was not built is
    // asked to invalidate itself too.
    if (!IsAlive() && m_owner)
        m_owner->ReqInvalidate();
}

void CEffectComponent::ResetComponent()
{
    // Visibility alone changes here; ended systems are not restarted.
    SetVisible(true);
}

void CEffectComponent::SaveSave(CMemoryStream* stream)
{
    if (stream)
        stream->WriteBool(IsAlive());
}

void CEffectComponent::SaveLoad(CMemoryStream* stream)
{
    if (!stream)
        return;
    // The byte holds no particle state, so an effect that was alive when saved is restarted, not
    // resumed.
    if (stream->ReadBool())
    {
        SetVisible(true);
        Restart(false);
    }
    else
    {
        SetVisible(false);
    }
}
