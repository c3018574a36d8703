/*
 * Holds the global renderer pointer and the creation functions that go through it. Each function
 * tests the pointer on every call, so a handler installed later serves later calls, while
 * placeholders already handed out stay placeholders.
 */
#include "flashrt/render_handler.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/membuf.h"

namespace flashrt
{

render_handler* s_render_handler = nullptr;

bitmap_info::~bitmap_info() = default;

render_handler::~render_handler() = default;

namespace render
{

bogus_bi::~bogus_bi() = default;

namespace
{

bitmap_info* make_bogus()
{
    // The new object has a count of 0, so it lives until a caller takes a reference and drops it
    // again.
    return new (swf::MEMHINT_DEFAULT) bogus_bi();
}

} // namespace

bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data)
{
    if (s_render_handler == nullptr)
    {
        return make_bogus();
    }
    return s_render_handler->create_bitmap_info_alpha(width, height, data);
}

bitmap_info* create_bitmap_info_rgb(image_rgb* image)
{
    // Without a handler the image is neither read nor freed here.
    if (s_render_handler == nullptr)
    {
        return make_bogus();
    }
    return s_render_handler->create_bitmap_info_rgb(image);
}

bitmap_info* create_bitmap_info_rgba(image_rgba* image)
{
    if (s_render_handler == nullptr)
    {
        return make_bogus();
    }
    return s_render_handler->create_bitmap_info_rgba(image);
}

bitmap_info* create_bitmap_info_texture(vitrel::video::ITexture* texture)
{
    if (s_render_handler == nullptr)
    {
        return make_bogus();
    }
    return s_render_handler->create_bitmap_info_texture(texture);
}

bitmap_info* create_bitmap_info_native(int width, int height, const membuf* data)
{
    if (s_render_handler == nullptr)
    {
        // Ownership of the buffer passes in with the call, so it must be released on this path too
        // or it would leak.
        destruct(data);
        return make_bogus();
    }
    return s_render_handler->create_bitmap_info_native(width, height, data);
}

bitmap_info* create_bitmap_info_empty()
{
    if (s_render_handler == nullptr)
    {
        return make_bogus();
    }
    // The handler takes the pixels in while it creates the bitmap.
    unsigned char data[4] = {255, 0, 0, 0};
    // Four bytes cover 2×2 pixels at one alpha byte each: the first is opaque, the other three
    // transparent.
    return s_render_handler->create_bitmap_info_alpha(2, 2, data);
}

} // namespace render

} // namespace flashrt
