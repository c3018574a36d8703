#pragma once

#include "game/level/IBuiltinShapeSource.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/IComponent.h"

/// Gives its object a box volume node (`CBoxSceneNode`) shaped by the object's box record.
/// The object owns the node.
class CBoxNodeComponent : public IComponent, public IBuiltinShapeSource
{
public:
    static constexpr int Id = 64;

    /// With an owner, makes a new box node the owner's scene node.
    explicit CBoxNodeComponent(CGameObject* owner);
    ~CBoxNodeComponent() override;

    int GetType() const override { return Id; }
    /// Reads the box record; with no stream (a shared record) copies the template record.
    void Load(CMemoryStream* stream) override;
    /// Builds the node and applies the record and the owner's transform.
    void Init() override;
    void Update(int elapsedMs) override {}

    const CComponentBuiltinBox& GetRecord() const { return m_record; }
    /// The record, for the volume triggers built on this object.
    const CComponentBuiltinBox* GetBuiltinBox() const override { return &m_record; }
    /// A box node has no cylinder.
    const CComponentBuiltinCylinder* GetBuiltinCylinder() const override { return nullptr; }

private:
    CComponentBuiltinBox m_record;
};
