#pragma once

#include "flashrt/array.h"
#include "flashrt/character_def.h"
#include "flashrt/fill_style.h"
#include "flashrt/rect.h"
#include "flashrt/tesselate.h"

namespace flashrt
{

class cxform;
class matrix;
class mesh_set;
class movie_definition_sub;
class stream;

/// One quadratic segment from the end of the previous edge over the control point to the anchor.
/// A straight segment has its control point on its anchor. Values that are not finite are stored as 0.
class edge
{
public:
    edge() : m_cx(0.0f), m_cy(0.0f), m_ax(0.0f), m_ay(0.0f) {}
    edge(float cx, float cy, float ax, float ay);
    bool is_straight() const { return m_cx == m_ax && m_cy == m_ay; }

    float m_cx;
    float m_cy;
    float m_ax;
    float m_ay;
};

/// A run of connected edges with one set of styles (counted from 1; 0 none, −1 reset).
class path
{
public:
    path();
    path(float ax, float ay, int fill0, int fill1, int line);
    bool is_empty() const { return m_edges.size() == 0; }
    /// Even-odd test of the point against this path alone, with a ray towards +x.
    bool point_test(float x, float y) const;

    int m_fill0;
    int m_fill1;
    int m_line;
    float m_ax;
    float m_ay;
    array<edge> m_edges;
    /// Starts a new sub-shape: tessellation restarts here and the path's own edges are not drawn.
    bool m_new_shape;
};

/// A DefineShape 1 to 4 definition (also glyph outlines, morph ends and the drawing canvas):
/// styles, paths, bounds and the mesh sets cached per error tolerance.
class shape_character_def : public character_def, public tesselate::tesselating_shape
{
public:
    explicit shape_character_def(player* owner);
    ~shape_character_def() override;

    /// SHAPEWITHSTYLE with `with_style`, else SHAPE (edge records only).
    void read(stream* in, int tag_type, bool with_style, movie_definition_sub* m);
    /// Draws the instance with its world transforms and its parent's pixel scale.
    void display(character* instance) override;
    bool point_test_local(float x, float y) override;
    void get_bound(rect* out) override { *out = m_bound; }
    void tesselate(float error_tolerance, tesselate::trapezoid_accepter* accepter) const override;
    /// Copies styles, paths, both rectangles and both flags; the target keeps its cached meshes.
    shape_character_def& operator=(const shape_character_def& other);

    /// Picks (or builds) the mesh set for the scale and draws it with the given styles.
    void display(const matrix& m, const cxform& cx, float pixel_scale, const array<fill_style>& fills,
                 const array<line_style>& lines) const;
    /// Deletes every cached mesh set.
    void flush_cache();
    /// Sorts the cache by decreasing error tolerance.
    void sort_and_clean_meshes() const;

    const array<fill_style>& get_fill_styles() const { return m_fill_styles; }
    const array<line_style>& get_line_styles() const { return m_line_styles; }
    const array<path>& get_paths() const { return m_paths; }
    const array<mesh_set*>& get_cached_meshes() const { return m_cached_meshes; }

    array<fill_style> m_fill_styles;
    array<line_style> m_line_styles;
    array<path> m_paths;
    rect m_bound;
    rect m_edge_bounds;
    bool m_uses_nonscaling_strokes;
    bool m_uses_scaling_strokes;

protected:
    mutable array<mesh_set*> m_cached_meshes;
};

/// The largest curve error (screen pixels) tolerated when shapes are tessellated.
extern float s_curve_max_pixel_error;

/// The larger length of the two rows of the matrix's 2×2 part.
float get_max_scale(const matrix& m);

/// Tags 2, 22, 32 and 83.
void define_shape_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
