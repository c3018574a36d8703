#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vector4d.h"
#include "engine/video/SColor.h"
#include "engine/video/SShaderParameterDef.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <type_traits>

namespace vitrel
{
namespace io
{
class IAttributes;
}
namespace video
{

class ITexture;
class CLight;

namespace detail
{

/// The value type a caller's type stands for; `ESPVT_UNKNOWN` for types the accessors refuse.
/// Texture pointers stand for every sampler type (`ESPVT_SAMPLER2D` is their marker).
template <class T>
struct SParameterValueType : std::integral_constant<std::uint8_t, ESPVT_UNKNOWN>
{
};
#define VITREL_PARAMETER_VALUE_TYPE(Type, Value)                                                             \
    template <>                                                                                              \
    struct SParameterValueType<Type> : std::integral_constant<std::uint8_t, Value>                           \
    {                                                                                                        \
    }
VITREL_PARAMETER_VALUE_TYPE(int, ESPVT_INT);
VITREL_PARAMETER_VALUE_TYPE(core::vector2d<int>, ESPVT_INT2);
VITREL_PARAMETER_VALUE_TYPE(core::vector3d<int>, ESPVT_INT3);
VITREL_PARAMETER_VALUE_TYPE(core::vector4d<int>, ESPVT_INT4);
VITREL_PARAMETER_VALUE_TYPE(float, ESPVT_FLOAT);
VITREL_PARAMETER_VALUE_TYPE(core::vector2d<float>, ESPVT_FLOAT2);
VITREL_PARAMETER_VALUE_TYPE(core::vector3d<float>, ESPVT_FLOAT3);
VITREL_PARAMETER_VALUE_TYPE(core::vector4d<float>, ESPVT_FLOAT4);
VITREL_PARAMETER_VALUE_TYPE(SColor, ESPVT_COLOR);
VITREL_PARAMETER_VALUE_TYPE(SColorf, ESPVT_COLORF);
VITREL_PARAMETER_VALUE_TYPE(boost::intrusive_ptr<ITexture>, ESPVT_SAMPLER2D);
VITREL_PARAMETER_VALUE_TYPE(boost::intrusive_ptr<CLight>, ESPVT_LIGHT);
#undef VITREL_PARAMETER_VALUE_TYPE

/// The types the templated value accessors take.
template <class T>
struct SIsValidSetMaterialParamaterOverload
    : std::integral_constant<bool, SParameterValueType<T>::value != ESPVT_UNKNOWN>
{
};

/// The types `setParameterElement` takes, with the value type of one component.
template <class T>
struct SIsValidSetMaterialParameterElementOverload : std::false_type
{
};
template <>
struct SIsValidSetMaterialParameterElementOverload<unsigned char> : std::true_type
{
    static constexpr std::uint8_t BaseType = ESPVT_UBYTE;
};
template <>
struct SIsValidSetMaterialParameterElementOverload<int> : std::true_type
{
    static constexpr std::uint8_t BaseType = ESPVT_INT;
};
template <>
struct SIsValidSetMaterialParameterElementOverload<float> : std::true_type
{
    static constexpr std::uint8_t BaseType = ESPVT_FLOAT;
};

/// The typed work on one parameter's values in a block, shared by every owner. `valueType` names
/// the caller's memory (`SParameterValueType`), `elementSize` its size; a stride of 0 means
/// `elementSize`. Writes report through `changed` whether a value differs from what was stored.
namespace materialparameters
{

bool setOne(const SShaderParameterDef* def, std::uint8_t* block, std::uint32_t index, std::uint8_t valueType,
            const void* value, bool converting, bool& changed);
bool getOne(const SShaderParameterDef* def, const std::uint8_t* block, std::uint32_t index,
            std::uint8_t valueType, void* value, bool converting);
bool setArray(const SShaderParameterDef* def, std::uint8_t* block, std::uint8_t valueType, const void* values,
              int stride, std::size_t elementSize, bool converting);
bool getArray(const SShaderParameterDef* def, const std::uint8_t* block, std::uint8_t valueType, void* values,
              int stride, std::size_t elementSize, bool converting);
bool setMatrix(const SShaderParameterDef* def, std::uint8_t* block, std::uint32_t index,
               const core::CMatrix4<float>& matrix);
bool getMatrix(const SShaderParameterDef* def, const std::uint8_t* block, std::uint32_t index,
               core::CMatrix4<float>& matrix);
bool setMatrices(const SShaderParameterDef* def, std::uint8_t* block, const core::CMatrix4<float>* matrices,
                 int stride);
bool getMatrices(const SShaderParameterDef* def, const std::uint8_t* block, core::CMatrix4<float>* matrices,
                 int stride);
bool setElement(const SShaderParameterDef* def, std::uint8_t* block, std::uint32_t index,
                std::uint8_t component, std::uint8_t baseType, const void* value, bool& changed);
/// Dispatch of the raw forms on a value type named at run time: 0 to refuse, else the caller's
/// type as `SParameterValueType` names it (11 for matrices).
std::uint8_t rawValueType(std::uint32_t type);
std::size_t rawElementSize(std::uint8_t valueType);

void grab(const SShaderParameterDef* def, std::uint8_t* block);
void drop(const SShaderParameterDef* def, std::uint8_t* block);
void initToIdentity(const SShaderParameterDef* def, std::uint8_t* block);
void serialize(io::IAttributes* attributes, const SShaderParameterDef* def, const std::uint8_t* block);
void deserialize(io::IAttributes* attributes, const SShaderParameterDef* def, std::uint8_t* block);

/// The address of element `index` of a parameter (no checks).
inline std::uint8_t* cell(const SShaderParameterDef& def, std::uint8_t* block, std::uint32_t index)
{
    return block + def.Offset +
           static_cast<std::size_t>(index) * SShaderParameterTypeInspection::ValueTypeSize[def.ValueType];
}
inline const std::uint8_t* cell(const SShaderParameterDef& def, const std::uint8_t* block,
                                std::uint32_t index)
{
    return block + def.Offset +
           static_cast<std::size_t>(index) * SShaderParameterTypeInspection::ValueTypeSize[def.ValueType];
}

} // namespace materialparameters

/// Typed access to the parameter values of an owner: a material, a renderer's defaults or the
/// global parameters. The owner provides `getParameterDef(id)` (null for no parameter),
/// `getParameterBlock()`, `setDirty()` and `visitParameterIDs(f)` (every id, in the owner's order).
/// Values of every parameter lie in one block at the definition's `Offset`; references to
/// textures and lights hold one count each, matrices are pool blocks the block owns alone (null
/// for the identity). Writes that change a value call `setDirty`; array writes always do.
/// All operations answer false with nothing written when the parameter is missing, its value type
/// does not take the caller's type, or the element index is not below `ArraySize`.
template <class Owner, class Base>
class IMaterialParameters : public Base
{
    template <class T>
    using EnableValue = std::enable_if_t<SIsValidSetMaterialParamaterOverload<T>::value, bool>;
    using Matrix = core::CMatrix4<float>;
    template <class M>
    using EnableMatrix = std::enable_if_t<std::is_same<M, Matrix>::value, bool>;

public:
    Owner* getThis() { return static_cast<Owner*>(this); }
    const Owner* getThis() const { return static_cast<const Owner*>(this); }

