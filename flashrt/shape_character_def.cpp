/*
 * Decodes shape records from a stream into paths, which are runs of edges sharing two fills and a
 * line, and uses them for hit tests and drawing. Style numbers in a path start at 1, with 0 for
 * none, and index style arrays that grow when a shape brings further tables. Drawing works out the
 * curve error the current scale allows, then takes a suitable mesh set from a cache or builds one,
 * for which `tesselate` can replay the paths. The cache is kept in order of decreasing error,
 * which the search relies on, and its meshes are owned by the definition until `flush_cache`.
 */
#include "flashrt/shape_character_def.h"

#include "flashrt/character.h"
#include "flashrt/cxform.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/matrix.h"
#include "flashrt/mesh_set.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace flashrt
{

// Multiplies the curve error allowed when drawing: larger values give coarser meshes.
float s_curve_max_pixel_error = 1.0f;

namespace
{

float finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

/// Reads a style count: a byte, or 0xFF and a 16-bit count where the tag allows it.
int read_style_count(stream* in, bool extended)
{
    int count = in->read_u8();
    if (extended && count == 0xFF)
    {
        count = in->read_u16();
    }
    return count;
}

void read_fill_styles(stream* in, int tag_type, movie_definition_sub* m, array<fill_style>* styles)
{
    const int count = read_style_count(in, tag_type > 2);
    // The end test keeps a count larger than the remaining data from adding styles that were never
    // read.
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        // The style is read in place in its new slot, so no temporary is copied.
        styles->resize(styles->size() + 1);
        styles->back().read(in, tag_type, m);
    }
}

void read_line_styles(stream* in, int tag_type, movie_definition_sub* m, array<line_style>* styles)
{
    const int count = read_style_count(in, true);
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        styles->resize(styles->size() + 1);
        styles->back().read(in, tag_type, m);
    }
}

// Puts larger tolerances first. `qsort` passes pointers to the array's elements, which are
// pointers themselves, hence the double dereference.
int compare_by_decreasing_error(const void* a, const void* b)
{
    const float ea = (*static_cast<mesh_set* const*>(a))->get_error_tolerance();
    const float eb = (*static_cast<mesh_set* const*>(b))->get_error_tolerance();
    if (ea < eb)
    {
        return 1;
    }
    if (ea > eb)
    {
        return -1;
    }
    return 0;
}

} // namespace

edge::edge(float cx, float cy, float ax, float ay)
    : m_cx(finite_or_zero(cx)), m_cy(finite_or_zero(cy)), m_ax(finite_or_zero(ax)), m_ay(finite_or_zero(ay))
{
}

path::path() : m_fill0(0), m_fill1(0), m_line(0), m_ax(0.0f), m_ay(0.0f), m_new_shape(false) {}

// The start point follows the edges' finite rule: a path begun at a pen that is not finite (the
// canvas keeps such a pen) starts where its closing edge returns, at 0.
path::path(float ax, float ay, int fill0, int fill1, int line)
    : m_fill0(fill0), m_fill1(fill1), m_line(line), m_ax(finite_or_zero(ax)), m_ay(finite_or_zero(ay)),
      m_new_shape(false)
{
}

