/*
 * Hands out display instances and takes them back through three pools, one for each kind that can
 * be reused. notify_unused_instance strips an instance and leaves it in its pool with a strong
 * reference; the create methods take the last one, give it a definition, recycle it and see that
 * the heap holds it again. The host's mouse rule for display objects is also kept here, one for
 * the whole process.
 */
#include "flashrt/character_def.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/generic_character.h"
#include "flashrt/movie_definition.h"
#include "flashrt/sprite_instance.h"

namespace flashrt
{

namespace
{

mouse_event_rule_callback s_mouse_event_rule = nullptr;

} // namespace

void register_sprite_can_handle_mouse_event_callback(mouse_event_rule_callback rule)
{
    s_mouse_event_rule = rule;
}

mouse_event_rule_callback get_sprite_can_handle_mouse_event_callback()
{
    return s_mouse_event_rule;
}

bool sprite_can_handle_mouse_event(character* ch)
{
    // Without a rule, or for a null object, the answer is false and the host is not called.
    return s_mouse_event_rule != nullptr && ch != nullptr && s_mouse_event_rule(ch);
}

sprite_instance* player::create_sprite_instance(movie_definition_sub* def, root* r, character* parent, int id)
{
    if (m_sprite_pool.size() == 0)
    {
        return new (swf::MEMHINT_DEFAULT) sprite_instance(this, def, r, parent, id);
    }
    // The local reference keeps the clip alive between leaving the pool and entering the heap.
    smart_ptr<character> pooled = m_sprite_pool.back();
    m_sprite_pool.pop_back();
    sprite_instance* clip = static_cast<sprite_instance*>(pooled.get_ptr());
    clip->set_root(r);
    if (clip->get_definition() != def)
    {
        clip->set_definition(def);
    }
    clip->recycle(parent, id);
    // Only the pool's reference is left: the heap takes the clip in again.
    if (clip->get_ref_count() == 1 && !clip->is_in_heap())
    {
        add_to_heap(clip);
    }
    // A collection running before the next marking must not take it.
    clip->set_gc_mark(m_gc_pass);
    // The heap or another holder keeps the clip once the local reference goes.
    pooled = nullptr;
    return clip;
}

character* player::create_generic_character(character_def* def, character* parent, int id)
{
    if (m_character_pool.size() == 0)
    {
        character* ch = new (swf::MEMHINT_DEFAULT) generic_character(def, this, parent, id);
        ch->set_needs_advance(false);
        return ch;
    }
    smart_ptr<character> pooled = m_character_pool.back();
    m_character_pool.pop_back();
    generic_character* ch = static_cast<generic_character*>(pooled.get_ptr());
    // Set without a comparison, because pooling left the definition null.
    ch->set_definition(def);
    ch->recycle(parent, id);
    ch->set_needs_advance(false);
    // An instance pooled and reused between two collections may still be in the heap, and adding
    // it again would give it a second entry.
    if (ch->get_ref_count() == 1 && !ch->is_in_heap())
    {
        add_to_heap(ch);
    }
    ch->set_gc_mark(m_gc_pass);
    pooled = nullptr;
    return ch;
}

edit_text_character* player::create_edit_text_character(edit_text_character_def* def, character* parent,
                                                        int id)
{
    if (m_edit_text_pool.size() == 0)
    {
        return new (swf::MEMHINT_DEFAULT) edit_text_character(this, parent, def, id);
    }
    smart_ptr<character> pooled = m_edit_text_pool.back();
    m_edit_text_pool.pop_back();
    edit_text_character* field = static_cast<edit_text_character*>(pooled.get_ptr());
    if (field->get_definition() != def)
    {
        field->set_definition(def);
    }
    field->recycle(parent, id);
    if (field->get_ref_count() == 1 && !field->is_in_heap())
    {
        add_to_heap(field);
    }
    // Counts the field as marked in the current pass, as for the clips above.
    field->set_gc_mark(m_gc_pass);
    pooled = nullptr;
    return field;
}

void player::notify_unused_instance(character* ch)
{
    if (ch == nullptr)
    {
        return;
    }
    // Every weak link to an instance that left its list reads dead from now on, whatever its kind:
    // listener entries and the parent links of its former children must not reach it again.
    ch->detach_weak_proxy();
    array<smart_ptr<character>>* pool = nullptr;
    if (ch->get_kind() == character::KIND_SPRITE && ch->is(AS_SPRITE))
    {
        pool = &m_sprite_pool;
    }
    else if (ch->get_kind() == character::KIND_GENERIC && ch->is(AS_GENERIC_CHARACTER))
    {
        static_cast<generic_character*>(ch)->set_definition(nullptr);
        pool = &m_character_pool;
    }
    else if (ch->get_kind() == character::KIND_EDIT_TEXT && ch->is(AS_EDIT_TEXT))
    {
        static_cast<edit_text_character*>(ch)->set_text_value(rt_string(), false);
        pool = &m_edit_text_pool;
    }
    if (pool == nullptr)
    {
        // Other kinds lose their weak links but keep their members and references.
        return;
    }
    m_has_unused_instances = true;
    // The pool takes its reference before the members and references are dropped, since one of
    // those may lead back to the instance and be the last other thing that keeps it alive.
    pool->push_back(smart_ptr<character>(ch));
    ch->drop_members();
    as_object_set visited;
    ch->clear_refs(&visited, ch);
}

} // namespace flashrt
