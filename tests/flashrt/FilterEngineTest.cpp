#include "flashrt/effect.h"
#include "flashrt/filter_engine.h"
#include "flashrt/flashrt_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using flashrt::filter;
using flashrt::filter_engine;
using flashrt::gaussian_kernel;
typedef filter_engine::raster raster;

namespace
{

std::vector<std::string> s_log;
void record_log(bool, const char* message)
{
    s_log.push_back(message);
}

struct log_capture
{
    log_capture()
    {
        s_log.clear();
        flashrt::register_log_callback(record_log);
    }
    ~log_capture() { flashrt::register_log_callback(flashrt::standard_logger); }
};

/// A raster over the whole of `bytes`, `width` × `height` one-byte pixels.
raster over(std::vector<unsigned char>& bytes, int width, int height)
{
    return raster{bytes.data(), 0, 0, width, height, width, 1, bytes.size()};
}

filter blur(float x, float y)
{
    filter f = {};
    f.m_kind = filter::BLUR;
    f.m_blur_x = x;
    f.m_blur_y = y;
    f.m_blur_passes = 1;
    return f;
}

typedef std::vector<unsigned char> bytes;

TEST(GaussianKernelTest, WeightsAreNormalisedGaussians)
{
    // Radius 2, σ = 1: e^(−i²/2) for i = −2..2 divided by their sum 2.48373.
    float w[5] = {};
    gaussian_kernel(w, 2);
    const float expected[5] = {0.054489f, 0.244201f, 0.402620f, 0.244201f, 0.054489f};
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(w[i], expected[i], 1e-5f) << i;
        sum += w[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_EQ(w[0], w[4]);
    EXPECT_EQ(w[1], w[3]);

    // Radius 0 is the single weight 1 (σ = 0 would divide by zero); a negative radius writes nothing.
    float one[2] = {-7.0f, -7.0f};
    gaussian_kernel(one, 0);
    EXPECT_EQ(one[0], 1.0f);
    EXPECT_EQ(one[1], -7.0f);
    gaussian_kernel(one, -1);
    EXPECT_EQ(one[0], 1.0f);
}

struct pass_case
{
    const char* name;
    bool vertical;
    float amount;
    bytes line;
    /// Worked by hand from the kernel; 0x55 marks a byte the pass leaves alone.
    bytes expected;
};

class BlurPassTest : public ::testing::TestWithParam<pass_case>
{
};

// Each line is laid out as a row for the horizontal pass and as a column (pitch 3, in the middle
// of three columns) for the vertical one.
TEST_P(BlurPassTest, WeighsNeighboursAndLeavesOutTapsPastTheEdges)
{
    const pass_case& c = GetParam();
    const int n = static_cast<int>(c.line.size());
    filter f = c.vertical ? blur(0, c.amount) : blur(c.amount, 0);
    bytes src(c.vertical ? 3 * n : n, 0);
    bytes dst(src.size(), 0x55);
    for (int i = 0; i < n; ++i)
    {
        src[c.vertical ? 3 * i + 1 : i] = c.line[i];
    }
    filter_engine::params p = {&f, over(src, c.vertical ? 3 : n, c.vertical ? n : 1),
                               over(dst, c.vertical ? 3 : n, c.vertical ? n : 1)};
    if (c.vertical)
    {
        filter_engine::apply_blur_v(p);
    }
    else
    {
        filter_engine::apply_blur_h(p);
    }
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(int(dst[c.vertical ? 3 * i + 1 : i]), int(c.expected[i])) << i;
    }
}

// Kernels: radius 1 (σ 0.5) 0.1065, 0.7870, 0.1065; radius 3 (σ 1.5) 0.0366, 0.1113, 0.2167, 0.2707.
const pass_case k_passes[] = {
    {"single_spike", false, 1.0f, {0, 0, 255, 0, 0}, {0, 27, 200, 27, 0}},
    {"below_half_untouched", false, 0.4f, {0, 0, 255, 0, 0}, {0x55, 0x55, 0x55, 0x55, 0x55}},
    {"fraction_truncated", false, 1.9f, {0, 0, 255, 0, 0}, {0, 27, 200, 27, 0}},
    // Half a pixel: twice the amount truncates to 1, so the pass runs with radius 0 and copies.
    {"half_copies", false, 0.5f, {1, 2, 255, 4, 5}, {1, 2, 255, 4, 5}},
    {"fades_at_edges", false, 1.0f, {255, 0, 0, 0, 255}, {200, 27, 0, 27, 200}},
    {"radius_three", false, 3.0f, {0, 0, 0, 255, 0, 0, 0}, {9, 28, 55, 69, 55, 28, 9}},
    {"vertical_spike", true, 1.0f, {0, 0, 255, 0, 0}, {0, 27, 200, 27, 0}},
    {"vertical_below_half", true, 0.25f, {0, 255, 0}, {0x55, 0x55, 0x55}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlurPassTest, ::testing::ValuesIn(k_passes),
                         [](const ::testing::TestParamInfo<pass_case>& info) { return info.param.name; });

TEST(FilterEngineApplyTest, BlurXOnlyLandsInTheDestination)
{
    filter f = blur(3.0f, 0.0f);
    bytes src = {0, 0, 0, 255, 0, 0, 0};
    bytes dst(7, 0x55);
    filter_engine::params p = {&f, over(src, 7, 1), over(dst, 7, 1)};
    filter_engine::apply(p);
    EXPECT_EQ(p.m_dst.m_data, dst.data());
    EXPECT_EQ(p.m_src.m_data, src.data());
    EXPECT_EQ(dst, (bytes{9, 28, 55, 69, 55, 28, 9}));
    EXPECT_EQ(src, (bytes{0, 0, 0, 255, 0, 0, 0}));
}

TEST(FilterEngineApplyTest, BothPassesEndInTheSourceBufferWhichTheDestinationThenDescribes)
{
    // Horizontal: the middle row becomes 0, 27, 200, 27, 0. Vertical over that: 200 × 0.7870 = 157,
    // 27 × 0.7870 = 21, 200 × 0.1065 = 21, 27 × 0.1065 = 2.
    filter f = blur(1.0f, 1.0f);
    bytes src(25, 0);
    src[12] = 255;
    bytes dst(25, 0x55);
    filter_engine::params p = {&f, over(src, 5, 5), over(dst, 5, 5)};
    filter_engine::apply(p);
    EXPECT_EQ(p.m_dst.m_data, src.data());
    const bytes expected = {0, 0,  0,   0,  0, //
                            0, 2,  21,  2,  0, //
                            0, 21, 157, 21, 0, //
                            0, 2,  21,  2,  0, //
                            0, 0,  0,   0,  0};
    EXPECT_EQ(src, expected);
}

TEST(FilterEngineApplyTest, WithoutARunningPassTheDestinationDescribesTheUntouchedSource)
{
    // Blur amounts below one half run no pass; the destination buffer is not written and the
    // result is the source (a pass that does nothing must not move the rasters round).
    const float amounts[][2] = {{0.0f, 0.0f},
                                {0.4f, 0.0f},
                                {0.0f, 0.3f},
                                {0.4f, 0.49f},
                                {-2.0f, std::numeric_limits<float>::quiet_NaN()}};
    for (const auto& a : amounts)
    {
        filter f = blur(a[0], a[1]);
        bytes src = {1, 2, 3, 4};
        bytes dst(4, 0x55);
        filter_engine::params p = {&f, over(src, 2, 2), over(dst, 2, 2)};
        filter_engine::apply(p);
        EXPECT_EQ(p.m_dst.m_data, src.data()) << a[0] << ", " << a[1];
        EXPECT_EQ(src, (bytes{1, 2, 3, 4}));
        EXPECT_EQ(dst, bytes(4, 0x55));
    }
}

TEST(FilterEngineApplyTest, RadiiAbove127AreLimitedTo127)
{
    // A 600-pixel row is wide enough for both radii to differ if the larger one were used.
    bytes src(600);
    for (int i = 0; i < 600; ++i)
    {
        src[i] = static_cast<unsigned char>((i * 37) % 256);
    }
    bytes limited(600, 0);
    filter f127 = blur(127.0f, 0.0f);
    filter_engine::params p127 = {&f127, over(src, 600, 1), over(limited, 600, 1)};
    filter_engine::apply_blur_h(p127);
    const float larger[] = {128.0f, 255.0f, 1e9f, std::numeric_limits<float>::infinity()};
    for (float amount : larger)
    {
        bytes out(600, 0);
        filter f = blur(amount, 0.0f);
        filter_engine::params p = {&f, over(src, 600, 1), over(out, 600, 1)};
        filter_engine::apply_blur_h(p);
        EXPECT_EQ(out, limited) << amount;
    }
}

TEST(FilterEngineCopyTest, CopiesTheSourceRectangleRowByRowAtEachPitch)
{
    // Two rows of 3 two-byte pixels, source pitch 8 from column 2 of row 1, into a destination of
    // pitch 10 at column 1 of row 2.
    bytes src(24);
    for (int i = 0; i < 24; ++i)
    {
        src[i] = static_cast<unsigned char>(i);
    }
    bytes dst(40, 0);
    raster s = {src.data(), 2, 1, 3, 2, 8, 2, src.size()};
    raster d = {dst.data(), 1, 2, 9, 9, 10, 2, dst.size()};
    filter_engine::copy(s, d);
    bytes expected(40, 0);
    const int first_row[] = {10, 11, 12, 13, 14, 15};
    const int second_row[] = {18, 19, 20, 21, 22, 23};
    for (int i = 0; i < 6; ++i)
    {
        expected[21 + i] = static_cast<unsigned char>(first_row[i]);
        expected[31 + i] = static_cast<unsigned char>(second_row[i]);
    }
    EXPECT_EQ(dst, expected);
}

struct bad_raster_case
{
    const char* name;
    /// Offsets of the source and destination (x, y, pitch) over buffers of 16 bytes each, for a
    /// 4 × 4 one-byte image.
    int src_x, src_y, src_pitch;
    int dst_x, dst_y, dst_pitch;
    bool null_dst;
};

class FilterEngineRasterTest : public ::testing::TestWithParam<bad_raster_case>
{
};

// A raster that reaches past its buffer is refused with a log line, and nothing is read or written
// (the buffers have exactly their stated sizes, so the sanitizer would see any stray byte).
TEST_P(FilterEngineRasterTest, RastersPastTheirBuffersAreRefused)
{
    const bad_raster_case& c = GetParam();
    log_capture logs;
    filter f = blur(1.0f, 1.0f);
    bytes src(16, 9);
    bytes dst(16, 0x55);
    raster s = {src.data(), c.src_x, c.src_y, 4, 4, c.src_pitch, 1, src.size()};
    raster d = {c.null_dst ? nullptr : dst.data(), c.dst_x, c.dst_y, 4, 4, c.dst_pitch, 1,
                c.null_dst ? 0 : dst.size()};

    filter_engine::params p = {&f, s, d};
    filter_engine::apply_blur_h(p);
    filter_engine::apply_blur_v(p);
    filter_engine::copy(s, d);
    filter_engine::apply(p);
    EXPECT_EQ(dst, bytes(16, 0x55));
    EXPECT_EQ(src, bytes(16, 9));
    EXPECT_EQ(s_log.size(), 5u);
}

const bad_raster_case k_bad_rasters[] = {
    {"destination_one_row_down", 0, 0, 4, 0, 1, 4, false},
    {"destination_one_byte_right", 0, 0, 4, 1, 0, 4, false},
    {"destination_pitch_too_wide", 0, 0, 4, 0, 0, 5, false},
    {"destination_negative_pitch", 0, 0, 4, 0, 3, -4, false},
    {"destination_negative_column", 0, 0, 4, -1, 0, 4, false},
    {"destination_without_data", 0, 0, 4, 0, 0, 4, true},
    {"source_one_row_down", 0, 1, 4, 0, 0, 4, false},
    {"source_huge_row", 0, 2147483647, 2147483647, 0, 0, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterEngineRasterTest, ::testing::ValuesIn(k_bad_rasters),
                         [](const ::testing::TestParamInfo<bad_raster_case>& info)
                         { return info.param.name; });

TEST(FilterEngineTest, NoEngineIsEverRunning)
{
    EXPECT_EQ(filter_engine::s_instance, nullptr);
}

// Random rasters, offsets and blur amounts under the sanitizers: a pass either stays inside both
// buffers or is refused.
TEST(FilterEngineRobustnessTest, RandomRastersStayInsideTheirBuffers)
{
    log_capture logs;
    std::mt19937 rng(214);
    std::uniform_int_distribution<int> small(-2, 12);
    const float amounts[] = {0.0f, 0.4f,   0.5f,  1.0f,  2.5f,
                             7.0f, 130.0f, -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    for (int round = 0; round < 3000; ++round)
    {
        bytes src(static_cast<std::size_t>(small(rng) + 2), 200);
        bytes dst(static_cast<std::size_t>(small(rng) + 2), 7);
        filter f = blur(amounts[rng() % 10], amounts[rng() % 10]);
        raster s = {src.data(), small(rng), small(rng),         small(rng),
                    small(rng), small(rng), 1 + int(rng() % 3), src.size()};
        raster d = {dst.data(), small(rng), small(rng),         small(rng),
                    small(rng), small(rng), 1 + int(rng() % 3), dst.size()};
        filter_engine::params p = {&f, s, d};
        switch (round % 4)
        {
        case 0:
            filter_engine::apply(p);
            break;
        case 1:
            filter_engine::apply_blur_h(p);
            break;
        case 2:
            filter_engine::apply_blur_v(p);
            break;
        default:
            filter_engine::copy(s, d);
            break;
        }
    }
}

} // namespace
