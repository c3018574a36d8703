#pragma once

#include "flashrt/point.h"

namespace flashrt
{
namespace tesselate
{

/// A horizontal trapezoid: top and bottom y, and the x of its left and right sides at each.
struct trapezoid
{
    float m_y0;
    float m_y1;
    float m_lx0;
    float m_lx1;
    float m_rx0;
    float m_rx1;
};

/// Receives what the tessellator makes of a shape.
class trapezoid_accepter
{
public:
    virtual ~trapezoid_accepter();
    /// One trapezoid of fill style `style` (0-based).
    virtual void accept_trapezoid(int style, const trapezoid& tr) = 0;
    /// One polyline of line style `style` (0-based). The points stay the tessellator's.
    virtual void accept_line_strip(int style, const point coords[], int coord_count) = 0;
};

/// A shape that can push its outline through the tessellator.
class tesselating_shape
{
public:
    virtual ~tesselating_shape();
    virtual void tesselate(float error_tolerance, trapezoid_accepter* accepter) const = 0;
};

/// One downward segment of the sweep, with the fill styles on each side as seen walking it from
/// `begin` to `end`.
struct fill_segment
{
    point m_begin;
    point m_end;
    int m_left_style;
    int m_right_style;
    int m_line_style;
};

/// Deepest halving of a curve while it is flattened: at most 2^16 segments per curve, however small
/// the tolerance (a tolerance no halving can meet, or midpoints that overflow, would split without
/// end).
constexpr int MAX_CURVE_SUBDIVISION = 16;

// One shape at a time, between `begin_shape` and `end_shape`, on the main thread.
void begin_shape(trapezoid_accepter* accepter, float curve_error_tolerance);
void begin_path(int left_style, int right_style, int line_style, float ax, float ay);
void add_line_segment(float ax, float ay);
void add_curve_segment(float cx, float cy, float ax, float ay);
void end_path();
void end_shape();

} // namespace tesselate
} // namespace flashrt