// Casts a ray from the point towards larger x and counts the edges it crosses; an odd count means
// inside. A path without edges, or with the -1 fill that `read` sets before new style tables,
// contains nothing.
bool path::point_test(float x, float y) const
{
    if (m_edges.size() == 0 || m_fill0 < 0)
    {
        return false;
    }
    int crossings = 0;
    float x0 = m_ax;
    float y0 = m_ay;
    for (int i = 0; i < m_edges.size(); ++i)
    {
        const edge& e = m_edges[i];
        const float x1 = e.m_ax;
        const float y1 = e.m_ay;
        if (e.is_straight())
        {
            // One end of the y range is left out, so where two rising or two falling edges meet,
            // the shared vertex counts once. A horizontal edge satisfies neither range.
            if (y0 < y && y <= y1)
            {
                // Tests whether the edge lies right of the point, multiplied out to avoid a
                // division. For an edge from (10, 0) to (10, 20) and the point (5, 5), 100 < 200
                // counts a crossing. On a falling edge y1 - y0 is negative, so the comparison
                // below is reversed.
                if (x * (y1 - y0) < x0 * (y1 - y0) + (x1 - x0) * (y - y0))
                {
                    ++crossings;
                }
            }
            else if (y1 <= y && y < y0)
            {
                if (x * (y1 - y0) > x0 * (y1 - y0) + (x1 - x0) * (y - y0))
                {
                    ++crossings;
                }
            }
        }
        else
        {
            const float cx = e.m_cx;
            const float cy = e.m_cy;
            // A curve stays within the triangle of its three points, so one wholly above, below or
            // left of the point can't meet the ray.
            const bool all_below = y0 < y && y1 < y && cy < y;
            const bool all_above = y0 > y && y1 > y && cy > y;
            const bool all_left = x0 < x && x1 < x && cx < x;
            if (!all_below && !all_above && !all_left)
            {
                // Coefficients of a*t^2 + b*t + c = 0, whose roots are the parameters where the
                // curve is at height y.
                const float a = y0 - 2.0f * cy + y1;
                const float b = 2.0f * (cy - y0);
                const float c = y0 - y;
                const float d = b * b - 4.0f * a * c;
                if (d >= 0.0f)
                {
                    // The sign is chosen so that b and the square root add up in size, which
                    // avoids the precision lost by subtracting close values. The roots are then q
                    // / a and c / q. When a is 0 the equation is linear and c / q alone gives its
                    // root.
                    const float q = b < 0.0f ? -0.5f * (b - std::sqrt(d)) : -0.5f * (b + std::sqrt(d));
                    float roots[2];
                    int root_count = 0;
                    if (a != 0.0f)
                    {
                        roots[root_count++] = q / a;
                    }
                    if (q != 0.0f)
                    {
                        roots[root_count++] = c / q;
                    }
                    for (int r = 0; r < root_count; ++r)
                    {
                        const float t = roots[r];
                        // t = 1 is left out because that point is the start of the next edge.
                        if (t >= 0.0f && t < 1.0f)
                        {
                            const float xt = x0 + (2.0f * (cx - x0) + t * (x0 - 2.0f * cx + x1)) * t;
                            if (x < xt)
                            {
                                ++crossings;
                            }
                        }
                    }
                }
            }
        }
        x0 = x1;
        y0 = y1;
    }
    return (crossings & 1) != 0;
}

shape_character_def::shape_character_def(player* owner)
    : character_def(owner), m_uses_nonscaling_strokes(false), m_uses_scaling_strokes(false)
{
}

shape_character_def::~shape_character_def()
{
    // The cache holds plain pointers, so the meshes must be destroyed explicitly.
    flush_cache();
}

