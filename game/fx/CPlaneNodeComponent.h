#pragma once

#include "game/objects/CComponentBuiltinPlane.h"
#include "game/objects/IComponent.h"

/// Gives its object a two-sided plane node (`CPlaneSceneNode`) shaped by the object's plane
/// record. The object owns the node.
class CPlaneNodeComponent : public IComponent
{
public:
    static constexpr int Id = 65;

    /// With an owner, makes a new plane node the owner's scene node.
    explicit CPlaneNodeComponent(CGameObject* owner);
    ~CPlaneNodeComponent() override;

    int GetType() const override { return Id; }
    /// Reads the plane record; with no stream (a shared record) copies the template record.
    void Load(CMemoryStream* stream) override;
    /// Builds the node, applies size and colour, makes it two-sided and pushes the transform.
    void Init() override;
    void Update(int elapsedMs) override {}

    const CComponentBuiltinPlane& GetRecord() const { return m_record; }

private:
    CComponentBuiltinPlane m_record;
};
