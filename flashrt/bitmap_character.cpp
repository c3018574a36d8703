/*
 * Turns the bitmap tags of a movie into dictionary entries and draws them. A loader reads the
 * tag's header, obtains a `bitmap_info` from decoded pixels, from a native buffer or as an empty
 * one, and registers it through `add_bitmap`, so the id is passed on even when the pixels cannot
 * be read. Sizes declared by a tag are checked before pixel memory is allocated. Two process-wide
 * callbacks are kept here; the texture loader lets `substitute_bitmap_character` replace a
 * bitmap's texture by name.
 */
#include "flashrt/bitmap_character.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/image.h"
#include "flashrt/membuf.h"
#include "flashrt/movie_definition.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_string.h"
#include "flashrt/stream.h"
#include "flashrt/tag_loaders.h"

#include <cstring>

namespace flashrt
{

namespace
{

texture_loader_callback s_texture_loader_callback = nullptr;
engine_texture_callback s_engine_texture_callback = nullptr;

void add_bitmap(movie_definition_sub* m, int id, bitmap_info* bi)
{
    bitmap_character* ch = new (swf::MEMHINT_DEFAULT) bitmap_character(m->get_player(), bi);
    // A definition the dictionary refuses is released here.
    smart_ptr<bitmap_character_def> hold(ch);
    m->add_bitmap_character(id, ch);
}

/// Padded row width of colour-map indices and 16-bit pixels.
std::int64_t padded(std::int64_t bytes)
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    return (bytes + 3) & ~static_cast<std::int64_t>(3);
}

/// Premultiplied colour back to straight colour; a colour above its alpha wraps, as the stored
/// byte keeps only the low eight bits of the quotient.
std::uint8_t unpremultiply(int colour, int alpha)
{
    // Alpha must not be 0. Colour 64 at alpha 128 gives 127; colour 200 at alpha 100 gives 510,
    // which is stored as 254.
    return static_cast<std::uint8_t>((colour * 255 / alpha) & 0xFF);
}

/// The decoded pixels of a DefineBitsLossless(2) tag, or an empty bitmap when they cannot be read.
bitmap_info* read_lossless(stream* in, int tag_type, int format, int width, int height)
{
    const bool alpha = tag_type == 36;
    const image_base::id_image kind = alpha ? image_base::RGBA : image_base::RGB;
    // Checked first, so that a header with huge dimensions does not lead to an allocation.
    if (image_bytes(kind, width, height) > MAX_IMAGE_BYTES)
    {
        log_error("define_bits_lossless_2_loader: %d x %d bitmap exceeds the size limit; empty bitmap\n",
                  width, height);
        return render::create_bitmap_info_empty();
    }
    if (format < 3 || format > 5)
    {
        // An unknown format reads no pixel data: the bitmap keeps its declared size, left blank.
        if (alpha)
        {
            image_rgba* blank = create_rgba(width, height);
            bitmap_info* bi = blank != nullptr ? render::create_bitmap_info_rgba(blank)
                                               : render::create_bitmap_info_empty();
            destruct(blank);
            return bi;
        }
        image_rgb* blank = create_rgb(width, height);
        bitmap_info* bi =
            blank != nullptr ? render::create_bitmap_info_rgb(blank) : render::create_bitmap_info_empty();
        destruct(blank);
        return bi;
    }
    const int table_entry = alpha ? 4 : 3;
    int colours = 0;
    std::int64_t row_bytes = 0;
    if (format == 3)
    {
        // The tag stores the table size less one, so 255 stands for 256 colours.
        colours = in->read_u8() + 1;
        row_bytes = padded(width);
    }
    else if (format == 4)
    {
        row_bytes = padded(static_cast<std::int64_t>(width) * 2);
    }
    else
    {
        row_bytes = static_cast<std::int64_t>(width) * 4;
    }
    // The table comes before the rows in one inflated block. An alpha bitmap of format 3, 5 wide
    // and 2 high with 256 colours, needs 256 * 4 + 8 * 2 = 1040 bytes. The sum is 64 bits wide, so
    // it can be compared with the limit before it is narrowed to int.
    const std::int64_t data_bytes = colours * table_entry + row_bytes * height;
    if (data_bytes > MAX_IMAGE_BYTES)
    {
        log_error("define_bits_lossless_2_loader: %d x %d bitmap exceeds the size limit; empty bitmap\n",
                  width, height);
        return render::create_bitmap_info_empty();
    }
    // Zero-filled, so that damaged data keeps what was inflated and leaves the rest black.
    array<std::uint8_t> data;
    data.resize(static_cast<int>(data_bytes));
    if (data_bytes > 0)
    {
        std::memset(data.data(), 0, static_cast<std::size_t>(data_bytes));
        inflate_wrapper(in, data.data(), static_cast<int>(data_bytes));
    }
    const std::uint8_t* table = data.data();
    const std::uint8_t* rows = data.data() + colours * table_entry;

    image_rgb* rgb = alpha ? nullptr : create_rgb(width, height);
    image_rgba* rgba = alpha ? create_rgba(width, height) : nullptr;
    image_base* image = alpha ? static_cast<image_base*>(rgba) : static_cast<image_base*>(rgb);
    if (image == nullptr)
    {
        return render::create_bitmap_info_empty();
    }
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* src = rows + row_bytes * y;
        std::uint8_t* dst = scanline(image, y);
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t r = 0;
            std::uint8_t g = 0;
            std::uint8_t b = 0;
            std::uint8_t a = 255;
            if (format == 3)
            {
                const int index = src[x];
                // Indices come from the file and may exceed a table shorter than 256 entries.
                if (index < colours)
                {
                    const std::uint8_t* entry = table + index * table_entry;
                    r = entry[0];
                    g = entry[1];
                    b = entry[2];
                    a = alpha ? entry[3] : 255;
                }
                else
                {
                    // An index past the table is transparent black.
                    a = 0;
                }
            }
            else if (format == 4)
            {
                // Two bytes, low byte first, hold 5 bits of red, 6 of green and 5 of blue. The
                // shifts leave the low bits 0, so full red 31 becomes 248; alpha stays 255.
                const unsigned v =
                    static_cast<unsigned>(src[x * 2]) | (static_cast<unsigned>(src[x * 2 + 1]) << 8);
                r = static_cast<std::uint8_t>(((v >> 11) & 0x1F) << 3);
                g = static_cast<std::uint8_t>(((v >> 5) & 0x3F) << 2);
                b = static_cast<std::uint8_t>((v & 0x1F) << 3);
            }
            else
            {
                // Alpha comes first, then red, green and blue; without an alpha channel the first
                // byte is skipped.
                const std::uint8_t* p = src + x * 4;
                if (alpha)
                {
                    a = p[0];
                    // Guards the division in `unpremultiply`; a fully transparent pixel stays
                    // black.
                    if (a != 0)
                    {
                        r = unpremultiply(p[1], a);
                        g = unpremultiply(p[2], a);
                        b = unpremultiply(p[3], a);
                    }
                }
                else
                {
                    r = p[1];
                    g = p[2];
                    b = p[3];
                }
            }
            if (alpha)
            {
                dst[x * 4] = r;
                dst[x * 4 + 1] = g;
                dst[x * 4 + 2] = b;
                dst[x * 4 + 3] = a;
            }
            else
            {
                // Three bytes per pixel: alpha is dropped, so an index past the table ends up
                // plain black.
                dst[x * 3] = r;
                dst[x * 3 + 1] = g;
                dst[x * 3 + 2] = b;
            }
        }
    }
    bitmap_info* bi = alpha ? render::create_bitmap_info_rgba(rgba) : render::create_bitmap_info_rgb(rgb);
    // The decoded image is only a temporary for creating the bitmap info and is released here.
    destruct(image);
    return bi;
}

} // namespace

