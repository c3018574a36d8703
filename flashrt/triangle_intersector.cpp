#include "flashrt/triangle_intersector.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/tesselator_accepter.h"

#include <GL/glu.h>

#include <cmath>

namespace flashrt
{

namespace
{

/// Twice the signed area of the triangle, negated; only its sign is used.
double orientation(const point* t)
{
    return (static_cast<double>(t[0].m_x) - t[1].m_x) * (static_cast<double>(t[2].m_y) - t[0].m_y) +
           (static_cast<double>(t[2].m_x) - t[0].m_x) * (static_cast<double>(t[1].m_y) - t[0].m_y);
}

/// Puts `p` into the next pool slot and hands the slot to the tessellator as both its position and
/// its vertex data.
void add_vertex(GLUtesselator* tess, const point& p)
{
    double* slot = s_tesselator_accepter_allocator.take(p.m_x, p.m_y, 0.0);
    if (slot != nullptr)
    {
        gluTessVertex(tess, slot, slot);
    }
}

bool all_finite(const point* t)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!std::isfinite(t[i].m_x) || !std::isfinite(t[i].m_y))
        {
            return false;
        }
    }
    return true;
}

} // namespace

triangle_intersector::triangle_intersector() : m_accepter(new (swf::MEMHINT_DEFAULT) tesselator_accepter()) {}

triangle_intersector::~triangle_intersector()
{
    destruct(m_accepter);
}

void triangle_intersector::process(point* a, point* b, array<point>& out)
{
    tesselator_accepter& acc = *m_accepter;
    s_tesselator_accepter_allocator.m_count = 0;
    acc.primitive_vertices.resize(0);
    acc.strip.resize(0);

    GLUtesselator* tess = acc.tesselator;
    // The tessellator cannot sort a corner that is not a number (it crashes), and an infinite
    // corner bounds no area: such a pair shares nothing.
    const bool finite = all_finite(a) && all_finite(b);
    if (!finite)
    {
        log_error("triangle_intersector: a corner is not finite; the triangles share nothing\n");
    }
    if (tess != nullptr && finite)
    {
        gluTessBeginPolygon(tess, &acc);
        gluTessBeginContour(tess);
        for (int i = 0; i < 3; ++i)
        {
            add_vertex(tess, a[i]);
        }
        gluTessEndContour(tess);

        // The second contour runs the same way round as the first, so the shared area winds twice.
        const bool same = orientation(a) * orientation(b) >= 0.0;
        gluTessBeginContour(tess);
        for (int i = 0; i < 3; ++i)
        {
            add_vertex(tess, b[same ? i : 2 - i]);
        }
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
    }

    out.resize(acc.strip.size());
    for (int i = 0; i < acc.strip.size(); ++i)
    {
        out[i] = acc.strip[i];
    }
}

} // namespace flashrt
