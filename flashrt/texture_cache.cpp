/*
 * Hands out rectangles of one shared texture, tracked as cells of a grid. A region is a pointer
 * into m_grid, and its index there gives its pixel position. The constructor makes the texture,
 * and reset() turns the grid into a single free region. find_available_region cuts pieces off the
 * free list; find_used_region takes over the used entry with the smallest timestamp. Neither
 * stamps its result nor enters it in the used table, so that is left to the caller.
 */
#include "flashrt/texture_cache.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/image.h"

#include <cstring>

namespace flashrt
{

namespace
{

constexpr int CELL = 16;

// 17 gives (17 + 15) / 16 * 16 = 32 and 16 stays 16; zero and negative values become 16.
int round_to_cells(int value)
{
    if (value < CELL)
    {
        return CELL;
    }
    // In 64 bits: a value near INT_MAX must not wrap while rounding up.
    const std::int64_t rounded = (static_cast<std::int64_t>(value) + CELL - 1) / CELL * CELL;
    // 0x7ffffff0 is the largest multiple of 16 that fits an int.
    return rounded > 0x7ffffff0 ? 0x7ffffff0 : static_cast<int>(rounded);
}

} // namespace

texture_cache::texture_cache(int width, int height, int bytes_per_pixel)
    : m_clock(0), m_bytes_per_pixel(bytes_per_pixel), m_locked_pixels(nullptr)
{
    // Changes both parameters in place, so the texture and the log message below use the rounded
    // size.
    get_region_size_requirement(width, height);
    bitmap_info* bi = nullptr;
    if (bytes_per_pixel == 1)
    {
        bi = render::create_bitmap_info_alpha(width, height, nullptr);
    }
    else
    {
        image_rgba* image = create_rgba(width, height);
        if (image != nullptr)
        {
            bi = render::create_bitmap_info_rgba(image);
            destruct(image);
        }
    }
    m_texture = bi;
    if (bi == nullptr || bi->get_width() < CELL || bi->get_height() < CELL)
    {
        // Without a texture the grid stays empty and every find answers no region.
        log_error("texture_cache: no %d x %d texture could be made; the cache holds no regions\n", width,
                  height);
    }
    if (bi != nullptr)
    {
        bi->set_writable();
    }
    // Must follow the assignment of m_texture, from whose size the grid is computed.
    reset();
}

texture_cache::~texture_cache()
{
    // The lock has to end while the texture reference is still held.
    if (m_texture != nullptr && m_locked_pixels != nullptr)
    {
        m_texture->unlock();
        m_locked_pixels = nullptr;
    }
    m_texture = nullptr;
    m_grid.release_buffer();
    m_available_regions.release_buffer();
    m_used_regions.clear();
}

int texture_cache::cells_per_row() const
{
    return m_texture != nullptr ? m_texture->get_width() / CELL : 0;
}

// The used table and the free list hold pointers into m_grid, so both are emptied before the grid
// is resized. The new generation makes quads remembered by earlier drawings stale.
void texture_cache::reset()
{
    m_used_regions.clear();
    m_available_regions.resize(0);
    ++m_clock;
    ++m_generation;
    int width = 0;
    int height = 0;
    if (m_texture != nullptr)
    {
        width = m_texture->get_width();
        height = m_texture->get_height();
    }
    const int columns = width > 0 ? width / CELL : 0;
    const int rows = height > 0 ? height / CELL : 0;
    // Pixels are zeroed only while the texture is locked; otherwise its old contents stay.
    if (m_locked_pixels != nullptr)
    {
        std::memset(m_locked_pixels, 0,
                    static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        static_cast<std::size_t>(m_bytes_per_pixel));
    }
    const std::int64_t cells = static_cast<std::int64_t>(columns) * rows;
    if (cells <= 0 || cells > 0x7fffffff)
    {
        m_grid.resize(0);
        return;
    }
    m_grid.resize(static_cast<int>(cells));
    // Only the first element gets a size here. The others are given theirs by subdivide_region
    // when a region begins at them, and are not read before that.
    region& whole = m_grid[0];
    whole.width = columns;
    whole.height = rows;
    m_available_regions.push_back(&whole);
}

void texture_cache::get_region_size_requirement(int& width, int& height)
{
    width = round_to_cells(width);
    height = round_to_cells(height);
}

// Expects sizes already rounded by get_region_size_requirement: the division truncates, so 40
// pixels would count as 2 cells, which is 32.
texture_cache::region* texture_cache::find_available_region(int width, int height)
{
    const int w = width / CELL;
    const int h = height / CELL;
    int candidate = -1;
    for (int i = 0; i < m_available_regions.size(); ++i)
    {
        const region* r = m_available_regions[i];
        if (r->width < w || r->height < h)
        {
            continue;
        }
        if (candidate < 0)
        {
            candidate = i;
            continue;
        }
        const region* best = m_available_regions[candidate];
        // Being smaller in one dimension is enough to replace the candidate, so 2 x 8 cells
        // displaces 4 x 4 and the result can depend on list order.
        if (r->width < best->width || r->height < best->height)
        {
            candidate = i;
        }
    }
    if (candidate < 0)
    {
        return nullptr;
    }
    region* r = m_available_regions[candidate];
    m_available_regions.remove(candidate);
    if (r->width > w || r->height > h)
    {
        subdivide_region(r, w, h);
    }
    return r;
}

// Scans the whole used table. Neighbouring regions are not joined, so the result is null unless
// one single region is large enough.
texture_cache::region* texture_cache::find_used_region(int width, int height)
{
    if (m_used_regions.size() == 0)
    {
        return nullptr;
    }
    const int w = width / CELL;
    const int h = height / CELL;
    region* oldest = nullptr;
    key oldest_key{};
    for (auto it = m_used_regions.begin(); it != m_used_regions.end(); ++it)
    {
        region* r = it->second;
        if (r->width < w || r->height < h)
        {
            continue;
        }
        if (oldest == nullptr || r->timestamp < oldest->timestamp)
        {
            oldest = r;
            oldest_key = it->first;
        }
    }
    if (oldest == nullptr)
    {
        return nullptr;
    }
    // Removal waits until the loop is over, using the copied key, so the table is not changed
    // while it is iterated.
    m_used_regions.remove(oldest_key);
    // The region's former user may still remember its place; the new generation tells it to look
    // again.
    ++m_generation;
    if (oldest->width > w || oldest->height > h)
    {
        subdivide_region(oldest, w, h);
    }
    return oldest;
}

// The right remainder is only as high as the piece kept, while the one below spans the full old
// width. Cutting 8 x 4 cells to 3 x 2 frees 5 x 2 at index + 3 and 8 x 2 at index + 2 * columns.
void texture_cache::subdivide_region(region* r, int width, int height)
{
    const int index = static_cast<int>(r - m_grid.data());
    const int columns = cells_per_row();
    if (index < 0 || index >= m_grid.size() || width < 0 || height < 0 || width > r->width ||
        height > r->height)
    {
        log_error("texture_cache: region %d cannot be cut to %d x %d cells\n", index, width, height);
        return;
    }
    if (r->width - width > 0)
    {
        region& right = m_grid[index + width];
        right.timestamp = 0;
        right.width = r->width - width;
        right.height = height;
        m_available_regions.push_back(&right);
    }
    if (r->height - height > 0)
    {
        region& below = m_grid[index + height * columns];
        below.timestamp = 0;
        below.width = r->width;
        below.height = r->height - height;
        m_available_regions.push_back(&below);
    }
    // Shrunk last, because both remainders are computed from the old size.
    r->width = width;
    r->height = height;
}

// With 64 cells per row, index 133 lies in column 5 and row 2, so x is 80 and y is 32.
int texture_cache::get_region_x(const region* r) const
{
    const int columns = cells_per_row();
    return columns > 0 ? CELL * static_cast<int>((r - m_grid.data()) % columns) : 0;
}

int texture_cache::get_region_y(const region* r) const
{
    const int columns = cells_per_row();
    return columns > 0 ? CELL * static_cast<int>((r - m_grid.data()) / columns) : 0;
}

void texture_cache::unlock_all(player_context* context)
{
    if (context == nullptr)
    {
        return;
    }
    texture_cache* caches[2] = {nullptr, nullptr};
    if (context->m_glyph_provider != nullptr)
    {
        caches[0] = context->m_glyph_provider->m_glyph_cache;
    }
    if (context->m_bitmap_glyph_provider != nullptr)
    {
        caches[1] = context->m_bitmap_glyph_provider->m_texture_cache;
    }
    for (texture_cache* cache : caches)
    {
        if (cache != nullptr && cache->m_locked_pixels != nullptr)
        {
            if (cache->m_texture != nullptr)
            {
                cache->m_texture->unlock();
            }
            // Cleared so that reset() and the destructor no longer treat the texture as locked.
            cache->m_locked_pixels = nullptr;
        }
    }
}

} // namespace flashrt
