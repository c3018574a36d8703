#pragma once

#include "flashrt/shape_character_def.h"

#include <cstdint>

namespace flashrt
{

/// The shape behind a clip's drawing methods: a pen, the current styles and the path being drawn,
/// kept in the inherited style and path arrays. Every change of the geometry drops the cached meshes.
class canvas : public shape_character_def
{
public:
    explicit canvas(player* owner);
    ~canvas() override;

    bool is(int class_id) const override { return class_id == AS_CANVAS || class_id == AS_CHARACTER_DEF; }

    void move_to(float x, float y);
    void line_to(float x, float y);
    void curve_to(float cx, float cy, float ax, float ay);
    void begin_fill(const rgba& color);
    void end_fill();
    void set_line_style(std::uint16_t width, const rgba& color);
    /// Ends the path being drawn (closing it when a fill is current) and starts another at the pen.
    void add_path(bool new_shape);
    /// Copies another canvas's shape and drawing state (pen, current fill, line and path).
    void copy_from(const canvas& other);

    float m_current_x;
    float m_current_y;
    int m_current_fill;
    int m_current_line;
    int m_current_path;

private:
    /// Appends a straight edge back to the start when the path ends elsewhere.
    void close_path(int index);
};

} // namespace flashrt