bitmap_character::bitmap_character(player* owner, bitmap_info* bi)
    : bitmap_character_def(owner), m_bitmap_info(bi)
{
    const int width = bi != nullptr ? bi->get_width() : 0;
    const int height = bi != nullptr ? bi->get_height() : 0;
    // Bounds are in twips, 20 to the pixel: a 100 x 50 bitmap spans 2000 x 1000. A null bitmap
    // info gives empty bounds.
    m_bound = rect(0.0f, static_cast<float>(width) * 20.0f, 0.0f, static_cast<float>(height) * 20.0f);
}

bitmap_character::~bitmap_character() = default;

void bitmap_character::display(character* instance)
{
    if (s_render_handler == nullptr)
    {
        return;
    }
    // The instance's display brought its world transforms up to date.
    const cxform& world = instance->get_cached_world_cxform();
    // Column 0 holds the factors and column 1 the offsets of the four channels; the identity
    // leaves white unchanged, so the transform is skipped.
    const bool untinted = world.m_[0][0] == 1.0f && world.m_[1][0] == 1.0f && world.m_[2][0] == 1.0f &&
                          world.m_[3][0] == 1.0f && world.m_[0][1] == 0.0f && world.m_[1][1] == 0.0f &&
                          world.m_[2][1] == 0.0f && world.m_[3][1] == 0.0f;
    const rgba colour = untinted ? rgba(255, 255, 255, 255) : world.transform(rgba(255, 255, 255, 255));
    s_render_handler->draw_bitmap(instance->get_cached_world_matrix(), m_bitmap_info.get_ptr(), m_bound,
                                  rect(0.0f, 1.0f, 0.0f, 1.0f), colour);
}

