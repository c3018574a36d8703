#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/string_hash.h"

#include <cstdint>

namespace flashrt
{

class character;
class cxform;
class effect;
class matrix;
class rt_string;
class rt_stringi;

/// One child of a display list.
struct display_object_info
{
    smart_ptr<character> m_character;
};

/// The children of a MovieClip in depth order (among equal depths the one inserted last stands
/// first), with a case-insensitive index of their names. Adds, moves, replaces and removes
/// children, advances and constructs them on a snapshot, and draws them with clip-depth masks.
class display_list
{
public:
    display_list() = default;
    display_list(const display_list&) = delete;
    display_list& operator=(const display_list&) = delete;
    /// Drops every reference without events.
    ~display_list();

    void add_display_object(character* ch, int depth, bool replace, const cxform* cx, const matrix* mat,
                            const effect* eff, float ratio, std::uint16_t clip_depth);
    void replace_display_object(character* ch, int depth, const cxform* cx, const matrix* mat,
                                const effect* eff, float ratio, std::uint16_t clip_depth);
    void move_display_object(int depth, const cxform* cx, const matrix* mat, const effect* eff, float ratio,
                             std::uint16_t clip_depth);
    void remove_display_object(int depth, int id);
    void remove_display_object(character* ch);
    /// The one road by which children leave: subtree emptied, "onKillFocus" and "onUnload", depth 0,
    /// key listener and name entry dropped; an instance nothing else holds goes to a reuse pool.
    void remove(int index);
    void clear();
    /// Removes every child whose depth is not in `depths`.
    void clear_unaffected(const array<int>& depths);
    void change_character_depth(character* ch, int depth);
    void swap_characters(character* a, character* b);

    character* get_character_at_depth(int depth);
    int get_display_index(int depth) const;
    int get_highest_depth() const;
    character* get_character_by_name(const rt_string& name);
    /// The child of that name, compared without case. A list with no named child (no name
    /// index, or an empty one) answers null without a look-up.
    character* get_character_by_name_i(const rt_stringi& name)
    {
        return m_names != nullptr && m_names->size() > 0 ? find_indexed_name(name) : nullptr;
    }
    /// Keep the name index in step while a child on the list is renamed: the entry of its old name
    /// goes before the name changes, the new name is indexed afterwards.
    void unindex_name(character* ch);
    void index_name(character* ch);

    /// True when an advanced child still needs advancing.
    bool advance(float delta_time);
    void construct();
    void display();

    void clear_refs(as_object_set* visited, as_object* this_ptr);
    void dump(rt_string& indent);

    int size() const { return m_display_object_array.size(); }
    character* get_character(int index) const;

private:
    typedef hash<stringi_pointer, character*, string_pointer_hash_functor<stringi_pointer>> name_index;

    /// First position whose child's depth is not below `depth`.
    int find_display_index(int depth) const;
    int find_character(const character* ch) const;
    /// The name index's entry for `name` (the index exists).
    character* find_indexed_name(const rt_stringi& name);

    array<display_object_info> m_display_object_array;
    name_index* m_names = nullptr;
    /// Children whose removal events are running.
    array<character*> m_removing;
};

} // namespace flashrt
