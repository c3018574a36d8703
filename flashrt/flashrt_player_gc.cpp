/*
 * Holds the collectable objects of a player by a strong reference in m_heap and gives them up
 * again in four stages: mark, find cycles, cut, sweep. A collection needs set_as_garbage first,
 * which moves the pass number on; clear_garbage then marks from the global object and drops what
 * does not carry that number. Reference counting does the freeing, and the cutting is there
 * because objects that refer to each other would never reach a count of zero. clear_heap cuts
 * without regard to marks. The permanent strings, per player and process-wide, are handed out here
 * too.
 */
#include "flashrt/flashrt_player.h"

#include <climits>

namespace flashrt
{

namespace
{

typedef hash<as_object*, int, fixed_size_hash<as_object*>> component_table;

// No object ever carries this mark, so asking for the references "not stamped with it" lists all.
const int ALL_REFS = INT_MIN;

/// Groups the objects reachable from the given ones into strongly connected components (Tarjan's
/// algorithm on an explicit stack). Objects on no cycle get component -1. Cutting the references
/// to an object that lead back to it only ever walks inside its own component, so the cutting
/// walks of a collection stay within the cycles instead of re-walking every long tail.
class cycle_finder
{
public:
    // Walks depth first with m_frames in place of recursion, so a long chain of objects does not
    // use up the native stack. Example: A and B refer to each other. A gets index 0 and B index 1;
    // B finds A on the stack and its low value falls to 0, so B closes nothing, and A, still at 0,
    // closes one component with both.
    void add(as_object* start)
    {
        if (m_index.get(start, nullptr))
        {
            return;
        }
        visit(start);
        while (m_frames.size() > 0)
        {
            frame& top = m_frames.back();
            if (top.m_next < top.m_end)
            {
                as_object* child = m_children[top.m_next++];
                int child_index = 0;
                if (!m_index.get(child, &child_index))
                {
                    // The call appends to m_frames and may move its storage, so `top` must not be
                    // used after it.
                    visit(child);
                }
                else if (m_on_stack[child_index])
                {
                    if (child == top.m_node)
                    {
                        m_self_loop[top.m_index] = true;
                    }
                    lower(top.m_index, child_index);
                }
                continue;
            }
            const frame done = top;
            m_frames.pop_back();
            // Deeper frames have already cut off their own lists, so this frame's children are the
            // tail of m_children.
            m_children.resize(done.m_begin);
            if (m_low[done.m_index] == done.m_index)
            {
                close_component(done);
            }
            if (m_frames.size() > 0)
            {
                // After a closed component this changes nothing: the child's low value is then its
                // own index, which is larger than the parent's.
                lower(m_frames.back().m_index, m_low[done.m_index]);
            }
        }
    }

    const component_table& components() const { return m_components; }

private:
    struct frame
    {
        as_object* m_node;
        int m_index;
        int m_begin;
        int m_next;
        int m_end;
    };

    void visit(as_object* node)
    {
        const int index = m_low.size();
        m_index.add(node, index);
        m_low.push_back(index);
        m_on_stack.push_back(true);
        m_self_loop.push_back(false);
        m_stack.push_back(node);
        frame f;
        f.m_node = node;
        f.m_index = index;
        f.m_begin = m_children.size();
        node->collect_alive_refs(ALL_REFS, &m_children);
        f.m_next = f.m_begin;
        f.m_end = m_children.size();
        m_frames.push_back(f);
    }

    void lower(int index, int value)
    {
        if (value < m_low[index])
        {
            m_low[index] = value;
        }
    }

    void close_component(const frame& done)
    {
        const int first = m_stack.size();
        int begin = first;
        for (;;)
        {
            --begin;
            int index = 0;
            m_index.get(m_stack[begin], &index);
            m_on_stack[index] = false;
            if (m_stack[begin] == done.m_node)
            {
                break;
            }
        }
        // A single object is a cycle only when it refers to itself.
        const bool cyclic = first - begin > 1 || m_self_loop[done.m_index];
        for (int i = begin; i < first; ++i)
        {
            m_components.add(m_stack[i], cyclic ? m_component_count : -1);
        }
        ++m_component_count;
        m_stack.resize(begin);
    }

