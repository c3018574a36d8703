// The draw operations of the Flash render handler: vertices in twips built from the current
// matrix, fill and line styles, and handed to the batcher (lines are drawn at once).
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/SColor.h"
#include "flashrt/character.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/rect.h"
#include "flashrt/render_cache.h"
#include "game/ui/flash/render_handler_vitrel.h"

#include <cmath>
#include <cstddef>

namespace flashrt
{

using namespace vitrel::video;

// `draw` reinterprets the cached text vertices as `Vertex` without copying them, so a change to
// either struct that moves these fields has to stop the build.
static_assert(sizeof(render_cache::vertex) == sizeof(Vertex) && offsetof(render_cache::vertex, m_u) == 0 &&
                  offsetof(render_cache::vertex, m_r) == 8 && offsetof(render_cache::vertex, m_x) == 12 &&
                  offsetof(render_cache::vertex, m_z) == 20,
              "cached text vertices have the handler's layout");

namespace
{

/// The first index at or past `n`, or −1 when every index is below it.
int first_index_outside(const std::uint16_t* indices, int m, int n)
{
    // The result is a position in the list, not the index found there: for 0, 1, 4 and n = 4 it is
    // 2. An empty list gives −1.
    for (int k = 0; k < m; ++k)
        if (indices[k] >= n)
            return k;
    return -1;
}

void set_color(Vertex& v, const rgba& c)
{
    v.r = c.m_r;
    v.g = c.m_g;
    v.b = c.m_b;
    v.a = c.m_a;
}

/// Writes `n` untextured vertices of one colour: the points (x, y) of `xy` through `t`, at depth z.
void write_plain_vertices(Vertex* out, const float* xy, int n, const matrix& t, float z, const rgba& c)
{
    // The points are packed float pairs. The matrix is 2 × 3, with the translation in its third
    // column.
    for (int i = 0; i < n; ++i)
    {
        const float x = xy[2 * i];
        const float y = xy[2 * i + 1];
        Vertex& v = out[i];
        v.x = t.m_[0][0] * x + t.m_[0][1] * y + t.m_[0][2];
        v.y = t.m_[1][0] * x + t.m_[1][1] * y + t.m_[1][2];
        v.z = z;
        // One texture coordinate does for all vertices, because the white bitmap has the same
        // value in each texel.
        v.u = v.v = 0.0f;
        set_color(v, c);
    }
}

bitmap_info_ogl* as_ogl(bitmap_info* bi)
{
    // A null pointer or a bitmap of another class gives null, and the callers then go on with a
    // null texture.
    return dynamic_cast<bitmap_info_ogl*>(bi);
}

} // namespace

float render_handler_vitrel::snap(float twips) const
{
    // 20 x ((t + 10) / 20) in integers truncated toward zero: the nearest whole pixel (20 twips)
    // right of the origin; left of it everything moves half a pixel toward the origin first.
    // Values beyond the integer range are held at its ends first, and NaN counts as 0.
    const float limit = 2.0e9f;
    // NaN fails both comparisons and then the test against itself, ending as 0. The limit also
    // leaves room for adding 10 without passing the largest 32-bit integer, 2147483647.
    const float held = twips > limit ? limit : (twips < -limit ? -limit : (twips == twips ? twips : 0.0f));
    const int t = static_cast<int>(held);
    // For example 29 gives 39 / 20 = 1, so 20, and 30 gives 40; on the left, −29 gives −19 / 20 =
    // 0 and −30 gives −20.
    return static_cast<float>(20 * ((t + 10) / 20));
}

void render_handler_vitrel::reserve_scratch(int n)
{
    if (n <= m_scratch_capacity)
        return;
    // Resizing may move the array, so the buffer is pointed at the new memory at once. Pointers
    // taken from `m_scratch` before this call are no longer valid. The array only grows.
    m_scratch.resize(n);
    m_streams->getStream(EVA_POSITION)
        ->Buffer->reset(static_cast<std::uint32_t>(n) * sizeof(Vertex), m_scratch.data(), false);
    m_scratch_capacity = n;
}

void render_handler_vitrel::draw_mesh_strip(const void* coords, int vertex_count)
{
    draw_mesh_primitive(EPT_TRIANGLE_STRIP, coords, vertex_count, nullptr, 0);
}

void render_handler_vitrel::draw_triangle_list(const void* coords, int vertex_count,
                                               const unsigned short* indices, int index_count)
{
    // Null indices would make `draw_mesh_primitive` treat the vertices as unindexed, so such a
    // list is turned away here.
    if (!indices || index_count <= 0)
        return;
    draw_mesh_primitive(EPT_TRIANGLES, coords, vertex_count, indices, index_count);
}

void render_handler_vitrel::draw_mesh_primitive(E_PRIMITIVE_TYPE primitive, const void* coords, int n,
                                                const std::uint16_t* indices, int m)
{
    const style& fill = m_fill_styles[0];
    if (m_frame_empty || !coords || n <= 0 || fill.m_color.m_a == 0 || fill.m_mode == 0)
        return;
    if (indices)
    {
        // An index of n or more would reach past the vertices written for this draw, so one bad
        // index drops the whole list.
        const int bad = first_index_outside(indices, m, n);
        if (bad >= 0)
        {
            log_error("render_handler_vitrel: index %d of a triangle list of %d vertices lies outside it; "
                      "the draw is dropped\n",
                      indices[bad], n);
            return;
        }
    }
    // Reserving comes before the scratch pointer is taken below, since growing may move the array.
    reserve_scratch(n + 2);
    const float* xy = static_cast<const float*>(coords);
    Vertex* out = m_scratch.data();
    bitmap_info_ogl* bitmap = as_ogl(fill.m_bitmap);
    boost::intrusive_ptr<ITexture> texture;
    // The white bitmap takes its own path because the batcher must also learn which texture marks
    // solid fills. On both paths the texture is read after the layout that creates it.
    if (bitmap == &m_white)
        layout_white();
    else if (bitmap)
        bitmap->layout();
    if (bitmap)
        texture = bitmap->get_texture();
    m_renderer.setTexture(texture);
    const matrix& t = m_matrix;
    if (fill.m_mode == 1)
        write_plain_vertices(out, xy, n, t, m_mask_depth, fill.m_color);
    else
    {
        if (texture)
            texture->setWrap(fill.m_mode == 2 ? ETC_REPEAT : ETC_CLAMP_TO_EDGE);
        const matrix& tm = fill.m_bitmap_matrix;
        // The fill matrix gives positions in bitmap pixels, and dividing by the logical size turns
        // them into texture coordinates: pixel 96 of a bitmap 64 wide gives u = 1.5, which repeats
        // in mode 2 and sticks to the edge in mode 3. A missing or empty size counts as 1 to avoid
        // dividing by zero.
        const int bw = fill.m_bitmap ? fill.m_bitmap->get_width() : 0;
        const int bh = fill.m_bitmap ? fill.m_bitmap->get_height() : 0;
        const float width = bw > 0 ? static_cast<float>(bw) : 1.0f;
        const float height = bh > 0 ? static_cast<float>(bh) : 1.0f;
        for (int i = 0; i < n; ++i)
        {
            const float x = xy[2 * i];
            const float y = xy[2 * i + 1];
            Vertex& v = out[i];
            v.x = t.m_[0][0] * x + t.m_[0][1] * y + t.m_[0][2];
            v.y = t.m_[1][0] * x + t.m_[1][1] * y + t.m_[1][2];
            v.z = m_mask_depth;
            v.u = (tm.m_[0][0] * x + tm.m_[0][1] * y + tm.m_[0][2]) / width;
            v.v = (tm.m_[1][0] * x + tm.m_[1][1] * y + tm.m_[1][2]) / height;
            set_color(v, fill.m_color);
        }
    }
    m_streams->setVertexCount(static_cast<std::uint32_t>(n));
    // A non-zero result means the shape was consumed as mask geometry; queuing it as well would
    // draw it.
    if (process_mask_intersection(out, n, indices, m, primitive))
        return;
    // Without indices the batcher reads the vertices through `m_streams`, whose buffer points at
    // the scratch array and whose count was set above.
    if (!indices)
        m_renderer.queueBuffer(m_streams, primitive);
    else
        m_renderer.queueIndexedTriangles(out, n, indices, m);
}

void render_handler_vitrel::draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv,
                                        rgba color)
{
    if (m_frame_empty)
        return;
    // Matrix and colour are used as passed: `m_matrix`, `m_cxform` and the fill styles play no
    // part, so the caller supplies a colour that is already transformed.
    bitmap_info_ogl* bitmap = as_ogl(bi);
    boost::intrusive_ptr<ITexture> texture;
    if (bitmap)
    {
        bitmap->layout();
        texture = bitmap->get_texture();
        if (texture)
        {
            texture->setWrapS(ETC_CLAMP);
            texture->setWrapT(ETC_CLAMP);
        }
    }
    // Quads already queued belong to the previous texture, so they are drawn before it changes.
    // Successive bitmaps on one texture stay in one batch.
    if (m_renderer.getTexture() != texture)
        m_renderer.flush();
    m_renderer.setTexture(texture);

    Vertex* v = m_scratch.data();
    // Three corners go through the matrix: the minimum corner, then its neighbour along x, then
    // its neighbour along y.
    const point corners[3] = {point(coords.m_x_min, coords.m_y_min), point(coords.m_x_max, coords.m_y_min),
                              point(coords.m_x_min, coords.m_y_max)};
    const float us[3] = {uv.m_x_min, uv.m_x_max, uv.m_x_min};
    const float vs[3] = {uv.m_y_min, uv.m_y_min, uv.m_y_max};
    for (int i = 0; i < 3; ++i)
    {
        v[i].x = m.m_[0][0] * corners[i].m_x + m.m_[0][1] * corners[i].m_y + m.m_[0][2];
        v[i].y = m.m_[1][0] * corners[i].m_x + m.m_[1][1] * corners[i].m_y + m.m_[1][2];
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    // The fourth corner completes the parallelogram.
    v[3].x = v[1].x + v[2].x - v[0].x;
    // Corners at (0, 0), (100, 0) and (0, 40) give (100, 40). This holds for rotated and skewed
    // bitmaps too, because the matrix is affine.
    v[3].y = v[1].y + v[2].y - v[0].y;
    v[3].u = uv.m_x_max;
    v[3].v = uv.m_y_max;
    for (int i = 0; i < 4; ++i)
    {
        v[i].z = m_mask_depth;
        set_color(v[i], color);
        // Snapping waits until the fourth corner is known. With x values 9, 19 and 19 the fourth
        // is 29, which snaps to 20; derived from the snapped values 0, 20 and 20 it would be 40, a
        // pixel off.
        if (snap_to_pixels)
        {
            v[i].x = snap(v[i].x);
            v[i].y = snap(v[i].y);
        }
    }
    // The triangles share the edge between corners 1 and 2 and wind in opposite directions, so
    // face culling would hide one half.
    static const std::uint16_t s_indices[6] = {0, 1, 2, 1, 2, 3};
    m_streams->setVertexCount(4);
    if (process_mask_intersection(v, 4, s_indices, 6, EPT_TRIANGLES))
        return;
    m_renderer.queueIndexedTriangles(v, 4, s_indices, 6);
}

void render_handler_vitrel::draw_line_strip(const void* coords, int vertex_count)
{
    if (m_frame_empty || !coords || vertex_count <= 0)
        return;
    // Lines go straight to the driver, so shapes queued earlier are drawn first to keep the
    // drawing order and to use the material before it is altered below.
    m_renderer.flush();
    const matrix& t = m_matrix;
    // The two row lengths are the scales that survive a rotation. Their mean scales the line, and
    // 20 twips make a pixel: at scale 2 a line of 20 twips is 2 wide.
    const float sx = std::sqrt(t.m_[0][0] * t.m_[0][0] + t.m_[0][1] * t.m_[0][1]);
    const float sy = std::sqrt(t.m_[1][0] * t.m_[1][0] + t.m_[1][1] * t.m_[1][1]);
    float width = (sx + sy) / 2.0f * m_line_style.m_width / 20.0f;
    // Written as a negation so that a NaN width also becomes 1, like any line thinner than that.
    if (!(width > 1.0f))
        width = 1.0f;

    // Lines are the line colour times the white alpha bitmap: laid out here so no placeholder
    // tints them, and with the alpha bitmap's colour term so the last flush's term cannot
    // darken them.
    layout_white();
    BufferedRenderer::MaterialData& entry = m_renderer.getCurrentEntry();
    CMaterial* material = entry.m_material.get();
    setPassLineWidth(material, width);
    if (material)
    {
        material->setParameter(entry.m_texture_param, 0u, m_white.get_texture());
        // An entry whose colour parameter is 0xFFFF is treated as having none.
        if (entry.m_color_param != 0xFFFF)
            material->setParameterCvt(entry.m_color_param, 0u, SColorf(1, 1, 1, 0));
    }
    m_driver->setMaterial(entry.m_material, material ? material->getTechnique() : 255, nullptr);

    reserve_scratch(vertex_count);
    write_plain_vertices(m_scratch.data(), static_cast<const float*>(coords), vertex_count, t, m_mask_depth,
                         m_line_style.m_color);
    const auto n = static_cast<std::uint32_t>(vertex_count);
    m_streams->setVertexCount(n);
    // Lines skip `process_mask_intersection`, so they never become clip triangles of a mask.
    m_driver->draw(m_streams, CPrimitiveStream(nullptr, 0, n, 0, n, EIT_NONE, EPT_LINE_STRIP));
}

void render_handler_vitrel::draw(render_cache* cache, character* ch)
{
    if (m_frame_empty || !cache || !ch)
        return;
    const int n = cache->m_positions.size();
    array<render_cache::vertex>& vertices = cache->m_vertices;
    // Texture coordinates are copied only when the vertex count changes; new coordinates for the
    // same number of positions are not picked up here. Resizing does not raise the dirty flags, so
    // whoever changes the positions must set them.
    if (vertices.size() != n)
    {
        // Half as much again is reserved, so text that grows a little at a time does not
        // reallocate on each change: 100 vertices reserve 150.
        if (vertices.capacity() < n)
            vertices.reserve(n + n / 2);
        const int old = vertices.size();
        vertices.resize(n);
        for (int i = old; i < n; ++i)
        {
            vertices[i] = render_cache::vertex();
            vertices[i].m_r = vertices[i].m_g = vertices[i].m_b = vertices[i].m_a = 255;
        }
        // With fewer coordinates than positions, the remaining new vertices keep their default
        // ones.
        const int uvs = cache->m_texcoords.size() < n ? cache->m_texcoords.size() : n;
        for (int i = 0; i < uvs; ++i)
        {
            vertices[i].m_u = cache->m_texcoords[i].m_u;
            vertices[i].m_v = cache->m_texcoords[i].m_v;
        }
    }
    if (cache->m_positions_dirty)
    {
        // World positions are baked into the cache with the character's matrix, not `m_matrix`, so
        // a moved character shows only once the flag is raised again.
        const matrix& w = ch->get_world_matrix();
        for (int i = 0; i < n; ++i)
        {
            const render_cache::position& p = cache->m_positions[i];
            float x = w.m_[0][0] * p.m_x + w.m_[0][1] * p.m_y + w.m_[0][2];
            float y = w.m_[1][0] * p.m_x + w.m_[1][1] * p.m_y + w.m_[1][2];
            if (snap_to_pixels)
            {
                x = snap(x);
                y = snap(y);
            }
            vertices[i].m_x = x;
            vertices[i].m_y = y;
            vertices[i].m_z = 0.0f;
        }
        cache->m_positions_dirty = false;
    }
    if (cache->m_colors_dirty)
    {
        const cxform& cx = ch->get_world_cxform();
        for (int r = 0; r < cache->m_records.size(); ++r)
        {
            render_cache::record& rec = cache->m_records[r];
            rec.m_transformed_color = cx.transform(rec.m_color);
            // The range is cut to the existing vertices: a first vertex of −2 with a count of 5
            // ends at 3, so vertices 0 to 2 are coloured.
            const int first = rec.m_first_vertex < 0 ? 0 : rec.m_first_vertex;
            const int end = rec.m_first_vertex + rec.m_vertex_count;
            for (int i = first; i < end && i < n; ++i)
            {
                vertices[i].m_r = rec.m_transformed_color.m_r;
                vertices[i].m_g = rec.m_transformed_color.m_g;
                vertices[i].m_b = rec.m_transformed_color.m_b;
                vertices[i].m_a = rec.m_transformed_color.m_a;
            }
        }
        cache->m_colors_dirty = false;
    }
    // The dirty flags are already cleared by now, so an empty cache is not processed again until
    // it changes.
    if (n == 0)
        return;
    Vertex* all = reinterpret_cast<Vertex*>(vertices.data());
    const int index_total = cache->m_indices.size();
    for (int r = 0; r < cache->m_records.size(); ++r)
    {
        const render_cache::record& rec = cache->m_records[r];
        // A record that reaches outside the lists, or whose indices reach outside its own
        // vertices, is left out.
        const bool inside = rec.m_first_vertex >= 0 && rec.m_vertex_count >= 0 &&
                            rec.m_vertex_count <= n - rec.m_first_vertex && rec.m_first_index >= 0 &&
                            rec.m_index_count >= 0 && rec.m_index_count <= index_total - rec.m_first_index;
        // Counts are compared with the room left, because first plus count could overflow. The
        // indices are read only after their range has proved to be inside the list.
        if (!inside || first_index_outside(cache->m_indices.data() + rec.m_first_index, rec.m_index_count,
                                           rec.m_vertex_count) >= 0)
        {
            log_error("render_handler_vitrel: text record %d reaches outside its cached geometry; it is not "
                      "drawn\n",
                      r);
            continue;
        }
        if (rec.m_vertex_count == 0 || rec.m_index_count == 0)
            continue;
        // The bitmap is not laid out here, so its texture must have been made before the text is
        // drawn.
        bitmap_info_ogl* bitmap = as_ogl(rec.m_bitmap);
        const boost::intrusive_ptr<ITexture> texture = bitmap ? bitmap->get_texture() : nullptr;
        if (m_renderer.getTexture() != texture)
            m_renderer.flush();
        m_renderer.setTexture(texture);
        // Indices count from the record's own first vertex: with a first vertex of 8, index 3
        // means cached vertex 11.
        Vertex* v = all + rec.m_first_vertex;
        if (m_mask_level > 0)
            for (int i = 0; i < rec.m_vertex_count; ++i)
                v[i].z = m_mask_depth;
        const std::uint16_t* indices = cache->m_indices.data() + rec.m_first_index;
        if (!process_mask_intersection(v, rec.m_vertex_count, indices, rec.m_index_count, EPT_TRIANGLES))
            m_renderer.queueIndexedTriangles(v, rec.m_vertex_count, indices, rec.m_index_count);
    }
}

} // namespace flashrt
