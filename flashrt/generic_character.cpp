/*
 * Draws and hit-tests through the definition it holds. display refreshes stale world transforms
 * before the definition draws; without a definition nothing is drawn or hit, but the display
 * callback still runs.
 */
#include "flashrt/generic_character.h"

#include "flashrt/point.h"

namespace flashrt
{

generic_character::generic_character(character_def* def, player* owner, character* parent, int id)
    : character(owner, parent, id, KIND_GENERIC), m_def(def)
{
}

generic_character::~generic_character() = default;

void generic_character::display()
{
    if (m_world_matrix_dirty)
    {
        get_world_matrix();
    }
    if (m_world_cxform_dirty)
    {
        get_world_cxform();
    }
    if (m_def != nullptr)
    {
        m_def->display(this);
    }
    if (has_display_callback())
    {
        do_display_callback();
    }
}

character* generic_character::get_topmost_mouse_entity(float x, float y)
{
    // The inverse matrix takes the point into local space, where the definition tests it.
    matrix inverse;
    inverse.set_inverse(get_matrix());
    point local;
    inverse.transform(&local, point(x, y));
    return m_def != nullptr && m_def->point_test_local(local.m_x, local.m_y) ? this : nullptr;
}

} // namespace flashrt
