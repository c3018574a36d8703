/*
 * Draws a shape partway between a start and an end shape. Reading fills two child shapes in
 * parallel, then sizes this definition's own styles, paths and edges after the start shape. Each
 * display blends the children into those arrays at the instance's ratio, builds a new mesh set if
 * the kept one is for another ratio, and draws it. Blending overwrites state held in the
 * definition, so instances that share it must each blend again before drawing.
 */
#include "flashrt/morph2_character_def.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/matrix.h"
#include "flashrt/mesh_set.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"

#include <cmath>

namespace flashrt
{

namespace
{

// Counts of 0 to 254 fit the first byte. 0xFF announces a 16-bit count, so FF 2C 01 reads as 300.
int read_count(stream* in)
{
    int count = in->read_u8();
    if (count == 0xFF)
    {
        count = in->read_u16();
    }
    return count;
}

/// One morph FILLSTYLE: the start and end styles side by side.
void read_morph_fill_style(stream* in, int tag_type, movie_definition_sub* m, fill_style* start,
                           fill_style* end)
{
    // One type byte serves both ends, so a fill cannot change its kind during the morph. An
    // unknown type reads nothing more and leaves the other fields of both styles as they were.
    const int type = in->read_u8();
    start->m_type = type;
    end->m_type = type;
    if (type == fill_style::SOLID)
    {
        start->m_color.read_rgba(in);
        end->m_color.read_rgba(in);
    }
    else if (type == fill_style::LINEAR_GRADIENT || type == fill_style::RADIAL_GRADIENT)
    {
        matrix start_input;
        start_input.read(in);
        matrix end_input;
        end_input.read(in);
        start->m_gradient_matrix = fill_style::make_gradient_matrix(type, start_input);
        end->m_gradient_matrix = fill_style::make_gradient_matrix(type, end_input);
        // All eight bits count here, unlike the fill styles of plain shapes.
        const int count = in->read_u8();
        start->m_gradients.resize(count);
        end->m_gradients.resize(count);
        for (int i = 0; i < count; ++i)
        {
            start->m_gradients[i] = gradient_record();
            start->m_gradients[i].read(in, tag_type);
            end->m_gradients[i] = gradient_record();
            end->m_gradients[i].read(in, tag_type);
        }
        if (count > 0)
        {
            start->m_color = start->m_gradients[0].m_color;
            end->m_color = end->m_gradients[0].m_color;
        }
    }
    else if (type >= fill_style::BITMAP_REPEAT && type <= fill_style::BITMAP_CLIPPED_HARD)
    {
        const int id = in->read_u16();
        // The id is read even without a movie, to keep the stream in step; the bitmap is then
        // null. Both ends share one bitmap and differ only in their matrices.
        bitmap_character_def* bitmap = m != nullptr ? m->get_bitmap_character(id) : nullptr;
        start->m_bitmap_character = bitmap;
        end->m_bitmap_character = bitmap;
        matrix start_input;
        start_input.read(in);
        matrix end_input;
        end_input.read(in);
        start->m_bitmap_matrix.set_inverse(start_input);
        end->m_bitmap_matrix.set_inverse(end_input);
    }
}

void read_morph_line_style(stream* in, int tag_type, movie_definition_sub* m, line_style* start,
                           line_style* end)
{
    start->m_width = in->read_u16();
    end->m_width = in->read_u16();
    if (tag_type == 84)
    {
        // Two bytes of bit fields, most significant first: start cap (2 bits), join style (2),
        // has fill (1), then fields that are not kept.
        in->read_uint(2);
        const int join = static_cast<int>(in->read_uint(2));
        const bool has_fill = in->read_bool();
        in->read_uint(11);
        // This join value is followed by two more bytes, skipped so that the colours or the fill
        // are read from their proper place.
        if (join == 2)
        {
            in->read_u16();
        }
        if (has_fill)
        {
            // A fill takes the place of the two colours. It is read only to move past it, so such
            // a line keeps the colour it was constructed with.
            fill_style unused_start;
            fill_style unused_end;
            read_morph_fill_style(in, tag_type, m, &unused_start, &unused_end);
            return;
        }
    }
    start->m_color.read_rgba(in);
    end->m_color.read_rgba(in);
}

} // namespace

morph2_character_def::morph2_character_def(player* owner)
    : shape_character_def(owner), m_shape1(new (swf::MEMHINT_DEFAULT) shape_character_def(owner)),
      m_shape2(new (swf::MEMHINT_DEFAULT) shape_character_def(owner)), m_offset(0), m_fill_style_count(0),
      m_line_style_count(0), m_last_ratio(-1.0f), m_mesh(nullptr)
{
    // Plain pointers hold both shapes, so the references taken here are the ones the destructor
    // drops.
    m_shape1->add_ref();
    m_shape2->add_ref();
}

morph2_character_def::~morph2_character_def()
{
    m_shape2->drop_ref();
    m_shape1->drop_ref();
    destruct(m_mesh);
}

void morph2_character_def::read(stream* in, int tag_type, bool /*with_style*/, movie_definition_sub* m)
{
    m_shape1->m_bound.read(in);
    m_shape2->m_bound.read(in);
    if (tag_type == 84)
    {
        rect unused;
        unused.read(in);
        unused.read(in);
        // The flag byte follows the padding of the RECT record.
        in->align();
        in->read_uint(6);
        m_uses_nonscaling_strokes = in->read_bool();
        m_uses_scaling_strokes = in->read_bool();
    }
    // Kept but not used to seek: the parts are read in the order in which they are stored.
    m_offset = in->read_u32();

    m_fill_style_count = read_count(in);
    // The end test stops a count of up to 65535 from adding that many styles once the data has run
    // out.
    for (int i = 0; i < m_fill_style_count && !in->is_at_end(); ++i)
    {
        fill_style start;
        fill_style end;
        read_morph_fill_style(in, tag_type, m, &start, &end);
        m_shape1->m_fill_styles.push_back(start);
        m_shape2->m_fill_styles.push_back(end);
    }
    m_line_style_count = read_count(in);
    for (int i = 0; i < m_line_style_count && !in->is_at_end(); ++i)
    {
        line_style start;
        line_style end;
        read_morph_line_style(in, tag_type, m, &start, &end);
        m_shape1->m_line_styles.push_back(start);
        m_shape2->m_line_styles.push_back(end);
    }

    // The styles are already in place, so neither child is asked to read its own. The start edges
    // come first, and the end edges begin on a byte boundary.
    m_shape1->read(in, tag_type, false, m);
    in->align();
    m_shape2->read(in, tag_type, false, m);

    // This shape's own arrays take the start shape's sizes; display fills in the values.
    m_fill_styles.resize(m_shape1->m_fill_styles.size());
    for (int i = 0; i < m_fill_styles.size(); ++i)
    {
        m_fill_styles[i] = fill_style();
        m_fill_styles[i].m_gradients.resize(m_shape1->m_fill_styles[i].m_gradients.size());
    }
    m_line_styles.resize(m_shape1->m_line_styles.size());
    m_paths.resize(m_shape1->m_paths.size());
    // The blend loops over these sizes, so the number of paths and edges drawn is that of the
    // start shape.
    for (int i = 0; i < m_paths.size(); ++i)
    {
        m_paths[i] = path();
        m_paths[i].m_edges.resize(m_shape1->m_paths[i].m_edges.size());
    }
}

void morph2_character_def::interpolate(float ratio)
{
    m_bound.set_lerp(m_shape1->m_bound, m_shape2->m_bound, ratio);
    // Styles come in start and end pairs, but a new-styles record inside the start edges (a
    // malformed tag) adds start styles without partners: those are blended with themselves.
    for (int i = 0; i < m_fill_styles.size(); ++i)
    {
        const fill_style& a = m_shape1->m_fill_styles[i];
        const fill_style& b = i < m_shape2->m_fill_styles.size() ? m_shape2->m_fill_styles[i] : a;
        m_fill_styles[i].set_lerp(a, b, ratio);
    }
    for (int i = 0; i < m_line_styles.size(); ++i)
    {
        const line_style& a = m_shape1->m_line_styles[i];
        const line_style& b = i < m_shape2->m_line_styles.size() ? m_shape2->m_line_styles[i] : a;
        // Adding 0.5 before the cut to an integer rounds to the nearest width: 20 to 41 at ratio
        // 0.5 gives 20 + 0.5 + 10.5 = 31.
        m_line_styles[i].m_width = static_cast<std::uint16_t>(
            static_cast<int>(a.m_width + 0.5f + static_cast<float>(b.m_width - a.m_width) * ratio));
        m_line_styles[i].m_color.set_lerp(a.m_color, b.m_color, ratio);
    }

    // The end edges are walked on their own, across the end shape's path boundaries. When the end
    // shape runs out of edges (or the walk reaches an empty path), the remaining values keep the
    // start shape's.
    const array<path>& end_paths = m_shape2->m_paths;
    // Here n is the end path and k the edge in it. If the start has one path of 4 edges and the
    // end has two of 2, start edges 0 and 1 pair with end path 0, edges 2 and 3 with end path 1.
    int n = 0;
    int k = 0;
    auto lerp = [ratio](float a, float b) { return a + (b - a) * ratio; };
    for (int i = 0; i < m_paths.size(); ++i)
    {
        const path& p1 = m_shape1->m_paths[i];
        path& p = m_paths[i];
        p.m_fill0 = p1.m_fill1;
        p.m_fill1 = p1.m_fill0;
        p.m_line = p1.m_line;
        const bool end_left = n < end_paths.size() && k < end_paths[n].m_edges.size();
        p.m_ax = end_left ? lerp(p1.m_ax, end_paths[n].m_ax) : p1.m_ax;
        p.m_ay = end_left ? lerp(p1.m_ay, end_paths[n].m_ay) : p1.m_ay;
        for (int j = 0; j < p.m_edges.size(); ++j)
        {
            const edge& e1 = p1.m_edges[j];
            if (n < end_paths.size() && k < end_paths[n].m_edges.size())
            {
                const edge& e2 = end_paths[n].m_edges[k];
                p.m_edges[j] = edge(lerp(e1.m_cx, e2.m_cx), lerp(e1.m_cy, e2.m_cy), lerp(e1.m_ax, e2.m_ax),
                                    lerp(e1.m_ay, e2.m_ay));
                ++k;
                if (k >= end_paths[n].m_edges.size())
                {
                    k = 0;
                    ++n;
                }
            }
            else
            {
                p.m_edges[j] = e1;
            }
        }
    }
}

void morph2_character_def::display(character* instance)
{
    const float ratio = instance->get_ratio();
    // Blends before the tests below, so the bound and styles follow the ratio even when nothing is
    // drawn.
    interpolate(ratio);
    const matrix& world = instance->get_world_matrix();
    const cxform& world_cx = instance->get_world_cxform();
    const float max_scale = get_max_scale(world);
    float pixel_scale = 1.0f;
    if (character* parent = instance->get_parent())
    {
        pixel_scale = parent->get_pixel_scale();
    }
    // As for plain shapes, a zero scale draws nothing and builds nothing.
    if (std::fabs(max_scale) < 1e-6f)
    {
        return;
    }
    // The tolerance shrinks as the shape is drawn larger: with both scales at 1 it is 15, with
    // max_scale at 2 it is 7.5. A pixel scale of 0 makes it infinite, which the next test catches.
    const float tolerance = 20.0f / (pixel_scale * max_scale) * 0.75f;
    if (!std::isfinite(tolerance) || !(tolerance > 0.0f))
    {
        return;
    }
    // Colours and widths come from the freshly blended arrays at each display; only geometry is
    // kept. One mesh set serves all instances, so instances displayed in turn at different ratios
    // rebuild it each time.
    if (ratio != m_last_ratio || m_mesh == nullptr)
    {
        destruct(m_mesh);
        m_last_ratio = ratio;
        m_mesh = new (swf::MEMHINT_DEFAULT) mesh_set(this, tolerance);
    }
    m_mesh->display(world, world_cx, m_fill_styles, m_line_styles);
}

void define_shape_morph_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    // Holds a reference during reading and drops it on return; from then on the definition lives
    // by the references others took.
    smart_ptr<morph2_character_def> morph = new (swf::MEMHINT_DEFAULT) morph2_character_def(m->get_player());
    morph->read(in, tag_type, true, m);
    m->add_character(id, morph.get_ptr());
}

} // namespace flashrt
