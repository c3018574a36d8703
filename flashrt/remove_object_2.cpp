/*
 * Loads tags that clear a depth, and undoes them by running the earlier placing tag again.
 */
#include "flashrt/remove_object_2.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"

namespace flashrt
{

void remove_object_2::read(stream* in, int tag_type)
{
    if (tag_type == 5)
    {
        // The id precedes the depth in the stream, so this read must come first; for other tag
        // types m_id stays -1.
        m_id = in->read_u16();
    }
    m_depth = in->read_u16();
}

void remove_object_2::execute(character* m)
{
    m->remove_display_object(m_depth, m_id);
}

void remove_object_2::execute_state_reverse(character* m, int frame)
{
    // The search takes the same depth and id that execute removes by; if it finds nothing, the
    // display list is left as it is.
    execute_tag* placed = m->find_previous_replace_or_add_tag(frame, m_depth, m_id);
    if (placed == nullptr)
    {
        log_error("reverse REMOVE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
        return;
    }
    placed->execute_state(m);
}

void remove_object_2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    remove_object_2* tag = new (m->allocate_tag(sizeof(remove_object_2))) remove_object_2();
    // The fields are filled before the definition receives the tag.
    tag->read(in, tag_type);
    m->add_execute_tag(tag);
}

} // namespace flashrt
