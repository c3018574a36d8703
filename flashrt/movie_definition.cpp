#include "flashrt/movie_definition.h"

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

} // namespace flashrt
