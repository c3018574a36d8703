#include "flashrt/movie_definition.h"

#include "flashrt/execute_tag.h"

namespace flashrt
{

movie_definition_sub::movie_definition_sub(player* owner)
    : movie_definition(owner), m_frame_count(0), m_loading_frame(0), m_stop_loading(false)
{
}

movie_definition_sub::~movie_definition_sub()
{
    m_stop_loading = true;
    // No sound handler is installed, so there is no stream sound to hand back.
    m_cxform_table.clear();
    m_matrix_table.clear();
}

void movie_definition_sub::destroy_tag(execute_tag* tag)
{
    if (tag != nullptr)
    {
        tag->~execute_tag();
    }
}

} // namespace flashrt
