#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class character;
class player;

/// One scope of a with-block: its object (may be null) and the code offset where the block ends.
struct with_stack_entry
{
    with_stack_entry() : m_block_end(0) {}
    with_stack_entry(as_object* object, int block_end) : m_object(object), m_block_end(block_end) {}

    smart_ptr<as_object> m_object;
    int m_block_end;
};

/// The state in which script code runs: operand stack, four global registers, local registers and
/// local variable frames, the target, and a weak link to the player.
class as_environment
{
public:
    /// A local variable slot; the empty name marks a frame barrier.
    struct frame_slot
    {
        frame_slot() {}
        frame_slot(const rt_string& name, const as_value& value) : m_name(name), m_value(value) {}
        rt_string m_name;
        as_value m_value;
    };

    /// The kinds of file that `load_file` tells apart by the path's ending.
    enum file_type
    {
        FILE_MOVIE,
        FILE_JPEG,
        FILE_3DS,
        FILE_IMAGE
    };

    explicit as_environment(player* owner);
    as_environment(const as_environment&) = delete;
    as_environment& operator=(const as_environment&) = delete;
    ~as_environment();

    /// The owning player; null once it is gone. Inline: pushes of strings ask for it on every item.
    player* get_player() const { return m_player.get_ptr(); }

    /// The target when it is a character, else null.
    character* get_target() const;
    as_object* get_target_object() const { return m_target.get_ptr(); }
    void set_target(as_object* target) { m_target = target; }
    /// SetTarget with a target path; `home` is the clip the code belongs to.
    void set_target(const as_value& target, character* home);

    bool get_member(const rt_stringi& name, as_value* out) const;
    void set_member(const rt_stringi& name, const as_value& value);
    as_object* find_target(const as_value& target) const;

    as_value get_variable(const rt_string& name, const array<with_stack_entry>& with_stack,
                          int* with_index = nullptr) const;
    as_value get_variable_raw(const rt_string& name, const array<with_stack_entry>& with_stack,
                              int* with_index = nullptr) const;
    void set_variable(const rt_string& name, const as_value& value,
                      const array<with_stack_entry>& with_stack);
    void set_variable_raw(const rt_string& name, const as_value& value,
                          const array<with_stack_entry>& with_stack);
    /// Splits "path:var", "path/:var" or "path.var"; false when the text has neither ':' nor '.'.
    static bool parse_path(const rt_string& var_path, rt_string* path, rt_string* var);

    /// Index of the last local of that name, back to the nearest barrier or through every frame.
    int find_local(const rt_string& name, bool ignore_barrier) const;
    void add_local(const rt_string& name, const as_value& value);
    void declare_local(const rt_string& name);
    void set_local(const rt_string& name, const as_value& value);

    /// loadMovie and unloadMovie: replaces (or with an empty url unloads) the clip that `target`
    /// designates. Urls come from movies: one that resolves outside the data folder (the process's
    /// current folder) is refused.
    bool load_file(const char* url, const as_value& target);
    static rt_string get_full_url(const rt_string& workdir, const char* url);
    /// True for a path (a url already joined to the working directory) that lies outside the
    /// process's current folder, the game's data folder; loaders of script-chosen urls refuse it.
    static bool is_outside_data_folder(const char* path);
    static file_type get_file_type(const char* path);

    void clear_refs(as_object_set* visited, as_object* doomed);
    /// Cuts the environment's own references to `doomed` and queues the other objects it holds.
    void cut_own_refs(as_object* doomed, as_object_list* pending);
    /// Queues every object held by the environment that is not yet stamped with `pass`.
    void collect_alive_refs(int pass, array<as_object*>* pending) const;

    // Operand stack.
    void push(const as_value& value) { m_stack.push_back(value); }
    /// Pushes an undefined value and returns it, for a push to fill in place.
    as_value& push_undefined() { return m_stack.push_back_default(); }
    /// Room for `count` more entries above the top, for a push record to build its values in
    /// place: the caller constructs every one of them, then counts them in with `add_pushed`.
    /// The operand stack owns its storage, so the room is always there.
    as_value* reserve_pushes(int count) { return m_stack.reserve_back(count); }
    /// Counts in the `count` entries built in the room of `reserve_pushes`.
    void add_pushed(int count) { m_stack.add_constructed(count); }
    /// Removes and returns the top value; undefined on an empty stack.
    as_value pop()
    {
        if (m_stack.size() == 0)
        {
            return as_value();
        }
        as_value top(m_stack.back());
        m_stack.pop_back();
        return top;
    }
    /// The value `distance` places below the top (0 is the top).
    as_value& top(int distance) { return m_stack[m_stack.size() - 1 - distance]; }
    as_value& bottom(int index) { return m_stack[index]; }
    /// Removes the top `count` entries (all of them when there are fewer); only the removed
    /// entries are destroyed. A negative count deepens the stack with undefined values.
    void drop(int count)
    {
        if (count == 1)
        {
            // The commonest drop (pop, and the operand of a binary operator) removes one entry.
            m_stack.pop_back();
            return;
        }
        const int size = m_stack.size();
        if (count >= 0)
        {
            m_stack.drop_back(count < size ? count : size);
        }
        else
        {
            m_stack.resize(size - count);
        }
    }
    /// Puts `value` in place of the top `count` entries (count >= 1, missing ones read as
    /// undefined): it is assigned into the lowest of them and the others are cut.
    void replace_top(int count, const as_value& value)
    {
        if (value.is_property())
        {
            // Storing a bound property stores its getter's value, and the getter may run scripts
            // on this very stack and move its storage: its value is taken before a slot is chosen.
            as_value current;
            current = value;
            ensure_stack(count);
            m_stack[m_stack.size() - count] = current;
            m_stack.drop_back(count - 1);
            return;
        }
        ensure_stack(count);
        m_stack[m_stack.size() - count] = value;
        m_stack.drop_back(count - 1);
    }
    int get_top_index() const { return m_stack.size() - 1; }
    int stack_size() const { return m_stack.size(); }
    /// Cuts the stack to `size` entries, or fills it up to `size` with undefined values.
    void set_stack_size(int size) { m_stack.resize(size); }
    /// Makes the stack at least `count` entries deep by putting undefined values below the
    /// entries it holds, so that operands missing under the top read as undefined.
    void ensure_stack(int count)
    {
        if (count > m_stack.size())
        {
            deepen_stack(count);
        }
    }

    /// Global register 0..3.
    as_value& global_register(int n) { return m_global_register[n]; }
    /// Local register `n` of the innermost define-function-2 call.
    as_value& local_register(int n) { return m_local_register[m_local_register.size() - 1 - n]; }
    array<as_value>& local_registers() { return m_local_register; }
    array<frame_slot>& local_frames() { return m_local_frames; }
    /// Index of the first local register of the innermost define-function-2 call's block.
    int get_local_register_base() const { return m_local_register_base; }
    void set_local_register_base(int base) { m_local_register_base = base; }

    static constexpr int GLOBAL_REGISTER_COUNT = 4;

private:
    /// Puts a bitmap of the image at `path` in place of `ch` in its parent's display list; the
    /// texture comes from the host's texture loader, else from the engine's texture manager.
    static bool replace_by_image(player* owner, character* ch, const char* path);

    as_object* get_root_movie_object() const;
    void deepen_stack(int count);

    array<as_value> m_stack;
    as_value m_global_register[GLOBAL_REGISTER_COUNT];
    array<as_value> m_local_register;
    smart_ptr<as_object> m_target;
    array<frame_slot> m_local_frames;
    int m_local_register_base = 0;
    mutable weak_ptr<player> m_player;
};

} // namespace flashrt
