/*
 * Checks vertex attribute guessing from shader input names, the name tables of the render enums,
 * the storing of a primitive stream as named attributes, and the table that assigns vertex streams
 * to shader attributes. Most checks run over lists of cases with literal numbers, so a changed
 * enum order or name table shows up here. For primitive streams, a small container keeps enums as
 * text: the stream writes into it, the test may spoil or remove a name, and a second stream reads
 * the result.
 */
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/ERenderStates.h"
#include "engine/video/EVertexAttributes.h"
#include "tests/engine/video/FakeBuffer.h"
#include "tests/engine/video/FullProcessHeap.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;

namespace
{

TEST(VertexAttributeNames, GuessesFromShaderInputNames)
{
    // 255 is the answer for a name that is not recognised. Case does not matter, and one prefix
    // such as "in." or "attr." is dropped, but "a.b.pos" fails with two. Texture coordinates start
    // at 1, so TexCoord7 gives 1 + 7 = 8, while TexCoord8 is refused.
    const std::pair<const char*, int> cases[] = {
        {"Position", 0},
        {"POSITION", 0},
        {"Vertex", 0},
        {"pos", 0},
        {"in.pos", 0},
        {"a.b.pos", 255},
        {"in_position", 255},
        {"position1", 255},
        {"TexCoord7", 8},
        {"TexCoord8", 255},
        {"Color", 18},
        {"DIFFUSE", 18},
        {"SecondaryColor", 19},
        {"attr.Normal", 17},
        {"", 255},
        {"in.", 255},
        {"SkinIndex", 29},
        {"binormal3", 27},
        {"tangents", 20},
        {"coord", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, guessShaderVertexAttribute(c.first)) << c.first;
    EXPECT_EQ(EVA_UNKNOWN, guessShaderVertexAttribute(nullptr));

    // Every canonical name with a synonym is found, the texture coordinates 8-15 are not.
    const char* const* names = getStringsInternal(static_cast<E_VERTEX_ATTRIBUTE*>(nullptr));
    for (int a = 0; a < EVA_COUNT; ++a)
    {
        const int expected = (a >= EVA_TEXCOORD8 && a <= EVA_TEXCOORD15) ? 255 : a;
        EXPECT_EQ(expected, guessShaderVertexAttribute(names[a])) << names[a];
    }
    // A null pointer follows the last name, and the searches below rely on it to stop.
    EXPECT_EQ(nullptr, names[EVA_COUNT]);
}

// The lower-case copy of the name comes from the process-buffer heap with excess mode on, so a
// full heap changes nothing, and the caller's excess setting survives the call.
TEST(VertexAttributeNames, GuessWorksOnAFullScratchHeap)
{
    test::FullProcessHeap heap;
    ASSERT_TRUE(heap.isFull());
    EXPECT_EQ(EVA_SKIN_WEIGHTS, guessShaderVertexAttribute("in.SkinWeights"));
    EXPECT_EQ(EVA_UNKNOWN, guessShaderVertexAttribute("in.Unknown"));
    // Excess mode is off again after the calls, though they need it on to get memory from a full
    // heap.
    EXPECT_FALSE(core::isProcessBufferHeapExcessEnabled());
    EXPECT_TRUE(heap.isFull());
}

TEST(RenderStateNames, TablesInBothDirections)
{
    // `count` leaves out the closing null, and `value` is both the enum value and the index of its
    // name.
    struct SCase
    {
        const char* const* table;
        int count;
        int value;
        const char* name;
    };
    const SCase cases[] = {
        {getStringsInternal(static_cast<E_VERTEX_ATTRIBUTE_VALUE_TYPE*>(nullptr)), 7, 3, "Unsigned Short"},
        {getStringsInternal(static_cast<E_LIGHT_TYPE*>(nullptr)), 4, 2, "Directional"},
        {getStringsInternal(static_cast<E_BLEND_FACTOR*>(nullptr)), 16, 15, "Separate"},
        {getStringsInternal(static_cast<E_BLEND_FACTOR*>(nullptr)), 16, 9, "1 - Destination Alpha"},
        {getStringsInternal(static_cast<E_BLEND_EQUATION*>(nullptr)), 6, 2, "Reverse Subtract"},
        {getStringsInternal(static_cast<E_FACE_SIDE*>(nullptr)), 3, 2, "Front and Back"},
        {getStringsInternal(static_cast<E_FACE_WINDING*>(nullptr)), 2, 1, "Clockwise"},
        {getStringsInternal(static_cast<E_COMPARE_FUNC*>(nullptr)), 9, 3, "Less or Equal"},
        {getStringsInternal(static_cast<E_POLYGON_MODE*>(nullptr)), 3, 2, "Point"},
        {getStringsInternal(static_cast<E_STENCIL_OP*>(nullptr)), 9, 6, "Decrement Wrap"},
        {getStringsInternal(static_cast<E_INDEX_TYPE*>(nullptr)), 3, 1, "u16"},
        {getStringsInternal(static_cast<E_PRIMITIVE_TYPE*>(nullptr)), 9, 7, "Quad Strip"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(static_cast<std::uint32_t>(c.count), getStringCount(c.table)) << c.name;
        EXPECT_STREQ(c.name, c.table[c.value]);
        // Reading the name back finds the value.
        int found = -1;
        // Stops at the first match, so a name that also stood earlier in its table would give a
        // lower value and fail the check.
        for (int i = 0; c.table[i] != nullptr; ++i)
            if (std::strcmp(c.table[i], c.name) == 0)
            {
                found = i;
                break;
            }
        EXPECT_EQ(c.value, found);
    }
}

// Attributes stored as text, standing in for the engine's attribute container.
class CTextAttributes
{
public:
    void addEnum(const char* name, int value, const char* const* table, bool readOnly)
    {
        // A value outside the table is stored as no name, as the engine's container does.
        text[name] = value >= 0 && value < static_cast<int>(getStringCount(table)) ? table[value] : "";
        readOnlyNames[name] = readOnly;
    }
    void addInt(const char* name, int value, bool readOnly)
    {
        ints[name] = value;
        readOnlyNames[name] = readOnly;
    }
    // Answers -1 both for a missing attribute and for a text that is not in the table. A reader
    // that must tell the two apart has to ask findAttribute first.
    int getEnum(const char* name, const char* const* table) const
    {
        const auto it = text.find(name);
        if (it == text.end())
            return -1;
        for (int i = 0; table[i] != nullptr; ++i)
            if (it->second == table[i])
                return i;
        return -1;
    }
    // A missing number reads as 0, the same as a stored 0.
    int getInt(const char* name) const
    {
        const auto it = ints.find(name);
        return it == ints.end() ? 0 : it->second;
    }
    // Tells only present from missing: any attribute found gives 0, not its position, so the
    // result is good for a comparison with -1 and nothing more.
    int findAttribute(const char* name) const { return text.count(name) + ints.count(name) != 0 ? 0 : -1; }

    std::map<std::string, std::string> text;
    std::map<std::string, int> ints;
    std::map<std::string, bool> readOnlyNames;
};

TEST(CPrimitiveStream, PrimitiveCounts)
{
    struct SCase
    {
        std::uint16_t type;
        std::uint32_t indices;
        std::uint32_t primitives;
    };
    // Leftover indices are dropped: 5 line indices make 2 lines, 9 quad indices make 2 quads. A
    // triangle strip needs 2 indices before its first triangle, so 5 give 3; a quad strip of 6
    // gives 6 / 2 - 1 = 2. Short strips must give 0 and not wrap below it. Type 9 is the first
    // value past the nine named ones.
    const SCase cases[] = {
        {EPT_POINTS, 5, 5},
        {EPT_LINE_STRIP, 0, 0},
        {EPT_LINE_STRIP, 4, 3},
        {EPT_LINE_LOOP, 4, 4},
        {EPT_LINES, 5, 2},
        {EPT_TRIANGLE_STRIP, 2, 0},
        {EPT_TRIANGLE_STRIP, 5, 3},
        {EPT_TRIANGLE_FAN, 1, 0},
        {EPT_TRIANGLES, 7, 2},
        {EPT_QUAD_STRIP, 3, 0},
        {EPT_QUAD_STRIP, 6, 2},
        {EPT_QUADS, 9, 2},
        {9, 100, 0},
        {0xFFFF, 100, 0},
    };
    for (const SCase& c : cases)
    {
        CPrimitiveStream s;
        s.PrimitiveType = c.type;
        s.IndexCount = c.indices;
        EXPECT_EQ(c.primitives, s.getPrimitiveCount()) << c.type << " " << c.indices;
    }
}

TEST(CPrimitiveStream, AttributeRoundTripAndUnknownNames)
{
    std::uint8_t indices[12] = {};
    intrusive_ptr<IBuffer> ib(new test::CFakeBuffer(EBU_STATIC, 12, indices, 0));
    // Six strip indices make 6 - 2 = 4 triangles, the count expected below.
    const CPrimitiveStream written(ib, 4, 6, 1, 9, EIT_16BIT, EPT_TRIANGLE_STRIP);
    CTextAttributes a;
    written.serializeAttributes(&a, static_cast<void*>(nullptr));
    EXPECT_EQ("Triangle Strip", a.text["PrimitiveType"]);
    EXPECT_EQ("u16", a.text["IndexType"]);
    EXPECT_EQ(4, a.ints["PrimitiveCount"]);
    // The count follows from the type and the number of indices, so it is written for display and
    // marked read-only.
    EXPECT_TRUE(a.readOnlyNames["PrimitiveCount"]);

    // Every number, the index type and the primitive type differ from those of `written`, so a
    // match afterwards must come from the attributes.
    CPrimitiveStream read(ib, 0, 0, 0, 0, EIT_8BIT, EPT_POINTS);
    read.deserializeAttributes(&a, static_cast<void*>(nullptr));
    EXPECT_EQ(EPT_TRIANGLE_STRIP, read.PrimitiveType);
    EXPECT_EQ(EIT_16BIT, read.IndexType);
    EXPECT_EQ(4u, read.Offset);
    EXPECT_EQ(6u, read.IndexCount);
    EXPECT_EQ(1u, read.VertexStart);
    EXPECT_EQ(9u, read.VertexEnd);

    // Without an index buffer no index fields are written.
    CTextAttributes plain;
    CPrimitiveStream(nullptr, 0, 3, 2, 0, EIT_NONE, EPT_TRIANGLES)
        .serializeAttributes(&plain, static_cast<void*>(nullptr));
    // Asks with count(), because operator[] would create the missing entry.
    EXPECT_EQ(0u, plain.text.count("IndexType"));
    EXPECT_EQ(0u, plain.ints.count("Offset"));
    EXPECT_EQ(0u, plain.ints.count("VertexEnd"));
    EXPECT_EQ(1, plain.ints["PrimitiveCount"]);

    // Unknown names are stored as the attribute system answers them: -1, which is 0xFFFF in the
    // 16-bit fields. A missing index type keeps the field's value.
    a.text["PrimitiveType"] = "Hexagons";
    a.text["IndexType"] = "u64";
    read.deserializeAttributes(&a, static_cast<void*>(nullptr));
    EXPECT_EQ(0xFFFF, read.PrimitiveType);
    EXPECT_EQ(0xFFFF, read.IndexType);
    // The index count is still 6, but an unknown type yields no primitives.
    EXPECT_EQ(0u, read.getPrimitiveCount());
    a.text.erase("IndexType");
    // Set to a value that neither the text nor the failed lookup has produced, so that an
    // overwrite would be noticed.
    read.IndexType = EIT_32BIT;
    read.deserializeAttributes(&a, static_cast<void*>(nullptr));
    EXPECT_EQ(EIT_32BIT, read.IndexType);
}

TEST(CVertexAttributeMap, IdentityAndPairs)
{
    // The mask does not ask for a position, yet attribute 0 is mapped to stream 0 below, so the
    // position stream is there anyway. Texture coordinate 0 becomes stream 1 and colour 0 stream
    // 2.
    intrusive_ptr<const CVertexStreams> streams =
        CVertexStreams::allocate((1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0));
    const CVertexAttributeMap identity(streams);
    for (std::uint32_t a = 0; a < CVertexAttributeMap::EntryCount; ++a)
    {
        // 0xFF marks a shader attribute without a stream.
        const int expected = a == 0 ? 0 : a == 1 ? 1 : a == 18 ? 2 : 0xFF;
        EXPECT_EQ(expected, identity.getEntry(a)) << a;
    }
    const CVertexAttributeMap none(intrusive_ptr<const CVertexStreams>{});
    EXPECT_EQ(0xFF, none.getEntry(0));

    // The bytes are pairs of shader attribute and stream attribute. Here attributes 0 and 1 both
    // read the position, which also shows that a sequential search may find the same stream twice.
    const std::uint8_t both[] = {0, 0, 1, 0};
    const CVertexAttributeMap shared(streams, 2, both, true);
    EXPECT_EQ(0, shared.getEntry(0));
    EXPECT_EQ(0, shared.getEntry(1));

    // Sequential search cannot go back to a stream before the last one found.
    const std::uint8_t backwards[] = {1, 18, 0, 0};
    // The first pair finds colour at stream 2, so the second pair, which wants the position at
    // stream 0, fails in sequential mode and gets 0xFF. With the flag off the same pairs both
    // work.
    const CVertexAttributeMap seq(streams, 2, backwards, true);
    EXPECT_EQ(2, seq.getEntry(1));
    EXPECT_EQ(0xFF, seq.getEntry(0));
    const CVertexAttributeMap free(streams, 2, backwards, false);
    EXPECT_EQ(0, free.getEntry(0));

    // Shader attributes past the table are skipped, not written past it.
    CVertexAttributeMap guarded(identity);
    EXPECT_EQ(0, guarded.getReferenceCount());
    // Shader attributes 30 and 255 lie past the table, and each costs one log entry. The last pair
    // is still applied and gives attribute 17 the colour stream 2.
    const std::uint8_t outside[] = {30, 0, 255, 18, 17, 18};
    test::LogCapture log;
    guarded.set(streams, 3, outside, false);
    EXPECT_EQ(2u, log.entries.size());
    EXPECT_EQ(2, guarded.getEntry(17));
    EXPECT_EQ(0xFF, guarded.getEntry(30));
    // The entries before 17 are the ones copied from `identity`: set() changes the attributes it
    // is given and does not clear the others.
    EXPECT_EQ(0, std::memcmp(identity.getEntries(), guarded.getEntries(), 17));
}

} // namespace
