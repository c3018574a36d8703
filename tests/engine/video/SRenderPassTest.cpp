/*
 * Checks the 32-byte render state and its way through named attributes. SRenderState packs its
 * switches and enumerations into two words, followed by a colour and five floats;
 * serializeAttributes() writes them out as 31 attributes and deserializeAttributes() builds the
 * words again from those. SRenderPass puts the same attributes into a group of their own and marks
 * its state as changed after reading. The expected words are written out in hexadecimal, so moving
 * a bit field breaks these tests.
 */
#include "engine/video/SRenderPass.h"

#include "engine/io/CAttributes.h"
#include "engine/io/IAttributeExchangingObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using vitrel::video::SRenderPass;
using vitrel::video::detail::renderpass::SRenderState;

// Gives the raw bits of a float, since == treats 0.0 and -0.0 as equal. The copy through memcpy
// avoids reading the float through a pointer of another type.
std::uint32_t floatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(SRenderStateTest, DefaultBlockBytesAndMeaning)
{
    const SRenderState state;
    // Little-endian words: 0x18FF0001, 0x00180007, 0, 1.0 (0x3F800000), 1.0, 0.0, 1.0, 1.0.
    const unsigned char expected[32] = {0x01, 0x00, 0xFF, 0x18, 0x07, 0x00, 0x18, 0x00, 0,    0,   0,
                                        0,    0,    0,    0x80, 0x3F, 0,    0,    0x80, 0x3F, 0,   0,
                                        0,    0,    0,    0,    0x80, 0x3F, 0,    0,    0x80, 0x3F};
    // Comparing memory also pins the order of the members and the absence of padding, which
    // comparing single fields would miss.
    EXPECT_EQ(std::memcmp(&state, expected, 32), 0);
    EXPECT_TRUE(state.getDepthTestEnable());
    EXPECT_TRUE(state.getDepthMask());
    EXPECT_FALSE(state.getBlendEnable());
    EXPECT_FALSE(state.getCullFaceEnable());
    // The arguments of getBits() below are word, lowest bit and width. The depth function sits in
    // bits 27 to 29 of word 0: 0x18FF0001 shifted right by 27 is 3.
    EXPECT_EQ(state.getDepthFunc(), 3u);   // "Less or Equal"
    EXPECT_EQ(state.getBits(1, 0, 3), 7u); // stencil "Always"
    EXPECT_EQ(state.getBits(0, 8, 8), 0u);
    EXPECT_EQ(state.getBits(0, 16, 8), 0xFFu);
}

TEST(SRenderStateTest, WritingAndReadingBackKeepsAll32Bytes)
{
    SRenderState state;
    // Every field away from its default; bits 28-31 of word 1 are no field and read back as 0.
    state.Word0 = (2u << 0) | (5u << 4) | (0x42u << 8) | (0x0Fu << 16) | (4u << 24) | (6u << 27) | (2u << 30);
    // The low half adds up to 0x6CBD: 0x3D from the first two fields, then 0x80, 0xC00, 0x2000 and
    // 0x4000. The top four bits are set on purpose to show that they get lost on the way.
    state.Word1 =
        5u | (7u << 3) | (2u << 6) | (6u << 9) | (2u << 12) | (1u << 14) | 0x0FFF0000u | 0xF0000000u;
    state.BlendColor = 0x80402010u;
    state.LineWidth = 3.5f;
    state.PointSize = 8.0f;
    state.PolygonOffsetFactor = -1.25f;
    state.PolygonOffsetUnits = 4.0f;
    state.SampleCoverageValue = 0.5f;

    io::CAttributes attributes;
    state.serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getAttributeCount(), 31u);
    EXPECT_STREQ(attributes.getAttributeName(0), "BlendEnable");
    EXPECT_STREQ(attributes.getAttributeName(30), "StencilOpZPass");
    EXPECT_STREQ(attributes.getEnum("DepthFunc"), "Greater or Equal");
    EXPECT_STREQ(attributes.getEnum("BlendFactorSrc"), "Source Color");

    SRenderState back;
    back.deserializeAttributes(&attributes);
    SRenderState expected = state;
    expected.Word1 &= 0x0FFFFFFFu;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.Word1, 0x0FFF6CBDu);
}

TEST(SRenderStateTest, GroupWithOnlyBlendEnableReadsEmptyValuesNotDefaults)
{
    io::CAttributes attributes;
    // A single attribute is enough to make the group present; the other 30 are missing and have to
    // be filled in by the reader.
    attributes.addBool("BlendEnable", true);
    SRenderState state;
    state.deserializeAttributes(&attributes);
    // Enumerations: every bit of each field; integers, booleans, colour and floats: 0.
    EXPECT_EQ(state.Word0, 0xFF0000FFu);
    EXPECT_EQ(state.Word1, 0x0005FFFFu);
    EXPECT_EQ(state.BlendColor, 0u);
    // Compared as bits so that a negative zero would fail too.
    EXPECT_EQ(floatBits(state.LineWidth), 0u);
    EXPECT_EQ(state.PointSize, 0.0f);
    EXPECT_EQ(state.SampleCoverageValue, 0.0f);
}

TEST(SRenderStateTest, StencilIntegersKeepTheirLowByteAndUnknownNamesSetTheField)
{
    io::CAttributes attributes;
    // Starting from a full set of default attributes means that only the three changed below can
    // alter the result.
    SRenderState().serializeAttributes(&attributes);
    attributes.setAttribute("StencilFuncRef", 0x1234);
    attributes.setAttribute("StencilFuncMask", -1);
    attributes.setAttribute("BlendEquation", "No Such Equation");
    SRenderState state;
    state.deserializeAttributes(&attributes);
    EXPECT_EQ(state.getBits(0, 8, 8), 0x34u);
    EXPECT_EQ(state.getBits(0, 16, 8), 0xFFu);
    // An equation name that is not known sets all three bits of the field, giving 7, and must not
    // spill into bit 27 above.
    EXPECT_EQ(state.getBits(0, 24, 3), 7u);
    // Neighbours untouched: destination factor below, depth function above.
    EXPECT_EQ(state.getBlendFactorDest(), 0u);
    EXPECT_EQ(state.getDepthFunc(), 3u);
}

TEST(SRenderPassTest, PassAttributesUseTheRenderStatesGroupAndMarkTheStateChanged)
{
    SRenderPass pass;
    pass.RenderState.LineWidth = 6.0f;
    io::CAttributes attributes;
    io::SAttributeReadWriteOptions options;
    options.Flags = 2;
    pass.serializeAttributes(&attributes, &options);
    // Nothing is written at the outer level; the values are found only after push() enters the
    // group.
    EXPECT_EQ(attributes.getAttributeCount(), 0u);
    attributes.push("Render States");
    EXPECT_EQ(attributes.getFloat("LineWidth"), 6.0f);
    // Back to the outer level, because deserializeAttributes() looks for the group from there.
    attributes.pop();

    SRenderPass other;
    // Cleared first, so the 1 found afterwards can only come from the reading.
    other.RenderStateChanged = 0;
    other.deserializeAttributes(&attributes);
    EXPECT_EQ(other.RenderStateChanged, 1);
    EXPECT_EQ(other.RenderState, pass.RenderState);
}

} // namespace
