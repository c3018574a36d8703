#pragma once

#include "flashrt/array.h"
#include "flashrt/hash.h"
#include "flashrt/rect.h"
#include "flashrt/ref_counted.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/string_hash.h"
#include "flashrt/texture_cache.h"

#include <cstdint>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_Bitmap_;

namespace flashrt
{

class glyph_provider;
class image_alpha;
class membuf;

/// Host lookup of the font file for a name and style: writes the path into `buffer` (`size`
/// bytes) and answers whether there is one.
typedef bool (*fontfile_callback)(const char* name, bool bold, bool italic, char* buffer, int size);
void register_fontfile_callback(fontfile_callback callback);
/// The registered font-file lookup, or null.
fontfile_callback get_fontfile_callback();

/// Asks the host for the font file of a name and style. Names holding '/', '\' or ".." are
/// refused without asking (they could steer the lookup outside the font folder).
bool get_fontfile(const char* name, rt_string& path, bool bold, bool italic);

/// Metrics of one glyph at one pixel size.
struct glyph_entity
{
    /// The glyph's own alpha bitmap; null when the provider has a glyph cache.
    smart_ptr<bitmap_info> m_image;
    /// In 1024-units-per-em space.
    float m_advance = 0.0f;
    /// Placement within the glyph's region, as fractions of the region.
    rect m_bounds;
};

/// One opened FreeType face, shared by every name and style that maps to its file.
class face_entity : public ref_counted
{
public:
    face_entity(const rt_string& path, membuf* bytes, FT_FaceRec_* face);
    ~face_entity() override;

    float get_units_per_em() const;
    /// Ascender minus descender in face units.
    float get_height() const;

    rt_string m_path;
    membuf* m_font_bytes;
    FT_FaceRec_* m_face;
    /// Per code | size << 16.
    hash<int, glyph_entity*> m_glyphs;
};

/// The shared alpha texture into which device-font glyphs are rendered, plain or with a glow or
/// blur.
class glyph_texture_cache : public texture_cache
{
public:
    /// Glow radius, horizontal and vertical blur in pixels before scaling.
    struct filter_info
    {
        std::uint8_t glow;
        std::uint8_t blur_x;
        std::uint8_t blur_y;
    };

    glyph_texture_cache(int width, int height, glyph_provider* provider);

    /// Places the glyph in the texture when missing and writes its region's texel rectangle; the
    /// rectangle is untouched when no region could be placed.
    void get_glyph_region(unsigned short code, void* entity, int size, filter_info& filter, rect& out);
    /// Drops every region and refusal: their keys hold face entity addresses, which a face made
    /// after the faces were released may take again.
    void forget_faces();
    /// Renders the glyph into a free region, or into the oldest used one when `reuse`.
    bool add_glyph_region(unsigned short code, void* entity, int size, filter_info& filter, bool reuse);

    array<unsigned char> m_scratch;
    glyph_provider* m_provider;

private:
    /// Renders the glyph at that size; 0 on success, else FreeType's error.
    int render(face_entity* face, unsigned short code, int size);
    key make_key(unsigned short code, void* entity, int size, const filter_info& filter) const;
    /// Keys of glyphs that FreeType cannot render or that exceed an empty texture: refused at once.
    hash<key, bool> m_refused;
};

/// Source of device-font glyph images and metrics over FreeType; one per player context.
class glyph_provider
{
public:
    /// Creates the glyph cache when both sizes are positive.
    glyph_provider(int cache_width, int cache_height, bool load_into_memory, float scale);
    ~glyph_provider();
    glyph_provider(const glyph_provider&) = delete;
    glyph_provider& operator=(const glyph_provider&) = delete;

    /// The face for a name and style (not a new reference); null when there is none.
    face_entity* get_face_entity(const rt_string& name, bool bold, bool italic);
    /// The texture holding the glyph (the cache's, or the glyph's own bitmap without a cache);
    /// null when the face or the glyph is missing.
    bitmap_info* get_char_image(unsigned short code, const rt_string& name, bool bold, bool italic, int size,
                                rect* bounds, float* advance);
    /// A new alpha image of power-of-two sides holding the bitmap, owned by the caller.
    static image_alpha* draw_bitmap(const FT_Bitmap_& bitmap);
    /// Drops every face (the front end's font clearing).
    void clear_faces();

    /// Pixel size actually rendered for a requested size: scaled, at least 1.
    int scaled_size(int size) const;

    FT_LibraryRec_* m_library;
    float m_scale;
    bool m_load_into_memory;
    hash<rt_string, smart_ptr<face_entity>, string_hash_functor<rt_string>> m_faces;
    glyph_texture_cache* m_glyph_cache;
};

} // namespace flashrt
