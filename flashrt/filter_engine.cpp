#include "flashrt/filter_engine.h"

#include "flashrt/effect.h"
#include "flashrt/flashrt_log.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace flashrt
{

filter_engine* filter_engine::s_instance = nullptr;

void gaussian_kernel(float* weights, int radius)
{
    if (radius < 0)
    {
        return;
    }
    if (radius == 0)
    {
        // σ would be 0: the one weight, normalised, is 1.
        weights[0] = 1.0f;
        return;
    }
    const float sigma = static_cast<float>(radius) / 2.0f;
    const float scale = 1.0f / (sigma * std::sqrt(2.0f * 3.14159265358979f));
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
    {
        const float w = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma)) * scale;
        weights[i + radius] = w;
        sum += w;
    }
    for (int i = 0; i < 2 * radius + 1; ++i)
    {
        weights[i] /= sum;
    }
}

namespace
{

typedef filter_engine::raster raster;

/// True when `rows` rows of `row_bytes` bytes (both at least 1) from the raster's first byte,
/// stepping by its pitch, lie inside its buffer.
bool fits(const raster& r, std::int64_t row_bytes, std::int64_t rows, const char* caller, const char* which)
{
    if (r.m_data == nullptr || r.m_x < 0 || r.m_y < 0 || r.m_pitch < 0)
    {
        log_error("%s: the %s raster has no data or a negative offset or pitch; nothing done\n", caller,
                  which);
        return false;
    }
    // Each term is below 2^63 and their sum below 2^64.
    const std::uint64_t end =
        static_cast<std::uint64_t>(r.m_x) +
        static_cast<std::uint64_t>(r.m_y + rows - 1) * static_cast<std::uint64_t>(r.m_pitch) +
        static_cast<std::uint64_t>(row_bytes);
    if (end > r.m_size)
    {
        log_error("%s: the %s raster reaches byte %llu of a buffer of %llu bytes; nothing done\n", caller,
                  which, static_cast<unsigned long long>(end), static_cast<unsigned long long>(r.m_size));
        return false;
    }
    return true;
}

unsigned char* first_byte(const raster& r)
{
    return r.m_data + r.m_x + static_cast<std::ptrdiff_t>(r.m_y) * r.m_pitch;
}

/// The radius of a blur pass for a blur amount, or −1 when the pass does not run (twice the amount,
/// truncated, is 0 or less; or the amount is not a number). Amounts above the kernel's reach are
/// limited to its largest radius.
int blur_radius(float amount)
{
    if (!(amount >= 0.5f))
    {
        return -1;
    }
    if (amount >= static_cast<float>(filter_engine::MAX_BLUR_RADIUS))
    {
        return filter_engine::MAX_BLUR_RADIUS;
    }
    return static_cast<int>(amount);
}

/// One blur pass over `count` lines of `length` pixels. Along a line pixels are `*_step` bytes
/// apart, lines `*_line_step` bytes apart, in the source and in the destination.
void blur_lines(const unsigned char* src, std::ptrdiff_t src_step, std::ptrdiff_t src_line_step,
                unsigned char* dst, std::ptrdiff_t dst_step, std::ptrdiff_t dst_line_step, int length,
                int count, int r)
{
    float kernel[2 * filter_engine::MAX_BLUR_RADIUS + 2];
    gaussian_kernel(kernel, r);
    for (int line = 0; line < count; ++line)
    {
        const unsigned char* s = src + line * src_line_step;
        unsigned char* d = dst + line * dst_line_step;
        for (int x = 0; x < length; ++x)
        {
            const int lo = x < r ? -x : -r;
            const int hi = length - 1 - x < r ? length - 1 - x : r;
            float sum = 0.0f;
            for (int t = lo; t <= hi; ++t)
            {
                sum += static_cast<float>(s[(x + t) * src_step]) * kernel[r + t];
            }
            const int value = static_cast<int>(sum);
            d[x * dst_step] = static_cast<unsigned char>(value > 255 ? 255 : value);
        }
    }
}

/// One pass of `apply_blur_h` or `apply_blur_v`. An empty image touches nothing (and its rasters
/// are not looked at).
void blur_pass(filter_engine::params& p, bool vertical)
{
    const char* caller = vertical ? "filter_engine::apply_blur_v" : "filter_engine::apply_blur_h";
    const int r =
        p.m_filter == nullptr ? -1 : blur_radius(vertical ? p.m_filter->m_blur_y : p.m_filter->m_blur_x);
    const raster& src = p.m_src;
    const raster& dst = p.m_dst;
    if (r < 0 || src.m_width <= 0 || src.m_height <= 0 ||
        !fits(src, src.m_width, src.m_height, caller, "source") ||
        !fits(dst, src.m_width, src.m_height, caller, "destination"))
    {
        return;
    }
    if (vertical)
    {
        blur_lines(first_byte(src), src.m_pitch, 1, first_byte(dst), dst.m_pitch, 1, src.m_height,
                   src.m_width, r);
    }
    else
    {
        blur_lines(first_byte(src), 1, src.m_pitch, first_byte(dst), 1, dst.m_pitch, src.m_width,
                   src.m_height, r);
    }
}

} // namespace

void filter_engine::copy(raster& src, raster& dst)
{
    const std::int64_t row_bytes = static_cast<std::int64_t>(src.m_width) * src.m_bytes_per_pixel;
    if (row_bytes <= 0 || src.m_height <= 0 ||
        !fits(src, row_bytes, src.m_height, "filter_engine::copy", "source") ||
        !fits(dst, row_bytes, src.m_height, "filter_engine::copy", "destination"))
    {
        return;
    }
    const unsigned char* s = first_byte(src);
    unsigned char* d = first_byte(dst);
    for (int y = 0; y < src.m_height; ++y)
    {
        std::memmove(d + static_cast<std::ptrdiff_t>(y) * dst.m_pitch,
                     s + static_cast<std::ptrdiff_t>(y) * src.m_pitch, static_cast<std::size_t>(row_bytes));
    }
}

void filter_engine::apply(params& p)
{
    if (p.m_filter == nullptr)
    {
        log_error("filter_engine::apply: no filter; the source is the result\n");
    }
    // A pass that would not run leaves the rasters where they are, so the destination still ends
    // up describing the result.
    if (p.m_filter != nullptr && blur_radius(p.m_filter->m_blur_x) >= 0)
    {
        apply_blur_h(p);
        std::swap(p.m_src, p.m_dst);
    }
    if (p.m_filter != nullptr && blur_radius(p.m_filter->m_blur_y) >= 0)
    {
        apply_blur_v(p);
        std::swap(p.m_src, p.m_dst);
    }
    std::swap(p.m_src, p.m_dst);
}

void filter_engine::apply_blur_h(params& p)
{
    blur_pass(p, false);
}

void filter_engine::apply_blur_v(params& p)
{
    blur_pass(p, true);
}

} // namespace flashrt
