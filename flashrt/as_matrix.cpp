#include "flashrt/as_matrix.h"

namespace flashrt
{

as_matrix::as_matrix(player* owner, const matrix* m) : as_object(owner)
{
    if (m != nullptr)
    {
        m_matrix = *m;
    }
}

} // namespace flashrt
