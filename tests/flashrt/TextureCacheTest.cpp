/*
 * Checks how the glyph texture cache divides one texture into rectangular regions of 16-pixel
 * cells. A region is an element of the cache's grid, and its index there gives its top left cell.
 * Requests are first served from the free list; when nothing fits, the region with the oldest
 * timestamp in the used table is taken over. The tests compare the free list, including its order,
 * after each step. A recording render handler stands in for the real renderer and must be
 * installed before a cache is built, because the constructor creates the texture.
 */
#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/texture_cache.h"

#include "RecordingRenderHandler.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using flashrt::texture_cache;
typedef texture_cache::region region;

namespace
{

// Works by pointer difference, so `r` must point into this cache's grid. The index is row times
// columns plus column: in a 64 × 64 texture, 4 cells wide, index 4 is the first cell of the second
// row.
int index_of(const texture_cache& cache, const region* r)
{
    return static_cast<int>(r - cache.m_grid.data());
}

/// Free list as (grid index, width, height) triples.
std::vector<std::vector<int>> free_list(const texture_cache& cache)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < cache.m_available_regions.size(); ++i)
    {
        const region* r = cache.m_available_regions[i];
        out.push_back({index_of(cache, r), r->width, r->height});
    }
    return out;
}

texture_cache::key make_key(std::uint32_t a)
{
    // The braces zero the words that are not set below, so keys made here differ in word 0 alone.
    texture_cache::key k{};
    k.words[0] = a;
    k.words[3] = 0x5a5a5a5a;
    return k;
}

/// A region taken and entered into the used table the way the glyph caches do it.
region* take(texture_cache& cache, int width, int height, std::uint32_t key_word)
{
    region* r = cache.find_available_region(width, height);
    if (r != nullptr)
    {
        // The clock is read and then advanced, so later takes get larger stamps. A failed search
        // changes neither the clock nor the table.
        r->timestamp = cache.m_clock++;
        cache.m_used_regions.add(make_key(key_word), r);
    }
    return r;
}

} // namespace

// Width and height are changed in place to the next multiple of 16, with one cell as the minimum:
// 17 becomes 32, 16 stays, and 0 and -5 become 16.
TEST(TextureCache, RoundsSizesToWholeCells)
{
    const std::pair<int, int> cases[] = {{-5, 16}, {0, 16}, {1, 16}, {16, 16}, {17, 32}, {31, 32}, {32, 32}};
    for (const auto& c : cases)
    {
        int w = c.first;
        int h = c.first;
        texture_cache::get_region_size_requirement(w, h);
        EXPECT_EQ(c.second, w) << c.first;
        EXPECT_EQ(c.second, h) << c.first;
    }
}

// 100 × 50 pixels are rounded up to 112 × 64, which is 7 × 4 cells. The free list starts as a
// single region covering the whole grid.
TEST(TextureCache, BuildsTextureAndOneFreeRegion)
{
    render_test::installed_handler installed;
    {
        texture_cache alpha(100, 50, 1);
        ASSERT_EQ(1u, installed.handler.calls.size());
        EXPECT_EQ("create alpha 112x64", installed.handler.calls[0]);
        EXPECT_EQ(28, alpha.m_grid.size()); // 7 × 4 cells
        EXPECT_EQ((std::vector<std::vector<int>>{{0, 7, 4}}), free_list(alpha));
        EXPECT_EQ(1u, alpha.m_clock);
        EXPECT_TRUE(static_cast<render_test::recorded_bitmap*>(alpha.m_texture.get_ptr())->m_writable);
    }
    // The last argument is the number of bytes per pixel and selects the texture kind. The
    // four-byte texture must start out with all of its 16 × 16 × 4 bytes at zero.
    texture_cache rgba(16, 1, 4);
    EXPECT_EQ("create rgba 16x16", installed.handler.calls.back());
    auto* bi = static_cast<render_test::recorded_bitmap*>(rgba.m_texture.get_ptr());
    EXPECT_EQ(std::vector<unsigned char>(16 * 16 * 4, 0), bi->m_pixels);
}

