#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class action_buffer;

/// Base of every display object of a running movie: an ActionScript object placed in its parent's
/// display list under a name and a depth.
class character : public as_object
{
public:
    /// Play states of a timeline.
    enum play_state
    {
        PLAY = 0,
        STOP = 1
    };

    /// What `set_drag_state` starts: the dragged character (may be null), whether it is locked to
    /// the pointer's centre and whether it is kept inside the bounds (x0, y0, x1, y1, pixels).
    struct drag_state
    {
        drag_state()
            : m_lock_center(false), m_bound(false), m_bound_x0(0), m_bound_y0(0), m_bound_x1(1), m_bound_y1(1)
        {
        }
        smart_ptr<character> m_character;
        bool m_lock_center;
        bool m_bound;
        float m_bound_x0;
        float m_bound_y0;
        float m_bound_x1;
        float m_bound_y1;
    };

    /// The kinds of display instance.
    enum
    {
        KIND_BUTTON = 1,
        KIND_SPRITE = 2,
        KIND_GENERIC = 3,
        KIND_EDIT_TEXT = 32
    };

    character(player* owner, character* parent, int id, int kind);
    ~character() override;

    bool is(int class_id) const override { return class_id == AS_CHARACTER || as_object::is(class_id); }
    /// Own members first, then the path and scope names ("_parent", "..", "_root", "_level0",
    /// "_this", ".", "_global", "Stage").
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_object::get_member;

    /// The parent when it lives; a dead link is cleared.
    character* get_parent() const;
    void set_parent(character* parent) { m_parent = parent; }
    const rt_string& get_name() const { return *m_name; }
    /// Refers to a permanent name; copies any other into the character's own storage.
    void set_name(const rt_string& name);
    int get_id() const { return m_id; }
    std::uint16_t get_depth() const { return m_depth; }
    void set_depth(std::uint16_t depth) { m_depth = depth; }
    float get_ratio() const { return m_ratio; }
    std::uint16_t get_clip_depth() const { return m_clip_depth; }
    std::int8_t get_kind() const { return m_kind; }

    /// Timeline operations of clips; the base character has no timeline and does nothing.
    /// Goes to the 0-based frame `frame`.
    virtual void goto_frame(int /*frame*/) {}
    /// 0-based current frame; -1 without a timeline.
    virtual int get_current_frame() const { return -1; }
    virtual void set_play_state(play_state /*state*/) {}
    /// Goes to the frame of that label; false when there is none.
    virtual bool goto_labeled_frame(const rt_stringi& /*label*/) { return false; }
    /// Runs the actions of the frame `frame` designates (a label, else a 1-based number) without
    /// moving the playhead.
    virtual void call_frame_actions(const as_value& /*frame*/) {}
    /// Duplicates the clip under a new name at `depth` in its parent; null when it cannot.
    virtual character* clone_display_object(const rt_string& /*name*/, int /*depth*/) { return nullptr; }
    /// Queues an action buffer for running; the buffer stays the caller's.
    virtual void add_action_buffer(action_buffer* /*buffer*/) {}
    /// Starts and stops dragging; called on the main-timeline clip.
    virtual void set_drag_state(const drag_state& /*state*/) {}
    virtual void stop_drag() {}
    virtual void clear_display_objects() {}
    virtual void remove_display_object(character* /*ch*/) {}
    /// The main-timeline clip of the character's movie: the parent's, null without a parent.
    virtual character* get_root_movie();

    /// The shared empty name of unnamed characters.
    static const rt_string& empty_name();

protected:
    int m_id;
    mutable weak_ptr<character> m_parent;
    const rt_string* m_name;
    rt_string* m_own_name;
    float m_ratio;
    std::uint16_t m_depth;
    std::uint16_t m_clip_depth;
    std::int8_t m_kind;
};

} // namespace flashrt
