#pragma once

#include "flashrt/execute_tag.h"
#include "flashrt/flashrt_action.h"

namespace flashrt
{

class movie_definition_sub;
class stream;

/// DoAction and DoInitAction: a frame's action records, queued on the clip that plays the frame.
class do_action : public execute_tag
{
public:
    /// Appends the action records of the current tag of `in`.
    void read(stream* in) { m_buf.read(in); }

    /// Hands the buffer to the clip's action queue; the buffer stays the tag's.
    void execute(character* m) override;
    bool is_action_tag() const override { return true; }
    int get_action_offset() const override { return m_buf.get_start_offset(); }

    const action_buffer& get_buffer() const { return m_buf; }

private:
    action_buffer m_buf;
};

/// DoAction (12): a `do_action` appended to the frame being loaded.
void do_action_loader(stream* in, int tag_type, movie_definition_sub* m);
/// DoInitAction (59): the u16 id of the sprite the actions belong to, then a `do_action` kept among
/// the frame's init actions under that id.
void do_init_action_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
