#pragma once

#include "flashrt/array.h"
#include "flashrt/point.h"

namespace flashrt
{

class tesselator_accepter;

/// Intersects two triangles with the GLU tessellator: both go in as contours of one polygon under
/// the winding rule "absolute winding of two or more", so only the area they share comes out.
class triangle_intersector
{
public:
    triangle_intersector();
    ~triangle_intersector();

    triangle_intersector(const triangle_intersector&) = delete;
    triangle_intersector& operator=(const triangle_intersector&) = delete;

    /// `a` and `b` each point to three points. `out` is replaced by the common area as one
    /// triangle strip (separate pieces joined by repeated points), empty when they do not overlap.
    void process(point* a, point* b, array<point>& out);

private:
    tesselator_accepter* m_accepter;
};

} // namespace flashrt
