#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

/// Base of every display object of a running movie: an ActionScript object placed in its parent's
/// display list under a name and a depth.
class character : public as_object
{
public:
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
