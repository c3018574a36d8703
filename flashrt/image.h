#pragma once

#include <cstdint>

namespace flashrt
{

/// A software image in which pixels are assembled before the render handler turns them into a
/// texture. The pixel buffer is owned and holds height × pitch bytes.
class image_base
{
public:
    enum id_image
    {
        RGB = 1,
        RGBA = 2,
        ALPHA = 3
    };

    image_base(std::uint8_t* data, int width, int height, int pitch, id_image kind);
    image_base(const image_base&) = delete;
    image_base& operator=(const image_base&) = delete;
    virtual ~image_base();

    id_image m_type;
    std::uint8_t* m_data;
    int m_width;
    int m_height;
    int m_pitch;
};

/// Three bytes a pixel (red, green, blue); rows padded to a multiple of 4 bytes.
class image_rgb : public image_base
{
public:
    image_rgb(int width, int height);
};

/// Four bytes a pixel (red, green, blue, alpha).
class image_rgba : public image_base
{
public:
    image_rgba(int width, int height);
    void set_pixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
};

/// One alpha byte a pixel.
class image_alpha : public image_base
{
public:
    image_alpha(int width, int height);
};

/// The largest pixel buffer an image may have; bigger requests (only hostile movies make them)
/// give no image.
constexpr std::int64_t MAX_IMAGE_BYTES = 64 * 1024 * 1024;

/// Bytes of the buffer of an image of that kind and size, computed in 64 bits.
std::int64_t image_bytes(image_base::id_image kind, int width, int height);

/// A new image whose buffer is zero-filled; null (logged) for a negative size or a buffer above
/// `MAX_IMAGE_BYTES`.
image_rgb* create_rgb(int width, int height);
image_rgba* create_rgba(int width, int height);
image_alpha* create_alpha(int width, int height);

/// Address of row `y`.
std::uint8_t* scanline(image_base* image, int y);

} // namespace flashrt