// Reads optional bounds and style tables, then a bit stream of records. A first bit of 0
// introduces a style change or, with all flags clear, the end; a 1 introduces an edge. Edges
// collect in `current`, which is stored whenever the pen jumps or a style changes, so a stored
// path has one set of styles and one connected outline.
void shape_character_def::read(stream* in, int tag_type, bool with_style, movie_definition_sub* m)
{
    if (with_style)
    {
        m_bound.read(in);
        if (tag_type == 83)
        {
            m_edge_bounds.read(in);
            const int flags = in->read_u8();
            m_uses_scaling_strokes = (flags & 0x01) != 0;
            m_uses_nonscaling_strokes = (flags & 0x02) != 0;
        }
        read_fill_styles(in, tag_type, m, &m_fill_styles);
        read_line_styles(in, tag_type, m, &m_line_styles);
    }
    // Widths in bits of the style numbers in later records. A width of 0 means that no such number
    // is stored, and the style loop then skips it.
    int fill_bits = static_cast<int>(in->read_uint(4));
    int line_bits = static_cast<int>(in->read_uint(4));
    path current;
    float pen_x = 0.0f;
    float pen_y = 0.0f;
    int fill_base = 0;
    int line_base = 0;
    // Appends the path in progress when it has edges; it keeps its styles and start point.
    auto close_path = [this, &current]()
    {
        if (current.m_edges.size() > 0)
        {
            m_paths.push_back(current);
            current.m_edges.resize(0);
        }
    };
    for (;;)
    {
        if (in->is_at_end())
        {
            // The records ran past the tag: what was read stays, the rest is not invented.
            close_path();
            log_error("shape_character_def::read: shape records run past the end of the tag\n");
            break;
        }
        if (!in->read_bool())
        {
            const int flags = static_cast<int>(in->read_uint(5));
            if (flags == 0)
            {
                close_path();
                break;
            }
            if (flags & 0x01)
            {
                // The finished outline must be stored before its start point is replaced.
                close_path();
                const int bits = static_cast<int>(in->read_uint(5));
                // A move gives an absolute position, unlike the edge records, which are relative
                // to the pen.
                pen_x = static_cast<float>(in->read_sint(bits));
                pen_y = static_cast<float>(in->read_sint(bits));
                current.m_ax = pen_x;
                current.m_ay = pen_y;
            }
            const int style_flags[3] = {0x02, 0x04, 0x08};
            for (int s = 0; s < 3; ++s)
            {
                const int bits = s < 2 ? fill_bits : line_bits;
                if ((flags & style_flags[s]) == 0 || bits <= 0)
                {
                    continue;
                }
                // A style change in mid-outline splits it: the new path goes on from the pen with
                // the other styles unchanged. Straight after a move there are no edges and nothing
                // to split.
                if (current.m_edges.size() > 0)
                {
                    close_path();
                    current.m_ax = pen_x;
                    current.m_ay = pen_y;
                }
                int style = static_cast<int>(in->read_uint(bits));
                // 0 stays 0 for no style. Other numbers count within the latest table and are
                // shifted to their place in the joined array: with 3 earlier fills, 2 becomes 5.
                if (style > 0)
                {
                    style += s < 2 ? fill_base : line_base;
                }
                (s == 0 ? current.m_fill0 : s == 1 ? current.m_fill1 : current.m_line) = style;
            }
            if (flags & 0x10)
            {
                if (current.m_edges.size() > 0)
                {
                    close_path();
                    current.m_fill0 = -1;
                    current.m_fill1 = -1;
                    current.m_line = -1;
                }
                // An empty marker path records where a new group of styles begins; `tesselate`
                // starts another sub-shape there.
                path marker;
                marker.m_new_shape = true;
                m_paths.push_back(marker);
                // Taken before the new tables are appended, so that the bases equal the number of
                // older styles.
                fill_base = m_fill_styles.size();
                line_base = m_line_styles.size();
                read_fill_styles(in, tag_type, m, &m_fill_styles);
                read_line_styles(in, tag_type, m, &m_line_styles);
                // The new tables come with their own number widths, which replace the old ones for
                // the records that follow.
                fill_bits = static_cast<int>(in->read_uint(4));
                line_bits = static_cast<int>(in->read_uint(4));
            }
            continue;
        }
        const bool straight = in->read_bool();
        // The field stores the width less 2, so 0 to 15 stands for 2 to 17 bits.
        const int bits = static_cast<int>(in->read_uint(4)) + 2;
        if (!straight)
        {
            // The control point is relative to the pen, and the end point to the control point.
            // From pen (100, 100), the deltas (10, 0) and (0, 10) give control (110, 100) and end
            // (110, 110).
            const float cx = pen_x + static_cast<float>(in->read_sint(bits));
            const float cy = pen_y + static_cast<float>(in->read_sint(bits));
            const float ax = cx + static_cast<float>(in->read_sint(bits));
            const float ay = cy + static_cast<float>(in->read_sint(bits));
            current.m_edges.push_back(edge(cx, cy, ax, ay));
            pen_x = ax;
            pen_y = ay;
            continue;
        }
        int dx = 0;
        int dy = 0;
        // A set bit means that both deltas follow. Otherwise one more bit tells a horizontal line
        // (0) from a vertical one (1), and only that delta is stored.
        if (in->read_bool())
        {
            dx = in->read_sint(bits);
            dy = in->read_sint(bits);
        }
        else if (!in->read_bool())
        {
            dx = in->read_sint(bits);
        }
        else
        {
            dy = in->read_sint(bits);
        }
        pen_x += static_cast<float>(dx);
        pen_y += static_cast<float>(dy);
        // A straight edge is stored with its control point on its end point.
        current.m_edges.push_back(edge(pen_x, pen_y, pen_x, pen_y));
    }
}

// Takes the pixel scale from the parent, or 1 when the instance has none, and draws with the
// definition's own styles.
void shape_character_def::display(character* instance)
{
    float pixel_scale = 1.0f;
    if (character* parent = instance->get_parent())
    {
        pixel_scale = parent->get_pixel_scale();
    }
    display(instance->get_cached_world_matrix(), instance->get_cached_world_cxform(), pixel_scale,
            m_fill_styles, m_line_styles);
}

bool shape_character_def::point_test_local(float x, float y)
{
    // The bounds give a cheap rejection before the edges are walked; a point exactly on the border
    // goes on to the paths.
    if (x < m_bound.m_x_min || x > m_bound.m_x_max || y < m_bound.m_y_min || y > m_bound.m_y_max)
    {
        return false;
    }
    for (int i = 0; i < m_paths.size(); ++i)
    {
        if (m_paths[i].point_test(x, y))
        {
            return true;
        }
    }
    return false;
}

