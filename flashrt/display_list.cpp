/*
 * Keeps a clip's children in an array sorted by depth, finds them by binary search, and advances,
 * constructs and draws them. Children enter through add_display_object and leave through remove,
 * which runs script events; since these can change the same list, positions are looked up again
 * afterwards and children are held by counted references. The name index m_names is edited
 * alongside the array and refers to children by plain pointer. Advancing and constructing work on
 * a copy pushed onto a stack shared through the player, while drawing walks the live array and
 * tracks one clip-depth mask.
 */
#include "flashrt/display_list.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/member_layout.h"
#include "flashrt/render_handler.h"
#include "flashrt/root.h"

#include <cstdio>

namespace flashrt
{

namespace
{

/// Starts loading the first bytes of a child (its flags, depth and transform pointers).
inline void prefetch(const character* ch)
{
    // Covers offsets 0, 64 and 128, three lines where a cache line is 64 bytes. A prefetch is only
    // a hint and reads nothing into the program, so it changes timing and not results.
    const char* p = reinterpret_cast<const char*>(ch);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
}

/// A remembered transform of the child being replaced: a copy when it lived in the child's own
/// block, else the shared pointer.
template <class T>
struct remembered
{
    // Meaningful only while m_is_copy is false; when a copy was taken it stays null.
    const T* m_pointer = nullptr;
    T m_copy;
    bool m_is_copy = false;
};

// Compares addresses to learn where the transform lives. One inside the child's own block must be
// copied, because that block need not outlive the replacement. Without an own block `own` is null,
// and the null test on `pointer` keeps two nulls from counting as a match.
template <class T>
void remember(remembered<T>* out, const T* pointer, const T* own)
{
    if (pointer != nullptr && pointer == own)
    {
        out->m_copy = *pointer;
        out->m_is_copy = true;
    }
    else
    {
        out->m_pointer = pointer;
    }
}

} // namespace

// The index goes first, as its values are plain pointers that would dangle once the children are
// released. With m_names null, a look-up by name that arrives during the release answers null.
display_list::~display_list()
{
    destruct(m_names);
    m_names = nullptr;
    m_display_object_array.release_buffer();
}

// An index outside the list, negative ones included, answers null instead of reading past the
// array.
character* display_list::get_character(int index) const
{
    return index >= 0 && index < m_display_object_array.size()
               ? m_display_object_array[index].m_character.get_ptr()
               : nullptr;
}

// Relies on depths never decreasing along the array. With depths 1, 3, 3, 7 it answers 1 for depth
// 3, 3 for depth 4, and 4 (the size) for depth 9, so a caller must test both for the end and for
// an equal depth before using the position.
int display_list::find_display_index(int depth) const
{
    int lo = 0;
    int hi = m_display_object_array.size();
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (m_display_object_array[mid].m_character->get_depth() < depth)
        {
            lo = mid + 1;
        }
        else
        {
            // The middle child may itself be the answer, so it stays inside the range; this is
            // what leads to the first of several equal depths.
            hi = mid;
        }
    }
    return lo;
}

// Searches by identity and not by depth, so it still finds a child whose stored depth no longer
// fits its place, as happens in remove after the depth is set to 0.
int display_list::find_character(const character* ch) const
{
    for (int i = 0; i < m_display_object_array.size(); ++i)
    {
        if (m_display_object_array[i].m_character.get_ptr() == ch)
        {
            return i;
        }
    }
    return -1;
}

