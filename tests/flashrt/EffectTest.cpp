/*
 * Feeds hand-built SWF filter lists to flashrt::read_filter_list and checks which filters it
 * stores, which it steps over and where the stream ends up. A test writes a count byte and filter
 * bodies into a SwfWriter, and read_list parses those bytes from memory and returns the resulting
 * effect. Messages logged during the parse go to the shared s_log, which read_list empties first,
 * so it describes the latest parse only. Where a test compares the final position with the bytes
 * written, a body measured one byte too long or short shows up as a mismatch.
 */
#include "flashrt/effect.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/stream.h"
#include "tests/support/swf/MemoryFile.h"
#include "tools/swf/SwfFilterWriter.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::effect;
using flashrt::filter;
using testsupport::MemoryFile;
using testsupport::SwfWriter;
namespace swf_filters = testsupport::swf_filters;

namespace
{

// File scope, because the log callback receives no context argument through which a test could
// pass its own list.
std::vector<std::string> s_log;
void record_log(bool, const char* message)
{
    s_log.push_back(message);
}

/// Reads a filter list out of `w`'s bytes; `position` receives where the stream stopped.
effect read_list(const SwfWriter& w, int* position = nullptr)
{
    MemoryFile file(w.bytes());
    flashrt::stream in(file.file(), false);
    effect e;
    s_log.clear();
    flashrt::register_log_callback(record_log);
    flashrt::read_filter_list(&in, e);
    // Puts the standard logger back, so that messages from outside the parse do not collect in
    // s_log.
    flashrt::register_log_callback(flashrt::standard_logger);
    if (position != nullptr)
    {
        *position = in.get_position();
    }
    return e;
}

} // namespace

TEST(FilterList, EmptyListLeavesNoFilters)
{
    SwfWriter w;
    w.writeU8(0);
    effect e = read_list(w);
    EXPECT_EQ(e.m_filters.size(), 0);
    // Zero capacity, not just zero size: a count of 0 must not reserve storage.
    EXPECT_EQ(e.m_filters.capacity(), 0);
    EXPECT_EQ(effect::identity.m_blend_mode, 0);
    EXPECT_EQ(effect::identity.m_filters.size(), 0);
}

TEST(FilterList, StoredKindsTakeTheirFieldsFromTheShiftedLayout)
{
    static_assert(sizeof(filter) == 44, "the stored filter record is 44 bytes");
    SwfWriter w;
    w.writeU8(3);
    const std::uint8_t shadow_rgba[4] = {0x10, 0x20, 0x30, 0x40};
    // Strength 1.0 in the file: fraction byte 0, integer byte 1; the file's flag byte 0xE1.
    swf_filters::writeDropShadow(w, shadow_rgba, 0x28000, 0x10000, 0x8000, 0x40000, 0x0100, 0xE1);
    swf_filters::writeBlur(w, 0x30000, 0x18000, 0x18);
    const std::uint8_t glow_rgba[4] = {255, 0, 0, 128};
    // Strength 2.0: integer byte 2 becomes the glow level, fraction byte 0 the strength.
    swf_filters::writeGlow(w, glow_rgba, 0x20000, 0x20000, 0x0280, 0xA0);

    int position = 0;
    effect e = read_list(w, &position);
    EXPECT_EQ(position, static_cast<int>(w.size()));
    ASSERT_EQ(e.m_filters.size(), 3);

    const filter& shadow = e.m_filters[0];
    EXPECT_EQ(shadow.m_kind, filter::DROP_SHADOW);
    // The file stores red, green, blue, alpha; the packed value has alpha on top, so 10 20 30 40
    // becomes 0x40102030.
    EXPECT_EQ(shadow.m_color, 0x40102030u);
    // Blur, angle and distance are 16.16 fixed point: 0x28000 / 0x10000 = 2.5.
    EXPECT_FLOAT_EQ(shadow.m_blur_x, 2.5f);
    EXPECT_FLOAT_EQ(shadow.m_blur_y, 1.0f);
    EXPECT_FLOAT_EQ(shadow.m_angle, 0.5f);
    EXPECT_FLOAT_EQ(shadow.m_distance, 4.0f);
    EXPECT_FLOAT_EQ(shadow.m_strength, 0.0f);
    // The flag byte 0xE1 has its top three bits set, yet all three switches are false: they are
    // not taken from that byte, which m_flags keeps whole.
    EXPECT_FALSE(shadow.m_inner);
    EXPECT_FALSE(shadow.m_knockout);
    EXPECT_FALSE(shadow.m_composite_source);
    EXPECT_EQ(shadow.m_passes, 1);
    EXPECT_EQ(shadow.m_flags, 0xE1);

    const filter& blur = e.m_filters[1];
    EXPECT_EQ(blur.m_kind, filter::BLUR);
    EXPECT_FLOAT_EQ(blur.m_blur_x, 3.0f);
    EXPECT_FLOAT_EQ(blur.m_blur_y, 1.5f);
    // The pass count sits above the three low bits: 0x18 >> 3 = 3.
    EXPECT_EQ(blur.m_blur_passes, 3);

    const filter& glow = e.m_filters[2];
    EXPECT_EQ(glow.m_kind, filter::GLOW);
    EXPECT_EQ(glow.m_color, 0x80FF0000u);
    EXPECT_FLOAT_EQ(glow.m_strength, -128.0f); // fraction byte 0x80 read as a signed byte
    EXPECT_EQ(glow.m_glow_level, 2);
    EXPECT_FALSE(glow.m_inner);
    EXPECT_EQ(glow.m_blur_passes, 1);
}

