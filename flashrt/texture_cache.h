#pragma once

#include "flashrt/array.h"
#include "flashrt/hash.h"
#include "flashrt/render_handler.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class player_context;

/// Packs many small images into one texture divided into cells of 16 × 16 pixels. Rectangles of
/// whole cells are handed out from a free list (best fit), kept in a table under the user's 16-byte
/// key while in use, and, when nothing is free, the rectangle taken longest ago is given back.
class texture_cache
{
public:
    /// One rectangle of cells. Only the grid element at which a region begins carries its size.
    struct region
    {
        /// The cache's clock when the region was last taken into use.
        std::uint64_t timestamp;
        /// Size in cells.
        int width;
        int height;
    };

    /// Four words whose meaning belongs to the user; hashed over all 16 bytes.
    struct key
    {
        std::uint32_t words[4];
    };

    /// Width and height are rounded up to multiples of 16 (at least 16); the texture is made by the
    /// installed render handler with 1 (alpha) or 4 (RGBA) bytes per pixel.
    texture_cache(int width, int height, int bytes_per_pixel);
    ~texture_cache();
    texture_cache(const texture_cache&) = delete;
    texture_cache& operator=(const texture_cache&) = delete;

    /// Returns the cache to one free region covering the whole texture and advances the clock.
    /// Every region pointer handed out before is invalid afterwards.
    void reset();

    /// Rounds each value up to the next multiple of 16; values below 16 become 16.
    static void get_region_size_requirement(int& width, int& height);

    /// A free region for width × height pixels (rounded values), cut to size; null when none fits.
    region* find_available_region(int width, int height);
    /// The used region taken longest ago that is large enough, removed from the used table and cut
    /// to size; null when none fits.
    region* find_used_region(int width, int height);
    /// Cuts `r` down to width × height cells; the remainders join the free list.
    void subdivide_region(region* r, int width, int height);

    /// Ends the write lock of the glyph caches of both providers of the context.
    static void unlock_all(player_context* context);

    /// Pixel position of a region handed out by this cache.
    int get_region_x(const region* r) const;
    int get_region_y(const region* r) const;

    /// Grows whenever a placed region stops belonging to its glyph (reset, reuse, texture gone), so
    /// that a region remembered by a drawing is known to be stale.
    std::uint32_t get_generation() const { return m_generation; }

    std::uint64_t m_clock;
    std::uint32_t m_generation = 0;
    array<region> m_grid;
    array<region*> m_available_regions;
    hash<key, region*> m_used_regions;
    smart_ptr<bitmap_info> m_texture;
    int m_bytes_per_pixel;
    unsigned char* m_locked_pixels;

protected:
    /// Cells per row of the texture's current width (0 without a texture).
    int cells_per_row() const;
};

} // namespace flashrt
