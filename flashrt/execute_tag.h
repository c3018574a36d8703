#pragma once

namespace flashrt
{

class character;

/// A command stored in a frame's list of a movie or sprite definition, performed on the clip that
/// plays the frame. Owned by the definition's frame lists.
class execute_tag
{
public:
    virtual ~execute_tag() = default;

    virtual void execute(character* /*m*/) {}
    /// Performs only the tag's effect on the display state.
    virtual void execute_state(character* /*m*/) {}
    /// Undoes the tag when the timeline goes back over it.
    virtual void execute_state_reverse(character* m, int /*frame*/) { execute_state(m); }
    virtual bool is_remove_tag() const { return false; }
    virtual bool is_action_tag() const { return false; }
    /// The 32-bit depth-and-id key of a place tag; all bits set otherwise.
    virtual unsigned int get_depth_id_of_replace_or_add_tag() const { return 0xFFFFFFFFu; }
    virtual int get_depth() const { return -1; }
    virtual int get_action_offset() const { return -1; }
    virtual bool is_place_tag() const { return false; }
};

} // namespace flashrt
