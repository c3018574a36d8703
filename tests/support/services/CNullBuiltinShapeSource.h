#pragma once

#include "game/level/IBuiltinShapeSource.h"

/// A component that carries neither a box nor a cylinder record. Test doubles derive from it and
/// override the shape they carry.
class CNullBuiltinShapeSource : public IBuiltinShapeSource
{
public:
    const CComponentBuiltinBox* GetBuiltinBox() const override { return nullptr; }
    const CComponentBuiltinCylinder* GetBuiltinCylinder() const override { return nullptr; }
};
