#pragma once

#include "flashrt/array.h"
#include "flashrt/character_def.h"
#include "flashrt/glyph.h"
#include "flashrt/hash.h"
#include "flashrt/rect.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class movie_definition_sub;
class player;
class shape_character_def;
class stream;

/// A font a movie declares: name, style flags, glyph outlines, code table, metrics, kerning and
/// alignment zones. Glyph images come first from the player context's glyph providers.
class font : public character_def
{
public:
    /// A code is its own hash value.
    struct simple_code_hash
    {
        std::uint32_t operator()(const std::uint16_t& code) const { return code; }
        static bool equal(std::uint16_t a, std::uint16_t b) { return a == b; }
    };

    struct kerning_pair
    {
        std::uint16_t first;
        std::uint16_t second;
    };

    struct zone_record
    {
        /// Alignment coordinate and range per zone.
        array<float> m_zone_data;
        bool m_zone_mask_x = false;
        bool m_zone_mask_y = false;
    };

    explicit font(player* owner);
    ~font() override;

    bool is(int class_id) const override { return class_id == AS_FONT || class_id == AS_CHARACTER_DEF; }
    void output_cached_data(rt_file* /*out*/, const cache_options& /*options*/) override {}
    void input_cached_data(rt_file* /*in*/) override {}

    /// Reads the body of DefineFont (10), DefineFont2 (48) or DefineFont3 (75) after the font id;
    /// other tag types read nothing.
    void read(stream* in, int tag_type, movie_definition_sub* m);
    /// Reads the body of DefineFontInfo (13) or DefineFontInfo2 (62) after the font id.
    void read_font_info(stream* in, int tag_type);
    /// Reads the body of DefineFontAlignZones (73) after the font id.
    void read_font_alignzones(stream* in, int tag_type);
    /// One code per glyph into the code table.
    void read_code_table(stream* in);

    /// Fills `g` for a character code at a pixel size; false when the font has no glyph for it.
    bool get_glyph(glyph* g, unsigned short code, int size) const;
    shape_character_def* get_glyph_by_index(int index) const;
    float get_kerning_adjustment(int first, int second) const;
    float get_units_per_em() const;
    float get_height() const;
    /// Copies the name, the six flags, the metrics and the alignment-table hint of `other`.
    void copy_from(font* other);

    int get_glyph_count() const { return m_glyph_shapes.size(); }

    array<smart_ptr<shape_character_def>> m_glyph_shapes;
    rt_string m_name;
    movie_definition_sub* m_owning_movie;
    bool m_small_text;
    bool m_shift_jis;
    bool m_ansi;
    bool m_italic;
    bool m_bold;
    bool m_wide_codes;
    hash<std::uint16_t, std::int16_t, simple_code_hash> m_code_table;
    float m_ascent;
    float m_descent;
    float m_leading;
    array<float> m_advance_table;
    hash<kerning_pair, float> m_kerning_pairs;
    std::uint8_t m_csm_table_hint;
    array<zone_record> m_zone_table;

private:
    /// Resizes the glyph shapes to `count`, releasing those beyond it.
    void resize_glyphs(int count);
    /// Reads the glyph shape at table base + each offset with the given shape tag type. Offsets
    /// outside the tag leave that glyph empty.
    void read_glyph_shapes(stream* in, int table_base, const array<std::uint32_t>& offsets, int shape_tag,
                           movie_definition_sub* m);
};

/// Loaders of DefineFont/DefineFont2/DefineFont3, DefineFontInfo/DefineFontInfo2,
/// DefineFontAlignZones and DefineFontName.
void define_font_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_font_info_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_font_alignzones(stream* in, int tag_type, movie_definition_sub* m);
void define_font_name_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
