/*
 * Runs the timeline of a movie clip: stepping and jumping between frames, and the script code
 * attached to them. Frame tags queue action buffers on m_action_list through add_action_buffer();
 * advance() moves the playhead, executes the new frame's tags, fires the enter-frame event and
 * then drains the queue. A goto rebuilds the display list at once but parks its actions on
 * m_goto_frame_action_list, which advance() runs before it steps. Scripts can drop the last
 * outside reference to the clip, so the methods that run them hold a smart pointer to it. A goto
 * or a change of play state also wakes the clip and its ancestors.
 */
#include "flashrt/sprite_instance.h"

#include "flashrt/as_transform.h"
#include "flashrt/execute_tag.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"
#include "flashrt/tag_loaders.h"

namespace flashrt
{

namespace
{

// Passes of goto-queued actions in one advance before the rest waits for the next frame.
const int MAX_GOTO_PASSES = 12;
// Snapshots up to this many buffers live on the stack.
const int STACK_SNAPSHOT = 32;

/// The 0-based frame index of a script number that counts from `base` (1 for the frame numbers of
/// gotos, 0 for the frame strings of frame calls): the number truncated toward zero, less `base`.
/// NaN, the infinities and numbers outside int answer -1, which every caller refuses as a frame
/// outside the timeline.
int frame_index(double number, int base)
{
    // Written as a negated range check because comparisons with NaN are false: NaN fails the inner
    // test and is refused here, before a cast whose result would be undefined.
    if (!(number > -2147483648.0 && number < 2147483648.0))
    {
        return -1;
    }
    // The subtraction is done in 64 bits after truncation. With base 1, 3.9 gives 2 and 0.5 gives
    // -1; with base 0, 3.9 gives 3.
    return static_cast<int>(static_cast<long long>(number) - base);
}

} // namespace

sprite_instance::sprite_instance(player* owner, movie_definition_sub* def, root* r, character* parent, int id)
    : character(owner, parent, id, KIND_SPRITE), m_current_frame(0), m_play_state(PLAY),
      m_on_event_enterframe(false), m_enabled(true), m_constructed(false), m_advanced_once(false), m_def(def),
      m_root(r), m_init_actions(nullptr), m_as_environment(nullptr), m_frame_scripts(nullptr)
{
    // The init-action record exists only for definitions that have init actions, with one done
    // flag per frame, so other code tests the pointer first.
    if (def != nullptr && def->has_init_actions())
    {
        m_init_actions = new (swf::MEMHINT_DEFAULT) init_actions();
        m_init_actions->m_done.resize(def->get_frame_count());
        for (int i = 0; i < m_init_actions->m_done.size(); ++i)
        {
            m_init_actions->m_done[i] = false;
        }
    }
    if (owner != nullptr)
    {
        // collect_alive_refs() skips objects whose mark equals the running pass, so a clip made
        // with the current pass counts as already visited in it.
        set_gc_mark(owner->get_gc_pass());
        set_ctor(owner->get_movieclip_ctor());
    }
}

// The script table, the init record and the environment are raw pointers owned by the clip and are
// freed by hand. The queues give back only their storage; the action buffers in them are not
// deleted here.
sprite_instance::~sprite_instance()
{
    release_frame_scripts();
    destruct(m_init_actions);
    m_init_actions = nullptr;
    destruct(m_as_environment);
    m_as_environment = nullptr;
    m_frame_script = nullptr;
    m_canvas = nullptr;
    m_transform = nullptr;
    m_goto_frame_action_list.release_buffer();
    m_action_list.release_buffer();
}

// The pointer is cleared as well, because recycle() calls this on a clip that lives on, and
// add_script() makes a new table when it finds null.
void sprite_instance::release_frame_scripts()
{
    destruct(m_frame_scripts);
    m_frame_scripts = nullptr;
}

// The walk starts at `ch` itself and ends at the character without a parent. Ancestors need the
// flag too, since a sleeping parent would not pass the advance down.
void sprite_instance::set_needs_advance_up(character* ch)
{
    for (character* c = ch; c != nullptr; c = c->get_parent())
    {
        c->set_needs_advance(true);
    }
}

int sprite_instance::get_frame_count() const
{
    return m_def != nullptr ? m_def->get_frame_count() : 0;
}

int sprite_instance::get_loading_frame() const
{
    return m_def != nullptr ? m_def->get_loading_frame() : 0;
}

void sprite_instance::run_snapshot(array<action_buffer*>* queue)
{
    action_buffer* stack_items[STACK_SNAPSHOT];
    array<action_buffer*> heap_items;
    const int count = queue->size();
    action_buffer** items = stack_items;
    // 32 buffers still fit the stack array; 33 go to the heap.
    if (count > STACK_SNAPSHOT)
    {
        heap_items.resize(count);
        items = heap_items.data();
    }
    for (int i = 0; i < count; ++i)
    {
        items[i] = (*queue)[i];
    }
    // Emptied before the first buffer runs, so that buffers queued by running code stay in the
    // queue for a later pass instead of being lost or changing this loop.
    queue->resize(0);
    as_environment* env = get_environment();
    for (int i = 0; i < count; ++i)
    {
        items[i]->execute(env);
    }
}

// The order of a step is: construction and load event (first time only), drag, goto actions,
// playhead and frame tags, enter-frame event, queued actions and frame script, and last the
// children.
void sprite_instance::advance(float delta_time)
{
    smart_ptr<sprite_instance> hold(this);
    if (!m_advanced_once)
    {
        construct();
        on_event(event_id(event_id::LOAD));
    }
    // A hidden clip is skipped, but not before its first full advance, so construction, the load
    // event and its first actions take place even when it starts out hidden.
    if (!m_visible && m_advanced_once)
    {
        return;
    }
    // One flag for the whole step: reset here, then only ever set, so that what code run below sets
    // on the clip (a goto, a play, a drag, a new enter-frame handler) is kept.
    m_need_advance = m_goto_frame_action_list.size() > 0;
    do_mouse_drag();
    int passes = 0;
    // A buffer that calls a goto refills this list, so one pass is not enough; the pass limit
    // stops scripts that jump back and forth without end.
    while (m_goto_frame_action_list.size() > 0)
    {
        ++passes;
        run_snapshot(&m_goto_frame_action_list);
        if (passes == MAX_GOTO_PASSES)
        {
            // What the last pass queued stays queued for the next frame.
            log_msg("stop recursive loop gotoAndPlay/gotoAndStop (more than 10)");
            break;
        }
    }
    if (m_play_state == PLAY && m_def != nullptr)
    {
        const int frame_count = m_def->get_frame_count();
        if (frame_count > 1)
        {
            m_need_advance = true;
        }
        // The first advance leaves the playhead where it is. A clip with three frames that starts
        // on frame 0 is therefore on 0, 1, 2 and then 0 again after its first four advances.
        if (m_advanced_once)
        {
            int next = m_current_frame + 1;
            if (next >= frame_count)
            {
                next = 0;
            }
            // With a single frame, `next` wraps to 0 and equals the current frame, so its tags are
            // not executed again on each step.
            if (next != m_current_frame)
            {
                m_current_frame = next;
                // On the wrap to frame 0, children at depths that frame 0 does not use are
                // removed. Those at used depths stay, so add_display_object() can move a matching
                // child and keep its state instead of making a new one.
                if (next == 0 && frame_count > 1)
                {
                    // Tags that place nothing give depth 65535 and count like any other: a
                    // frame 0 of actions alone keeps a child at that depth and empties the rest.
                    array<int> depths;
                    const array<execute_tag*>& tags = m_def->get_playlist(0);
                    for (int i = 0; i < tags.size(); ++i)
                    {
                        // The key holds the depth in its upper 16 bits and the character id in the
                        // lower 16: 0x00050007 is depth 5, id 7.
                        const unsigned key = tags[i]->get_depth_id_of_replace_or_add_tag();
                        depths.push_back(static_cast<int>(key >> 16));
                    }
                    if (depths.size() == 0)
                    {
                        m_display_list.clear();
                    }
                    else
                    {
                        m_display_list.clear_unaffected(depths);
                    }
                }
                execute_frame_tags(next, false);
                m_need_advance = true;
            }
        }
    }
    // The event is not sent during the first advance, but the clip is kept awake so that the
    // handler gets its call in the next one.
    if (m_on_event_enterframe)
    {
        if (m_advanced_once)
        {
            on_event(event_id(event_id::ENTER_FRAME));
        }
        m_need_advance = true;
    }
    do_actions();
    // Buffers still queued (by code that ran above) must not wait for something else to wake the
    // clip: a clip skipped by its parent would never run them.
    if (m_action_list.size() > 0 || m_goto_frame_action_list.size() > 0)
    {
        m_need_advance = true;
    }
    // Children advance after the clip's own scripts, so they see what those scripts changed. A
    // true answer keeps this clip awake, as the children are reached only through it.
    if (m_display_list.advance(delta_time))
    {
        m_need_advance = true;
    }
    // Set last, because the tests above must still see the first advance as the first.
    m_advanced_once = true;
}

// Executes the tags of one frame in playlist order. With `state_only` the tags run through
// execute_state(), which goto_frame() uses for the frames it passes over.
void sprite_instance::execute_frame_tags(int frame, bool state_only)
{
    if (m_def == nullptr)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(this);
    // Init tags run once for a frame, guarded by its done flag, so looping or jumping back does
    // not repeat them.
    if (m_init_actions != nullptr && frame >= 0 && frame < m_init_actions->m_done.size() &&
        !m_init_actions->m_done[frame])
    {
        const array<execute_tag*>* init = m_def->get_init_actions(frame);
        if (init != nullptr && init->size() > 0)
        {
            for (int i = 0; i < init->size(); ++i)
            {
                (*init)[i]->execute(this);
            }
            m_init_actions->m_done[frame] = true;
        }
        // The queued buffers move to the init store, which do_init_actions() runs apart from the
        // frame's own actions; the playlist below then starts on an empty queue.
        for (int i = 0; i < m_action_list.size(); ++i)
        {
            m_init_actions->m_buffers.push_back(m_action_list[i]);
        }
        m_action_list.resize(0);
    }
    const array<execute_tag*>& tags = m_def->get_playlist(frame);
    for (int i = 0; i < tags.size(); ++i)
    {
        if (state_only)
        {
            tags[i]->execute_state(this);
        }
        else
        {
            tags[i]->execute(this);
        }
    }
    // Also done for frames passed over in a goto: each one replaces the pending script, so the
    // target frame, executed last, decides which script is left.
    set_frame_script(frame);
}

void sprite_instance::execute_frame_tags_reverse(int frame)
{
    if (m_def == nullptr)
    {
        return;
    }
    const array<execute_tag*>& tags = m_def->get_playlist(frame);
    // Last tag first, so that a tag is undone before the earlier ones it may build on.
    for (int i = tags.size() - 1; i >= 0; --i)
    {
        tags[i]->execute_state_reverse(this, frame);
    }
}

execute_tag* sprite_instance::find_previous_replace_or_add_tag(int frame, int depth, int id)
{
    if (m_def == nullptr)
    {
        return nullptr;
    }
    // Builds the same key the tags answer with: depth 3 and id 7 give 0x00030007. The mask keeps
    // an id of -1 from spilling into the depth bits; it becomes 0xFFFF.
    const unsigned key = (static_cast<unsigned>(depth) << 16) | (static_cast<unsigned>(id) & 0xFFFFu);
    // Searches backwards in frames and in each playlist, so the first match is the latest
    // placement before `frame`. For frame 0 there is nothing to search and the answer is null.
    for (int f = frame - 1; f >= 0; --f)
    {
        const array<execute_tag*>& tags = m_def->get_playlist(f);
        for (int i = tags.size() - 1; i >= 0; --i)
        {
            if (tags[i]->get_depth_id_of_replace_or_add_tag() == key)
            {
                return tags[i];
            }
        }
    }
    return nullptr;
}

bool sprite_instance::goto_frame(int frame)
{
    if (frame < 0 || frame >= get_frame_count() || frame == m_current_frame)
    {
        // A refused goto still stops the clip, so a caller that wants it to play has to set the
        // play state afterwards.
        m_play_state = STOP;
        return false;
    }
    smart_ptr<sprite_instance> hold(this);
    // Buffers already waiting go ahead of the target frame's actions. The assignment also replaces
    // what an earlier goto left here: after two successful gotos in one script, only the second
    // target's actions remain.
    m_goto_frame_action_list = m_action_list;
    m_action_list.resize(0);
    if (frame < m_current_frame)
    {
        // Going from frame 5 to 2 undoes frames 5, 4 and 3, then executes frame 2 in full.
        for (int f = m_current_frame; f > frame; --f)
        {
            execute_frame_tags_reverse(f);
        }
        m_action_list.resize(0);
        execute_frame_tags(frame, false);
    }
    else
    {
        // Going from frame 2 to 5 applies only the state of frames 3 and 4, then executes frame 5
        // in full. The reset after the loop drops whatever those frames queued, leaving the
        // target's actions alone.
        for (int f = m_current_frame + 1; f < frame; ++f)
        {
            execute_frame_tags(f, true);
        }
        m_action_list.resize(0);
        execute_frame_tags(frame, false);
    }
    m_current_frame = frame;
    m_play_state = STOP;
    // The target's actions move to the goto list, so advance() runs them before it steps the
    // playhead.
    for (int i = 0; i < m_action_list.size(); ++i)
    {
        m_goto_frame_action_list.push_back(m_action_list[i]);
    }
    m_action_list.resize(0);
    set_needs_advance_up(this);
    return true;
}

// Numeric text is not tried as a label: "3" goes to index 2 even if a label has that name.
// call_frame_actions() looks up the label first.
bool sprite_instance::goto_frame(const rt_string& target)
{
    double number = 0.0;
    if (string_to_number(&number, target.c_str()))
    {
        return goto_frame(frame_index(number, 1));
    }
    return goto_labeled_frame(rt_stringi(target));
}

bool sprite_instance::goto_labeled_frame(const rt_stringi& label)
{
    int frame = 0;
    if (m_def == nullptr || !m_def->get_labeled_frame(label, &frame))
    {
        return false;
    }
    // The result is ignored: true means that the label exists, even when the clip is already on
    // that frame and merely stops.
    goto_frame(frame);
    return true;
}

// Waking the whole chain matters when a stopped, sleeping clip is set to play, since advance()
// would otherwise not reach it.
void sprite_instance::set_play_state(play_state state)
{
    m_play_state = static_cast<std::int8_t>(state);
    set_needs_advance_up(this);
}

void sprite_instance::construct()
{
    if (m_constructed)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(this);
    // Set before the registered class runs, so a nested call from its constructor returns at once.
    // The clip's own class comes before its children.
    m_constructed = true;
    if (m_def != nullptr)
    {
        m_def->instanciate_registered_class(this);
    }
    m_display_list.construct();
}

void sprite_instance::add_action_buffer(action_buffer* a)
{
    m_action_list.push_back(a);
}

// Queued buffers run before the frame script, and both run with this clip's environment.
void sprite_instance::do_actions()
{
    smart_ptr<sprite_instance> hold(this);
    if (m_action_list.size() > 0)
    {
        m_need_advance = true;
        run_snapshot(&m_action_list);
    }
    if (m_frame_script != nullptr)
    {
        // The local pointer keeps the function alive during the call, because a goto inside it can
        // replace m_frame_script.
        smart_ptr<as_function> script = m_frame_script;
        as_environment* env = get_environment();
        flashrt::call_method(as_value(script.get_ptr()), env, as_value(this), 0, env->get_top_index(),
                             "frame script");
        // Cleared after the call: a frame script the call made pending (a goto to a frame with
        // its own script, or one added for this frame) is dropped with it.
        m_frame_script = nullptr;
    }
}

void sprite_instance::do_actions(const array<action_buffer*>& actions)
{
    smart_ptr<sprite_instance> hold(this);
    execute_actions(get_environment(), actions);
}

void sprite_instance::do_init_actions()
{
    if (m_init_actions == nullptr)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(this);
    // Copied and emptied first, so the run does not depend on m_init_actions, which recycle()
    // destroys, and buffers stored meanwhile are kept for the next call.
    array<action_buffer*> buffers = m_init_actions->m_buffers;
    m_init_actions->m_buffers.resize(0);
    execute_actions(get_environment(), buffers);
}

// Runs the actions of a frame without moving the playhead. The number 3 means index 2; the string
// "3" is tried as a label and, if there is none, means index 3.
void sprite_instance::call_frame_actions(const as_value& frame_spec)
{
    if (m_def == nullptr)
    {
        return;
    }
    int frame = -1;
    if (frame_spec.is_string())
    {
        const rt_string text = frame_spec.to_rt_string();
        if (!m_def->get_labeled_frame(rt_stringi(text), &frame))
        {
            frame = frame_index(frame_spec.to_number(), 0);
        }
    }
    else
    {
        frame = frame_index(frame_spec.to_number(), 1);
    }
    if (frame < 0 || frame >= m_def->get_frame_count())
    {
        rt_string text;
        log_error("error: call_frame('%s') -- unknown frame\n", frame_spec.to_string(text).c_str());
        return;
    }
    smart_ptr<sprite_instance> hold(this);
    // Marks where the called frame's buffers begin. Those queued earlier stay below `n` and wait
    // for their usual turn.
    const int n = m_action_list.size();
    const array<execute_tag*>& tags = m_def->get_playlist(frame);
    for (int i = 0; i < tags.size(); ++i)
    {
        if (tags[i]->is_action_tag())
        {
            tags[i]->execute(this);
        }
    }
    // Runs new buffers at once and in order, including any that they queue themselves. Each is
    // removed before it executes, so a nested call does not find it still in the list.
    while (m_action_list.size() > n)
    {
        action_buffer* buffer = m_action_list[n];
        m_action_list.remove(n);
        buffer->execute(get_environment());
    }
}

// A later script for the same frame replaces the earlier one, and frames outside the timeline are
// ignored. A script for the current frame is made pending at once, for the next do_actions().
void sprite_instance::add_script(int frame, as_function* func)
{
    if (frame < 0 || frame >= get_frame_count())
    {
        return;
    }
    if (m_frame_scripts == nullptr)
    {
        m_frame_scripts = new (swf::MEMHINT_DEFAULT) frame_script_table();
    }
    m_frame_scripts->set(frame, smart_ptr<as_function>(func));
    if (frame == m_current_frame)
    {
        set_frame_script(frame);
    }
}

void sprite_instance::set_frame_script(int frame)
{
    // Cleared first, so a frame without a script does not inherit the pending one of the frame
    // just left.
    m_frame_script = nullptr;
    smart_ptr<as_function> func;
    if (m_frame_scripts != nullptr && m_frame_scripts->get(frame, &func))
    {
        m_frame_script = func;
    }
}

// Made on first use and then owned by the clip until it is destroyed or recycled. Code that must
// not create one uses peek_environment() or the field.
as_environment* sprite_instance::get_environment()
{
    if (m_as_environment == nullptr)
    {
        m_as_environment = new (swf::MEMHINT_DEFAULT) as_environment(get_player());
        m_as_environment->set_target(this);
    }
    return m_as_environment;
}

// Puts the objects this clip refers to on `pending` unless they carry the mark of this pass. A new
// field that refers to a script object needs an entry here and in cut_own_refs().
void sprite_instance::collect_alive_refs(int pass, array<as_object*>* pending)
{
    character::collect_alive_refs(pass, pending);
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        character* ch = m_display_list.get_character(i);
        if (ch->get_gc_mark() != pass)
        {
            pending->push_back(ch);
        }
    }
    if (m_as_environment != nullptr)
    {
        m_as_environment->collect_alive_refs(pass, pending);
    }
    if (m_frame_script != nullptr && m_frame_script->get_gc_mark() != pass)
    {
        pending->push_back(m_frame_script.get_ptr());
    }
    if (m_transform != nullptr && m_transform->get_gc_mark() != pass)
    {
        pending->push_back(m_transform.get_ptr());
    }
    if (m_frame_scripts != nullptr)
    {
        for (auto it = m_frame_scripts->begin(); it != m_frame_scripts->end(); ++it)
        {
            if (it->second != nullptr && it->second->get_gc_mark() != pass)
            {
                pending->push_back(it->second.get_ptr());
            }
        }
    }
}

// Drops the clip's references to `doomed` and passes its other references on, so the search can
// continue through them. The pending list holds counted references.
void sprite_instance::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    character::cut_own_refs(doomed, pending);
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        pending->push_back(smart_ptr<as_object>(m_display_list.get_character(i)));
    }
    if (m_as_environment != nullptr)
    {
        m_as_environment->cut_own_refs(doomed, pending);
    }
    if (m_frame_script.get_ptr() == doomed)
    {
        m_frame_script = nullptr;
    }
    if (m_transform.get_ptr() == doomed)
    {
        m_transform = nullptr;
    }
    else if (m_transform != nullptr)
    {
        pending->push_back(smart_ptr<as_object>(m_transform.get_ptr()));
    }
    if (m_frame_scripts != nullptr)
    {
        for (auto it = m_frame_scripts->begin(); it != m_frame_scripts->end(); ++it)
        {
            if (it->second.get_ptr() == doomed)
            {
                // The entry is set to null rather than erased, which leaves the iteration
                // undisturbed; a null script is then treated as no script.
                it->second = nullptr;
            }
            else if (it->second != nullptr)
            {
                pending->push_back(smart_ptr<as_object>(it->second.get_ptr()));
            }
        }
    }
}

} // namespace flashrt
