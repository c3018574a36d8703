/*
 * Builds flat test shapes in twips and times two stages of the runtime's shape code, each against
 * a hand-made rival. The first benchmark feeds one outline to the shape's trapezoid sweep and, as
 * a plain contour, to GLU. The second draws a shape through the global render handler and compares
 * that with issuing the strips of its cached mesh set straight to the same handler. Setup stays
 * outside the timed loops, and each result is handed to DoNotOptimize so that the work cannot be
 * dropped.
 */
#include "bench/BaselineRatio.h"
#include "bench/flashrt/BatchingHandler.h"
#include "flashrt/cxform.h"
#include "flashrt/matrix.h"
#include "flashrt/mesh_set.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/tesselate.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

const int OUTLINE_EDGES = 1000;

/// A star-like outline of OUTLINE_EDGES corners round (10000, 10000) twips, radii between 3000 and
/// 6000: many bands, two to a few dozen segments in each.
std::vector<flashrt::point> outline()
{
    std::vector<flashrt::point> points;
    for (int i = 0; i < OUTLINE_EDGES; ++i)
    {
        const double angle = i * 2.0 * M_PI / OUTLINE_EDGES;
        // The product of sine and cosine stays within -1 and 1, which bounds the radius. For i = 0
        // it is 0, so the first corner is (14500, 10000).
        const double radius = 4500.0 + 1500.0 * std::sin(i * 0.37) * std::cos(i * 0.11);
        points.push_back(flashrt::point(static_cast<float>(10000.0 + radius * std::cos(angle)),
                                        static_cast<float>(10000.0 + radius * std::sin(angle))));
    }
    return points;
}

// Folds every trapezoid and strip into one float, the cheapest use that still depends on all the
// output. The sum is not reset between runs, so it is no measure of a single sweep.
class counting_accepter : public flashrt::tesselate::trapezoid_accepter
{
public:
    void accept_trapezoid(int style, const flashrt::tesselate::trapezoid& tr) override
    {
        // Height times the sum of both widths is twice the area: height 10 with widths 4 and 6
        // adds 100, plus the style number.
        m_area +=
            (tr.m_y1 - tr.m_y0) * (tr.m_rx0 - tr.m_lx0 + tr.m_rx1 - tr.m_lx1) + static_cast<float>(style);
    }
    void accept_line_strip(int, const flashrt::point[], int count) override
    {
        m_area += static_cast<float>(count);
    }
    float m_area = 0.0f;
};

/// GLU's tessellator over the same contour, keeping every vertex it emits.
class glu_tesselator
{
public:
    // No combine callback is registered, so the contour must not cross itself. The outline meets
    // this because its angle only grows while its radius stays positive.
    explicit glu_tesselator(const std::vector<flashrt::point>& points) : m_tess(gluNewTess())
    {
        for (const flashrt::point& p : points)
        {
            m_coords.push_back({p.m_x, p.m_y, 0.0});
        }
        gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void (*)()>(&begin));
        gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void (*)()>(&vertex));
        gluTessCallback(m_tess, GLU_TESS_END_DATA, reinterpret_cast<void (*)()>(&end));
    }
    ~glu_tesselator() { gluDeleteTess(m_tess); }

    void run()
    {
        // Clearing keeps the capacity, so repeated runs reuse the storage.
        m_out.clear();
        // The pointer given here comes back as the last argument of the _DATA callbacks, which is
        // how the static functions reach m_out.
        gluTessBeginPolygon(m_tess, this);
        gluTessBeginContour(m_tess);
        for (auto& c : m_coords)
        {
            // The first pointer is the position, the second is what the vertex callback receives.
            // GLU may read both until the polygon ends, so m_coords must not be resized in
            // between.
            gluTessVertex(m_tess, c.data(), c.data());
        }
        gluTessEndContour(m_tess);
        gluTessEndPolygon(m_tess);
    }

    // Counts floats, two for each emitted vertex.
    std::size_t size() const { return m_out.size(); }

private:
    static void begin(GLenum, void*) {}
    static void vertex(void* data, void* self)
    {
        const GLdouble* v = static_cast<const GLdouble*>(data);
        static_cast<glu_tesselator*>(self)->m_out.push_back(static_cast<float>(v[0]));
        static_cast<glu_tesselator*>(self)->m_out.push_back(static_cast<float>(v[1]));
    }
    static void end(void*) {}

    GLUtesselator* m_tess;
    std::vector<std::array<GLdouble, 3>> m_coords;
    std::vector<float> m_out;
};

