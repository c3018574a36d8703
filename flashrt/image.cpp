/*
 * Allocates and frees the pixel buffers of software images and finds rows and pixels inside them.
 * A create function checks the requested size first; the constructor then gets a zero-filled
 * buffer and records the matching pitch, and the base destructor frees the buffer. The allocation
 * size and the pitch are computed separately but must pad rows alike, because row addresses are
 * built from the pitch.
 */
#include "flashrt/image.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"

#include <cstring>

namespace flashrt
{

namespace
{

int pitch_of(image_base::id_image kind, int width)
{
    switch (kind)
    {
    case image_base::RGB:
        // Rounds up to a multiple of 4: width 5 needs 15 bytes, 15 + 3 is 18, and clearing the two
        // low bits gives 16.
        return (width * 3 + 3) & ~3;
    case image_base::RGBA:
        return width * 4;
    default:
        return width;
    }
}

std::uint8_t* allocate_pixels(image_base::id_image kind, int width, int height)
{
    const std::int64_t bytes = image_bytes(kind, width, height);
    if (bytes <= 0)
    {
        // A zero width or height passes the size check, so an image can exist with a null buffer.
        return nullptr;
    }
    std::uint8_t* data =
        static_cast<std::uint8_t*>(malloc_internal(static_cast<std::size_t>(bytes), swf::MEMHINT_DEFAULT));
    std::memset(data, 0, static_cast<std::size_t>(bytes));
    return data;
}

bool size_allowed(image_base::id_image kind, int width, int height)
{
    // The limit itself is accepted: RGBA at 4096 x 4096 takes exactly 67108864 bytes and passes,
    // while one more row is refused.
    if (width < 0 || height < 0 || image_bytes(kind, width, height) > MAX_IMAGE_BYTES)
    {
        log_error("image: %d x %d pixels exceed the image size limit; no image made\n", width, height);
        return false;
    }
    return true;
}

} // namespace

std::int64_t image_bytes(image_base::id_image kind, int width, int height)
{
    if (width < 0 || height < 0)
    {
        return -1;
    }
    const std::int64_t bytes_per_pixel = kind == image_base::RGB ? 3 : kind == image_base::RGBA ? 4 : 1;
    std::int64_t pitch = static_cast<std::int64_t>(width) * bytes_per_pixel;
    if (kind == image_base::RGB)
    {
        pitch = (pitch + 3) & ~static_cast<std::int64_t>(3);
    }
    return pitch * height;
}

// Takes ownership of `data`, which must come from `malloc_internal` to match the release in the
// destructor.
image_base::image_base(std::uint8_t* data, int width, int height, int pitch, id_image kind)
    : m_type(kind), m_data(data), m_width(width), m_height(height), m_pitch(pitch)
{
}

image_base::~image_base()
{
    free_internal(m_data, 0);
    m_data = nullptr;
}

image_rgb::image_rgb(int width, int height)
    : image_base(allocate_pixels(RGB, width, height), width, height, pitch_of(RGB, width), RGB)
{
}

image_rgba::image_rgba(int width, int height)
    : image_base(allocate_pixels(RGBA, width, height), width, height, pitch_of(RGBA, width), RGBA)
{
}

void image_rgba::set_pixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // With a width of 10 the pitch is 40, so pixel (2, 1) starts at byte 40 + 8 = 48.
    std::uint8_t* p = m_data + y * m_pitch + x * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

image_alpha::image_alpha(int width, int height)
    : image_base(allocate_pixels(ALPHA, width, height), width, height, pitch_of(ALPHA, width), ALPHA)
{
}

image_rgb* create_rgb(int width, int height)
{
    return size_allowed(image_base::RGB, width, height) ? new (swf::MEMHINT_DEFAULT) image_rgb(width, height)
                                                        : nullptr;
}

image_rgba* create_rgba(int width, int height)
{
    return size_allowed(image_base::RGBA, width, height) ? new (swf::MEMHINT_DEFAULT)
                                                               image_rgba(width, height)
                                                         : nullptr;
}

image_alpha* create_alpha(int width, int height)
{
    return size_allowed(image_base::ALPHA, width, height) ? new (swf::MEMHINT_DEFAULT)
                                                                image_alpha(width, height)
                                                          : nullptr;
}

std::uint8_t* scanline(image_base* image, int y)
{
    // The row number is widened first, so the offset is multiplied in pointer width.
    return image->m_data + static_cast<std::ptrdiff_t>(y) * image->m_pitch;
}

} // namespace flashrt
