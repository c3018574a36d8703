#pragma once

#include "game/level/IBuiltinShapeSource.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/IComponent.h"

/// Gives its object a cylinder volume node (`CCylinderSceneNode`) shaped by the object's cylinder
/// record. The object owns the node.
class CCylinderNodeComponent : public IComponent, public IBuiltinShapeSource
{
public:
    static constexpr int Id = 66;

    /// With an owner, makes a new cylinder node the owner's scene node.
    explicit CCylinderNodeComponent(CGameObject* owner);
    ~CCylinderNodeComponent() override;

    int GetType() const override { return Id; }
    /// Reads the cylinder record; with no stream (a shared record) copies the template record.
    void Load(CMemoryStream* stream) override;
    /// Builds the node once, then applies the record (`ReInit`).
    void Init() override;
    /// Applies the whole record and the owner's transform to the node.
    void ReInit() override;
    void Update(int elapsedMs) override {}

    const CComponentBuiltinCylinder& GetRecord() const { return m_record; }
    /// The record, for the volume triggers built on this object.
    const CComponentBuiltinCylinder* GetBuiltinCylinder() const override { return &m_record; }
    /// A cylinder node has no box.
    const CComponentBuiltinBox* GetBuiltinBox() const override { return nullptr; }

private:
    CComponentBuiltinCylinder m_record;
};