// Cuts a 2 × 1 cell region from a 4 × 4 grid. What is left becomes two regions: index 2 with 2 × 1
// cells to the right, and index 4 with 4 × 3 cells below.
TEST(TextureCache, SubdividesTheFirstRequest)
{
    render_test::installed_handler installed;
    texture_cache cache(64, 64, 1);
    region* r = cache.find_available_region(32, 16);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0, index_of(cache, r));
    EXPECT_EQ(2, r->width);
    EXPECT_EQ(1, r->height);
    // Right of the kept part: the kept height only; below it: the whole old width.
    EXPECT_EQ((std::vector<std::vector<int>>{{2, 2, 1}, {4, 4, 3}}), free_list(cache));
    // Positions are in pixels: column 2 starts at x = 32 and row 1 at y = 16.
    EXPECT_EQ(32, cache.get_region_x(cache.m_available_regions[0]));
    EXPECT_EQ(16, cache.get_region_y(cache.m_available_regions[1]));

    // Exactly the size of a free region: no further cut.
    region* exact = cache.find_available_region(64, 48);
    ASSERT_NE(nullptr, exact);
    EXPECT_EQ(4, index_of(cache, exact));
    EXPECT_EQ((std::vector<std::vector<int>>{{2, 2, 1}}), free_list(cache));
    // Larger than anything left, or than the whole texture: nothing changes.
    EXPECT_EQ(nullptr, cache.find_available_region(48, 16));
    EXPECT_EQ(nullptr, cache.find_available_region(1024, 1024));
    EXPECT_EQ((std::vector<std::vector<int>>{{2, 2, 1}}), free_list(cache));
}

// A fitting region later in the list replaces the best one so far when it is narrower or lower.
// The first two cases hold the same two sizes in opposite order, and the later one wins both
// times, so the result depends on the list order.
TEST(TextureCache, BestFitPrefersNarrowerThenLower)
{
    render_test::installed_handler installed;
    texture_cache cache(128, 128, 1); // 8 × 8 cells
    region* g = cache.m_grid.data();
    struct fit_case
    {
        std::vector<std::vector<int>> free; // index, width, height in list order
        int expected_index;
    };
    const fit_case cases[] = {
        {{{0, 4, 8}, {4, 8, 2}}, 4}, // lower though wider
        {{{4, 8, 2}, {0, 4, 8}}, 0}, // narrower
        {{{0, 3, 3}, {8, 3, 3}}, 0}, // equal sizes: the earlier one
        {{{0, 1, 8}, {8, 3, 3}}, 8}, // the first does not fit
    };
    for (const fit_case& c : cases)
    {
        // Each case writes its sizes straight into the grid. The regions need not form a valid
        // layout, since the search looks at sizes and order. The list is emptied because the cut
        // made by the previous case left remainders in it.
        cache.m_available_regions.resize(0);
        for (const auto& f : c.free)
        {
            g[f[0]].width = f[1];
            g[f[0]].height = f[2];
            cache.m_available_regions.push_back(&g[f[0]]);
        }
        region* r = cache.find_available_region(32, 32);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.expected_index, index_of(cache, r));
        EXPECT_EQ(2, r->width);
        EXPECT_EQ(2, r->height);
    }
}

// Four takes fill the 2 × 2 grid with stamps 1 to 4. Renewing b gives it 5, so a is handed out
// first and then c with stamp 3.
TEST(TextureCache, ReusesTheRegionTakenLongestAgo)
{
    render_test::installed_handler installed;
    texture_cache cache(32, 32, 1); // 2 × 2 cells
    EXPECT_EQ(nullptr, cache.find_used_region(16, 16));

    region* a = take(cache, 16, 16, 1);
    region* b = take(cache, 16, 16, 2);
    region* c = take(cache, 16, 16, 3);
    region* d = take(cache, 16, 16, 4);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(nullptr, cache.find_available_region(16, 16));
    EXPECT_EQ(nullptr, cache.find_used_region(32, 16)); // none is large enough

    // Taking b again renews it; finding it is not enough.
    b->timestamp = cache.m_clock++;
    region* oldest = cache.find_used_region(16, 16);
    EXPECT_EQ(a, oldest);
    region* found = nullptr;
    // Handing out a used region also removes its old key, so a lookup can no longer find the glyph
    // that is about to be overwritten. Entering the new key is left to the caller.
    EXPECT_FALSE(cache.m_used_regions.get(make_key(1), &found));
    EXPECT_EQ(3, cache.m_used_regions.size());
    EXPECT_EQ(c, cache.find_used_region(16, 16));
}

