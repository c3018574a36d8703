#pragma once

#include "flashrt/shape_character_def.h"

#include <cstdint>

namespace flashrt
{

/// A DefineMorphShape (46) or DefineMorphShape2 (84) definition: start and end shapes with paired
/// styles and edges. Each display interpolates this shape's own styles, paths and bound at the
/// instance's ratio and draws them, keeping one mesh set for the last ratio drawn.
class morph2_character_def : public shape_character_def
{
public:
    explicit morph2_character_def(player* owner);
    ~morph2_character_def() override;

    /// Reads the tag body after the character id; `with_style` is not consulted.
    void read(stream* in, int tag_type, bool with_style, movie_definition_sub* m);
    void display(character* instance) override;

    const shape_character_def* get_start_shape() const { return m_shape1; }
    const shape_character_def* get_end_shape() const { return m_shape2; }
    const mesh_set* get_mesh() const { return m_mesh; }

private:
    /// Sets this shape's styles, paths and bound to the blend at `ratio`.
    void interpolate(float ratio);

    shape_character_def* m_shape1;
    shape_character_def* m_shape2;
    std::uint32_t m_offset;
    int m_fill_style_count;
    int m_line_style_count;
    float m_last_ratio;
    mesh_set* m_mesh;
};

/// Tags 46 and 84.
void define_shape_morph_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
