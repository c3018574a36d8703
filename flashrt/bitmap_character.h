#pragma once

#include "flashrt/character_def.h"
#include "flashrt/rect.h"
#include "flashrt/smart_ptr.h"

namespace vitrel
{
namespace video
{
class ITexture;
} // namespace video
} // namespace vitrel

namespace flashrt
{

class bitmap_info;
class movie_definition_sub;
class rt_string;
class stream;

/// A character definition that holds a bitmap.
class bitmap_character_def : public character_def
{
public:
    explicit bitmap_character_def(player* owner) : character_def(owner) {}
    virtual bitmap_info* get_bitmap_info() = 0;
};

/// A bitmap of a movie, drawn as one textured rectangle of its size (twips).
class bitmap_character : public bitmap_character_def
{
public:
    /// Bounds from the bitmap's size at creation.
    bitmap_character(player* owner, bitmap_info* bi);
    ~bitmap_character() override;

    bool is(int class_id) const override
    {
        return class_id == AS_BITMAP_CHARACTER || class_id == AS_CHARACTER_DEF;
    }
    /// The whole bitmap through `draw_bitmap`, tinted by the instance's world colour transform.
    void display(character* instance) override;
    /// Inside the bounds, edges included.
    bool point_test_local(float x, float y) override;
    void get_bound(rect* bound) override { *bound = m_bound; }
    /// Bounds of a bitmap shown at another size than its pixels' (twips).
    void set_bound(const rect& bound) { m_bound = bound; }
    bitmap_info* get_bitmap_info() override { return m_bitmap_info.get_ptr(); }

private:
    smart_ptr<bitmap_info> m_bitmap_info;
    rect m_bound;
};

/// The host's texture loader: given an export name and the bitmap's size it returns an engine
/// texture (and the size to use it at) or null.
typedef vitrel::video::ITexture* (*texture_loader_callback)(const char* name, int& width, int& height);
void register_texture_loader_callback(texture_loader_callback callback);
texture_loader_callback get_texture_loader_callback();

/// The engine's texture manager as the runtime reaches it: given the engine video driver that the
/// front end keeps in the player context and an image path, the texture the manager registers for
/// the file (with its size), or null. The front end installs it; none means no engine textures.
typedef vitrel::video::ITexture* (*engine_texture_callback)(void* video_driver, const char* path, int& width,
                                                            int& height);
void register_engine_texture_callback(engine_texture_callback callback);
engine_texture_callback get_engine_texture_callback();

/// Offers an exported bitmap to the host's texture loader; a texture it returns replaces the
/// bitmap's, with the size the host gave.
void substitute_bitmap_character(const rt_string& name, bitmap_character_def* def, movie_definition_sub* m);

/// The largest pixel data a native image (tag 200) may declare.
constexpr int MAX_NATIVE_IMAGE_BYTES = 64 * 1024 * 1024;

// Bitmap tag loaders.
void define_bits_jpeg_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg2_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg3_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_lossless_2_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_native_image_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