    /// Exact write and read of element `index`.
    template <class T>
    EnableValue<T> setParameter(std::uint16_t id, std::uint32_t index, const T& value)
    {
        return write(id, index, SParameterValueType<T>::value, &value, false);
    }
    template <class T>
    EnableValue<T> getParameter(std::uint16_t id, std::uint32_t index, T& value) const
    {
        return materialparameters::getOne(def(id), block(), index, SParameterValueType<T>::value, &value,
                                          false);
    }
    /// Converting write and read: int and float, and float4, color and colorf, convert.
    template <class T>
    EnableValue<T> setParameterCvt(std::uint16_t id, std::uint32_t index, const T& value)
    {
        return write(id, index, SParameterValueType<T>::value, &value, true);
    }
    template <class T>
    EnableValue<T> getParameterCvt(std::uint16_t id, std::uint32_t index, T& value) const
    {
        return materialparameters::getOne(def(id), block(), index, SParameterValueType<T>::value, &value,
                                          true);
    }

    /// Whole arrays: `ArraySize` elements at `stride` bytes (0: tightly packed).
    template <class T>
    EnableValue<T> setParameter(std::uint16_t id, const T* values, int stride = 0)
    {
        return writeArray(id, SParameterValueType<T>::value, values, stride, sizeof(T), false);
    }
    template <class T>
    EnableValue<T> getParameter(std::uint16_t id, T* values, int stride = 0) const
    {
        return materialparameters::getArray(def(id), block(), SParameterValueType<T>::value, values, stride,
                                            sizeof(T), false);
    }
    template <class T>
    EnableValue<T> setParameterCvt(std::uint16_t id, const T* values, int stride = 0)
    {
        return writeArray(id, SParameterValueType<T>::value, values, stride, sizeof(T), true);
    }
    template <class T>
    EnableValue<T> getParameterCvt(std::uint16_t id, T* values, int stride = 0) const
    {
        return materialparameters::getArray(def(id), block(), SParameterValueType<T>::value, values, stride,
                                            sizeof(T), true);
    }

