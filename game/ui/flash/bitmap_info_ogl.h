#pragma once

#include "flashrt/render_handler.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class CImage;
class IRenderTarget;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace vitrel

namespace flashrt
{

class membuf;

/// A Flash bitmap on an engine texture. Pixels handed over at creation (an image, or the bytes of
/// an image file) wait until the first `layout`, which makes the texture and registers it in the
/// driver's texture manager under "bitmap_info_ogl_0x<address>"; `release` unregisters it again.
/// Made by the render handler with `new (swf::MEMHINT_DEFAULT)`. Main thread only.
class bitmap_info_ogl : public bitmap_info
{
public:
    /// An empty bitmap: no pixels, `layout` does nothing.
    explicit bitmap_info_ogl(vitrel::video::IVideoDriver* driver);
    /// Pixels of `image` (held) waiting for `layout`; logical size `width` × `height`.
    bitmap_info_ogl(vitrel::video::IVideoDriver* driver,
                    const boost::intrusive_ptr<vitrel::video::CImage>& image, int width, int height);
    /// An engine texture wrapped and held, not owned.
    bitmap_info_ogl(vitrel::video::IVideoDriver* driver, vitrel::video::ITexture* texture);
    /// The bytes of an image file (taken over, freed with the runtime's `destruct`), decoded at
    /// `layout`; logical size `width` × `height`.
    bitmap_info_ogl(vitrel::video::IVideoDriver* driver, int width, int height, const membuf* data);
    /// A render-target bitmap: an R8G8B8A8 texture "flashrt_target" of `width` × `height` and a
    /// render target drawing into it, made at once.
    static bitmap_info_ogl* create_target(vitrel::video::IVideoDriver* driver, int width, int height);
    ~bitmap_info_ogl() override;

    void layout() override;
    void unlayout() override;
    void activate() override {}
    void set_writable() override { m_writable = true; }
    unsigned char* lock() override;
    void unlock() override;
    void set_texture(vitrel::video::ITexture* texture, int width, int height) override;
    int get_width() const override { return m_width; }
    int get_height() const override { return m_height; }
    void set_min_filter(filter_mode mode) override;
    void set_mag_filter(filter_mode mode) override;
    bool is_layout() const override;
    int get_internal_width() const override;
    int get_internal_height() const override;

    /// Unregisters and forgets the texture (when this bitmap made it) and drops pending pixels.
    void release();
    /// Releases this bitmap's texture and takes over `other`'s pending pixels, texture, sizes,
    /// flags and filters; `other` is left empty.
    void take_over(bitmap_info_ogl& other);

    const boost::intrusive_ptr<vitrel::video::ITexture>& get_texture() const { return m_texture; }
    const boost::intrusive_ptr<vitrel::video::IRenderTarget>& get_render_target() const { return m_target; }
    bool owns_texture() const { return m_owns_texture; }
    bool is_writable() const { return m_writable; }

private:
    void apply_filters();

    bool m_writable = false;
    bool m_owns_texture = false;
    boost::intrusive_ptr<vitrel::video::ITexture> m_texture;
    boost::intrusive_ptr<vitrel::video::IRenderTarget> m_target;
    boost::intrusive_ptr<vitrel::video::CImage> m_image;
    const membuf* m_encoded = nullptr;
    int m_width = 0;
    int m_height = 0;
    vitrel::video::IVideoDriver* m_driver;
    filter_mode m_min_filter = FILTER_1;
    filter_mode m_mag_filter = FILTER_1;
};

} // namespace flashrt
