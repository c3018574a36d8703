/*
 * Moves the fixed-function state of a pass between its packed 32-byte block and named attributes.
 * One static table says for each key what kind of value it is and where its bits or word lie; the
 * writer and the reader both walk that table, so a row added there takes effect in both
 * directions. The pass-level methods wrap the walk in a named group. Writing can also emit the
 * shader's own group, while reading leaves the shader alone and marks the state as changed.
 */
#include "engine/video/SRenderPass.h"

#include "engine/io/IAttributeExchangingObject.h"
#include "engine/io/IAttributes.h"
#include "engine/video/ERenderStates.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace video
{
namespace detail
{
namespace renderpass
{

namespace
{

// Selects the attribute call and the storage path: Bool, Enum and Byte go through getBits and
// setBits, while Color and Float address a whole member of the block.
enum class EFieldKind
{
    Bool,
    Enum,
    Byte,
    Color,
    Float
};

// One row of the field table. Word, Shift and Width must agree with the bit layout of
// SRenderState, or two keys would overwrite each other's bits.
struct SFieldDesc
{
    const char* Key;
    EFieldKind Kind;
    /// Word 0 or 1 for bit fields, else the index of the 32-bit word.
    unsigned Word;
    // Shift and Width matter for bit fields only; the colour and float rows carry 0 and 32, which
    // neither walk reads.
    unsigned Shift;
    unsigned Width;
    // Names indexed by the field's value and ended by a null pointer; null for kinds other than
    // Enum.
    const char* const* Literals;
};

// The null pointer is only a tag: its type picks the getStringsInternal overload for E, and the
// overloads do not read it.
template <typename E>
const char* const* literalsOf()
{
    return getStringsInternal(static_cast<E*>(nullptr));
}

/// Every key in attribute order with where its value lives in the block.
const SFieldDesc* fieldTable(std::size_t& count)
{
    // Filled on the first call and shared afterwards. As an example, DepthFunc takes 3 bits from
    // bit 27 of word 0, so the default 0x18FF0001 yields 3, the entry "Less or Equal".
    static const SFieldDesc fields[] = {
        {"BlendEnable", EFieldKind::Bool, 1, 16, 1, nullptr},
        {"BlendColor", EFieldKind::Color, 2, 0, 32, nullptr},
        {"BlendEquation", EFieldKind::Enum, 0, 24, 3, literalsOf<E_BLEND_EQUATION>()},
        {"BlendFactorSrc", EFieldKind::Enum, 0, 0, 4, literalsOf<E_BLEND_FACTOR>()},
        {"BlendFactorDest", EFieldKind::Enum, 0, 4, 4, literalsOf<E_BLEND_FACTOR>()},
        {"CullFaceEnable", EFieldKind::Bool, 1, 17, 1, nullptr},
        {"CullFace", EFieldKind::Enum, 0, 30, 2, literalsOf<E_FACE_SIDE>()},
        {"FrontFace", EFieldKind::Enum, 1, 18, 1, literalsOf<E_FACE_WINDING>()},
        {"DepthTestEnable", EFieldKind::Bool, 1, 19, 1, nullptr},
        {"DepthFunc", EFieldKind::Enum, 0, 27, 3, literalsOf<E_COMPARE_FUNC>()},
        {"DepthMask", EFieldKind::Bool, 1, 20, 1, nullptr},
        {"LineWidth", EFieldKind::Float, 3, 0, 32, nullptr},
        {"PointSize", EFieldKind::Float, 4, 0, 32, nullptr},
        {"PolygonModeFront", EFieldKind::Enum, 1, 12, 2, literalsOf<E_POLYGON_MODE>()},
        {"PolygonModeBack", EFieldKind::Enum, 1, 14, 2, literalsOf<E_POLYGON_MODE>()},
        {"PolygonOffsetFillEnable", EFieldKind::Bool, 1, 21, 1, nullptr},
        {"PolygonOffsetLineEnable", EFieldKind::Bool, 1, 22, 1, nullptr},
        {"PolygonOffsetPointEnable", EFieldKind::Bool, 1, 23, 1, nullptr},
        {"PolygonOffsetFactor", EFieldKind::Float, 5, 0, 32, nullptr},
        {"PolygonOffsetUnits", EFieldKind::Float, 6, 0, 32, nullptr},
        {"SampleAlphaToCoverageEnable", EFieldKind::Bool, 1, 24, 1, nullptr},
        {"SampleCoverageEnable", EFieldKind::Bool, 1, 25, 1, nullptr},
        {"SampleCoverageInvert", EFieldKind::Bool, 1, 26, 1, nullptr},
        {"SampleCoverageValue", EFieldKind::Float, 7, 0, 32, nullptr},
        {"StencilTestEnable", EFieldKind::Bool, 1, 27, 1, nullptr},
        {"StencilFunc", EFieldKind::Enum, 1, 0, 3, literalsOf<E_COMPARE_FUNC>()},
        {"StencilFuncRef", EFieldKind::Byte, 0, 8, 8, nullptr},
        {"StencilFuncMask", EFieldKind::Byte, 0, 16, 8, nullptr},
        {"StencilOpFail", EFieldKind::Enum, 1, 3, 3, literalsOf<E_STENCIL_OP>()},
        {"StencilOpZFail", EFieldKind::Enum, 1, 6, 3, literalsOf<E_STENCIL_OP>()},
        {"StencilOpZPass", EFieldKind::Enum, 1, 9, 3, literalsOf<E_STENCIL_OP>()},
    };
    count = sizeof(fields) / sizeof(fields[0]);
    return fields;
}

// Maps a word index to the named float member. Only indices 3 to 7 are valid: the first three
// slots are null because those words are not floats, so a Float row must never name them.
float& floatWord(SRenderState& state, unsigned word)
{
    float* words[] = {nullptr,
                      nullptr,
                      nullptr,
                      &state.LineWidth,
                      &state.PointSize,
                      &state.PolygonOffsetFactor,
                      &state.PolygonOffsetUnits,
                      &state.SampleCoverageValue};
    return *words[word];
}

} // namespace

void SRenderState::serializeAttributes(io::IAttributes* attributes) const
{
    if (!attributes)
        return;
    std::size_t count = 0;
    const SFieldDesc* fields = fieldTable(count);
    // The cast only lets floatWord, which returns a writable reference, serve this const method;
    // the reference is just read here.
    SRenderState& self = const_cast<SRenderState&>(*this);
    for (std::size_t i = 0; i < count; ++i)
    {
        const SFieldDesc& f = fields[i];
        switch (f.Kind)
        {
        case EFieldKind::Bool:
            attributes->addBool(f.Key, getBits(f.Word, f.Shift, f.Width) != 0);
            break;
        case EFieldKind::Enum:
            attributes->addEnum(f.Key, static_cast<int>(getBits(f.Word, f.Shift, f.Width)), f.Literals);
            break;
        case EFieldKind::Byte:
            attributes->addInt(f.Key, static_cast<int>(getBits(f.Word, f.Shift, f.Width)));
            break;
        case EFieldKind::Color:
            // The block has a single colour, so the member is named directly and the row's Word is
            // not consulted.
            attributes->addColor(f.Key, SColor(BlendColor));
            break;
        case EFieldKind::Float:
            attributes->addFloat(f.Key, floatWord(self, f.Word));
            break;
        }
    }
}

void SRenderState::deserializeAttributes(io::IAttributes* attributes)
{
    if (!attributes)
        return;
    std::size_t count = 0;
    const SFieldDesc* fields = fieldTable(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const SFieldDesc& f = fields[i];
        switch (f.Kind)
        {
        case EFieldKind::Bool:
            setBits(f.Word, f.Shift, f.Width, attributes->getBool(f.Key) ? 1u : 0u);
            break;
        // With DepthFunc, for example, -1 leaves 7 ("Always") in the field, not the default 3.
        case EFieldKind::Enum:
            // -1 (missing or unknown) sets every bit of the field.
            setBits(f.Word, f.Shift, f.Width,
                    static_cast<std::uint32_t>(attributes->getEnum(f.Key, f.Literals)));
            break;
        case EFieldKind::Byte:
            // Only the low 8 bits survive, so 300 (0x12C) is stored as 44 (0x2C).
            setBits(f.Word, f.Shift, f.Width, static_cast<std::uint32_t>(attributes->getInt(f.Key)) & 0xFFu);
            break;
        case EFieldKind::Color:
            BlendColor = attributes->getColor(f.Key).color;
            break;
        case EFieldKind::Float:
            floatWord(*this, f.Word) = attributes->getFloat(f.Key);
            break;
        }
    }
}

} // namespace renderpass
} // namespace detail

void SRenderPass::serializeAttributes(io::IAttributes* attributes,
                                      io::SAttributeReadWriteOptions* options) const
{
    if (!attributes)
        return;
    // The shader group is optional: it needs an options object with flag bit 2 set and a shader on
    // the pass.
    if (options && (options->Flags & 2) && Shader)
    {
        attributes->push("Shader");
        Shader->serializeAttributes(attributes);
        attributes->pop();
    }
    attributes->push("Render States");
    RenderState.serializeAttributes(attributes);
    attributes->pop();
}

void SRenderPass::deserializeAttributes(io::IAttributes* attributes, io::SAttributeReadWriteOptions*)
{
    if (!attributes)
        return;
    // Reading into a fresh block keeps bits 28 to 31 of word 1, which no key covers, at their
    // default of zero. Equality compares all 32 bytes, so stray bits there would make equal states
    // differ.
    detail::renderpass::SRenderState state;
    attributes->push("Render States");
    state.deserializeAttributes(attributes);
    attributes->pop();
    RenderState = state;
    // Set even if the values read equal the old ones, since no comparison is made.
    RenderStateChanged = 1;
}

} // namespace video
} // namespace vitrel