// With `replace`, one child at that depth is removed first: the front one, which is the one
// inserted last. Without it the newcomer joins the children already at that depth.
void display_list::add_display_object(character* ch, int depth, bool replace, const cxform* cx,
                                      const matrix* mat, const effect* eff, float ratio,
                                      std::uint16_t clip_depth)
{
    int pos = find_display_index(depth);
    if (replace && pos < m_display_object_array.size() &&
        m_display_object_array[pos].m_character->get_depth() == depth)
    {
        remove(pos);
        // The removal ran script events that may have added or dropped children, so the earlier
        // position can no longer be used.
        pos = find_display_index(depth);
    }
    ch->set_depth(static_cast<std::uint16_t>(depth));
    // Keeps the child alive to the end of this method, even if something its first frame triggers
    // takes it off the list.
    smart_ptr<character> hold(ch);
    // A null transform means the identity here. replace_display_object depends on this call coming
    // first and afterwards puts the old child's transform in place of the identity.
    ch->point_at_cxform(cx != nullptr ? cx : &cxform::identity);
    ch->point_at_matrix(mat != nullptr ? mat : &matrix::identity);
    ch->point_at_effect(eff != nullptr ? eff : &effect::identity);
    ch->set_ratio(ratio);
    ch->set_clip_depth(clip_depth);

    display_object_info info;
    info.m_character = ch;
    // Inserting at the first position not below the depth keeps the array sorted. Among equal
    // depths the newcomer stands in front and is therefore drawn before the others.
    m_display_object_array.insert(pos, info);

    const rt_string& name = ch->get_name();
    if (name.length() > 0)
    {
        if (m_names == nullptr)
        {
            m_names = new (swf::MEMHINT_DEFAULT) name_index();
        }
        // The first child to claim a name keeps the entry; a later one with the same name is
        // listed but not indexed. Unnamed children never get here.
        if (!m_names->get(stringi_pointer(&name), nullptr))
        {
            m_names->add(stringi_pointer(&name), ch);
            // Adding or removing an index entry is followed by this call throughout the list's
            // methods; a new path that edits m_names needs it too.
            member_layout::changed();
        }
    }
    // Runs only after the child is listed and indexed, so that whatever its first frame triggers
    // can already find it by depth or name.
    ch->execute_frame_tags(0, false);
    if (ch->has_keypress_event())
    {
        if (root* r = ch->get_root())
        {
            r->add_keypress_listener(ch);
        }
    }
}

// Puts `ch` at the depth and lets it take over each transform that the caller left null from the
// child now at that position. The old transforms are read before add_display_object runs, since
// that call removes the old child and may release it.
void display_list::replace_display_object(character* ch, int depth, const cxform* cx, const matrix* mat,
                                          const effect* eff, float ratio, std::uint16_t clip_depth)
{
    const int pos = find_display_index(depth);
    // Nothing stands at or above this depth, so there is no transform to take over and a plain add
    // is enough.
    if (m_display_object_array.size() == 0 || pos >= m_display_object_array.size())
    {
        add_display_object(ch, depth, true, cx, mat, eff, ratio, clip_depth);
        return;
    }
    character* old = m_display_object_array[pos].m_character.get_ptr();
    const character::custom* own = old->get_custom();
    remembered<cxform> old_cx;
    remembered<matrix> old_mat;
    remembered<effect> old_eff;
    remember(&old_cx, old->get_cxform_pointer(), own != nullptr ? &own->m_cxform : nullptr);
    remember(&old_mat, old->get_matrix_pointer(), own != nullptr ? &own->m_matrix : nullptr);
    remember(&old_eff, old->get_effect_pointer(), own != nullptr ? &own->m_effect : nullptr);

    // The add can end with the child off the list again, and the transform calls below still touch
    // it.
    smart_ptr<character> hold(ch);
    add_display_object(ch, depth, true, cx, mat, eff, ratio, clip_depth);
    // The three transforms are taken over independently: a call with a new matrix but null colour
    // and effect changes only the matrix. A remembered copy is stored in the new child, while a
    // shared pointer is simply pointed at again.
    if (cx == nullptr)
    {
        if (old_cx.m_is_copy)
        {
            ch->set_cxform(old_cx.m_copy);
        }
        else
        {
            ch->point_at_cxform(old_cx.m_pointer);
        }
    }
    if (mat == nullptr)
    {
        if (old_mat.m_is_copy)
        {
            ch->set_matrix(old_mat.m_copy);
        }
        else
        {
            ch->point_at_matrix(old_mat.m_pointer);
        }
    }
    if (eff == nullptr)
    {
        if (old_eff.m_is_copy)
        {
            ch->set_effect(old_eff.m_copy);
        }
        else
        {
            ch->point_at_effect(old_eff.m_pointer);
        }
    }
}