    /// Matrices (float4x4 only, converting forms the same): identity is recognised by its flag and
    /// stored as null; a null element reads as the identity.
    bool setParameter(std::uint16_t id, std::uint32_t index, const Matrix& matrix)
    {
        return marked(materialparameters::setMatrix(def(id), block(), index, matrix));
    }
    bool setParameter(std::uint16_t id, const Matrix& matrix) { return setParameter(id, 0u, matrix); }
    bool setParameterCvt(std::uint16_t id, std::uint32_t index, const Matrix& matrix)
    {
        return setParameter(id, index, matrix);
    }
    bool setParameterCvt(std::uint16_t id, const Matrix& matrix) { return setParameter(id, 0u, matrix); }
    bool getParameter(std::uint16_t id, std::uint32_t index, Matrix& matrix) const
    {
        return materialparameters::getMatrix(def(id), block(), index, matrix);
    }
    bool getParameter(std::uint16_t id, Matrix& matrix) const { return getParameter(id, 0u, matrix); }
    bool getParameterCvt(std::uint16_t id, std::uint32_t index, Matrix& matrix) const
    {
        return getParameter(id, index, matrix);
    }
    bool getParameterCvt(std::uint16_t id, Matrix& matrix) const { return getParameter(id, 0u, matrix); }
    // The array forms are templates so that a literal 0 index never reads as a null array.
    template <class M, EnableMatrix<M> = true>
    bool setParameter(std::uint16_t id, const M* matrices, int stride)
    {
        return marked(materialparameters::setMatrices(def(id), block(), matrices, stride));
    }
    template <class M, EnableMatrix<M> = true>
    bool setParameterCvt(std::uint16_t id, const M* matrices, int stride)
    {
        return setParameter(id, matrices, stride);
    }
    template <class M, EnableMatrix<M> = true>
    bool getParameter(std::uint16_t id, M* matrices, int stride) const
    {
        return materialparameters::getMatrices(def(id), block(), matrices, stride);
    }
    template <class M, EnableMatrix<M> = true>
    bool getParameterCvt(std::uint16_t id, M* matrices, int stride) const
    {
        return getParameter(id, matrices, stride);
    }

    /// Writes component `component` of element `index` (a float4x4 component 0 to 15 makes the
    /// matrix a block of its own first).
    template <class T>
    std::enable_if_t<SIsValidSetMaterialParameterElementOverload<T>::value, bool>
    setParameterElement(std::uint16_t id, std::uint32_t index, std::uint8_t component, T value)
    {
        bool changed = false;
        if (!materialparameters::setElement(def(id), block(), index, component,
                                            SIsValidSetMaterialParameterElementOverload<T>::BaseType, &value,
                                            changed))
            return false;
        if (changed)
            getThis()->setDirty();
        return true;
    }

    /// Raw forms: `value` holds the type that value type `type` names (int, the vectors, float,
    /// `CMatrix4<float>`, `intrusive_ptr<ITexture>`, `SColor`, `SColorf`, `intrusive_ptr<CLight>`);
    /// types 0, 9, 10 and unknown ones are refused.
    bool setParameter(std::uint16_t id, std::uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type,
                      const void* value)
    {
        return rawWrite(id, index, type, value, false);
    }
    bool setParameterCvt(std::uint16_t id, std::uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type,
                         const void* value)
    {
        return rawWrite(id, index, type, value, true);
    }
    bool getParameter(std::uint16_t id, std::uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type,
                      void* value) const
    {
        return rawRead(id, index, type, value, false);
    }
    bool getParameterCvt(std::uint16_t id, std::uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type,
                         void* value) const
    {
        return rawRead(id, index, type, value, true);
    }
    bool setParameter(std::uint16_t id, E_SHADER_PARAMETER_VALUE_TYPE type, const void* values, int stride)
    {
        return rawWriteArray(id, type, values, stride, false);
    }
    bool setParameterCvt(std::uint16_t id, E_SHADER_PARAMETER_VALUE_TYPE type, const void* values, int stride)
    {
        return rawWriteArray(id, type, values, stride, true);
    }
    bool getParameter(std::uint16_t id, E_SHADER_PARAMETER_VALUE_TYPE type, void* values, int stride) const
    {
        return rawReadArray(id, type, values, stride, false);
    }
    bool getParameterCvt(std::uint16_t id, E_SHADER_PARAMETER_VALUE_TYPE type, void* values, int stride) const
    {
        return rawReadArray(id, type, values, stride, true);
    }

