/*
 * Turns a shape into triangle strips and polylines once, then draws them with the styles passed
 * in. The mesh_set constructor runs the tessellator with a collector that sorts trapezoids by fill
 * style into tri_strippers, while polylines go straight into the layer. The collector's flush then
 * joins the strips of a style into one mesh at that style's index, so it has to follow the last
 * trapezoid. Drawing walks the layers, applies each piece's style and hands its points to the
 * shared render handler.
 */
#include "flashrt/mesh_set.h"

#include "flashrt/fill_style.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/hash.h"
#include "flashrt/render_handler.h"

namespace flashrt
{

namespace
{

// Compares by value, so 0 and -0 match here although their bits differ, and a NaN coordinate
// matches nothing.
bool same_point(const point& a, const point& b)
{
    return a.m_x == b.m_x && a.m_y == b.m_y;
}

/// Collects the tessellator's output into a mesh set.
class collect_traps : public tesselate::trapezoid_accepter
{
public:
    explicit collect_traps(mesh_set* set) : m_set(set), m_new_layer(true) {}
    ~collect_traps() override = default;

    void accept_trapezoid(int style, const tesselate::trapezoid& tr) override
    {
        // The first trapezoid of a style makes its stripper, and flush destroys it.
        tri_stripper* stripper = nullptr;
        if (!m_strips.get(style, &stripper))
        {
            stripper = new (swf::MEMHINT_DEFAULT) tri_stripper();
            m_strips.add(style, stripper);
        }
        stripper->add_trapezoid(point(tr.m_lx0, tr.m_y0), point(tr.m_rx0, tr.m_y0), point(tr.m_lx1, tr.m_y1),
                                point(tr.m_rx1, tr.m_y1));
    }

    void accept_line_strip(int style, const point coords[], int coord_count) override
    {
        // Polylines may arrive before flush runs, so whichever comes first makes the one layer
        // that both use.
        if (m_new_layer)
        {
            m_set->new_layer();
            m_new_layer = false;
        }
        mesh_set::layer* last = const_cast<mesh_set::layer*>(&m_set->get_layer(m_set->get_layer_count() - 1));
        last->m_line_strips.push_back(new (swf::MEMHINT_DEFAULT) line_strip(style, coords, coord_count));
    }

    /// Joins each style's strips into one mesh of the last layer and frees the strippers.
    void flush()
    {
        if (m_new_layer)
        {
            m_set->new_layer();
            m_new_layer = false;
        }
        mesh_set::layer* last = const_cast<mesh_set::layer*>(&m_set->get_layer(m_set->get_layer_count() - 1));
        array<point> joined;
        for (hash<int, tri_stripper*>::iterator it = m_strips.begin(); it != m_strips.end(); ++it)
        {
            const int style = it->first;
            tri_stripper* stripper = it->second;
            // Strips under a negative style have no slot in the mesh array and are dropped, but
            // their stripper is still destroyed below.
            if (stripper->m_strips.size() > 0 && style >= 0)
            {
                stripper->flush(&joined);
                const int old_size = last->m_meshes.size();
                // The array is indexed by style and may have gaps: growing from 1 slot to hold
                // style 3 gives 4 slots, with 1 to 3 null until a mesh fills them.
                if (old_size < style + 1)
                {
                    last->m_meshes.resize(style + 1);
                    for (int i = old_size; i < style + 1; ++i)
                    {
                        last->m_meshes[i] = nullptr;
                    }
                }
                if (last->m_meshes[style] == nullptr)
                {
                    last->m_meshes[style] = new (swf::MEMHINT_DEFAULT) mesh();
                }
                last->m_meshes[style]->set_tri_strip(joined.data(), joined.size());
            }
            destruct(stripper);
        }
        m_strips.clear();
    }

private:
    mesh_set* m_set;
    bool m_new_layer;
    hash<int, tri_stripper*> m_strips;
};

} // namespace

void mesh::display(const base_fill_style& style, float ratio) const
{
    if (m_triangle_strip.size() == 0)
    {
        return;
    }
    style.apply(0, ratio);
    if (render_handler* handler = s_render_handler)
    {
        handler->draw_mesh_strip(m_triangle_strip.data(), m_triangle_strip.size() / 2);
    }
}

void mesh::set_tri_strip(const point pts[], int count)
{
    m_triangle_strip.resize(count * 2);
    for (int i = 0; i < count; ++i)
    {
        m_triangle_strip[i * 2] = pts[i].m_x;
        m_triangle_strip[i * 2 + 1] = pts[i].m_y;
    }
}

line_strip::line_strip(int style, const point coords[], int coord_count) : m_style(style)
{
    m_coords.resize(coord_count * 2);
    for (int i = 0; i < coord_count; ++i)
    {
        m_coords[i * 2] = coords[i].m_x;
        m_coords[i * 2 + 1] = coords[i].m_y;
    }
}

void line_strip::display(const line_style& style, float ratio) const
{
    style.apply(ratio);
    if (render_handler* handler = s_render_handler)
    {
        handler->draw_line_strip(m_coords.data(), m_coords.size() / 2);
    }
}

void tri_stripper::add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1)
{
    // A trapezoid whose top is a single point has no top edge to share, so it starts a strip of
    // its own.
    if (!l0.bitwise_equal(r0))
    {
        // With 3 strips and strip 1 used last, the search tries 2, 0, 1; the initial -1 makes it
        // begin at 0.
        const int count = m_strips.size();
        for (int n = 0; n < count; ++n)
        {
            // From the strip after the last one used, round to it.
            const int index = (m_last_strip_used + 1 + n) % count;
            array<point>& strip = m_strips[index];
            const int size = strip.size();
            if (size >= 2 && strip[size - 2].bitwise_equal(l0) && strip[size - 1].bitwise_equal(r0))
            {
                // The strip's bottom edge serves as the new top edge, so two more points are
                // enough for the trapezoid's two triangles.
                strip.push_back(l1);
                strip.push_back(r1);
                m_last_strip_used = index;
                return;
            }
        }
    }
    m_strips.resize(m_strips.size() + 1);
    array<point>& strip = m_strips.back();
    strip.push_back(l0);
    strip.push_back(r0);
    strip.push_back(l1);
    strip.push_back(r1);
}