// A null transform leaves the child's present one alone, unlike in add_display_object, where null
// means the identity. The ratio is set on each successful move, and the clip depth is ignored.
// When several children share the depth, only the front one moves.
void display_list::move_display_object(int depth, const cxform* cx, const matrix* mat, const effect* eff,
                                       float ratio, std::uint16_t /*clip_depth*/)
{
    if (m_display_object_array.size() == 0)
    {
        log_error("error: move_display_object() -- no objects on display list\n");
        return;
    }
    character* ch = get_character_at_depth(depth);
    if (ch == nullptr)
    {
        log_error("error: move_display_object() -- no object at depth %d\n", depth);
        return;
    }
    // A child that refuses animation moves keeps its ratio as well as its transforms.
    if (!ch->get_accept_anim_moves())
    {
        return;
    }
    if (cx != nullptr)
    {
        ch->point_at_cxform(cx);
    }
    if (mat != nullptr)
    {
        ch->point_at_matrix(mat);
    }
    if (eff != nullptr)
    {
        ch->point_at_effect(eff);
    }
    ch->set_ratio(ratio);
}

void display_list::remove(int index)
{
    if (index < 0 || index >= m_display_object_array.size())
    {
        return;
    }
    // This reference keeps the child alive through its own events and past its removal from the
    // array, up to the pooling test at the end.
    smart_ptr<character> ch = m_display_object_array[index].m_character;
    // A handler that removes the child again while its removal runs (an "onUnload" that removes
    // its own clip) is ignored: the removal under way finishes it.
    for (int i = 0; i < m_removing.size(); ++i)
    {
        if (m_removing[i] == ch.get_ptr())
        {
            return;
        }
    }
    m_removing.push_back(ch.get_ptr());
    // The child's own list is emptied before its events run, so the unload events of its children
    // come before its own.
    ch->clear_display_objects();
    ch->on_event(event_id(event_id::KILLFOCUS));
    ch->on_event(event_id(event_id::UNLOAD));
    // Searched from the back because removals started inside the handlers push and drop their own
    // entries, which normally leaves this one last.
    for (int i = m_removing.size() - 1; i >= 0; --i)
    {
        if (m_removing[i] == ch.get_ptr())
        {
            m_removing.remove(i);
            break;
        }
    }
    // From here until the array entry goes, this child breaks the order by depth, so nothing in
    // between may rely on the binary search.
    ch->set_depth(0);
    if (root* r = ch->get_root())
    {
        r->remove_keypress_listener(ch.get_ptr());
    }
    if (m_names != nullptr)
    {
        m_names->remove(stringi_pointer(&ch->get_name()));
        member_layout::changed();
    }
    // The events may have changed the list: find the child again.
    const int pos = m_display_object_array.size() > index &&
                            m_display_object_array[index].m_character.get_ptr() == ch.get_ptr()
                        ? index
                        : find_character(ch.get_ptr());
    if (pos < 0)
    {
        // An event handler removed it already (and dealt with pooling).
        return;
    }
    m_display_object_array.remove(pos);
    // Pooled only when nothing but this temporary reference, the player's heap and the child's own
    // environment holds it: a clip a script still holds is never made new under it.
    player* owner = ch->get_player();
    // Counts the references that do not stand for a script's hold. A child in the heap whose
    // environment targets it gives 1 + 1 + 1 = 3; one script variable on top makes 4, and the
    // child is not offered for reuse. The count is only right after the array has dropped its own
    // reference.
    int expected = 1;
    if (ch->is_in_heap())
    {
        ++expected;
    }
    as_environment* env = ch->peek_environment();
    if (env != nullptr && env->get_target_object() == ch.get_ptr())
    {
        ++expected;
    }
    if (owner != nullptr && ch->get_ref_count() <= expected)
    {
        owner->notify_unused_instance(ch.get_ptr());
    }
}

