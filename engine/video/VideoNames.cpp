/*
 * Holds the text names of the video enumerations and the default layout of vertex attributes, and
 * guesses which attribute a shader input name means. The name tables are plain arrays indexed by
 * enumeration value and ended by a null pointer, handed out through overloads chosen by
 * enumeration type. The guess works apart from them: it strips a prefix, lowers the case and looks
 * the result up in a map built from a separate list of synonyms.
 */
#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/video/ERenderStates.h"
#include "engine/video/EVertexAttributes.h"
#include "engine/video/EnumNames.h"

#include <cstring>
#include <map>

namespace vitrel
{
namespace video
{

namespace
{

// Order is the contract in these tables: a name's index is the value it stands for, so entries
// can't be sorted or dropped. This one runs parallel to the rows of Defaults below.
const char* const VertexAttributeNames[] = {
    "Position",    "TexCoord0",   "TexCoord1",  "TexCoord2", "TexCoord3",  "TexCoord4",  "TexCoord5",
    "TexCoord6",   "TexCoord7",   "TexCoord8",  "TexCoord9", "TexCoord10", "TexCoord11", "TexCoord12",
    "TexCoord13",  "TexCoord14",  "TexCoord15", "Normal",    "Color0",     "Color1",     "Tangent0",
    "Tangent1",    "Tangent2",    "Tangent3",   "Binormal0", "Binormal1",  "Binormal2",  "Binormal3",
    "SkinWeights", "SkinIndices", nullptr};

// Same order as ValueTypeSize, so index 3 is "Unsigned Short" with 2 bytes.
const char* const ValueTypeNames[] = {"Byte", "Unsigned Byte", "Short", "Unsigned Short",
                                      "Int",  "Unsigned Int",  "Float", nullptr};

const char* const LightTypeNames[] = {"Point", "Spot", "Directional", "Ambient", nullptr};

// Sixteen names, indices 0 to 15, exactly fill the 4-bit blend factor fields of the render state.
const char* const BlendFactorNames[] = {"Zero",
                                        "One",
                                        "Source Color",
                                        "1 - Source Color",
                                        "Source Alpha",
                                        "1 - Source Alpha",
                                        "Destination Color",
                                        "1 - Destination Color",
                                        "Destination Alpha",
                                        "1 - Destination Alpha",
                                        "Constant Color",
                                        "1 - Constant Color",
                                        "Constant Alpha",
                                        "1 - Constant Alpha",
                                        "Source Alpha Saturate",
                                        "Separate",
                                        nullptr};

const char* const BlendEquationNames[] = {"Add",      "Subtract", "Reverse Subtract", "Min", "Max",
                                          "Separate", nullptr};

// Stored in a 2-bit field, which leaves value 3 without a name.
const char* const FaceSideNames[] = {"Back", "Front", "Front and Back", nullptr};

// The front face field is a single bit, so these two names cover it.
const char* const FaceWindingNames[] = {"Counterclockwise", "Clockwise", nullptr};

// The default render state holds 3 for the depth function and 7 for the stencil function, which
// read here as "Less or Equal" and "Always".
const char* const CompareFuncNames[] = {
    "Never",  "Less",     "Equal", "Less or Equal", "Greater", "Not Equal", "Greater or Equal",
    "Always", "Separate", nullptr};

const char* const PolygonModeNames[] = {"Fill", "Line", "Point", nullptr};

const char* const StencilOpNames[] = {"Keep",      "Zero",           "Replace", "Increment", "Increment Wrap",
                                      "Decrement", "Decrement Wrap", "Invert",  "Separate",  nullptr};

// Orders keys by their characters. The default order for const char* compares addresses, so a name
// in a temporary buffer would never match a stored literal.
struct SLessText
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The key must be written in lower case: input is lowered before the lookup and the comparison is
// case-sensitive.
struct SSynonym
{
    const char* key;
    E_VERTEX_ATTRIBUTE attribute;
};

// Several keys may lead to one attribute, and an unnumbered form means the first of its set, as
// "tangent" does for EVA_TANGENT0.
const SSynonym Synonyms[] = {
    {"vertex", EVA_POSITION},
    {"pos", EVA_POSITION},
    {"position", EVA_POSITION},
    {"vertices", EVA_POSITION},
    {"normal", EVA_NORMAL},
    {"normals", EVA_NORMAL},
    {"tangent", EVA_TANGENT0},
    {"tangents", EVA_TANGENT0},
    {"tangent0", EVA_TANGENT0},
    {"tangent1", EVA_TANGENT1},
    {"tangent2", EVA_TANGENT2},
    {"tangent3", EVA_TANGENT3},
    {"binormal", EVA_BINORMAL0},
    {"binormals", EVA_BINORMAL0},
    {"binormal0", EVA_BINORMAL0},
    {"binormal1", EVA_BINORMAL1},
    {"binormal2", EVA_BINORMAL2},
    {"binormal3", EVA_BINORMAL3},
    {"diffuse", EVA_COLOR0},
    {"color", EVA_COLOR0},
    {"color0", EVA_COLOR0},
    {"color1", EVA_COLOR1},
    {"secondarycolor", EVA_COLOR1},
    {"alternatecolor", EVA_COLOR1},
    {"coord", EVA_TEXCOORD0},
    {"coord0", EVA_TEXCOORD0},
    {"texcoord", EVA_TEXCOORD0},
    {"texcoord0", EVA_TEXCOORD0},
    {"coord1", EVA_TEXCOORD1},
    {"texcoord1", EVA_TEXCOORD1},
    {"coord2", EVA_TEXCOORD2},
    {"texcoord2", EVA_TEXCOORD2},
    {"coord3", EVA_TEXCOORD3},
    {"texcoord3", EVA_TEXCOORD3},
    {"coord4", EVA_TEXCOORD4},
    {"texcoord4", EVA_TEXCOORD4},
    {"coord5", EVA_TEXCOORD5},
    {"texcoord5", EVA_TEXCOORD5},
    {"coord6", EVA_TEXCOORD6},
    {"texcoord6", EVA_TEXCOORD6},
    {"coord7", EVA_TEXCOORD7},
    {"texcoord7", EVA_TEXCOORD7},
    {"skinweights", EVA_SKIN_WEIGHTS},
    {"skinweight", EVA_SKIN_WEIGHTS},
    {"skinindices", EVA_SKIN_INDICES},
    {"skinindex", EVA_SKIN_INDICES},
};

using SynonymMap = std::map<const char*, E_VERTEX_ATTRIBUTE, SLessText>;

// The map stores the key pointers, not copies of the text; they point to string literals, which
// live as long as the program.
const SynonymMap& synonymMap()
{
    // Built once on first use and kept until the program ends.
    static const SynonymMap map = []
    {
        SynonymMap m;
        // emplace keeps the first entry for a key, so a repeated key later in the list would have
        // no effect.
        for (const SSynonym& s : Synonyms)
            m.emplace(s.key, s.attribute);
        return m;
    }();
    return map;
}

} // namespace

// Bytes per component, indexed by value type; a position of three floats therefore takes 3 × 4 =
// 12 bytes.
const std::uint8_t detail::SVertexAttributeTypeInspection::ValueTypeSize[EVAVT_COUNT] = {1, 1, 2, 2, 4, 4, 4};

// Value type and component count per attribute, found by position alone, so a new attribute needs
// its row at the matching index. A colour is four unsigned bytes, 4 bytes in all.
const detail::SVertexAttributeTypeInspection::SDefault
    detail::SVertexAttributeTypeInspection::Defaults[EVA_COUNT] = {
        {EVAVT_FLOAT, 3}, // Position
        {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2},
        {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2},
        {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2},
        {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, // TexCoord0 .. TexCoord15
        {EVAVT_FLOAT, 3},                                                       // Normal
        {EVAVT_UBYTE, 4}, {EVAVT_UBYTE, 4},                                     // Color0, Color1
        {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, // Tangents
        {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, // Binormals
        {EVAVT_FLOAT, 4},                                                       // SkinWeights
        {EVAVT_UBYTE, 4},                                                       // SkinIndices
};

// In this and the following overloads the unnamed pointer only selects the table by its type, so
// callers can pass a null pointer of the enumeration type.
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE*)
{
    return VertexAttributeNames;
}
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE_VALUE_TYPE*)
{
    return ValueTypeNames;
}
const char* const* getStringsInternal(E_LIGHT_TYPE*)
{
    return LightTypeNames;
}
const char* const* getStringsInternal(E_BLEND_FACTOR*)
{
    return BlendFactorNames;
}
const char* const* getStringsInternal(E_BLEND_EQUATION*)
{
    return BlendEquationNames;
}
const char* const* getStringsInternal(E_FACE_SIDE*)
{
    return FaceSideNames;
}
const char* const* getStringsInternal(E_FACE_WINDING*)
{
    return FaceWindingNames;
}
const char* const* getStringsInternal(E_COMPARE_FUNC*)
{
    return CompareFuncNames;
}
const char* const* getStringsInternal(E_POLYGON_MODE*)
{
    return PolygonModeNames;
}
const char* const* getStringsInternal(E_STENCIL_OP*)
{
    return StencilOpNames;
}

// Counts the names before the closing null pointer, so the polygon mode table gives 3; a null
// table gives 0.
std::uint32_t getStringCount(const char* const* table)
{
    std::uint32_t count = 0;
    if (table != nullptr)
        while (table[count] != nullptr)
            ++count;
    return count;
}

// Traced through, "in.TexCoord0" loses "in.", becomes "texcoord0" and yields EVA_TEXCOORD0. The
// match is on the whole remaining text, so "a.b.normal" leaves "b.normal" and yields EVA_UNKNOWN,
// as do a null name and one ending at its first dot.
E_VERTEX_ATTRIBUTE guessShaderVertexAttribute(const char* name)
{
    if (name == nullptr)
        return EVA_UNKNOWN;
    const SynonymMap& map = synonymMap();
    // A prefix such as "in." or "attr." is not part of the name; only the first '.' is cut.
    const char* dot = std::strchr(name, '.');
    const char* key = dot != nullptr ? dot + 1 : name;
    const std::size_t length = std::strlen(key);

    // The allocation size is an int and includes the terminator; the longest length let through,
    // 0x7FFFFFFE, plus one is just the largest 32-bit int.
    if (length >= 0x7FFFFFFF)
        return EVA_UNKNOWN;
    // The lower-case copy goes to the process-buffer heap; excess mode guarantees the block.
    core::SScopedEnableProcessBufferHeapExcess excess;
    // Declared after the excess guard, so it is destroyed before it and the block is gone by the
    // time the mode ends.
    core::SScopedProcessArray<char> lower(core::allocProcessBuffer(static_cast<int>(length + 1)));
    if (!lower)
        return EVA_UNKNOWN;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = key[i];
        // Only A to Z change, whatever the locale; digits, underscores and non-ASCII bytes pass
        // through as they are.
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The map compares with strcmp, which needs this terminator; the extra byte in the allocation
    // is for it.
    lower[length] = '\0';
    // The buffer serves only as a lookup key and the result is an enumeration value, so nothing
    // refers to it after the return.
    const auto it = map.find(lower.get());
    return it != map.end() ? it->second : EVA_UNKNOWN;
}

} // namespace video
} // namespace vitrel
