#pragma once

#include "flashrt/array.h"
#include "flashrt/point.h"
#include "flashrt/tesselate.h"

namespace flashrt
{

class base_fill_style;
class cxform;
class fill_style;
class line_style;
class matrix;

/// The triangles of one fill style: one triangle strip as x, y pairs (twips).
class mesh
{
public:
    /// Applies `style` and draws the strip; an empty mesh does nothing.
    void display(const base_fill_style& style, float ratio) const;
    void set_tri_strip(const point pts[], int count);

    array<float> m_triangle_strip;
};

/// One polyline of one line style (0-based).
class line_strip
{
public:
    line_strip(int style, const point coords[], int coord_count);
    void display(const line_style& style, float ratio) const;
    int get_style() const { return m_style; }

    int m_style;
    array<float> m_coords;
};

/// Triangle strips being grown for one fill style while a mesh set is built.
class tri_stripper
{
public:
    tri_stripper() : m_last_strip_used(-1) {}
    /// Extends a strip that ends on the trapezoid's top corners, or starts a new one.
    void add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1);
    /// All strips joined into one (degenerate triangles between strips that do not share an edge).
    void flush(array<point>* out) const;

    array<array<point>> m_strips;
    int m_last_strip_used;
};

/// A shape tessellated at one error tolerance: per fill style one strip, plus the line strips.
class mesh_set
{
public:
    class layer
    {
    public:
        layer() = default;
        layer(const layer& other) = delete;
        layer& operator=(const layer& other) = delete;
        ~layer();

        array<mesh*> m_meshes;
        array<line_strip*> m_line_strips;
    };

    mesh_set(const tesselate::tesselating_shape* shape, float error_tolerance);
    mesh_set(const mesh_set&) = delete;
    mesh_set& operator=(const mesh_set&) = delete;
    ~mesh_set();

    float get_error_tolerance() const { return m_error_tolerance; }
    /// Sets the matrix and colour transform, then draws every layer: fills in style order, then
    /// lines in arrival order. Style indices beyond the given arrays are not drawn.
    void display(const matrix& m, const cxform& cx, const array<fill_style>& fills,
                 const array<line_style>& lines) const;
    int get_layer_count() const { return m_layers.size(); }
    const layer& get_layer(int index) const { return *m_layers[index]; }
    /// Appends an empty layer (used while the set is built).
    layer* new_layer();

private:
    float m_error_tolerance;
    array<layer*> m_layers;
};

} // namespace flashrt
