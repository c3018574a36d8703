#pragma once

namespace flashrt
{

class point;
class rect;
class stream;

/// 2×3 affine transform: x' = m_[0][0]·x + m_[0][1]·y + m_[0][2], y' = m_[1][0]·x + m_[1][1]·y + m_[1][2].
/// Every element that a reader or an operation below stores is finite (non-finite values become 0),
/// except where a method says otherwise.
class matrix
{
public:
    constexpr matrix() : m_{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}} {}

    /// The identity, shared by every character without a transform of its own.
    static const matrix identity;

    void set_identity() { *this = matrix(); }

    /// MATRIX record: optional scale and rotate/skew pairs (16.16), then the translation (twips).
    void read(stream* in);

    /// this = this × m: `m` applies first, this second.
    void concatenate(const matrix& m);
    /// this = the inverse of `m` (a distinct object). A singular `m` gives the identity 2×2 part
    /// with the negated translation.
    void set_inverse(const matrix& m);
    /// Maps `p` into `result` (unguarded).
    void transform(point* result, const point& p) const;
    /// Maps `p` through the inverse of this matrix.
    void transform_by_inverse(point* result, const point& p) const;
    /// Replaces `r` by the bounding box of its four transformed corners (unguarded).
    void transform(rect* r) const;
    /// Each element a + t·(b − a).
    void set_lerp(const matrix& a, const matrix& b, float t);
    /// sqrt(m_[0][0]² + m_[0][1]²), negative when the determinant is.
    float get_x_scale() const;
    /// atan2(m_[1][0], m_[0][0]) in radians (against the mirrored x axis when the determinant is negative).
    float get_rotation() const;
    /// Sets the 2×2 part from scales and an angle in radians; the translation is kept.
    void set_scale_rotation(float x_scale, float y_scale, float angle);

    float get_determinant() const { return m_[0][0] * m_[1][1] - m_[1][0] * m_[0][1]; }

    float m_[2][3];
};

} // namespace flashrt