// Needs at least one strip, and relies on each strip having the four or more points that
// add_trapezoid gives it. The result replaces what out held, so the caller can reuse one array.
void tri_stripper::flush(array<point>* out) const
{
    *out = m_strips[0];
    for (int s = 1; s < m_strips.size(); ++s)
    {
        const array<point>& strip = m_strips[s];
        const int last = out->size() - 1;
        const point b_last = (*out)[last];
        const point b_before = (*out)[last - 1];
        // Same edge in the same order: the strip simply goes on, and two strips of four points
        // give 6.
        if (same_point(b_last, strip[1]) && same_point(b_before, strip[0]))
        {
            for (int i = 2; i < strip.size(); ++i)
            {
                out->push_back(strip[i]);
            }
        }
        else if (same_point(b_last, strip[0]) && same_point(b_before, strip[1]))
        {
            // Same edge with its ends swapped: repeating the point before last makes the output
            // end on strip[0], strip[1], at the cost of one triangle without area. Two strips of
            // four give 7 points.
            out->push_back(b_before);
            for (int i = 2; i < strip.size(); ++i)
            {
                out->push_back(strip[i]);
            }
        }
        else
        {
            // No shared edge: strips A B C D and E F G H become A B C D D E E F G H. Four of the
            // eight triangles have no area, and the other four are the original ones.
            out->push_back(b_last);
            out->push_back(strip[0]);
            for (int i = 0; i < strip.size(); ++i)
            {
                out->push_back(strip[i]);
            }
        }
    }
}

mesh_set::layer::~layer()
{
    for (int i = 0; i < m_meshes.size(); ++i)
    {
        destruct(m_meshes[i]);
    }
    for (int i = 0; i < m_line_strips.size(); ++i)
    {
        destruct(m_line_strips[i]);
    }
}

mesh_set::mesh_set(const tesselate::tesselating_shape* shape, float error_tolerance)
    : m_error_tolerance(error_tolerance)
{
    // The collector calls new_layer on this set, so it can run only in the body, once m_layers
    // exists.
    collect_traps collector(this);
    shape->tesselate(error_tolerance, &collector);
    collector.flush();
}

mesh_set::~mesh_set()
{
    for (int i = 0; i < m_layers.size(); ++i)
    {
        destruct(m_layers[i]);
    }
}

mesh_set::layer* mesh_set::new_layer()
{
    layer* l = new (swf::MEMHINT_DEFAULT) layer();
    m_layers.push_back(l);
    return l;
}

void mesh_set::display(const matrix& m, const cxform& cx, const array<fill_style>& fills,
                       const array<line_style>& lines) const
{
    render_handler* handler = s_render_handler;
    if (handler != nullptr)
    {
        handler->set_matrix(m);
        handler->set_cxform(cx);
    }
    for (int l = 0; l < m_layers.size(); ++l)
    {
        const layer& lay = *m_layers[l];
        // Style indices of a malformed shape may lie beyond its style arrays: such meshes and
        // strips are not drawn.
        for (int i = 0; i < lay.m_meshes.size() && i < fills.size(); ++i)
        {
            if (lay.m_meshes[i] != nullptr)
            {
                lay.m_meshes[i]->display(fills[i], 1.0f);
            }
        }
        for (int i = 0; i < lay.m_line_strips.size(); ++i)
        {
            const line_strip* strip = lay.m_line_strips[i];
            if (strip->get_style() >= 0 && strip->get_style() < lines.size())
            {
                strip->display(lines[strip->get_style()], 1.0f);
            }
        }
    }
}

} // namespace flashrt
