/*
 * Reads and writes shader parameter values in a raw byte block, where a parameter definition gives
 * the value type, the array size and, through `cell`, the place of each element. Plain values lie
 * in the cell itself, textures and lights as counted pointers, and a float4x4 as a pointer to a
 * heap matrix that the cell owns, with null standing for identity. Setters and getters first test
 * the definition, the type rule and the index, then hand the cell to a store or load helper that
 * converts, counts references or manages the matrix. A block whose bytes were copied from another
 * needs `grab` before use, and `drop` has to run before a block's memory is given up.
 * Serialization writes three descriptive attributes ahead of the elements, and reading finds the
 * elements by that position.
 */
#include "engine/video/IMaterialParameters.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"
#include "engine/video/CLight.h"
#include "engine/video/ITexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vitrel
{
namespace video
{
namespace detail
{
namespace materialparameters
{

namespace
{

using Matrix = core::CMatrix4<float>;
using TexturePtr = boost::intrusive_ptr<ITexture>;
using LightPtr = boost::intrusive_ptr<CLight>;

// 1/255 as the float the conversions multiply by.
constexpr float ByteToUnit = 0.003921569f;

// The table index is not checked here, so callers have to pass a type below `ESPVT_COUNT`.
std::size_t sizeOf(std::uint8_t valueType)
{
    return SShaderParameterTypeInspection::ValueTypeSize[valueType];
}

// Guards the inspection tables, which are indexed directly by value type and have no entry to read
// for a larger number.
bool isKnown(std::uint8_t valueType)
{
    return valueType < ESPVT_COUNT;
}

// Copies the pointer's bytes out instead of casting the cell, so the cell need not be aligned for
// a pointer. No reference is added.
template <class P>
P* loadPointer(const std::uint8_t* cell)
{
    P* pointer = nullptr;
    std::memcpy(&pointer, cell, sizeof(pointer));
    return pointer;
}

// Overwrites the cell without releasing what it pointed to; the caller has to have dealt with the
// old object and with the new one's reference.
template <class P>
void storePointer(std::uint8_t* cell, P* pointer)
{
    std::memcpy(cell, &pointer, sizeof(pointer));
}

/// Stores a counted pointer: the new object gains its reference before the old one loses its own.
template <class P>
bool assignCounted(std::uint8_t* cell, P* next)
{
    P* previous = loadPointer<P>(cell);
    // Grabbing first matters when both pointers are the same object and the cell holds its last
    // reference: dropping first would destroy the object about to be stored.
    if (next)
        next->grab();
    storePointer(cell, next);
    if (previous)
        previous->drop();
    return previous != next;
}

// The sampler value types follow `ESPVT_SAMPLER2D` in the order of the texture kinds, so kind 0
// needs `ESPVT_SAMPLER2D` itself and kind 2 the value type two above it. A null texture fits every
// sampler, which is how a slot is cleared.
bool textureFits(std::uint8_t valueType, const ITexture* texture)
{
    return !texture || valueType == ESPVT_SAMPLER2D + static_cast<std::uint32_t>(texture->getType());
}

/// Float to int, truncating toward zero; out-of-range values saturate and NaN gives 0.
std::int32_t truncate(float value)
{
    // Only NaN compares unequal to itself. It has to be caught here because the range tests below
    // are both false for it and the cast would be undefined.
    if (!(value == value))
        return 0;
    // The limit is 2^31, which a float holds exactly; the next smaller float is 2147483520, so
    // whatever passes this test fits an int.
    if (value >= 2147483648.0f)
        return 2147483647;
    // -2^31 itself is a valid int and goes on to the cast. The result is written as a difference
    // because 2147483648 does not fit an int before the minus applies.
    if (value < -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

/// Low 8 bits of the truncated product with 255; negative products (and NaN) give 0.
std::uint32_t unitToByte(float value)
{
    // Values above one wrap instead of clamping: 1.0 gives 255, 0.5 gives 127 (127.5 truncated),
    // and 2.0 gives 510, whose low 8 bits are 254.
    const float product = value * 255.0f;
    if (!(product > 0.0f))
        return 0;
    // From 2^64 upward, infinity included, the cast to 64 bits would be undefined, so these
    // products give 0.
    if (product >= 18446744073709551616.0f)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(product) & 0xFFu);
}

/// Converts one element between value types the conversion table links (equal types copy).
void convert(std::uint8_t from, const void* source, std::uint8_t to, void* target)
{
    // Equal types have to be handled first: a color copied to a color would otherwise enter the
    // color branch below and write 16 bytes.
    if (from == to)
    {
        std::memcpy(target, source, sizeOf(to));
        return;
    }
    // Values pass through locals with memcpy because neither side is known to be aligned for its
    // type.
    if (from == ESPVT_FLOAT && to == ESPVT_INT)
    {
        float value;
        std::memcpy(&value, source, 4);
        const std::int32_t result = truncate(value);
        std::memcpy(target, &result, 4);
        return;
    }
    if (from == ESPVT_INT && to == ESPVT_FLOAT)
    {
        std::int32_t value;
        std::memcpy(&value, source, 4);
        const float result = static_cast<float>(value);
        std::memcpy(target, &result, 4);
        return;
    }
    // The target is a float4 or colorf, so 4 bytes become 16. Components keep their stored order,
    // and a byte of 51 becomes about 0.2.
    if (from == ESPVT_COLOR)
    {
        std::uint8_t bytes[4];
        std::memcpy(bytes, source, 4);
        float result[4];
        for (int k = 0; k < 4; ++k)
            result[k] = static_cast<float>(bytes[k]) * ByteToUnit;
        std::memcpy(target, result, 16);
        return;
    }
    // The reverse direction reads four floats and writes 4 bytes, with the truncation and wrapping
    // of `unitToByte`.
    if (to == ESPVT_COLOR)
    {
        float components[4];
        std::memcpy(components, source, 16);
        std::uint8_t bytes[4];
        for (int k = 0; k < 4; ++k)
            bytes[k] = static_cast<std::uint8_t>(unitToByte(components[k]));
        std::memcpy(target, bytes, 4);
        return;
    }
    // float4 and colorf hold the same four floats.
    std::memcpy(target, source, 16);
}

/// Whether `next` changes the stored element `stored` of value type `valueType`.
bool differs(std::uint8_t valueType, const std::uint8_t* stored, const std::uint8_t* next)
{
    // Floats are compared by value, not by bytes: 0.0 and -0.0 count as equal, while NaN counts as
    // a change even against the same NaN.
    switch (valueType)
    {
    case ESPVT_FLOAT:
    case ESPVT_FLOAT2:
    case ESPVT_FLOAT3:
    case ESPVT_FLOAT4:
    case ESPVT_FLOAT2X2:
    case ESPVT_FLOAT3X3:
    {
        const std::size_t count = sizeOf(valueType) / 4;
        for (std::size_t k = 0; k < count; ++k)
        {
            float a, b;
            std::memcpy(&a, stored + 4 * k, 4);
            std::memcpy(&b, next + 4 * k, 4);
            if (!(a == b))
                return true;
        }
        return false;
    }
    case ESPVT_COLORF:
    {
        // Float colors may move by up to 1e-6 per component without counting as changed. The test
        // is negated so that a NaN on either side still reports a change.
        const float tolerance = 1e-6f;
        for (std::size_t k = 0; k < 4; ++k)
        {
            float a, b;
            std::memcpy(&a, stored + 4 * k, 4);
            std::memcpy(&b, next + 4 * k, 4);
            if (!(b >= a - tolerance && b <= a + tolerance))
                return true;
        }
        return false;
    }
    // The remaining types have no two encodings of one value to reconcile, so a byte comparison is
    // enough.
    default:
        return std::memcmp(stored, next, sizeOf(valueType)) != 0;
    }
}

/// The value type rule of the caller's type `valueType` against parameter `def`.
bool accepts(const SShaderParameterDef& def, std::uint8_t valueType, bool converting)
{
    // Has to come before the conversion table is indexed by the definition's type.
    if (!isKnown(def.ValueType))
        return false;
    // Callers pass `ESPVT_SAMPLER2D` for textures of whatever kind, so this only asks that the
    // parameter is a sampler. Setters match the actual kind separately with `textureFits`.
    if (valueType == ESPVT_SAMPLER2D)
        return isSamplerValueType(def.ValueType);
    if (valueType == ESPVT_LIGHT)
        return def.ValueType == ESPVT_LIGHT;
    if (!converting)
        return def.ValueType == valueType;
    // The row belongs to the parameter's type and the bit to the caller's type. Getters use the
    // same test as setters, so each linked pair has to be convertible both ways in `convert`.
    return (SShaderParameterTypeInspection::Convertions[def.ValueType] & (1u << valueType)) != 0;
}

/// Writes one caller element into a cell that the checks admitted; true when the value changed.
bool store(const SShaderParameterDef& def, std::uint8_t* target, std::uint8_t valueType, const void* value)
{
    if (valueType == ESPVT_SAMPLER2D)
        return assignCounted(target, static_cast<const TexturePtr*>(value)->get());
    if (valueType == ESPVT_LIGHT)
        return assignCounted(target, static_cast<const LightPtr*>(value)->get());
    // Large enough for a float3x3, nine floats of 4 bytes. The value is converted before comparing
    // so that the change test works on what the cell will really hold.
    std::uint8_t converted[36];
    convert(valueType, value, def.ValueType, converted);
    const bool changed = differs(def.ValueType, target, converted);
    // Written even when `changed` is false, so a color difference below the tolerance still
    // reaches the block without being reported.
    std::memcpy(target, converted, sizeOf(def.ValueType));
    return changed;
}

// Expects a type that `accepts` admitted. For textures and lights the caller's smart pointer takes
// its own reference and releases what it held before; the cell's reference stays untouched.
void load(const SShaderParameterDef& def, const std::uint8_t* source, std::uint8_t valueType, void* value)
{
    if (valueType == ESPVT_SAMPLER2D)
        *static_cast<TexturePtr*>(value) = loadPointer<ITexture>(source);
    else if (valueType == ESPVT_LIGHT)
        *static_cast<LightPtr*>(value) = loadPointer<CLight>(source);
    else
        convert(def.ValueType, source, valueType, value);
}

void logTextureMismatch(const SShaderParameterDef& def, const ITexture& texture)
{
    // The typed null pointer only selects the overload for the value type names.
    const char* const* names = getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr));
    const std::uint32_t needed = ESPVT_SAMPLER2D + static_cast<std::uint32_t>(texture.getType());
    os::Printer::logf(ELL_ERROR,
                      "Material Parameter Error: trying to set parameter %s of type %s from type %s",
                      def.Name.c_str(), isKnown(def.ValueType) ? names[def.ValueType] : "unknown",
                      needed < ESPVT_COUNT ? names[needed] : "unknown");
}

/// Gives a matrix block back to the pool and nulls the cell.
void releaseMatrix(std::uint8_t* target)
{
    delete loadPointer<Matrix>(target);
    // Nulling makes the cell read as identity and lets a repeated release pass without effect,
    // since deleting null does nothing.
    storePointer<Matrix>(target, nullptr);
}

// Keeps identity matrices out of the heap: a block is allocated only for the first non-identity
// value, reused for later ones and freed when identity returns. The flag decides, not the
// components, so a matrix with identity values but no flag gets a block of its own.
void storeMatrix(std::uint8_t* target, const Matrix& matrix)
{
    Matrix* stored = loadPointer<Matrix>(target);
    if (!stored)
    {
        if (!matrix.getIdentityFlag())
            storePointer(target, new Matrix(matrix));
    }
    else if (matrix.getIdentityFlag())
    {
        releaseMatrix(target);
    }
    else
    {
        *stored = matrix;
    }
}

// Gives the caller a full copy, so later changes to it do not reach the block.
void loadMatrix(const std::uint8_t* source, Matrix& matrix)
{
    const Matrix* stored = loadPointer<Matrix>(source);
    matrix = stored ? *stored : core::IdentityMatrix;
}

// A stride of 0 means tightly packed elements; otherwise it is the distance in bytes from one
// element's start to the next.
std::size_t strideOf(int stride, std::size_t elementSize)
{
    return stride == 0 ? elementSize : static_cast<std::size_t>(stride);
}

} // namespace

// The result tells whether the value was accepted, `changed` whether it differed from the stored
// one. `changed` is written only on success, so callers must not read it after a false result.
bool setOne(const SShaderParameterDef* def, std::uint8_t* block, std::uint32_t index, std::uint8_t valueType,
            const void* value, bool converting, bool& changed)
{
    if (!def || !accepts(*def, valueType, converting))
        return false;
    // A texture of the wrong kind is refused without a log line here, unlike in `setArray`.
    if (valueType == ESPVT_SAMPLER2D &&
        !textureFits(def->ValueType, static_cast<const TexturePtr*>(value)->get()))
        return false;
    if (index >= def->ArraySize)
        return false;
    changed = store(*def, cell(*def, block, index), valueType, value);
    return true;
}

// Applies the type and index rules of `setOne`, so a parameter that can be set with a type can be
// read with it too. On false, `value` is left as it was.
bool getOne(const SShaderParameterDef* def, const std::uint8_t* block, std::uint32_t index,
            std::uint8_t valueType, void* value, bool converting)
{
    if (!def || !accepts(*def, valueType, converting) || index >= def->ArraySize)
        return false;
    load(*def, cell(*def, block, index), valueType, value);
    return true;
}

// Sets all `ArraySize` elements, so `values` has to supply that many at the given stride. Unlike
// `setOne` it does not report whether anything changed.
bool setArray(const SShaderParameterDef* def, std::uint8_t* block, std::uint8_t valueType, const void* values,
              int stride, std::size_t elementSize, bool converting)
{
    if (!def || !accepts(*def, valueType, converting))
        return false;
    const std::uint32_t count = def->ArraySize;
    // An empty array counts as set; `values` is not touched.
    if (count == 0)
        return true;
    const std::size_t step = strideOf(stride, elementSize);
    const std::uint8_t* source = static_cast<const std::uint8_t*>(values);
    const bool plain = valueType != ESPVT_SAMPLER2D && valueType != ESPVT_LIGHT;
    // With no conversion, no references to count and no gaps in the source, the cells can be
    // filled as one run: four float3 elements are a single copy of 48 bytes. This relies on an
    // array's cells lying back to back.
    if (plain && def->ValueType == valueType && step == elementSize)
    {
        std::memcpy(cell(*def, block, 0), source, count * sizeOf(valueType));
        return true;
    }
    for (std::uint32_t i = 0; i < count; ++i, source += step)
    {
        if (valueType == ESPVT_SAMPLER2D)
        {
            const ITexture* texture = reinterpret_cast<const TexturePtr*>(source)->get();
            if (!textureFits(def->ValueType, texture))
            {
                // Null fits every sampler, so the texture is non-null here and may be
                // dereferenced. The element keeps its old texture, the others are still set and
                // the call still returns true.
                logTextureMismatch(*def, *texture);
                continue;
            }
        }
        store(*def, cell(*def, block, i), valueType, source);
    }
    return true;
}

// The caller's buffer has to hold `ArraySize` elements at the given stride. For textures and
// lights these have to be live smart pointers, since they are assigned to and not just
// overwritten.
bool getArray(const SShaderParameterDef* def, const std::uint8_t* block, std::uint8_t valueType, void* values,
              int stride, std::size_t elementSize, bool converting)
{
    if (!def || !accepts(*def, valueType, converting))
        return false;
    const std::uint32_t count = def->ArraySize;
    const std::size_t step = strideOf(stride, elementSize);
    std::uint8_t* target = static_cast<std::uint8_t*>(values);
    const bool plain = valueType != ESPVT_SAMPLER2D && valueType != ESPVT_LIGHT;
    if (plain && def->ValueType == valueType && step == elementSize)
    {
        // An empty array succeeds without forming a cell address or touching the caller's buffer.
        if (count)
            std::memcpy(target, cell(*def, block, 0), count * sizeOf(valueType));
        return true;
    }
    for (std::uint32_t i = 0; i < count; ++i, target += step)
        load(*def, cell(*def, block, i), valueType, target);
    return true;
}

// Matrices have their own accessors because the cell holds a pointer that may be null; there is no
// conversion to or from other types.
bool setMatrix(const SShaderParameterDef* def, std::uint8_t* block, std::uint32_t index, const Matrix& matrix)
{
    if (!def || def->ValueType != ESPVT_FLOAT4X4 || index >= def->ArraySize)
        return false;
    storeMatrix(cell(*def, block, index), matrix);
    return true;
}

// On false `matrix` is left unchanged; on success a null cell yields the identity matrix.
bool getMatrix(const SShaderParameterDef* def, const std::uint8_t* block, std::uint32_t index, Matrix& matrix)
{
    if (!def || def->ValueType != ESPVT_FLOAT4X4 || index >= def->ArraySize)
        return false;
    loadMatrix(cell(*def, block, index), matrix);
    return true;
}

// Steps through the source in bytes, so matrices embedded in larger structures can be read by
// passing the structure's size as `stride`. Each cell ends up with its own copy or, for identity,
// with null.
bool setMatrices(const SShaderParameterDef* def, std::uint8_t* block, const Matrix* matrices, int stride)
{
    if (!def || def->ValueType != ESPVT_FLOAT4X4)
        return false;
    const std::size_t step = strideOf(stride, sizeof(Matrix));
    const std::uint8_t* source = reinterpret_cast<const std::uint8_t*>(matrices);
    for (std::uint32_t i = 0; i < def->ArraySize; ++i, source += step)
        storeMatrix(cell(*def, block, i), *reinterpret_cast<const Matrix*>(source));
    return true;
}

// Writes `ArraySize` matrices, so the target has to have room for them at the given stride.
bool getMatrices(const SShaderParameterDef* def, const std::uint8_t* block, Matrix* matrices, int stride)
{
    if (!def || def->ValueType != ESPVT_FLOAT4X4)
        return false;
    const std::size_t step = strideOf(stride, sizeof(Matrix));
    std::uint8_t* target = reinterpret_cast<std::uint8_t*>(matrices);
    for (std::uint32_t i = 0; i < def->ArraySize; ++i, target += step)
        loadMatrix(cell(*def, block, i), *reinterpret_cast<Matrix*>(target));
    return true;
}

// Changes one component of an element and leaves its neighbours alone. `baseType` has to match the
// parameter's component type exactly, as nothing is converted; `changed` is written only on
// success.
bool setElement(const SShaderParameterDef* def, std::uint8_t* block, std::uint32_t index,
                std::uint8_t component, std::uint8_t baseType, const void* value, bool& changed)
{
    // The known-type test comes first because the two tables after it are indexed by the value
    // type. For a float3, component 2 passes and component 3 is refused.
    if (!def || !isKnown(def->ValueType) ||
        SShaderParameterTypeInspection::ValueTypeBaseType[def->ValueType] != baseType ||
        component >= SShaderParameterTypeInspection::ValueTypeArraySize[def->ValueType] ||
        index >= def->ArraySize)
        return false;
    std::uint8_t* target = cell(*def, block, index);
    if (def->ValueType == ESPVT_FLOAT4X4)
    {
        Matrix* matrix = loadPointer<Matrix>(target);
        // A null cell means identity, so a real matrix has to exist before one component can be
        // replaced. It stays allocated even if the component written equals the identity's.
        if (!matrix)
        {
            matrix = new Matrix(core::IdentityMatrix);
            storePointer(target, matrix);
        }
        float next;
        std::memcpy(&next, value, 4);
        const float previous = (*static_cast<const Matrix*>(matrix))[component];
        // Writing through the element access clears the identity flag.
        (*matrix)[component] = next;
        changed = !(previous == next);
        return true;
    }
    // Components are one byte wide for byte-based types and four otherwise, so component 2 lies at
    // byte 2 or at byte 8 of the cell.
    const std::size_t size = baseType == ESPVT_UBYTE ? 1 : 4;
    std::uint8_t* slot = target + component * size;
    // Floats are compared by value as in `differs`: a change of zero's sign does not count, NaN
    // does.
    if (baseType == ESPVT_FLOAT)
    {
        float a, b;
        std::memcpy(&a, slot, 4);
        std::memcpy(&b, value, 4);
        changed = !(a == b);
    }
    else
    {
        changed = std::memcmp(slot, value, size) != 0;
    }
    std::memcpy(slot, value, size);
    return true;
}

// Maps a parameter's type to the type its raw caller data uses. All samplers become
// `ESPVT_SAMPLER2D`, which `accepts` takes for each sampler kind; types without raw access give
// `ESPVT_UNKNOWN`.
std::uint8_t rawValueType(std::uint32_t type)
{
    if ((type >= ESPVT_INT && type <= ESPVT_FLOAT4) || type == ESPVT_FLOAT4X4 || type == ESPVT_COLOR ||
        type == ESPVT_COLORF || type == ESPVT_LIGHT)
        return static_cast<std::uint8_t>(type);
    if (isSamplerValueType(type))
        return ESPVT_SAMPLER2D;
    return ESPVT_UNKNOWN;
}

// Size of an element in the caller's memory, not in the block: textures and lights are passed as
// smart pointers and a matrix as a whole object, while their cells hold bare pointers.
std::size_t rawElementSize(std::uint8_t valueType)
{
    switch (valueType)
    {
    case ESPVT_SAMPLER2D:
        return sizeof(TexturePtr);
    case ESPVT_LIGHT:
        return sizeof(LightPtr);
    case ESPVT_FLOAT4X4:
        return sizeof(Matrix);
    default:
        return sizeOf(valueType);
    }
}

// Makes a bytewise copy of a block independent of its source: matrices are duplicated, textures
// and lights gain a reference. Call it once per copy; on a block that already owns its matrices it
// would overwrite the only pointers to them and leak them.
void grab(const SShaderParameterDef* def, std::uint8_t* block)
{
    if (!def || !isKnown(def->ValueType))
        return;
    for (std::uint32_t i = 0; i < def->ArraySize; ++i)
    {
        std::uint8_t* target = cell(*def, block, i);
        if (def->ValueType == ESPVT_FLOAT4X4)
        {
            // The pointer still belongs to the source block. Without a duplicate, both blocks
            // would delete the same matrix in `drop`. Null needs nothing, as identity has no
            // storage.
            if (const Matrix* shared = loadPointer<Matrix>(target))
                storePointer(target, new Matrix(*shared));
        }
        else if (isSamplerValueType(def->ValueType))
        {
            if (ITexture* texture = loadPointer<ITexture>(target))
                texture->grab();
        }
        else if (def->ValueType == ESPVT_LIGHT)
        {
            if (CLight* light = loadPointer<CLight>(target))
                light->grab();
        }
        else
        {
            // All elements share one value type, so the first plain one shows there is nothing to
            // count.
            return;
        }
    }
}

// Releases what the cells own and leaves them null, so a second call does nothing and the block
// can be filled again. Plain values keep their bytes.
void drop(const SShaderParameterDef* def, std::uint8_t* block)
{
    if (!def || !isKnown(def->ValueType))
        return;
    const bool reference = def->ValueType == ESPVT_FLOAT4X4 || isSamplerValueType(def->ValueType) ||
                           def->ValueType == ESPVT_LIGHT;
    if (!reference)
        return;
    for (std::uint32_t i = 0; i < def->ArraySize; ++i)
    {
        std::uint8_t* target = cell(*def, block, i);
        if (def->ValueType == ESPVT_FLOAT4X4)
            releaseMatrix(target);
        else if (def->ValueType == ESPVT_LIGHT)
            assignCounted<CLight>(target, nullptr);
        else
            assignCounted<ITexture>(target, nullptr);
    }
}

// Resets element 0 to a neutral value; further elements of an array keep theirs. Reference types
// release their old content, so the cell has to hold null or a pointer it owns, not uninitialized
// bytes.
void initToIdentity(const SShaderParameterDef* def, std::uint8_t* block)
{
    if (!def || !isKnown(def->ValueType) || def->ArraySize == 0)
        return;
    std::uint8_t* target = cell(*def, block, 0);
    switch (def->ValueType)
    {
    // These matrices are left as they are.
    case ESPVT_FLOAT2X2:
    case ESPVT_FLOAT3X3:
        return;
    case ESPVT_FLOAT4X4:
        releaseMatrix(target);
        return;
    case ESPVT_LIGHT:
        assignCounted<CLight>(target, nullptr);
        return;
    // Four-component floats start at one rather than zero, matching the 0xFF bytes used for byte
    // colors below.
    case ESPVT_FLOAT4:
    case ESPVT_COLORF:
    {
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(target, ones, sizeof(ones));
        return;
    }
    case ESPVT_COLOR:
        std::memset(target, 0xFF, 4);
        return;
    // Samplers have to go through the counted path; clearing their bytes would lose a reference.
    // The other types become zero.
    default:
        if (isSamplerValueType(def->ValueType))
            assignCounted<ITexture>(target, nullptr);
        else
            std::memset(target, 0, sizeOf(def->ValueType));
        return;
    }
}

namespace
{

/// "value" for a single element, "[k]" within an array.
void elementName(char (&name)[16], std::uint32_t arraySize, std::uint32_t k)
{
    // The buffer suffices for the largest index: "[4294967295]" takes 12 characters and the
    // terminator.
    if (arraySize == 1)
        std::snprintf(name, sizeof(name), "value");
    else
        std::snprintf(name, sizeof(name), "[%u]", k);
}

/// The attribute reader's identity test: the flag, or a diagonal within 1e-6 of one and every
/// other component within 1e-6 of zero.
bool readsAsIdentity(const Matrix& matrix)
{
    if (matrix.getIdentityFlag())
        return true;
    for (unsigned i = 0; i < 16; ++i)
    {
        const float value = matrix[i];
        // In a 4x4 matrix the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
        if (i % 5 == 0)
        {
            // Both tests are negated so that a NaN component fails them and the matrix is not
            // taken for identity.
            if (!(value >= 0.999999f && value <= 1.000001f))
                return false;
        }
        else if (!(std::fabs(value) <= 1e-6f))
        {
            return false;
        }
    }
    return true;
}

} // namespace

// Writes one group named after the parameter. Type, value type and array size come first and take
// positions 0 to 2, which `deserialize` counts on; adding or moving one of them requires changing
// its offset.
void serialize(io::IAttributes* attributes, const SShaderParameterDef* def, const std::uint8_t* block)
{
    if (!attributes || !def)
        return;
    attributes->push(def->Name.c_str());
    attributes->addEnum("Type", def->Type, getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr)),
                        true);
    attributes->addEnum("Value Type", def->ValueType,
                        getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr)), true);
    attributes->addInt("Array Size", static_cast<int>(def->ArraySize), true);
    // Types without an attribute form get the three descriptive entries but no elements.
    // `deserialize` has to exclude the same types.
    const bool written = isKnown(def->ValueType) && def->ValueType != ESPVT_UBYTE &&
                         def->ValueType != ESPVT_FLOAT2X2 && def->ValueType != ESPVT_FLOAT3X3;
    for (std::uint32_t k = 0; written && k < def->ArraySize; ++k)
    {
        char name[16];
        elementName(name, def->ArraySize, k);
        const std::uint8_t* source = cell(*def, block, k);
        std::int32_t ints[4] = {};
        float floats[4] = {};
        // The same bytes are read both as ints and as floats, and each case uses the view that
        // fits. The cap of 16 matches the buffers; cells holding pointers are read again by their
        // own cases.
        std::memcpy(ints, source, std::min<std::size_t>(16, sizeOf(def->ValueType)));
        std::memcpy(floats, source, std::min<std::size_t>(16, sizeOf(def->ValueType)));
        switch (def->ValueType)
        {
        case ESPVT_INT:
            attributes->addInt(name, ints[0], false);
            break;
        case ESPVT_INT2:
            attributes->addVector2di(name, core::vector2d<int>(ints[0], ints[1]), false);
            break;
        case ESPVT_INT3:
            attributes->addVector3di(name, core::vector3d<int>(ints[0], ints[1], ints[2]), false);
            break;
        case ESPVT_INT4:
            attributes->addVector4di(name, core::vector4d<int>(ints[0], ints[1], ints[2], ints[3]), false);
            break;
        case ESPVT_FLOAT:
            attributes->addFloat(name, floats[0], false);
            break;
        case ESPVT_FLOAT2:
            attributes->addVector2d(name, core::vector2d<float>(floats[0], floats[1]), false);
            break;
        case ESPVT_FLOAT3:
            attributes->addVector3d(name, core::vector3d<float>(floats[0], floats[1], floats[2]), false);
            break;
        case ESPVT_FLOAT4:
            attributes->addVector4d(name, core::vector4d<float>(floats[0], floats[1], floats[2], floats[3]),
                                    false);
            break;
        case ESPVT_FLOAT4X4:
        {
            Matrix matrix;
            // A null cell is written out as a full identity matrix, so the storage shortcut does
            // not show in the attributes.
            loadMatrix(source, matrix);
            attributes->addMatrix(name, matrix, false);
            break;
        }
        case ESPVT_COLOR:
        {
            SColor color;
            std::memcpy(&color, source, 4);
            attributes->addColor(name, color, false);
            break;
        }
        case ESPVT_COLORF:
            attributes->addColorf(name, SColorf(floats[0], floats[1], floats[2], floats[3]), false);
            break;
        case ESPVT_LIGHT:
            attributes->addLight(name, LightPtr(loadPointer<CLight>(source)), false);
            break;
        // Samplers end up here, whatever their kind; an empty slot is passed on as a null texture
        // pointer.
        default:
            attributes->addTexture(name, TexturePtr(loadPointer<ITexture>(source)), false);
            break;
        }
    }
    attributes->pop();
}

