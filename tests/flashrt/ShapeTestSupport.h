/*
 * Collects what the tessellator produces and measures it, so that a test can judge a shape by area
 * or by covered pixels instead of by exact vertices. The tessellator calls the accepter overrides,
 * which append to two public vectors, and a test reads these once tessellation is done. Strip
 * coverage works separately, turning a flat x, y list in twips into a set of pixels. The remaining
 * helpers build the outline and fill that a test hands to the shape writer.
 */
#pragma once

#include "MovieTestSupport.h"

#include "flashrt/tesselate.h"
#include "tools/swf/SwfShapeWriter.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace shape_test
{

/// Keeps every trapezoid and line strip the tessellator hands out.
class trapezoid_log : public flashrt::tesselate::trapezoid_accepter
{
public:
    struct trap
    {
        int style;
        flashrt::tesselate::trapezoid tr;
    };
    struct strip
    {
        int style;
        std::vector<flashrt::point> points;
    };

    void accept_trapezoid(int style, const flashrt::tesselate::trapezoid& tr) override
    {
        traps.push_back({style, tr});
    }
    void accept_line_strip(int style, const flashrt::point coords[], int count) override
    {
        // The points are copied out of the array, so the log does not depend on the caller's
        // buffer.
        strips.push_back({style, std::vector<flashrt::point>(coords, coords + count)});
    }

    // Adds height times mean width for each trapezoid: height 20 with widths 10 and 20 gives 20 *
    // 30 * 0.5 = 300. Styles are not told apart, and overlapping trapezoids count twice.
    double area() const
    {
        double sum = 0.0;
        for (const trap& t : traps)
        {
            sum += (static_cast<double>(t.tr.m_y1) - t.tr.m_y0) *
                   ((static_cast<double>(t.tr.m_rx0) - t.tr.m_lx0) +
                    (static_cast<double>(t.tr.m_rx1) - t.tr.m_lx1)) *
                   0.5;
        }
        return sum;
    }

    std::vector<trap> traps;
    std::vector<strip> strips;
};

/// Pixel centres (in pixels of 20 twips, after `m`) covered by the triangles of one strip.
inline void cover_strip(const std::vector<float>& coords, std::set<std::pair<int, int>>* covered)
{
    const std::size_t n = coords.size() / 2;
    // Each point from the third on forms a triangle with the two before it, so four points give
    // two triangles and fewer than three give none.
    for (std::size_t i = 2; i < n; ++i)
    {
        const double x[3] = {coords[(i - 2) * 2] / 20.0, coords[(i - 1) * 2] / 20.0, coords[i * 2] / 20.0};
        const double y[3] = {coords[(i - 2) * 2 + 1] / 20.0, coords[(i - 1) * 2 + 1] / 20.0,
                             coords[i * 2 + 1] / 20.0};
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area == 0.0)
        {
            continue; // degenerate link between strips
        }
        const int x0 = static_cast<int>(std::floor(std::min({x[0], x[1], x[2]})));
        const int x1 = static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]})));
        const int y0 = static_cast<int>(std::floor(std::min({y[0], y[1], y[2]})));
        const int y1 = static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]})));
        for (int py = y0; py <= y1; ++py)
        {
            for (int px = x0; px <= x1; ++px)
            {
                const double cx = px + 0.5;
                const double cy = py + 0.5;
                double e[3];
                for (int k = 0; k < 3; ++k)
                {
                    const int a = k;
                    const int b = (k + 1) % 3;
                    e[k] = (x[b] - x[a]) * (cy - y[a]) - (y[b] - y[a]) * (cx - x[a]);
                }
                // Neighbouring triangles of a strip turn opposite ways, so both signs count as
                // inside. Centres lying on an edge count too, and the set absorbs those found
                // twice.
                const bool inside =
                    (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) || (e[0] <= 0 && e[1] <= 0 && e[2] <= 0);
                if (inside)
                {
                    covered->insert({px, py});
                }
            }
        }
    }
}

/// The closed square outline from (x, y) with side `size` (twips), clockwise on the screen.
inline std::vector<testsupport::SwfShapeRecord> square_records(int x, int y, int size, int fill0, int fill1,
                                                               int line)
{
    using testsupport::SwfShapeRecord;
    // The first record sets the styles and moves the pen; the four edges then add up to zero,
    // which closes the outline.
    SwfShapeRecord start = SwfShapeRecord::styles(fill0, fill1, line);
    start.moveTo = true;
    start.moveX = x;
    start.moveY = y;
    return {start, SwfShapeRecord::straight(size, 0), SwfShapeRecord::straight(0, size),
            SwfShapeRecord::straight(-size, 0), SwfShapeRecord::straight(0, -size)};
}

inline testsupport::SwfFillStyle solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    testsupport::SwfFillStyle f;
    f.color = {r, g, b, a};
    return f;
}

} // namespace shape_test
