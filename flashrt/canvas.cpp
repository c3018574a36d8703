/*
 * Records pen commands as paths of edges in the inherited shape arrays. Moving the pen elsewhere
 * or setting a style starts a path through add_path(), while lines and curves append edges to the
 * path at m_current_path, opening one if none is current. Ending a fill closes its path, and the
 * cached meshes are flushed so that they get rebuilt.
 */
#include "flashrt/canvas.h"

namespace flashrt
{

canvas::canvas(player* owner)
    : shape_character_def(owner), m_current_x(0.0f), m_current_y(0.0f), m_current_fill(0), m_current_line(0),
      m_current_path(-1)
{
}

canvas::~canvas() = default;

void canvas::close_path(int index)
{
    if (index < 0 || index >= m_paths.size())
    {
        return;
    }
    path& p = m_paths[index];
    if (p.m_edges.size() == 0)
    {
        return;
    }
    const edge& last = p.m_edges.back();
    if (last.m_ax != p.m_ax || last.m_ay != p.m_ay)
    {
        p.m_edges.push_back(edge(p.m_ax, p.m_ay, p.m_ax, p.m_ay));
    }
}

void canvas::add_path(bool new_shape)
{
    if (m_current_path >= 0 && m_current_fill != 0)
    {
        close_path(m_current_path);
    }
    // Takes the pen and styles as they stand now, so callers set them before calling.
    path p(m_current_x, m_current_y, m_current_fill, 0, m_current_line);
    p.m_new_shape = new_shape;
    m_paths.push_back(p);
    m_current_path = m_paths.size() - 1;
    flush_cache();
}

void canvas::move_to(float x, float y)
{
    if (x == m_current_x && y == m_current_y)
    {
        return;
    }
    m_current_x = x;
    m_current_y = y;
    add_path(false);
}

void canvas::line_to(float x, float y)
{
    // The new path must start at the old pen position, so this comes before the pen is updated.
    if (m_current_path < 0)
    {
        add_path(true);
    }
    m_current_x = x;
    m_current_y = y;
    m_paths[m_current_path].m_edges.push_back(edge(x, y, x, y));
    flush_cache();
}

void canvas::curve_to(float cx, float cy, float ax, float ay)
{
    if (m_current_path < 0)
    {
        add_path(true);
    }
    m_current_x = ax;
    m_current_y = ay;
    m_paths[m_current_path].m_edges.push_back(edge(cx, cy, ax, ay));
    flush_cache();
}

void canvas::begin_fill(const rgba& color)
{
    fill_style style;
    style.m_color = color;
    m_fill_styles.push_back(style);
    // Style numbers start at 1, with 0 for no fill: the first style pushed gets 1.
    m_current_fill = m_fill_styles.size();
    add_path(true);
}

void canvas::end_fill()
{
    close_path(m_current_path);
    // With -1 here, the next line or curve opens a path of its own.
    m_current_path = -1;
    m_current_fill = 0;
    // The closing edge changes the geometry: drop the meshes so that it shows at once.
    flush_cache();
}

void canvas::set_line_style(std::uint16_t width, const rgba& color)
{
    line_style style;
    style.m_width = width;
    style.m_color = color;
    m_line_styles.push_back(style);
    m_current_line = m_line_styles.size();
    add_path(false);
}

void canvas::copy_from(const canvas& other)
{
    shape_character_def::operator=(other);
    m_current_x = other.m_current_x;
    m_current_y = other.m_current_y;
    m_current_fill = other.m_current_fill;
    m_current_line = other.m_current_line;
    m_current_path = other.m_current_path;
    flush_cache();
}

} // namespace flashrt
