#include "flashrt/tesselator_accepter.h"

#include "flashrt/flashrt_log.h"

#include <GL/glu.h>

namespace flashrt
{

tesselator_accepter_allocator s_tesselator_accepter_allocator;

double* tesselator_accepter_allocator::take(double x, double y, double z)
{
    if (m_count < 0 || m_count >= SLOT_COUNT)
    {
        return nullptr;
    }
    double* slot = m_slots[m_count++];
    slot[0] = x;
    slot[1] = y;
    slot[2] = z;
    return slot;
}

tesselator_accepter::tesselator_accepter() : primitive_type(0), tesselator(gluNewTess())
{
    if (tesselator == nullptr)
    {
        log_error("tesselator_accepter: the GLU tessellator could not be created\n");
        return;
    }
    gluTessProperty(tesselator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ABS_GEQ_TWO);
    gluTessProperty(tesselator, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    // GLU takes every callback as a plain function pointer and calls it with the signature of its
    // kind; the pointers are converted through that generic type.
    gluTessCallback(tesselator, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&begin_callback));
    gluTessCallback(tesselator, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&vertex_callback));
    gluTessCallback(tesselator, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&combine_callback));
    gluTessCallback(tesselator, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&error_callback));
    gluTessCallback(tesselator, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&end_callback));
}

tesselator_accepter::~tesselator_accepter()
{
    if (tesselator != nullptr)
    {
        gluDeleteTess(tesselator);
    }
}

void tesselator_accepter::begin_callback(unsigned int primitive, void* polygon)
{
    tesselator_accepter* self = static_cast<tesselator_accepter*>(polygon);
    self->primitive_type = static_cast<int>(primitive);
    self->primitive_vertices.resize(0);
}

void tesselator_accepter::vertex_callback(void* vertex, void* polygon)
{
    if (vertex == nullptr)
    {
        return;
    }
    const double* slot = static_cast<const double*>(vertex);
    static_cast<tesselator_accepter*>(polygon)->primitive_vertices.push_back(
        point(static_cast<float>(slot[0]), static_cast<float>(slot[1])));
}

void tesselator_accepter::combine_callback(double coords[3], void* /*vertex_data*/[4], float /*weight*/[4],
                                           void** out, void* /*polygon*/)
{
    double* slot = s_tesselator_accepter_allocator.take(coords[0], coords[1], coords[2]);
    if (slot == nullptr)
    {
        log_error("tesselator_accepter: all %d vertex slots are in use; a crossing vertex is dropped\n",
                  tesselator_accepter_allocator::SLOT_COUNT);
    }
    *out = slot;
}

void tesselator_accepter::error_callback(unsigned int /*error*/, void* /*polygon*/) {}

void tesselator_accepter::end_callback(void* polygon)
{
    static_cast<tesselator_accepter*>(polygon)->end_primitive();
}

void tesselator_accepter::end_primitive()
{
    const array<point>& v = primitive_vertices;
    const int n = v.size();
    const bool fan = primitive_type == GL_TRIANGLE_FAN;
    // Fewer points than one triangle (a fan's centre and rim need three) add nothing.
    if (n == 0 || (fan && n < 3) || (primitive_type == GL_TRIANGLES && n < 3))
    {
        return;
    }
    if (strip.size() > 0)
    {
        // Repeat the strip's last point and the primitive's first strip point: the joint holds only
        // degenerate triangles.
        append(strip.back());
        append(fan ? v[1] : v[0]);
    }
    if (fan)
    {
        // Centre p0 and rim p1, p2, ...: p1, p0, p2 makes the first triangle, each further rim
        // point follows the centre.
        append(v[1]);
        append(v[0]);
        append(v[2]);
        for (int j = 3; j < n; ++j)
        {
            if (j >= 4)
            {
                append(v[0]);
            }
            append(v[j]);
        }
    }
    else if (primitive_type == GL_TRIANGLES)
    {
        for (int i = 0; i + 2 < n; i += 3)
        {
            if (i > 0)
            {
                append(v[i - 1]);
                append(v[i]);
            }
            append(v[i]);
            append(v[i + 1]);
            append(v[i + 2]);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            append(v[i]);
        }
    }
}

} // namespace flashrt