// Replays the paths to the tesselator as begin, segments and end. A marker closes the current
// sub-shape and opens the next, so begin and end calls stay paired even for a shape without paths.
void shape_character_def::tesselate(float error_tolerance, tesselate::trapezoid_accepter* accepter) const
{
    tesselate::begin_shape(accepter, error_tolerance);
    for (int i = 0; i < m_paths.size(); ++i)
    {
        const path& p = m_paths[i];
        if (p.m_new_shape)
        {
            tesselate::end_shape();
            tesselate::begin_shape(accepter, error_tolerance);
            // Marker paths read from a file hold no edges; those the drawing canvas starts hold
            // the outline drawn after them, which belongs to the new sub-shape.
            if (p.m_edges.size() == 0)
            {
                continue;
            }
        }
        // Turns the stored numbers into array indexes: style 1 becomes 0, and 0, meaning none,
        // becomes -1.
        tesselate::begin_path(p.m_fill0 - 1, p.m_fill1 - 1, p.m_line - 1, p.m_ax, p.m_ay);
        for (int e = 0; e < p.m_edges.size(); ++e)
        {
            const edge& ed = p.m_edges[e];
            tesselate::add_curve_segment(ed.m_cx, ed.m_cy, ed.m_ax, ed.m_ay);
        }
        tesselate::end_path();
    }
    tesselate::end_shape();
}

shape_character_def& shape_character_def::operator=(const shape_character_def& other)
{
    if (this != &other)
    {
        m_fill_styles = other.m_fill_styles;
        m_line_styles = other.m_line_styles;
        m_paths = other.m_paths;
        m_bound = other.m_bound;
        m_edge_bounds = other.m_edge_bounds;
        m_uses_nonscaling_strokes = other.m_uses_nonscaling_strokes;
        m_uses_scaling_strokes = other.m_uses_scaling_strokes;
    }
    return *this;
}

// Returns the length of the longer of the two rows of the 2x2 part: a row (3, 4) gives 5. The
// display code uses it to measure how much curve errors are enlarged.
float get_max_scale(const matrix& m)
{
    const float row0 = m.m_[0][0] * m.m_[0][0] + m.m_[0][1] * m.m_[0][1];
    const float row1 = m.m_[1][0] * m.m_[1][0] + m.m_[1][1] * m.m_[1][1];
    return std::sqrt(std::max(row0, row1));
}

void shape_character_def::display(const matrix& m, const cxform& cx, float pixel_scale,
                                  const array<fill_style>& fills, const array<line_style>& lines) const
{
    const float max_scale = get_max_scale(m);
    // A shape scaled to almost nothing can't be seen, and the division below would give a huge
    // tolerance.
    if (std::fabs(max_scale) < 1e-6f)
    {
        return;
    }
    // The error allowed in shape units shrinks as the shape is enlarged: scale 2 and pixel scale 1
    // give 10 at the default factor, and scale 4 gives 5.
    const float wanted = 20.0f / (max_scale * pixel_scale) * s_curve_max_pixel_error;
    // A tolerance that is not a positive finite length (a zero or non-finite pixel scale) would
    // build meshes without end or none at all: nothing is drawn.
    if (!std::isfinite(wanted) || !(wanted > 0.0f))
    {
        return;
    }
    // A mesh fits when its tolerance is below the wanted one but at least a third of it. With 10
    // wanted, a mesh of 20 is too coarse and is passed over, while one of 7.5 is used. With 30
    // wanted, 7.5 is needlessly fine, and since those after it are finer still, the search ends.
    for (int i = 0; i < m_cached_meshes.size(); ++i)
    {
        const float tolerance = m_cached_meshes[i]->get_error_tolerance();
        if (wanted > 3.0f * tolerance)
        {
            break;
        }
        if (wanted > tolerance)
        {
            m_cached_meshes[i]->display(m, cx, fills, lines);
            return;
        }
    }
    // Building at three quarters of the wanted error leaves some margin, so slightly larger scales
    // can use this mesh too. For 10 wanted it is built at 7.5.
    mesh_set* built = new (swf::MEMHINT_DEFAULT) mesh_set(this, wanted * 0.75f);
    m_cached_meshes.push_back(built);
    built->display(m, cx, fills, lines);
    // The new mesh was added at the end, and the next search needs the decreasing order restored.
    sort_and_clean_meshes();
}

void shape_character_def::flush_cache()
{
    for (int i = 0; i < m_cached_meshes.size(); ++i)
    {
        destruct(m_cached_meshes[i]);
    }
    m_cached_meshes.release_buffer();
}

// Only reorders the pointers; no mesh is removed or freed here, so one drawn before the sort stays
// valid.
void shape_character_def::sort_and_clean_meshes() const
{
    std::qsort(m_cached_meshes.data(), static_cast<std::size_t>(m_cached_meshes.size()), sizeof(mesh_set*),
               compare_by_decreasing_error);
}

// Reads the 16-bit id, then a shape with bounds and styles, and registers it in the movie under
// that id. The smart pointer holds the shape while it is being read and added. A shape whose
// records ran past the tag is added with what was read.
void define_shape_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    smart_ptr<shape_character_def> shape = new (swf::MEMHINT_DEFAULT) shape_character_def(m->get_player());
    shape->read(in, tag_type, true, m);
    m->add_character(id, shape.get_ptr());
}

} // namespace flashrt
