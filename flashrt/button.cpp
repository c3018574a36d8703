/*
 * Parses Flash buttons from their tags and runs the placed ones. A loader fills a definition with
 * records (which character shows in which state) and actions (which transition or key runs them);
 * a later sound tag adds to the same definition. An instance builds a character for each record it
 * can resolve, keeping slot i of m_record_character matched to record i. Events reach on_event(),
 * which sets m_mouse_state and hands matching actions to the parent; is_active() reads that state
 * to decide what advances, draws and counts towards the bounds.
 */
#include "flashrt/button.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_definition.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/sound.h"
#include "flashrt/stream.h"

#include <cfloat>

namespace flashrt
{

namespace
{

/// The key code a button's key-press code stands for; 0 for codes that match no key.
int key_of_code(int k)
{
    if (k >= 32 && k <= 127)
    {
        return k;
    }
    switch (k)
    {
    case 1:
        return 37;
    case 2:
        return 39;
    case 3:
        return 36;
    case 4:
        return 35;
    case 5:
        return 45;
    case 6:
        return 46;
    case 8:
        return 8;
    case 13:
        return 13;
    case 14:
        return 38;
    case 15:
        return 40;
    case 16:
        return 34;
    case 17:
        return 33;
    case 18:
        return 9;
    default:
        return 0;
    }
}

// The caller owns the returned action, which owns the buffer pushed here. The condition word is
// kept whole because its upper bits hold the key code.
button_action* read_action(stream* in, int conditions)
{
    button_action* action = new (swf::MEMHINT_DEFAULT) button_action();
    action->m_conditions = conditions;
    action_buffer* buffer = new (swf::MEMHINT_DEFAULT) action_buffer();
    buffer->read(in);
    action->m_actions.push_back(buffer);
    return action;
}

} // namespace

// The colour transform, filters and blend mode are read just for tag 34; with tag 7 they keep
// their defaults, even if the flag bits for them are set.
bool button_record::read(stream* in, int tag_type, movie_definition_sub*)
{
    const int flags = in->read_u8();
    if (flags == 0)
    {
        return false;
    }
    m_up = (flags & 0x01) != 0;
    m_over = (flags & 0x02) != 0;
    m_down = (flags & 0x04) != 0;
    m_hit_test = (flags & 0x08) != 0;
    m_has_filter_list = (flags & 0x10) != 0;
    m_has_blend_mode = (flags & 0x20) != 0;
    m_character_id = in->read_u16();
    m_character_def = nullptr;
    m_button_layer = in->read_u16();
    m_button_matrix.read(in);
    if (tag_type == 34)
    {
        m_button_cxform.read_rgba(in);
        // The filter list comes before the blend mode, and both must be consumed in this order or
        // the next record starts at the wrong byte.
        if (m_has_filter_list)
        {
            read_filter_list(in, m_effect);
        }
        if (m_has_blend_mode)
        {
            m_blend_mode = in->read_u8();
        }
    }
    return true;
}

button_action::~button_action()
{
    for (int i = 0; i < m_actions.size(); ++i)
    {
        destruct(m_actions[i]);
    }
    m_actions.release_buffer();
}

void button_character_definition::sound_info::read(stream* in)
{
    // Two skipped bits and the six flags fill one byte. Taken from the high bit down, 0x05 means
    // loops and an in point.
    in->read_uint(2);
    m_stop_playback = in->read_bool();
    m_no_multiple = in->read_bool();
    m_has_envelope = in->read_bool();
    m_has_loops = in->read_bool();
    m_has_out_point = in->read_bool();
    m_has_in_point = in->read_bool();
    // The optional values follow in the reverse order of their flags: in point, out point, loops,
    // envelope. Swapping two blocks would misread the stream.
    if (m_has_in_point)
    {
        m_in_point = in->read_u32();
    }
    if (m_has_out_point)
    {
        m_out_point = in->read_u32();
    }
    if (m_has_loops)
    {
        m_loop_count = in->read_u16();
    }
    if (m_has_envelope)
    {
        const int count = in->read_u8();
        for (int i = 0; i < count && !in->is_at_end(); ++i)
        {
            sound_envelope e;
            e.m_mark44 = in->read_u32();
            e.m_level0 = in->read_u16();
            e.m_level1 = in->read_u16();
            m_envelopes.push_back(e);
        }
    }
}

button_character_definition::button_character_definition(player* owner) : character_def(owner) {}

button_character_definition::~button_character_definition()
{
    destruct(m_sound);
    m_sound = nullptr;
    for (int i = 0; i < m_button_actions.size(); ++i)
    {
        destruct(m_button_actions[i]);
    }
    m_button_actions.release_buffer();
    m_button_records.release_buffer();
}

void button_character_definition::read(stream* in, int tag_type, movie_definition_sub* m)
{
    if (tag_type == 7)
    {
        for (;;)
        {
            button_record record;
            if (!record.read(in, 7, m) || in->is_at_end())
            {
                break;
            }
            m_button_records.push_back(record);
        }
        // This tag carries one action list and no condition word, so the list is given the release
        // transition.
        m_button_actions.push_back(read_action(in, button_action::OVER_DOWN_TO_OVER_UP));
        return;
    }
    if (tag_type == 34)
    {
        m_menu = in->read_u8() != 0;
        const int action_offset = in->read_u16();
        // The offset counts from its own two-byte field, and p lies just after that field, hence
        // the p - 2 below. With the field at 100, p is 102 and an offset of 50 leads to 150.
        const int p = in->get_position();
        for (;;)
        {
            button_record record;
            if (!record.read(in, 34, m) || in->is_at_end())
            {
                break;
            }
            m_button_records.push_back(record);
        }
        if (action_offset == 0)
        {
            return;
        }
        const int tag_end = in->get_tag_end_position();
        const int target = p - 2 + action_offset;
        // A target behind the current position would parse record bytes as actions, and one past
        // the tag end would read foreign data. The records already read are kept.
        if (target < in->get_position() || target >= tag_end)
        {
            log_error("button_character_definition: action offset %d does not lead forward into the tag; "
                      "no actions\n",
                      action_offset);
            return;
        }
        in->set_position(target);
        for (;;)
        {
            const int size = in->read_u16();
            const int q = in->get_position();
            const int conditions = in->read_u16();
            // The block is read before its size is judged, because a size of 0 marks the last
            // block, not an empty one.
            m_button_actions.push_back(read_action(in, conditions));
            if (size == 0 || in->get_position() >= tag_end || in->is_at_end())
            {
                break;
            }
            // The size also counts from its own field: with that field at 200, q is 202 and a size
            // of 30 puts the next block at 230. Refusing a position behind the current one keeps a
            // bad size from making the loop repeat.
            const int next = q - 2 + size;
            if (next < in->get_position() || next >= tag_end)
            {
                log_error("button_character_definition: action size %d does not lead forward into the tag; "
                          "the actions end here\n",
                          size);
                break;
            }
            in->set_position(next);
        }
        return;
    }
    if (tag_type == 17)
    {
        if (m_sound == nullptr)
        {
            m_sound = new (swf::MEMHINT_DEFAULT) button_sound_def();
        }
        for (int i = 0; i < 4; ++i)
        {
            button_sound_info& info = m_sound->m_button_sounds[i];
            info.m_sound_id = in->read_u16();
            // An id of 0 is an empty slot with no style data after it; reading a style would eat
            // the next slot's id.
            if (info.m_sound_id != 0)
            {
                info.m_sam = m->get_sound_sample(info.m_sound_id);
                info.m_sound_style.read(in);
            }
        }
    }
}

character* button_character_definition::create_character_instance(character* parent, int id)
{
    return new (swf::MEMHINT_DEFAULT) button_character_instance(this, get_player(), parent, id);
}

button_character_instance::button_character_instance(button_character_definition* def, player* owner,
                                                     character* parent, int id)
    : character(owner, parent, id, KIND_BUTTON), m_def(def), m_mouse_state(UP)
{
    // Sized up front so that index i means the same record here and in the definition; skipped
    // records leave a null that later loops test for.
    m_record_character.resize(def->m_button_records.size());
    movie_definition* movie = parent != nullptr ? parent->get_movie_definition() : nullptr;
    movie_definition_sub* sub = movie != nullptr && movie->is(AS_MOVIE_DEFINITION_SUB)
                                    ? static_cast<movie_definition_sub*>(movie)
                                    : nullptr;
    for (int i = 0; i < def->m_button_records.size(); ++i)
    {
        button_record& record = def->m_button_records[i];
        if (record.m_character_def == nullptr && sub != nullptr)
        {
            record.m_character_def = sub->get_character_def(record.m_character_id);
        }
        if (record.m_character_def == nullptr)
        {
            // A record whose character cannot be resolved gets none and is skipped.
            continue;
        }
        // Must come before the creation: making a nested button runs this constructor again, so a
        // button that contains itself would recurse without end. m_def is already set, which lets
        // the check see this button's own definition.
        if (character_nesting_refused(this, record.m_character_def, record.m_character_id))
        {
            continue;
        }
        smart_ptr<character> ch = record.m_character_def->create_character_instance(this, id);
        if (ch == nullptr)
        {
            continue;
        }
        ch->set_matrix(record.m_button_matrix);
        ch->set_cxform(record.m_button_cxform);
        m_record_character[i] = ch;
    }
}

button_character_instance::~button_character_instance()
{
    m_record_character.release_buffer();
    m_def = nullptr;
}

bool button_character_instance::is_active(int i) const
{
    const button_record& record = m_def->m_button_records[i];
    switch (m_mouse_state)
    {
    case UP:
        return record.m_up;
    case DOWN:
        return record.m_down;
    case OVER:
        return record.m_over;
    default:
        return false;
    }
}

void button_character_instance::advance(float dt)
{
    do_mouse_drag();
    for (int i = 0; i < m_record_character.size(); ++i)
    {
        character* ch = m_record_character[i].get_ptr();
        if (ch == nullptr)
        {
            continue;
        }
        if (is_active(i))
        {
            ch->advance(dt);
        }
        else
        {
            ch->this_alive();
        }
    }
}

// Tests hit records against their definitions, whatever state is shown, and answers with the
// button itself, not the character under the point. The point goes through two inverses: with the
// button moved by 100 and the record by 20, an x of 130 becomes 30, then 10.
character* button_character_instance::get_topmost_mouse_entity(float x, float y)
{
    if (!m_visible)
    {
        return nullptr;
    }
    point local;
    get_matrix().transform_by_inverse(&local, point(x, y));
    for (int i = 0; i < m_def->m_button_records.size(); ++i)
    {
        const button_record& record = m_def->m_button_records[i];
        if (!record.m_hit_test || record.m_character_id < 0 || record.m_character_def == nullptr)
        {
            continue;
        }
        point sub;
        record.m_button_matrix.transform_by_inverse(&sub, local);
        if (record.m_character_def->point_test_local(sub.m_x, sub.m_y))
        {
            return this;
        }
    }
    return nullptr;
}

void button_character_instance::execute_frame_tags(int frame, bool state_only)
{
    // Running frame tags may release the button; this reference keeps m_record_character valid
    // until the loop is done.
    smart_ptr<button_character_instance> hold(this);
    for (int i = 0; i < m_record_character.size(); ++i)
    {
        if (character* ch = m_record_character[i].get_ptr())
        {
            ch->execute_frame_tags(frame, state_only);
        }
    }
}

void button_character_instance::display()
{
    // A button moved or tinted by itself (a move tag, `_x`) brings its records along: they keep
    // their own dirty flags only, so without this they would draw where the button was.
    if (m_world_matrix_dirty)
    {
        get_world_matrix();
    }
    if (m_world_cxform_dirty)
    {
        get_world_cxform();
    }
    for (int i = 0; i < m_record_character.size(); ++i)
    {
        character* ch = m_record_character[i].get_ptr();
        if (ch != nullptr && is_active(i))
        {
            ch->display();
        }
    }
    if (has_display_callback())
    {
        do_display_callback();
    }
}

// The base call comes first because a child builds its world matrix from its parent's
// m_world_matrix. Inactive records are updated as well, so a later state change does not show them
// at an old position.
void button_character_instance::update_world_matrix()
{
    character::update_world_matrix();
    for (int i = 0; i < m_record_character.size(); ++i)
    {
        if (character* ch = m_record_character[i].get_ptr())
        {
            ch->update_world_matrix();
        }
    }
}

void button_character_instance::update_world_cxform()
{
    character::update_world_cxform();
    for (int i = 0; i < m_record_character.size(); ++i)
    {
        if (character* ch = m_record_character[i].get_ptr())
        {
            ch->update_world_cxform();
        }
    }
}

void button_character_instance::get_bound(rect* bound)
{
    if (m_def->m_button_records.size() == 0)
    {
        return;
    }
    *bound = rect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    // The inverted start values let the first box replace them: 10..50 gives 10..50, and a second
    // box of -5..30 widens the result to -5..50.
    for (int i = 0; i < m_record_character.size(); ++i)
    {
        character* ch = m_record_character[i].get_ptr();
        if (ch == nullptr || !is_active(i))
        {
            continue;
        }
        rect r;
        ch->get_bound(&r);
        // The child's get_bound() works in the button's space, so the button's own matrix is still
        // needed to reach the parent's.
        get_matrix().transform(&r);
        bound->m_x_min = r.m_x_min < bound->m_x_min ? r.m_x_min : bound->m_x_min;
        bound->m_x_max = r.m_x_max > bound->m_x_max ? r.m_x_max : bound->m_x_max;
        bound->m_y_min = r.m_y_min < bound->m_y_min ? r.m_y_min : bound->m_y_min;
        bound->m_y_max = r.m_y_max > bound->m_y_max ? r.m_y_max : bound->m_y_max;
    }
}

bool button_character_instance::has_keypress_event()
{
    for (int i = 0; i < m_def->m_button_actions.size(); ++i)
    {
        if (m_def->m_button_actions[i]->get_key_code() != 0)
        {
            return true;
        }
    }
    return false;
}

// Returns true when at least one action list went to the parent. The state changes first, even
// when no action matches, so the button's look follows the mouse without scripts.
bool button_character_instance::on_event(const event_id& id)
{
    // Actions can remove this button from its parent, so the button, parent and definition are
    // held until the loop ends.
    smart_ptr<button_character_instance> hold(this);
    smart_ptr<character> parent = get_parent();
    smart_ptr<button_character_definition> def = m_def;
    if (parent == nullptr)
    {
        return false;
    }
    int condition = 0;
    switch (id.m_id)
    {
    case event_id::PRESS:
        m_mouse_state = DOWN;
        condition = button_action::OVER_UP_TO_OVER_DOWN;
        break;
    case event_id::RELEASE:
        m_mouse_state = OVER;
        condition = button_action::OVER_DOWN_TO_OVER_UP;
        break;
    case event_id::RELEASE_OUTSIDE:
        m_mouse_state = UP;
        condition = button_action::OUT_DOWN_TO_IDLE;
        break;
    case event_id::ROLL_OVER:
        m_mouse_state = OVER;
        condition = button_action::IDLE_TO_OVER_UP;
        break;
    case event_id::ROLL_OUT:
        m_mouse_state = UP;
        condition = button_action::OVER_UP_TO_IDLE;
        break;
    case event_id::DRAG_OVER:
        m_mouse_state = DOWN;
        condition = button_action::OUT_DOWN_TO_OVER_DOWN;
        break;
    case event_id::DRAG_OUT:
        // A pressed button shows its over records while the pointer is dragged off it; UP follows
        // on RELEASE_OUTSIDE.
        m_mouse_state = OVER;
        condition = button_action::OVER_DOWN_TO_OUT_DOWN;
        break;
    case event_id::KEY_PRESS:
        break;
    default:
        return false;
    }
    bool handed = false;
    for (int i = 0; i < def->m_button_actions.size(); ++i)
    {
        const button_action* action = def->m_button_actions[i];
        bool matches = false;
        if (id.m_id == event_id::KEY_PRESS)
        {
            // Bits 9 to 15 of the condition word hold the code: 65 << 9 is 33280, which yields key
            // 65. Rejecting 0 keeps actions without a usable key from matching.
            const int key = key_of_code(action->get_key_code());
            matches = key != 0 && key == id.m_key_code && id.m_args == nullptr;
        }
        else
        {
            // One list may serve several transitions: conditions 0x0C run it on press (0x04) and
            // on release (0x08).
            matches = (action->m_conditions & condition) != 0;
        }
        if (matches)
        {
            parent->do_actions(action->m_actions);
            handed = true;
        }
    }
    return handed;
}

void button_character_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    button_character_definition* def =
        new (swf::MEMHINT_DEFAULT) button_character_definition(m->get_player());
    smart_ptr<button_character_definition> hold(def);
    def->read(in, tag_type, m);
    m->add_character(id, def);
}

// The button must have been added by its own tag already, as the id is looked up at once. Passing
// 17 on selects the sound branch of read().
void button_sound_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    character_def* def = m->get_character_def(id);
    // Only a button definition reads the rest; any other id drops the tag.
    if (def == nullptr || !def->is(AS_BUTTON_DEFINITION))
    {
        return;
    }
    static_cast<button_character_definition*>(def)->read(in, 17, m);
}

} // namespace flashrt
