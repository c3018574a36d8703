#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "game/objects/IComponent.h"

#include <vector>

class CComponentBuiltinEffect;
class IFpsParticleAffector;
class IFpsParticleSystemSceneNode;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// Shows a named effect of the effects library on its object: builds the effect's game particle
/// systems under the object's scene node (making an empty node "Effect <id>" when the object has
/// none) and lets gameplay restart, loop, move, hide and modify them. When every system has
/// ended, a pooled object goes back to its pool. Game thread only.
class CEffectComponent : public IComponent
{
public:
    static constexpr int Id = 71;

    /// No systems, empty name, not initialised.
    explicit CEffectComponent(CGameObject* owner);
    /// Removes each system from its parent and drops it; deletes the own record.
    ~CEffectComponent() override;

    CEffectComponent(const CEffectComponent&) = delete;
    CEffectComponent& operator=(const CEffectComponent&) = delete;

    int GetType() const override { return Id; }
    /// With a stream: reads an own record (a record cut short keeps no record, logged); without:
    /// uses the template's record. Copies the effect name.
    void Load(CMemoryStream* stream) override;
    /// The first call builds the systems from the library and attaches the owner's node to the
    /// record's attach object; every call shows and restarts the effect, or hides it, as the
    /// record's start-visible flag says.
    void Init() override;
    void ReInit() override {}
    /// Shows the systems.
    void ResetComponent() override;
    /// When no system is alive, gives a pooled owner back to its pool.
    void Update(int elapsedMs) override;
    /// Shows or hides every system; the owner's node is not touched.
    void SetVisible(bool visible) override;
    /// Writes `IsAlive()` as one bool byte.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads that byte: true restarts and shows the effect, false hides it.
    void SaveLoad(CMemoryStream* stream) override;

    /// Replaces the systems by those of the effect data at the stream's position (the effect's
    /// name, the system count and one particle-system record per system). Data that runs past
    /// the stream's end builds nothing (logged).
    void Deserialize(CMemoryStream& stream);

    /// Restarts every system; size affectors are removed after the restart unless the effect is
    /// exactly "blood" or "bloody_blood".
    void Restart(bool clearParticles);
    /// Each system restarts on its own after 3/4 to 5/4 of `period` ms (integer division).
    void Loop(int period);
    /// No automatic restart: the systems can end.
    void UnLoop();
    /// Moves every system (relative to the owner's node).
    void SetPosition(const vitrel::core::vector3d<float>& position);
    void AddAffector(IFpsParticleAffector* affector);
    void RemoveAffector(IFpsParticleAffector* affector);
    /// True while at least one system has not ended; false without systems.
    bool IsAlive();

    const std::vector<IFpsParticleSystemSceneNode*>& GetSystems() const { return m_systems; }
    const vitrel::core::stringc& GetEffectName() const { return m_effectName; }

private:
    /// Takes every system off its parent and drops it.
    void ClearSystems();
    /// The owner's scene node, made as an empty node under the global root or the zone's node
    /// when the owner has none; null without a game scene manager.
    vitrel::scene::ISceneNode* OwnerNode();
    /// Hangs the owner's node under the record's attach object (or its named node).
    void Attach();

    bool m_initialized = false;
    CComponentBuiltinEffect* m_record = nullptr;
    bool m_ownsRecord = false;
    std::vector<IFpsParticleSystemSceneNode*> m_systems;
    vitrel::core::stringc m_effectName;
};