// Fills the block from a group written by `serialize`. Types and element count come from `def`;
// the stored descriptive entries are not compared with it. Cells of reference types have to hold
// null or owned pointers beforehand, since their old content is released.
void deserialize(io::IAttributes* attributes, const SShaderParameterDef* def, std::uint8_t* block)
{
    if (!attributes || !def)
        return;
    attributes->push(def->Name.c_str());
    const bool read = isKnown(def->ValueType) && def->ValueType != ESPVT_UBYTE &&
                      def->ValueType != ESPVT_FLOAT2X2 && def->ValueType != ESPVT_FLOAT3X3;
    for (std::uint32_t k = 0; read && k < def->ArraySize; ++k)
    {
        // Skips the three descriptive entries, so element 0 is at position 3 and element 2 at
        // position 5. Element names play no part in reading.
        const int position = static_cast<int>(3 + k);
        std::uint8_t* target = cell(*def, block, k);
        switch (def->ValueType)
        {
        case ESPVT_INT:
        {
            const std::int32_t value = attributes->getInt(position);
            std::memcpy(target, &value, 4);
            break;
        }
        case ESPVT_INT2:
        {
            const core::vector2d<int> v = attributes->getVector2di(position);
            const std::int32_t values[2] = {v.X, v.Y};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_INT3:
        {
            const core::vector3d<int> v = attributes->getVector3di(position);
            const std::int32_t values[3] = {v.X, v.Y, v.Z};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_INT4:
        {
            const core::vector4d<int> v = attributes->getVector4di(position);
            const std::int32_t values[4] = {v.X, v.Y, v.Z, v.W};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_FLOAT:
        {
            const float value = attributes->getFloat(position);
            std::memcpy(target, &value, 4);
            break;
        }
        case ESPVT_FLOAT2:
        {
            const core::vector2d<float> v = attributes->getVector2d(position);
            const float values[2] = {v.X, v.Y};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_FLOAT3:
        {
            const core::vector3d<float> v = attributes->getVector3d(position);
            const float values[3] = {v.X, v.Y, v.Z};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_FLOAT4:
        {
            const core::vector4d<float> v = attributes->getVector4d(position);
            const float values[4] = {v.X, v.Y, v.Z, v.W};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_FLOAT4X4:
        {
            Matrix matrix = attributes->getMatrix(position);
            // Components that come back slightly off, such as 1.0000005 on the diagonal, are
            // snapped to exact identity. `storeMatrix` then sees the flag and leaves the cell null
            // instead of allocating.
            if (readsAsIdentity(matrix))
                matrix = core::IdentityMatrix;
            else
                matrix.setIdentityFlag(false);
            storeMatrix(target, matrix);
            break;
        }
        case ESPVT_COLOR:
        {
            const SColor color = attributes->getColor(position);
            std::memcpy(target, &color, 4);
            break;
        }
        case ESPVT_COLORF:
        {
            const SColorf c = attributes->getColorf(position);
            const float values[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(target, values, sizeof(values));
            break;
        }
        case ESPVT_LIGHT:
            // The smart pointer returned here lives until the end of the statement, so the cell
            // has its own reference before that one is released.
            assignCounted(target, attributes->getLight(position).get());
            break;
        default:
            // Read textures are stored as they come, whatever their kind.
            assignCounted(target, attributes->getTexture(position).get());
            break;
        }
    }
    // Has to balance the `push` above on every path past it, or later reads would stay inside this
    // parameter's group.
    attributes->pop();
}

} // namespace materialparameters
} // namespace detail
} // namespace video
} // namespace vitrel