/// The outline as a shape of one filled path.
void fill_outline(flashrt::shape_character_def* shape, const std::vector<flashrt::point>& points)
{
    shape->m_fill_styles.push_back(flashrt::fill_style());
    // Fill numbers in a path are one above the position in m_fill_styles, so 1 means the style
    // just added. The points must not be empty.
    flashrt::path p(points[0].m_x, points[0].m_y, 1, 0, 0);
    for (std::size_t i = 1; i <= points.size(); ++i)
    {
        // The modulo makes the last edge return to points[0], closing the path: with 1000 points,
        // i = 1000 gives index 0.
        const flashrt::point& c = points[i % points.size()];
        p.m_edges.push_back(flashrt::edge(c.m_x, c.m_y, c.m_x, c.m_y));
    }
    shape->m_paths.push_back(p);
}

// The trapezoid sweep of a 1,000-edge outline, beside GLU tessellating the same contour.
void BM_SweepOutlineAgainstGlu(benchmark::State& state)
{
    const std::vector<flashrt::point> points = outline();
    flashrt::shape_character_def shape(nullptr);
    fill_outline(&shape, points);
    counting_accepter accepter;
    glu_tesselator glu(points);
    for (auto _ : state)
    {
        shape.tesselate(15.0f, &accepter);
        benchmark::DoNotOptimize(accepter.m_area);
    }
    bench::setBaselineRatio(
        state, "ratio_to_glu",
        [&]
        {
            shape.tesselate(15.0f, &accepter);
            benchmark::DoNotOptimize(accepter.m_area);
        },
        [&]
        {
            glu.run();
            benchmark::DoNotOptimize(glu.size());
        });
}
BENCHMARK(BM_SweepOutlineAgainstGlu)->Unit(benchmark::kMicrosecond);

// Drawing a shape from its cached mesh set, beside the handler calls it makes done by hand: a
// menu panel of eight small solid squares and the outline.
void BM_DrawCachedShapeAgainstDirectStrips(benchmark::State& state)
{
    bench_flash::counting_handler handler;
    flashrt::s_render_handler = &handler;
    flashrt::shape_character_def shape(nullptr);
    fill_outline(&shape, outline());
    for (int i = 0; i < 8; ++i)
    {
        flashrt::fill_style style;
        style.m_color = flashrt::rgba(static_cast<std::uint8_t>(i * 30), 0, 0, 255);
        shape.m_fill_styles.push_back(style);
        // Squares 300 wide stand 400 apart, from 20000 up to 23100, clear of the outline, which
        // ends before 16000.
        const float x = 20000.0f + i * 400.0f;
        // Square i has its style at position i + 1, behind the outline's, hence fill number i + 2.
        flashrt::path p(x, 0, i + 2, 0, 0);
        p.m_edges.push_back(flashrt::edge(x + 300, 0, x + 300, 0));
        p.m_edges.push_back(flashrt::edge(x + 300, 300, x + 300, 300));
        p.m_edges.push_back(flashrt::edge(x, 300, x, 300));
        p.m_edges.push_back(flashrt::edge(x, 0, x, 0));
        shape.m_paths.push_back(p);
    }
    flashrt::matrix m;
    m.m_[0][2] = 100.0f;
    const flashrt::cxform cx;
    // This untimed draw fills the mesh cache that the next line reads. The later draws repeat its
    // matrix and scale, and draw_direct keeps using the layer reference.
    shape.display(m, cx, 1.0f, shape.m_fill_styles, shape.m_line_styles);
    const flashrt::mesh_set::layer& layer = shape.get_cached_meshes()[0]->get_layer(0);

    auto draw_shape = [&] { shape.display(m, cx, 1.0f, shape.m_fill_styles, shape.m_line_styles); };
    auto draw_direct = [&]
    {
        handler.set_matrix(m);
        handler.set_cxform(cx);
        for (int i = 0; i < layer.m_meshes.size(); ++i)
        {
            const flashrt::mesh* strip = layer.m_meshes[i];
            // A style without a mesh has a null entry, which is skipped.
            if (strip != nullptr)
            {
                handler.fill_style_color(0, shape.m_fill_styles[i].m_color);
                // The strip stores x and y as separate floats, so half its size is the vertex
                // count.
                handler.draw_mesh_strip(strip->m_triangle_strip.data(), strip->m_triangle_strip.size() / 2);
            }
        }
    };
    for (auto _ : state)
    {
        draw_shape();
    }
    bench::setBaselineRatio(state, "ratio_to_direct", draw_shape, draw_direct);
    benchmark::DoNotOptimize(handler.m_draws);
    // The handler is a local, so the global pointer must be cleared before it goes out of scope.
    flashrt::s_render_handler = nullptr;
}
BENCHMARK(BM_DrawCachedShapeAgainstDirectStrips)->Unit(benchmark::kMicrosecond);

} // namespace
