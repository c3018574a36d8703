#pragma once

#include "flashrt/array.h"
#include "flashrt/point.h"

class GLUtesselator;

namespace flashrt
{

/// The fixed pool of vertices handed to the GLU tessellator: the tessellator keeps pointers to its
/// vertices until the polygon ends, so they live here rather than in a growing array. One pool
/// serves every intersector (main thread only); its count goes back to 0 for each polygon.
struct tesselator_accepter_allocator
{
    static constexpr int SLOT_COUNT = 8192;

    /// The next free slot holding (x, y, z), or null when every slot is taken.
    double* take(double x, double y, double z);

    double m_slots[SLOT_COUNT][3];
    int m_count;
};

extern tesselator_accepter_allocator s_tesselator_accepter_allocator;

/// Receives the triangles, strips and fans that the GLU tessellator delivers for one polygon and
/// joins them into a single triangle strip; the joints are made of repeated points, so they add
/// only degenerate triangles.
class tesselator_accepter
{
public:
    /// Creates the tessellator: absolute winding number of two or more (the area that two contours
    /// share), boundary-only output off, the callbacks below with the accepter as polygon data.
    tesselator_accepter();
    ~tesselator_accepter();

    tesselator_accepter(const tesselator_accepter&) = delete;
    tesselator_accepter& operator=(const tesselator_accepter&) = delete;

    // The tessellator's callbacks; `polygon` is the accepter.
    /// Starts a primitive of the given OpenGL kind (4 triangles, 5 strip, 6 fan).
    static void begin_callback(unsigned int primitive, void* polygon);
    /// `vertex` is a pool slot; its x and y join the current primitive.
    static void vertex_callback(void* vertex, void* polygon);
    /// A vertex the tessellator makes where edges cross takes the next pool slot. When the pool is
    /// full the vertex is dropped (`out` is null): the tessellator then reports an error and the
    /// polygon gives no output, and nothing is written past the pool.
    static void combine_callback(double coords[3], void* vertex_data[4], float weight[4], void** out,
                                 void* polygon);
    /// Tessellator errors are ignored: the strip holds whatever was delivered.
    static void error_callback(unsigned int error, void* polygon);
    /// Appends the current primitive to `strip`.
    static void end_callback(void* polygon);

    /// OpenGL primitive kind of the current primitive.
    int primitive_type;
    array<point> primitive_vertices;
    /// Every primitive of the polygon so far, joined.
    array<point> strip;
    GLUtesselator* tesselator;

private:
    void append(const point& p) { strip.push_back(p); }
    void end_primitive();
};

} // namespace flashrt