// A reused region is cut like a free one. Of 4 × 4 cells, 1 × 2 are kept; the free list receives 3
// × 2 cells at index 1 and 4 × 2 cells at index 8.
TEST(TextureCache, UsedRegionLargerThanAskedIsCut)
{
    render_test::installed_handler installed;
    texture_cache cache(64, 64, 1);
    region* big = take(cache, 64, 64, 9);
    ASSERT_NE(nullptr, big);
    EXPECT_TRUE(cache.m_available_regions.size() == 0);
    region* r = cache.find_used_region(16, 32);
    EXPECT_EQ(big, r);
    EXPECT_EQ(1, r->width);
    EXPECT_EQ(2, r->height);
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 3, 2}, {8, 4, 2}}), free_list(cache));
}

TEST(TextureCache, ResetClearsLockedPixelsOnly)
{
    render_test::installed_handler installed;
    texture_cache cache(32, 16, 1);
    auto* bi = static_cast<render_test::recorded_bitmap*>(cache.m_texture.get_ptr());
    take(cache, 16, 16, 1);
    const std::uint64_t clock = cache.m_clock;

    // A value other than zero makes it visible whether reset() cleared the pixels.
    bi->m_pixels.assign(32 * 16, 7);
    cache.reset();
    EXPECT_EQ(std::vector<unsigned char>(32 * 16, 7), bi->m_pixels);
    // Reset moves the clock on instead of starting it again, and returns the grid to a single free
    // region.
    EXPECT_EQ(clock + 1, cache.m_clock);
    EXPECT_EQ(0, cache.m_used_regions.size());
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 2, 1}}), free_list(cache));

    // The lock is entered by hand. Filling the vector again with the same number of bytes keeps
    // its buffer in place, so a pointer into it remains usable.
    cache.m_locked_pixels = bi->lock();
    bi->m_pixels.assign(32 * 16, 7);
    cache.reset();
    EXPECT_EQ(std::vector<unsigned char>(32 * 16, 0), bi->m_pixels);
}

// With an empty grid both searches must answer null, and a reset must not create a region out of
// nothing.
TEST(TextureCache, WithoutTextureAnswersNoRegion)
{
    // No render handler: the placeholder bitmap has size 0.
    texture_cache cache(64, 64, 1);
    EXPECT_EQ(0, cache.m_grid.size());
    EXPECT_EQ(nullptr, cache.find_available_region(16, 16));
    EXPECT_EQ(nullptr, cache.find_used_region(16, 16));
    cache.reset();
    EXPECT_EQ(nullptr, cache.find_available_region(16, 16));
}

// Unlocks the textures of the glyph providers held by a context. A null context, missing providers
// and a provider without a cache are all accepted.
TEST(TextureCache, UnlockAllEndsEachLockOnce)
{
    render_test::installed_handler installed;
    flashrt::player_context context;
    // A context without providers is accepted.
    texture_cache::unlock_all(&context);
    texture_cache::unlock_all(nullptr);

    context.m_glyph_provider = new (swf::MEMHINT_DEFAULT) flashrt::glyph_provider(64, 64, true, 1.0f);
    // A size of 0 × 0 gives a provider without a cache, so the call below meets both kinds at
    // once.
    context.m_bitmap_glyph_provider = new (swf::MEMHINT_DEFAULT) flashrt::default_bitmap_glyph_provider(0, 0, true);
    ASSERT_EQ(nullptr, context.m_bitmap_glyph_provider->m_texture_cache);
    texture_cache* cache = context.m_glyph_provider->m_glyph_cache;
    ASSERT_NE(nullptr, cache);
    auto* bi = static_cast<render_test::recorded_bitmap*>(cache->m_texture.get_ptr());
    cache->m_locked_pixels = bi->lock();

    texture_cache::unlock_all(&context);
    // The cleared pointer marks the lock as ended, which is why the second call does not unlock
    // the bitmap again.
    EXPECT_EQ(nullptr, cache->m_locked_pixels);
    EXPECT_EQ(1, bi->m_unlocks);
    texture_cache::unlock_all(&context);
    EXPECT_EQ(1, bi->m_unlocks);
}
