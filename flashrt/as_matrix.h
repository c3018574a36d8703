#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/matrix.h"

namespace flashrt
{

/// A script Matrix: one 2×3 transform (translation in twips, as the display model keeps it).
/// The six values are not members; scripts reach them through the Matrix methods.
class as_matrix : public as_object
{
public:
    /// A copy of `m`, or the identity when `m` is null.
    as_matrix(player* owner, const matrix* m);

    bool is(int class_id) const override { return class_id == AS_MATRIX || as_object::is(class_id); }

    matrix m_matrix;
};

} // namespace flashrt
