#pragma once

#include "flashrt/array.h"
#include "flashrt/rgba.h"

#include <cstdint>

namespace flashrt
{

class bitmap_info;

/// Glyph geometry of a text kept between frames for the render handler's `draw(render_cache*,
/// character*)`: positions and texture coordinates in the text's own space, triangles by record
/// (one per glyph bitmap and colour), and the handler's vertices made from them, rebuilt when a
/// dirty flag says the positions or colours changed.
class render_cache
{
public:
    /// One run of glyph triangles of one bitmap and colour. Its vertices are
    /// [m_first_vertex, m_first_vertex + m_vertex_count) of the lists; its indices
    /// [m_first_index, m_first_index + m_index_count) of the index list count from its first vertex.
    struct record
    {
        bitmap_info* m_bitmap = nullptr;
        rgba m_color;
        rgba m_transformed_color;
        int m_first_vertex = 0;
        int m_vertex_count = 0;
        int m_first_index = 0;
        int m_index_count = 0;
    };

    struct position
    {
        float m_x, m_y, m_z;
    };

    struct texcoord
    {
        float m_u, m_v;
    };

    /// The handler's vertex layout (24 bytes): texture coordinates, colour bytes r, g, b, a, then
    /// x, y, z.
    struct vertex
    {
        float m_u, m_v;
        std::uint8_t m_r, m_g, m_b, m_a;
        float m_x, m_y, m_z;
    };

    array<record> m_records;
    array<position> m_positions;
    array<texcoord> m_texcoords;
    array<std::uint16_t> m_indices;
    /// One vertex per position, made and updated by the render handler.
    array<vertex> m_vertices;
    bool m_positions_dirty = true;
    bool m_colors_dirty = true;
};

} // namespace flashrt