    /// Makes a block copied byte for byte own what it points to: each matrix gets a pool block of
    /// its own, each texture and light one more reference. No dirty marks.
    void grabParameters()
    {
        getThis()->visitParameterIDs([this](std::uint16_t id)
                                     { materialparameters::grab(def(id), block()); });
    }
    /// Releases the matrices, textures and lights of one parameter and nulls them.
    void dropParameter(std::uint16_t id) { materialparameters::drop(def(id), block()); }
    void dropParameters()
    {
        getThis()->visitParameterIDs([this](std::uint16_t id) { dropParameter(id); });
    }
    /// Element 0 of every parameter to its neutral value (float2x2, float3x3 and later elements
    /// stay). No dirty marks.
    void initParametersToIdentity()
    {
        getThis()->visitParameterIDs([this](std::uint16_t id)
                                     { materialparameters::initToIdentity(def(id), block()); });
    }

    /// One group per parameter, named after it, with "Type", "Value Type", "Array Size" and the
    /// elements ("value" or "[k]").
    void serializeAttributes(io::IAttributes* attributes) const
    {
        getThis()->visitParameterIDs([this, attributes](std::uint16_t id)
                                     { materialparameters::serialize(attributes, def(id), block()); });
    }
    /// Reads the elements back by position; a missing group or value reads as the container's empty
    /// value. No dirty marks.
    void deserializeAttributes(io::IAttributes* attributes)
    {
        getThis()->visitParameterIDs([this, attributes](std::uint16_t id)
                                     { materialparameters::deserialize(attributes, def(id), block()); });
    }

private:
    const SShaderParameterDef* def(std::uint16_t id) const { return getThis()->getParameterDef(id); }
    std::uint8_t* block() { return getThis()->getParameterBlock(); }
    const std::uint8_t* block() const { return getThis()->getParameterBlock(); }
    bool marked(bool done)
    {
        if (done)
            getThis()->setDirty();
        return done;
    }
    bool write(std::uint16_t id, std::uint32_t index, std::uint8_t valueType, const void* value,
               bool converting)
    {
        bool changed = false;
        if (!materialparameters::setOne(def(id), block(), index, valueType, value, converting, changed))
            return false;
        if (changed)
            getThis()->setDirty();
        return true;
    }
    bool writeArray(std::uint16_t id, std::uint8_t valueType, const void* values, int stride,
                    std::size_t elementSize, bool converting)
    {
        return marked(materialparameters::setArray(def(id), block(), valueType, values, stride, elementSize,
                                                   converting));
    }
    bool rawWrite(std::uint16_t id, std::uint32_t index, std::uint32_t type, const void* value,
                  bool converting)
    {
        const std::uint8_t valueType = materialparameters::rawValueType(type);
        if (valueType == ESPVT_UNKNOWN)
            return false;
        if (valueType == ESPVT_FLOAT4X4)
            return setParameter(id, index, *static_cast<const Matrix*>(value));
        return write(id, index, valueType, value, converting);
    }
    bool rawRead(std::uint16_t id, std::uint32_t index, std::uint32_t type, void* value,
                 bool converting) const
    {
        const std::uint8_t valueType = materialparameters::rawValueType(type);
        if (valueType == ESPVT_UNKNOWN)
            return false;
        if (valueType == ESPVT_FLOAT4X4)
            return getParameter(id, index, *static_cast<Matrix*>(value));
        return materialparameters::getOne(def(id), block(), index, valueType, value, converting);
    }
    bool rawWriteArray(std::uint16_t id, std::uint32_t type, const void* values, int stride, bool converting)
    {
        const std::uint8_t valueType = materialparameters::rawValueType(type);
        if (valueType == ESPVT_UNKNOWN)
            return false;
        if (valueType == ESPVT_FLOAT4X4)
            return setParameter(id, static_cast<const Matrix*>(values), stride);
        return writeArray(id, valueType, values, stride, materialparameters::rawElementSize(valueType),
                          converting);
    }
    bool rawReadArray(std::uint16_t id, std::uint32_t type, void* values, int stride, bool converting) const
    {
        const std::uint8_t valueType = materialparameters::rawValueType(type);
        if (valueType == ESPVT_UNKNOWN)
            return false;
        if (valueType == ESPVT_FLOAT4X4)
            return getParameter(id, static_cast<Matrix*>(values), stride);
        return materialparameters::getArray(def(id), block(), valueType, values, stride,
                                            materialparameters::rawElementSize(valueType), converting);
    }
};

} // namespace detail
} // namespace video
} // namespace vitrel
