#pragma once

#include <cstddef>

namespace flashrt
{

struct filter;

/// Fills 2 × `radius` + 1 Gaussian weights (σ = radius / 2) that sum to 1. Radius 0 gives the one
/// weight 1; a negative radius leaves `weights` untouched.
void gaussian_kernel(float* weights, int radius);

/// Blurs one-byte-per-pixel images for the glows and shadows of text. The engine that would render
/// whole characters through their filters is never created here: `s_instance` stays null.
class filter_engine
{
public:
    /// The largest blur radius; a larger blur amount is limited to it (the kernel holds 2 × 127 + 1
    /// weights).
    static constexpr int MAX_BLUR_RADIUS = 127;

    /// A view of an image of bytes. Its first byte is at data + x + y × pitch. `size` is the number
    /// of bytes of the buffer at `data`: every operation checks that what it touches lies inside.
    struct raster
    {
        unsigned char* m_data;
        /// Offset of the first column, in bytes.
        int m_x;
        /// First row.
        int m_y;
        /// Pixels.
        int m_width;
        /// Rows.
        int m_height;
        /// Bytes from one row to the next.
        int m_pitch;
        int m_bytes_per_pixel;
        std::size_t m_size;
    };

    /// One filter application.
    struct params
    {
        const filter* m_filter;
        raster m_src;
        raster m_dst;
    };

    /// Copies the source rectangle into the destination, row by row, each stepping by its own pitch.
    static void copy(raster& src, raster& dst);

    /// Applies the params' blur: at most one horizontal and one vertical pass, the source and the
    /// destination exchanged after each. Afterwards the params' destination describes the result,
    /// which is the untouched source when no pass runs.
    static void apply(params& p);

    /// One horizontal pass of radius blur x from the source into the destination (which must not
    /// overlap). Taps outside the source are left out, unscaled, so the image fades at its edges.
    static void apply_blur_h(params& p);
    /// The same, vertically, with radius blur y.
    static void apply_blur_v(params& p);

    /// The process-wide engine; never set in this program.
    static filter_engine* s_instance;
};

} // namespace flashrt