bool bitmap_character::point_test_local(float x, float y)
{
    // The test covers the rectangle alone, edges included; transparent pixels count as hits.
    return x >= m_bound.m_x_min && x <= m_bound.m_x_max && y >= m_bound.m_y_min && y <= m_bound.m_y_max;
}

void register_texture_loader_callback(texture_loader_callback callback)
{
    s_texture_loader_callback = callback;
}

void register_engine_texture_callback(engine_texture_callback callback)
{
    s_engine_texture_callback = callback;
}

engine_texture_callback get_engine_texture_callback()
{
    return s_engine_texture_callback;
}

texture_loader_callback get_texture_loader_callback()
{
    return s_texture_loader_callback;
}

// Offers the bitmap's name and size to the registered texture loader. When no loader is set, the
// definition has no bitmap info or the loader returns null, the bitmap keeps what it has.
void substitute_bitmap_character(const rt_string& name, bitmap_character_def* def, movie_definition_sub*)
{
    if (s_texture_loader_callback == nullptr || def == nullptr)
    {
        return;
    }
    bitmap_info* bi = def->get_bitmap_info();
    if (bi == nullptr)
    {
        return;
    }
    int width = bi->get_width();
    int height = bi->get_height();
    vitrel::video::ITexture* texture = s_texture_loader_callback(name.c_str(), width, height);
    if (texture != nullptr)
    {
        bi->set_texture(texture, width, height);
    }
}

// No JPEG data is decoded: the id is read and an empty bitmap is registered under it, so that
// later uses of the id can still find a definition. The message appears only when the movie's
// create-bitmaps setting is 0, the value with which `define_bits_lossless_2_loader` decodes
// pixels.
void define_bits_jpeg_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    if (m->get_create_bitmaps() == 0)
    {
        log_error("flashrt is not linked to jpeglib -- can't load jpeg image data!\n");
    }
    add_bitmap(m, id, render::create_bitmap_info_empty());
}

void define_bits_jpeg2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    define_bits_jpeg_loader(in, tag_type, m);
}

void define_bits_jpeg3_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    // Read to step over the field after the id; the value is not used.
    in->read_u32();
    if (m->get_create_bitmaps() == 0)
    {
        log_error("flashrt is not linked to jpeglib/zlib -- can't load jpeg/zipped image data!\n");
    }
    add_bitmap(m, id, render::create_bitmap_info_empty());
}

void define_bits_lossless_2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    const int format = in->read_u8();
    const int width = in->read_u16();
    const int height = in->read_u16();
    bitmap_info* bi = nullptr;
    // Pixels are decoded only when the setting is 0 and the tag holds bytes after its header;
    // otherwise nothing more is read and the bitmap is empty.
    if (m->get_create_bitmaps() != 0 || in->get_position() >= in->get_tag_end_position())
    {
        bi = render::create_bitmap_info_empty();
    }
    else
    {
        bi = read_lossless(in, tag_type, format, width, height);
    }
    add_bitmap(m, id, bi);
}

void define_native_image_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    const int width = in->read_u16();
    const int height = in->read_u16();
    const int compressed = in->read_u8();
    const std::uint32_t size = in->read_u32();
    // Taken after the header fields, so it counts just the bytes left for pixel data.
    const std::int64_t left = static_cast<std::int64_t>(in->get_tag_end_position()) - in->get_position();
    // Deflate expands at most 1032 to 1: a larger size cannot come from the tag's compressed bytes,
    // and the buffer is kept with the texture, so it is not allocated for them.
    const std::int64_t max_inflated = left * 1032;
    // The size is compared as unsigned, before it is narrowed to int for `resize`. Uncompressed
    // data must fit in the tag as it stands; with 100 bytes left, compressed data may declare up
    // to 103200.
    if (size > static_cast<std::uint32_t>(MAX_NATIVE_IMAGE_BYTES) ||
        (compressed == 0 && static_cast<std::int64_t>(size) > left) ||
        (compressed != 0 && static_cast<std::int64_t>(size) > max_inflated))
    {
        log_error("define_native_image_loader: image %d declares %u bytes, more than its tag or the limit "
                  "holds; empty bitmap\n",
                  id, size);
        add_bitmap(m, id, render::create_bitmap_info_empty());
        return;
    }
    membuf* data = new (swf::MEMHINT_DEFAULT) membuf();
    data->resize(static_cast<int>(size));
    if (size > 0)
    {
        // Zeroed so that data which ends early leaves defined bytes behind it.
        std::memset(data->data(), 0, size);
        if (compressed != 0)
        {
            inflate_wrapper(in, data->data(), static_cast<int>(size));
        }
        else
        {
            in->read_aligned_bytes(data->data(), static_cast<int>(size));
        }
    }
    // The render handler keeps the buffer as the texture's source data.
    bitmap_info* bi = render::create_bitmap_info_native(width, height, data);
    add_bitmap(m, id, bi);
}

} // namespace flashrt
