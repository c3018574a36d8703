/*
 * Builds action tags while a movie loads, in storage the movie definition supplies, and registers
 * them there; on playback a tag queues its own buffer on the clip.
 */
#include "flashrt/do_action.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/stream.h"
#include "flashrt/movie_definition.h"

namespace flashrt
{

void do_action::execute(character* m)
{
    m->add_action_buffer(&m_buf);
}

void do_action_loader(stream* in, int /*tag_type*/, movie_definition_sub* m)
{
    do_action* tag = new (m->allocate_tag(sizeof(do_action))) do_action();
    tag->read(in);
    m->add_execute_tag(tag);
}

void do_init_action_loader(stream* in, int /*tag_type*/, movie_definition_sub* m)
{
    // The id comes before the actions in the stream, so it must be read first.
    const int sprite_id = in->read_u16();
    do_action* tag = new (m->allocate_tag(sizeof(do_action))) do_action();
    tag->read(in);
    m->add_init_action(sprite_id, tag);
}

} // namespace flashrt