    component_table m_index;
    component_table m_components;
    array<int> m_low;
    array<bool> m_on_stack;
    array<bool> m_self_loop;
    array<as_object*> m_stack;
    array<as_object*> m_children;
    array<frame> m_frames;
    int m_component_count = 0;
};

/// Cuts the references to `object` that lead back to it from what it reaches.
void cut_cycles_through(as_object* object, const component_table& components)
{
    int component = -1;
    if (!components.get(object, &component) || component < 0)
    {
        return;
    }
    as_object_set visited;
    as_object_list pending;
    pending.push_back(object);
    as_object::cut_references(&pending, &visited, object, &components, component);
}

permanent_string_cache* s_static_strings = nullptr;

} // namespace

// Does not look for a duplicate, so a caller that puts an object back tests is_in_heap first.
void player::add_to_heap(as_object* object)
{
    m_heap.push_back(object);
    object->set_in_heap(true);
}

bool player::is_in_heap(const as_object* object) const
{
    // The flag stands in for a search of m_heap, so it has to change with every insertion and
    // removal.
    return object != nullptr && object->is_in_heap();
}

void player::clear_garbage()
{
    if (m_global != nullptr)
    {
        m_global->this_alive();
    }
    cycle_finder cycles;
    for (int i = 0; i < m_heap.size(); ++i)
    {
        as_object* object = m_heap[i].get_ptr();
        // A count of 1 is the heap's own reference, so no cycle can run through the object.
        if (object != nullptr && object->get_gc_mark() != m_gc_pass && object->get_ref_count() > 1)
        {
            cycles.add(object);
        }
    }
    // Going down, the entry that fills a hole comes from a higher index and has been examined
    // already.
    for (int i = m_heap.size() - 1; i >= 0; --i)
    {
        as_object* object = m_heap[i].get_ptr();
        if (object == nullptr || object->get_gc_mark() == m_gc_pass)
        {
            continue;
        }
        if (object->get_ref_count() > 1)
        {
            cut_cycles_through(object, cycles.components());
        }
        // The last entry fills the hole; dropping the heap's reference frees the object unless
        // something outside its cycles keeps it.
        object->set_in_heap(false);
        m_heap[i] = m_heap.back();
        m_heap.pop_back();
    }
}

// Nothing leaves the heap until all cycles are cut, so the raw pointers in the component table
// stay valid throughout.
void player::clear_heap()
{
    cycle_finder cycles;
    for (int i = 0; i < m_heap.size(); ++i)
    {
        as_object* object = m_heap[i].get_ptr();
        if (object != nullptr && object->get_ref_count() > 1)
        {
            cycles.add(object);
        }
    }
    for (int i = 0; i < m_heap.size(); ++i)
    {
        as_object* object = m_heap[i].get_ptr();
        if (object != nullptr && object->get_ref_count() > 1)
        {
            cut_cycles_through(object, cycles.components());
        }
    }
    // Objects held from outside survive the release below and must not go on reporting that they
    // are in the heap.
    for (int i = 0; i < m_heap.size(); ++i)
    {
        if (as_object* object = m_heap[i].get_ptr())
        {
            object->set_in_heap(false);
        }
    }
    m_heap.release_buffer();
}

const rt_string* player::get_const_string(const rt_string& s)
{
    return m_permanent_strings.get_const_string(s);
}

const rt_string* get_static_string(const rt_string& s)
{
    if (s_static_strings == nullptr)
    {
        s_static_strings = new (swf::MEMHINT_DEFAULT) permanent_string_cache();
    }
    return s_static_strings->get_const_string(s);
}

// Pointers handed out by get_static_string end here; the next call to it starts a new cache.
void clear_static_strings()
{
    destruct(s_static_strings);
    s_static_strings = nullptr;
}

} // namespace flashrt