// An id of -1 accepts any child and takes the front one at that depth. An empty depth is passed
// over silently, while an id that matches none of the children there is logged and nothing is
// removed.
void display_list::remove_display_object(int depth, int id)
{
    if (m_display_object_array.size() == 0)
    {
        return;
    }
    int pos = find_display_index(depth);
    if (pos >= m_display_object_array.size() || m_display_object_array[pos].m_character->get_depth() != depth)
    {
        return;
    }
    if (id != -1)
    {
        // Walks the run of equal depths only. With ids 12 and 7 both at depth 5, asking for 7
        // steps over the first and stops at the second.
        while (pos < m_display_object_array.size() &&
               m_display_object_array[pos].m_character->get_depth() == depth &&
               m_display_object_array[pos].m_character->get_id() != id)
        {
            ++pos;
        }
        if (pos >= m_display_object_array.size() ||
            m_display_object_array[pos].m_character->get_depth() != depth)
        {
            log_error("remove_display_object: no character at depth %d with id %d\n", depth, id);
            return;
        }
    }
    remove(pos);
}

void display_list::remove_display_object(character* ch)
{
    const int pos = find_character(ch);
    if (pos >= 0)
    {
        remove(pos);
    }
}

void display_list::clear()
{
    while (m_display_object_array.size() > 0)
    {
        // The size also stays the same when the front child's removal is already under way, as
        // when its unload handler clears this list: remove ignores the second request, and the
        // comparison below ends the loop.
        const int before = m_display_object_array.size();
        remove(0);
        if (m_display_object_array.size() >= before)
        {
            // An event handler put a child back in front: stop instead of looping for ever.
            break;
        }
    }
}

void display_list::clear_unaffected(const array<int>& depths)
{
    int i = 0;
    // Bounds the number of steps, because a removal that is ignored or answered by a handler
    // adding children leaves `i` where it is. Ten children allow 36 steps.
    int guard = m_display_object_array.size() * 2 + 16;
    while (i < m_display_object_array.size() && guard-- > 0)
    {
        const int depth = m_display_object_array[i].m_character->get_depth();
        bool keep = false;
        for (int k = 0; k < depths.size(); ++k)
        {
            if (depths[k] == depth)
            {
                keep = true;
                break;
            }
        }
        if (keep)
        {
            ++i;
        }
        else
        {
            // `i` stays put, since the next child slides into the freed position.
            remove(i);
        }
    }
}

// Moves the child within the array without events and without touching the name index, so to
// scripts it never leaves the list. A child that is not listed keeps its depth.
void display_list::change_character_depth(character* ch, int depth)
{
    const int pos = find_character(ch);
    if (pos < 0)
    {
        return;
    }
    // The array may own the last reference, which goes away between the removal and the insertion
    // below.
    smart_ptr<character> hold(ch);
    ch->set_depth(static_cast<std::uint16_t>(depth));
    // The entry must go before the new position is searched: with its new depth at the old place
    // the array would not be sorted.
    m_display_object_array.remove(pos);
    display_object_info info;
    info.m_character = ch;
    m_display_object_array.insert(find_display_index(depth), info);
}

// Exchanges only the two array slots and leaves the depths stored in the children as they are. The
// binary search stays valid only if those depths are exchanged as well. Nothing happens unless
// both children are listed.
void display_list::swap_characters(character* a, character* b)
{
    if (a == b)
    {
        return;
    }
    const int ia = find_character(a);
    const int ib = find_character(b);
    if (ia < 0 || ib < 0)
    {
        return;
    }
    smart_ptr<character> hold = m_display_object_array[ia].m_character;
    m_display_object_array[ia].m_character = m_display_object_array[ib].m_character;
    m_display_object_array[ib].m_character = hold;
}

character* display_list::get_character_at_depth(int depth)
{
    const int pos = get_display_index(depth);
    return pos >= 0 ? m_display_object_array[pos].m_character.get_ptr() : nullptr;
}

// Turns the insertion position into an exact match: -1 when no child has precisely this depth, the
// front child when several do.
int display_list::get_display_index(int depth) const
{
    const int pos = find_display_index(depth);
    if (pos < m_display_object_array.size() && m_display_object_array[pos].m_character->get_depth() == depth)
    {
        return pos;
    }
    return -1;
}

