/*
 * Turns filled outlines into trapezoids with a sweep from top to bottom, and passes stroked paths
 * on as line strips. The calls go begin_shape, then begin_path, segments and end_path for each
 * path, then end_shape. Curves are flattened to lines, and each line is stored with its top end
 * first. Strips reach the accepter at end_path, fills only at end_shape, when the edges of the
 * whole shape are sorted and cut into horizontal bands. The state is shared by the whole file, so
 * only one shape can be in progress at a time.
 */
#include "flashrt/tesselate.h"

#include "flashrt/array.h"

#include <algorithm>
#include <cmath>

namespace flashrt
{
namespace tesselate
{

trapezoid_accepter::~trapezoid_accepter() = default;

tesselating_shape::~tesselating_shape() = default;

namespace
{

// Borrowed from the caller between begin_shape and end_shape, so it must outlive the shape. With
// null, nothing is emitted.
trapezoid_accepter* s_accepter = nullptr;
float s_tolerance = 1.0f;
// m_begin is the upper end of each segment; the sorting and the sweep depend on it.
array<fill_segment> s_current_segments;
array<point> s_current_path;
point s_last_point;
int s_current_left_style = -1;
int s_current_right_style = -1;
int s_current_line_style = -1;
bool s_shape_has_fill = false;
// The band being emitted; kept between bands so that the sweep does not allocate per band.
array<fill_segment> s_band;

/// By top y; equal tops by height; otherwise equal.
bool segment_y_less(const fill_segment& a, const fill_segment& b)
{
    if (a.m_begin.m_y != b.m_begin.m_y)
    {
        return a.m_begin.m_y < b.m_begin.m_y;
    }
    // Among equal tops the shortest comes first, so the first segment of a group tells the sweep
    // where the nearest bottom is.
    return a.m_end.m_y - a.m_begin.m_y < b.m_end.m_y - b.m_begin.m_y;
}

/// By x at the top, then by x at the bottom.
bool segment_x_less(const fill_segment& a, const fill_segment& b)
{
    if (a.m_begin.m_x != b.m_begin.m_x)
    {
        return a.m_begin.m_x < b.m_begin.m_x;
    }
    return a.m_end.m_x < b.m_end.m_x;
}

// The sort's scratch space, kept between sorts.
array<fill_segment> s_sort_buffer;

/// A stable merge sort through the runtime's arrays: its comparisons stay within the range even
/// for values that do not order (coordinates that overflowed to infinity or NaN).
template <class Less>
void merge_sort(fill_segment* data, int count, Less less)
{
    if (count < 2)
    {
        return;
    }
    s_sort_buffer.resize(count);
    fill_segment* from = data;
    fill_segment* to = s_sort_buffer.data();
    // Merges runs of 1, 2, 4 and so on, swapping source and target after each pass. Five items
    // take three passes, which leaves the result in the scratch buffer, to be copied back below.
    for (int width = 1; width < count; width *= 2)
    {
        for (int start = 0; start < count; start += 2 * width)
        {
            const int mid = std::min(start + width, count);
            const int end = std::min(start + 2 * width, count);
            int a = start;
            int b = mid;
            int out = start;
            while (a < mid && b < end)
            {
                // The right run wins only when strictly less; taking the left one on ties keeps
                // the sort stable.
                to[out++] = less(from[b], from[a]) ? from[b++] : from[a++];
            }
            while (a < mid)
            {
                to[out++] = from[a++];
            }
            while (b < end)
            {
                to[out++] = from[b++];
            }
        }
        std::swap(from, to);
    }
    if (from != data)
    {
        std::copy(from, from + count, data);
    }
}

void sort_y(int from, int to)
{
    merge_sort(s_current_segments.data() + from, to - from, segment_y_less);
}

// Cuts segments i to j - 1 at y1. The upper pieces form the band that is emitted, and the lower
// parts stay in the list with their tops moved to y1.
void peel_off_and_emit(int i, int j, float y0, float y1)
{
    if (y0 == y1)
    {
        return;
    }
    s_band.resize(0);
    for (int k = i; k < j; ++k)
    {
        fill_segment& seg = s_current_segments[k];
        const float height = seg.m_end.m_y - seg.m_begin.m_y;
        // A segment from (0,0) to (10,20) cut at y1 = 5 has t = 0.25 and x = 2.5. A height of zero
        // takes the end x instead of dividing by zero.
        const float t = height > 0.0f ? (y1 - seg.m_begin.m_y) / height : 1.0f;
        const float x = seg.m_begin.m_x + t * (seg.m_end.m_x - seg.m_begin.m_x);
        fill_segment piece = seg;
        piece.m_end = point(x, y1);
        s_band.push_back(piece);
        seg.m_begin = point(x, y1);
    }
    merge_sort(s_band.data(), s_band.size(), segment_x_less);

    // Uncross neighbours that cross inside the band, and drop edges walked both ways.
    int k = 0;
    while (k < s_band.size() - 1)
    {
        fill_segment& a = s_band[k];
        fill_segment& b = s_band[k + 1];
        // The band is sorted by top x, so bottoms in the wrong order mean the two edges cross.
        if (a.m_end.m_x > b.m_end.m_x)
        {
            // The crossing lies nearer the narrower end. Close to the top, the edges trade places
            // with their styles and only the top x values stay: 0 to 10 and 1 to 5 become 0 to 5
            // and 1 to 10. Close to the bottom, swapping the bottom x values is enough.
            if (std::fabs(a.m_begin.m_x - b.m_begin.m_x) < std::fabs(a.m_end.m_x - b.m_end.m_x))
            {
                const fill_segment old_a = a;
                const fill_segment old_b = b;
                a = old_b;
                a.m_begin.m_x = old_a.m_begin.m_x;
                b = old_a;
                b.m_begin.m_x = old_b.m_begin.m_x;
            }
            else
            {
                std::swap(a.m_end.m_x, b.m_end.m_x);
            }
            ++k;
        }
        else if (a.m_begin.m_x == b.m_begin.m_x && a.m_end.m_x == b.m_end.m_x &&
                 a.m_left_style == b.m_right_style && a.m_right_style == b.m_left_style)
        {
            // The higher index goes first so that k still names the other edge of the pair.
            s_band.remove(k + 1);
            s_band.remove(k);
        }
        else
        {
            ++k;
        }
    }

    // The leftmost edge decides for the whole band which side's style fills the spans: the right
    // one if it has a right style but no left style, otherwise the left one.
    const bool use_right = s_band.size() > 0 && s_band[0].m_left_style == -1 && s_band[0].m_right_style >= 0;
    for (k = 0; k + 1 < s_band.size(); ++k)
    {
        const fill_segment& left = s_band[k];
        const int style = use_right ? left.m_right_style : left.m_left_style;
        if (style >= 0)
        {
            const fill_segment& right = s_band[k + 1];
            trapezoid tr;
            tr.m_y0 = left.m_begin.m_y;
            tr.m_y1 = left.m_end.m_y;
            tr.m_lx0 = left.m_begin.m_x;
            tr.m_lx1 = left.m_end.m_x;
            tr.m_rx0 = right.m_begin.m_x;
            tr.m_rx1 = right.m_end.m_x;
            s_accepter->accept_trapezoid(style, tr);
        }
    }
}

// For edges A from y 0 to 10 and B from 4 to 8, the bands are 0 to 4 with A, 4 to 8 with both, and
// 8 to 10 with A.
void output_current_segments()
{
    if (!s_shape_has_fill || s_accepter == nullptr)
    {
        return;
    }
    const int count = s_current_segments.size();
    sort_y(0, count);
    int i = 0;
    while (i < count)
    {
        const float y0 = s_current_segments[i].m_begin.m_y;
        int j = i + 1;
        while (j < count && !(s_current_segments[j].m_begin.m_y > y0))
        {
            ++j;
        }
        sort_y(i, j);
        // Another segment starts before the shortest one ends, so the band stops there. The next
        // pass finds equal tops and takes the newcomer into the group.
        if (j < count && s_current_segments[j].m_begin.m_y < s_current_segments[i].m_end.m_y)
        {
            peel_off_and_emit(i, j, y0, s_current_segments[j].m_begin.m_y);
            continue;
        }
        const float y1 = s_current_segments[i].m_end.m_y;
        peel_off_and_emit(i, j, y0, y1);
        if (!(y1 < s_current_segments[i].m_end.m_y))
        {
            // Steps over the segments that end at this band's bottom. Horizontal ones, which emit
            // nothing, are dropped here too.
            int next = i + 1;
            while (next < count && !(s_current_segments[next].m_end.m_y > y1))
            {
                ++next;
            }
            i = next;
        }
        // A segment not used up (only possible for values that do not compare, such as NaN)
        // must still make progress.
        else
        {
            ++i;
        }
    }
}

void flatten(float x0, float y0, float cx, float cy, float ax, float ay, int depth)
{
    const float mx = (x0 + ax) * 0.5f;
    const float my = (y0 + ay) * 0.5f;
    const float sx = (mx + cx) * 0.5f;
    const float sy = (my + cy) * 0.5f;
    // Compares the chord's midpoint with the curve's. From (0,0) by (10,20) to (20,0) the gap is
    // 10, then 2.5, then 0.625, so a tolerance of 1 gives four lines. The depth limit also ends
    // the recursion for NaN.
    if (std::fabs(mx - sx) + std::fabs(my - sy) < s_tolerance || depth >= MAX_CURVE_SUBDIVISION)
    {
        add_line_segment(ax, ay);
        return;
    }
    flatten(x0, y0, (x0 + cx) * 0.5f, (y0 + cy) * 0.5f, sx, sy, depth + 1);
    flatten(sx, sy, (cx + ax) * 0.5f, (cy + ay) * 0.5f, ax, ay, depth + 1);
}

} // namespace

void begin_shape(trapezoid_accepter* accepter, float curve_error_tolerance)
{
    s_current_segments.resize(0);
    s_current_path.resize(0);
    s_shape_has_fill = false;
    s_accepter = accepter;
    // Zero, negative and NaN tolerances become 1; with zero, each curve would be split down to the
    // depth limit.
    s_tolerance = curve_error_tolerance > 0.0f ? curve_error_tolerance : 1.0f;
    s_current_left_style = -1;
    s_current_right_style = -1;
    s_current_line_style = -1;
}

void begin_path(int left_style, int right_style, int line_style, float ax, float ay)
{
    s_current_left_style = left_style;
    s_current_right_style = right_style;
    s_current_line_style = line_style;
    s_last_point = point(ax, ay);
    // Only the strip starts afresh; the segments of earlier paths stay, since the shape is swept
    // as a whole.
    s_current_path.resize(0);
    s_current_path.push_back(s_last_point);
    if (left_style != -1 || right_style != -1)
    {
        s_shape_has_fill = true;
    }
}

void add_line_segment(float ax, float ay)
{
    fill_segment seg;
    seg.m_line_style = s_current_line_style;
    // An upward line is stored reversed, which exchanges its sides, so the styles are swapped as
    // well. The path below keeps the drawing order for the strip.
    if (ay < s_last_point.m_y)
    {
        seg.m_begin = point(ax, ay);
        seg.m_end = s_last_point;
        seg.m_left_style = s_current_right_style;
        seg.m_right_style = s_current_left_style;
    }
    else
    {
        seg.m_begin = s_last_point;
        seg.m_end = point(ax, ay);
        seg.m_left_style = s_current_left_style;
        seg.m_right_style = s_current_right_style;
    }
    s_current_segments.push_back(seg);
    s_last_point = point(ax, ay);
    s_current_path.push_back(s_last_point);
}

void add_curve_segment(float cx, float cy, float ax, float ay)
{
    if (cx == ax && cy == ay)
    {
        add_line_segment(ax, ay);
        return;
    }
    flatten(s_last_point.m_x, s_last_point.m_y, cx, cy, ax, ay, 0);
}

void end_path()
{
    if (s_current_line_style >= 0 && s_current_path.size() > 1 && s_accepter != nullptr)
    {
        // The points are cleared right after this call, so the pointer is good only while it runs.
        s_accepter->accept_line_strip(s_current_line_style, s_current_path.data(), s_current_path.size());
    }
    s_current_path.resize(0);
}

void end_shape()
{
    // Must come first, as it needs both the segments and the accepter that are cleared below.
    output_current_segments();
    s_current_segments.resize(0);
    s_current_segments.release_buffer();
    s_current_path.resize(0);
    s_current_path.release_buffer();
    s_band.release_buffer();
    s_sort_buffer.release_buffer();
    s_accepter = nullptr;
}

} // namespace tesselate
} // namespace flashrt
