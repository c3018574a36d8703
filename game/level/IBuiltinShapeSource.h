#pragma once

class CComponentBuiltinBox;
class CComponentBuiltinCylinder;

/// A component that carries a builtin shape record: the box node component (64) answers its box,
/// the cylinder node component (66) its cylinder. Volume triggers build their shapes from these
/// records without knowing the node components themselves.
class IBuiltinShapeSource
{
public:
    virtual ~IBuiltinShapeSource() = default;

    /// The builtin box record, or null when the component carries none.
    virtual const CComponentBuiltinBox* GetBuiltinBox() const = 0;
    /// The builtin cylinder record, or null when the component carries none.
    virtual const CComponentBuiltinCylinder* GetBuiltinCylinder() const = 0;
};