// Starting from 16383 makes 16384 the smallest answer, even for an empty list. With depths 3 and
// 20000 the answer is 20001.
int display_list::get_highest_depth() const
{
    int highest = 16383;
    for (int i = 0; i < m_display_object_array.size(); ++i)
    {
        const int depth = m_display_object_array[i].m_character->get_depth();
        if (depth > highest)
        {
            highest = depth;
        }
    }
    return highest + 1;
}

// Scans the children instead of the index, so the first match in depth order is returned whichever
// child of that name the index holds.
character* display_list::get_character_by_name(const rt_string& name)
{
    for (int i = 0; i < m_display_object_array.size(); ++i)
    {
        character* ch = m_display_object_array[i].m_character.get_ptr();
        if (ch->get_name() == name)
        {
            return ch;
        }
    }
    return nullptr;
}

character* display_list::find_indexed_name(const rt_stringi& name)
{
    character* found = nullptr;
    return m_names->get(stringi_pointer(&name), &found) ? found : nullptr;
}

// Drops the entry only when it belongs to this child; if another child of the same name owns it,
// that one stays reachable.
void display_list::unindex_name(character* ch)
{
    if (m_names == nullptr || find_character(ch) < 0)
    {
        return;
    }
    character* indexed = nullptr;
    if (m_names->get(stringi_pointer(&ch->get_name()), &indexed) && indexed == ch)
    {
        m_names->remove(stringi_pointer(&ch->get_name()));
        member_layout::changed();
    }
}

// An entry that exists already is left to its owner, as in add_display_object. Children without a
// name or not on this list are not indexed.
void display_list::index_name(character* ch)
{
    const rt_string& name = ch->get_name();
    if (name.length() == 0 || find_character(ch) < 0)
    {
        return;
    }
    if (m_names == nullptr)
    {
        m_names = new (swf::MEMHINT_DEFAULT) name_index();
    }
    if (!m_names->get(stringi_pointer(&name), nullptr))
    {
        m_names->add(stringi_pointer(&name), ch);
        member_layout::changed();
    }
}

// Children may add or remove siblings while they advance, so the loop runs over counted references
// copied to the player's stack. Nested lists push above these entries and pop their own, which
// leaves the stack as it was found at each level.
bool display_list::advance(float delta_time)
{
    const int count = m_display_object_array.size();
    if (count == 0)
    {
        return false;
    }
    player* owner = m_display_object_array[0].m_character->get_player();
    if (owner == nullptr)
    {
        return false;
    }
    array<smart_ptr<character>>& stack = owner->get_advance_stack();
    // Makes room for this list plus half as much again: with 100 entries on the stack and 40
    // children it reserves 160, so nested lists cause fewer reallocations.
    if (stack.capacity() < stack.size() + count)
    {
        stack.reserve(stack.size() + count + count / 2);
    }
    // Pushed from last to first, so that the top of the stack is the child at index 0 and popping
    // goes through them in depth order.
    for (int i = count - 1; i >= 0; --i)
    {
        if (i >= 2)
        {
            prefetch(m_display_object_array[i - 2].m_character.get_ptr());
        }
        stack.push_back(m_display_object_array[i].m_character);
    }
    bool needs_advance = false;
    // Counts its own entries instead of running until the stack is empty, because those below
    // belong to the calls further out.
    for (int i = 0; i < count; ++i)
    {
        if (i + 2 < count)
        {
            // The top is the current child, so size - 3 is the one two steps ahead; the test above
            // keeps this within the entries of this call.
            prefetch(stack[stack.size() - 3].get_ptr());
        }
        character* ch = stack.back().get_ptr();
        if (ch->get_needs_advance())
        {
            ch->advance(delta_time);
            // Asked again after advancing, because the child may have come to rest or been woken
            // during the call.
            needs_advance = needs_advance || ch->get_needs_advance();
        }
        stack.pop_back();
    }
    return needs_advance;
}