TEST(FilterList, GlowFlagBitsComeFromTheStrengthsIntegerByte)
{
    SwfWriter w;
    w.writeU8(1);
    const std::uint8_t rgba[4] = {1, 2, 3, 4};
    // 0xE5 is 1110 0101: the top three bits turn on the switches and the low five give level 5.
    // The flag byte is 0, so none of these values can come from it.
    swf_filters::writeGlow(w, rgba, 0, 0, 0xE5 << 8, 0x00);
    effect e = read_list(w);
    ASSERT_EQ(e.m_filters.size(), 1);
    EXPECT_TRUE(e.m_filters[0].m_inner);
    EXPECT_TRUE(e.m_filters[0].m_knockout);
    EXPECT_TRUE(e.m_filters[0].m_composite_source);
    EXPECT_EQ(e.m_filters[0].m_glow_level, 5);
}

TEST(FilterList, UnstoredKindsAreSkippedByTheirLayouts)
{
    struct skip_case
    {
        const char* name;
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*write)(SwfWriter&);
    };
    const skip_case cases[] = {
        {"bevel", [](SwfWriter& w) { swf_filters::writeBevel(w); }},
        {"gradient glow", [](SwfWriter& w) { swf_filters::writeGradientFilter(w, 4, 3); }},
        {"convolution", [](SwfWriter& w) { swf_filters::writeConvolution(w, 3, 2); }},
        {"colour matrix", [](SwfWriter& w) { swf_filters::writeColorMatrix(w); }},
        {"gradient bevel", [](SwfWriter& w) { swf_filters::writeGradientFilter(w, 7, 2); }},
    };
    for (const skip_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwfWriter w;
        w.writeU8(2);
        c.write(w);
        // The blur is a probe: its kind byte is found only if the body before it was skipped at
        // its exact length.
        swf_filters::writeBlur(w, 0x10000, 0x20000, 0x08);
        int position = 0;
        effect e = read_list(w, &position);
        EXPECT_EQ(position, static_cast<int>(w.size()));
        ASSERT_EQ(e.m_filters.size(), 1);
        EXPECT_EQ(e.m_filters[0].m_kind, filter::BLUR);
        EXPECT_FLOAT_EQ(e.m_filters[0].m_blur_y, 2.0f);
        EXPECT_EQ(e.m_filters[0].m_blur_passes, 1);
        // Skipping a known kind is silent, whereas an unknown kind is logged.
        EXPECT_TRUE(s_log.empty());
    }
}

TEST(FilterList, AnUnknownKindHasNoBodyAndTheNextByteIsTheNextKind)
{
    SwfWriter w;
    w.writeU8(3);
    swf_filters::writeBlur(w, 0x10000, 0x10000, 0x08);
    w.writeU8(9);
    swf_filters::writeBlur(w, 0x10000, 0x30000, 0x08);
    int position = 0;
    effect e = read_list(w, &position);
    ASSERT_EQ(e.m_filters.size(), 2);
    EXPECT_EQ(e.m_filters[1].m_kind, filter::BLUR);
    EXPECT_FLOAT_EQ(e.m_filters[1].m_blur_y, 3.0f);
    // Count, the first blur (10 bytes), the unknown kind byte alone and the second blur.
    EXPECT_EQ(position, 22);
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_NE(s_log[0].find("unknown filter kind 9"), std::string::npos);
}

TEST(FilterList, TruncatedListsStopWithoutReadingPastTheData)
{
    SwfWriter full;
    // The count promises far more filters than follow, so the end of the data has to stop the
    // reader, not the count.
    full.writeU8(255);
    swf_filters::writeBlur(full, 0x10000, 0x10000, 0x08);
    swf_filters::writeConvolution(full, 3, 3);
    const std::uint8_t rgba[4] = {1, 2, 3, 4};
    swf_filters::writeGlow(full, rgba, 0x10000, 0x10000, 0x0100, 0);
    for (std::size_t cut = 0; cut < full.size(); ++cut)
    {
        SwfWriter w;
        w.writeBytes(full.bytes().data(), cut);
        effect e = read_list(w);
        // A filter cut short is not stored: only the blur, once its body is complete.
        EXPECT_EQ(e.m_filters.size(), cut >= 11 ? 1 : 0) << cut;
    }
}