// Uses the same snapshot on the player's stack as advance, but calls construct on each child
// without asking whether it needs it.
void display_list::construct()
{
    const int count = m_display_object_array.size();
    if (count == 0)
    {
        return;
    }
    player* owner = m_display_object_array[0].m_character->get_player();
    if (owner == nullptr)
    {
        return;
    }
    array<smart_ptr<character>>& stack = owner->get_advance_stack();
    for (int i = count - 1; i >= 0; --i)
    {
        stack.push_back(m_display_object_array[i].m_character);
    }
    for (int i = 0; i < count; ++i)
    {
        stack.back()->construct();
        stack.pop_back();
    }
}

void display_list::display()
{
    bool mask_active = false;
    int mask_clip_depth = 0;
    blend_mode::id restore = blend_mode::BLEND_NORMAL;
    for (int i = 0; i < m_display_object_array.size(); ++i)
    {
        // The children lie apart in memory: ask for the next ones while this one draws.
        if (i + 2 < m_display_object_array.size())
        {
            prefetch(m_display_object_array[i + 2].m_character.get_ptr());
        }
        // Held: a display callback may change the list.
        smart_ptr<character> ch = m_display_object_array[i].m_character;
        if (!ch->get_visible())
        {
            continue;
        }
        // With alpha multiplier and addend both 0 the resulting alpha is 0 for any input, so
        // drawing is skipped. A mask with such a transform is not submitted either.
        const cxform& cx = ch->get_cxform();
        if (cx.m_[3][0] == 0.0f && cx.m_[3][1] == 0.0f)
        {
            continue;
        }
        // A mask covers depths up to and including its clip depth: with clip depth 10, a child at
        // depth 10 is still masked and one at depth 11 switches the mask off. Skipped children do
        // not get this far, so the next one that draws does the switching.
        if (mask_active && ch->get_depth() > mask_clip_depth)
        {
            if (s_render_handler != nullptr)
            {
                s_render_handler->disable_mask();
            }
            mask_active = false;
        }
        const bool is_mask = ch->get_clip_depth() != 0;
        if (is_mask)
        {
            player* owner = ch->get_player();
            // The blend mode is noted before the mask is submitted and set again afterwards, so
            // that children after the mask go on with the mode in force around this list.
            restore = blend_mode::BLEND_NORMAL;
            if (owner != nullptr && owner->get_blend_mode_stack().size() > 0)
            {
                restore = static_cast<blend_mode::id>(owner->get_blend_mode_stack().back());
            }
            if (s_render_handler != nullptr)
            {
                s_render_handler->begin_submit_mask();
            }
        }
        ch->display();
        if (is_mask)
        {
            if (s_render_handler != nullptr)
            {
                s_render_handler->end_submit_mask();
            }
            // Only one mask is tracked; a second one met inside the first one's range takes over
            // with its own clip depth.
            mask_clip_depth = ch->get_clip_depth();
            mask_active = true;
            if (restore != blend_mode::BLEND_NORMAL && s_render_handler != nullptr)
            {
                s_render_handler->set_blend_mode(restore);
            }
        }
    }
    // A mask whose range reaches past the last child would otherwise stay on for whatever is drawn
    // after this list.
    if (mask_active && s_render_handler != nullptr)
    {
        s_render_handler->disable_mask();
    }
}

void display_list::clear_refs(as_object_set* visited, as_object* this_ptr)
{
    for (int i = 0; i < m_display_object_array.size(); ++i)
    {
        m_display_object_array[i].m_character->clear_refs(visited, this_ptr);
    }
}

void display_list::dump(rt_string& indent)
{
    // Lengthened for this level only; the two spaces come off again at the end, so the caller's
    // string is left as it was.
    indent += "  ";
    std::printf("%s*** displaylist ***\n", indent.c_str());
    for (int i = 0; i < m_display_object_array.size(); ++i)
    {
        const rt_string& name = m_display_object_array[i].m_character->get_name();
        if (name.length() > 0)
        {
            std::printf("%s%s\n", indent.c_str(), name.c_str());
        }
        else
        {
            std::printf("%s<noname>\n", indent.c_str());
        }
    }
    indent.resize(indent.length() - 2);
}

} // namespace flashrt
