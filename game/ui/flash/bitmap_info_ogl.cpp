/*
 * Backs a Flash runtime bitmap with an engine texture. A bitmap starts from a decoded image,
 * encoded file data, an existing texture or a new render target. For the first two, `layout`
 * builds the texture on first need and gives up the source, so after a release there is nothing
 * left to build from. Filters chosen before the texture exists are kept and applied once it does.
 * The ownership flag decides whether releasing also unregisters the texture from the driver's
 * texture manager or merely drops the reference.
 */
#include "game/ui/flash/bitmap_info_ogl.h"

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CImage.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/PixelFormat.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/membuf.h"

#include <cinttypes>
#include <cstdio>

namespace flashrt
{

using namespace vitrel::video;

namespace
{

// Indexed directly by the filter mode, so the order of the entries has to follow that enum.
const E_TEXTURE_FILTER_TYPE s_filter_map[6] = {ETFT_NEAREST,
                                               ETFT_LINEAR,
                                               ETFT_NEAREST_MIPMAP_NEAREST,
                                               ETFT_LINEAR_MIPMAP_NEAREST,
                                               ETFT_NEAREST_MIPMAP_LINEAR,
                                               ETFT_LINEAR_MIPMAP_LINEAR};

E_TEXTURE_FILTER_TYPE engine_filter(bitmap_info::filter_mode mode)
{
    // A mode outside 0 to 5 falls back to linear instead of reading past the table.
    return mode >= 0 && mode < 6 ? s_filter_map[mode] : ETFT_LINEAR;
}

/// A mipmap filter goes only on a texture with mip levels.
void apply_min_filter(ITexture& texture, bitmap_info::filter_mode mode)
{
    const E_TEXTURE_FILTER_TYPE filter = engine_filter(mode);
    if (texture.getMinFilter() == filter)
        return;
    // A mipmap mode asked of a single-level texture is skipped and the texture keeps its present
    // filter.
    if (texture.getLevelCount() > 1 || filter == ETFT_NEAREST || filter == ETFT_LINEAR)
        texture.setMinFilter(filter);
}

void apply_mag_filter(ITexture& texture, bitmap_info::filter_mode mode)
{
    const E_TEXTURE_FILTER_TYPE filter = engine_filter(mode);
    if (texture.getMagFilter() != filter)
        texture.setMagFilter(filter);
}

} // namespace

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver) : m_driver(driver) {}

// Nothing is uploaded yet: the bitmap holds a reference to the image until `layout` runs.
bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, const boost::intrusive_ptr<CImage>& image, int width,
                                 int height)
    : m_image(image), m_width(width), m_height(height), m_driver(driver)
{
}

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, ITexture* texture)
    : m_texture(texture), m_driver(driver)
{
    if (texture)
    {
        m_width = static_cast<int>(texture->getWidth());
        m_height = static_cast<int>(texture->getHeight());
    }
}

// The bitmap takes ownership of `data` and destroys it after decoding or on release, so the caller
// must not free it.
bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, int width, int height, const membuf* data)
    : m_encoded(data), m_width(width), m_height(height), m_driver(driver)
{
}

// Returns a bitmap even when no texture could be made, for instance for a zero width; `is_layout`
// tells the two cases apart.
bitmap_info_ogl* bitmap_info_ogl::create_target(IVideoDriver* driver, int width, int height)
{
    bitmap_info_ogl* bitmap = new (swf::MEMHINT_DEFAULT) bitmap_info_ogl(driver);
    bitmap->m_owns_texture = true;
    bitmap->m_width = width;
    bitmap->m_height = height;
    CTextureManager* textures = driver->getTextureManager();
    // Every target gets a texture of its own: the manager makes the name unique rather than
    // handing back an earlier target's texture.
    if (textures && width > 0 && height > 0)
        bitmap->m_texture = textures->addTexture(vitrel::core::dimension2d<int>(width, height),
                                                 "flashrt_target", R8G8B8A8, false);
    if (bitmap->m_texture)
        bitmap->m_target = driver->createRenderTarget(bitmap->m_texture, 0);
    return bitmap;
}

bitmap_info_ogl::~bitmap_info_ogl()
{
    release();
    // `release` does not touch the render target, so it is dropped separately.
    m_target = nullptr;
}

void bitmap_info_ogl::layout()
{
    // Makes repeated calls cheap and keeps a borrowed texture or render target from being
    // replaced.
    if (m_texture)
        return;
    CTextureManager* textures = m_driver->getTextureManager();
    if (!textures || (!m_image && !m_encoded))
        return;
    // The address names the texture uniquely while the bitmap lives.
    char name[64];
    std::snprintf(name, sizeof name, "bitmap_info_ogl_0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(this));
    SScopedDriverOption mipmaps(m_driver, EVDO_MIPMAPS, false);
    // The creation flags belong to the shared manager, so they are saved here and put back at the
    // end; otherwise the dynamic setting would leak into textures created later by others.
    const std::uint32_t flags = textures->getCreationFlags();
    textures->setCreationFlags(
        m_writable ? (flags | CTextureManager::ECF_USAGE_DYNAMIC)
                   : (flags & ~static_cast<std::uint32_t>(CTextureManager::ECF_USAGE_DYNAMIC)));
    if (m_image)
    {
        const bool compressed =
            (pixel_format::getDesc(m_image->getFormat()).Flags & pixel_format::PFF_COMPRESSED) != 0;
        // The uniform-pitch layout is chosen only when all conditions hold: a writable bitmap,
        // both early-upload features, and an uncompressed image without mip levels. A read-only
        // bitmap, for example, gets the plain linear layout.
        const bool uniform = m_writable && m_driver->queryFeature(EVDF_EARLY_UPLOAD) &&
                             m_driver->queryFeature(EVDF_EARLY_UPLOAD_COMPRESSED) && !compressed &&
                             !m_image->hasMipMaps();
        m_texture =
            textures->addTexture(name, m_image, false, uniform ? ETL_LINEAR_UNIFORM_PITCH : ETL_LINEAR);
        m_owns_texture = true;
        if (m_texture)
            apply_filters();
        // Dropped whether or not the texture was made, so a failed creation is not tried again by
        // a later call.
        m_image = nullptr;
    }
    else
    {
        vitrel::io::IReadFile* file = vitrel::io::createMemoryReadFile(
            const_cast<unsigned char*>(m_encoded->data()), m_encoded->size(), name, false);
        if (file)
        {
            m_texture = textures->getTexture(file, nullptr, false);
            if (m_texture)
                apply_filters();
            // The file was created over the encoded bytes, so it is let go before the buffer is
            // destroyed below.
            file->drop();
        }
        m_owns_texture = true;
        destruct(m_encoded);
        m_encoded = nullptr;
    }
    textures->setCreationFlags(flags);
}

void bitmap_info_ogl::unlayout()
{
    // This also discards an image or encoded data that was never laid out.
    release();
}

unsigned char* bitmap_info_ogl::lock()
{
    // Builds the texture if needed, so a bitmap can be locked straight after construction. A null
    // result means there is no texture to map.
    layout();
    if (!m_texture)
        return nullptr;
    return static_cast<unsigned char*>(m_texture->map(EBMA_CLIENT_READ_WRITE, ETCMF_POSITIVE_X, 0));
}

void bitmap_info_ogl::unlock()
{
    if (m_texture)
        m_texture->unmap();
}

void bitmap_info_ogl::set_texture(ITexture* texture, int width, int height)
{
    // Must come before the ownership flag changes: the old texture is released under its own flag,
    // and clearing that first would leave an owned texture registered.
    release();
    // The texture belongs to whoever supplied it: releasing it later must not unregister it.
    m_texture = texture;
    m_owns_texture = false;
    m_width = width;
    m_height = height;
}

void bitmap_info_ogl::set_min_filter(filter_mode mode)
{
    // Stored even without a texture, for `layout` to apply later.
    m_min_filter = mode;
    if (m_texture)
        apply_min_filter(*m_texture, mode);
}

void bitmap_info_ogl::set_mag_filter(filter_mode mode)
{
    m_mag_filter = mode;
    if (m_texture)
        apply_mag_filter(*m_texture, mode);
}

bool bitmap_info_ogl::is_layout() const
{
    return m_texture != nullptr;
}

int bitmap_info_ogl::get_internal_width() const
{
    // The real texture size wins over the nominal one: a bitmap declared 100 wide on a texture 128
    // wide reports 128.
    if (m_texture)
        return static_cast<int>(m_texture->getWidth());
    if (m_image)
        return m_image->getDimension().Width;
    return m_width;
}

int bitmap_info_ogl::get_internal_height() const
{
    if (m_texture)
        return static_cast<int>(m_texture->getHeight());
    if (m_image)
        return m_image->getDimension().Height;
    return m_height;
}

void bitmap_info_ogl::apply_filters()
{
    // Callers make sure that the texture exists; it is dereferenced unchecked.
    apply_min_filter(*m_texture, m_min_filter);
    apply_mag_filter(*m_texture, m_mag_filter);
}

void bitmap_info_ogl::release()
{
    if (m_texture)
    {
        // A borrowed texture stays registered and only loses this reference.
        if (m_owns_texture)
        {
            // Unregistered by force: a material may still hold the texture, but its name is free.
            CTextureManager* textures = m_driver->getTextureManager();
            if (textures)
                textures->removeTexture(m_texture.get(), true);
        }
        m_texture = nullptr;
    }
    m_image = nullptr;
    if (m_encoded)
    {
        destruct(m_encoded);
        m_encoded = nullptr;
    }
}

void bitmap_info_ogl::take_over(bitmap_info_ogl& other)
{
    // Frees this bitmap's own contents under its own ownership flag before that flag is
    // overwritten. `other` must therefore be a different object, or its contents would be lost
    // here.
    release();
    m_writable = other.m_writable;
    m_owns_texture = other.m_owns_texture;
    // This side is null after the release, so the swap leaves `other` without a texture and its
    // destructor cannot unregister the one moved here.
    m_texture.swap(other.m_texture);
    m_target.swap(other.m_target);
    m_image.swap(other.m_image);
    m_encoded = other.m_encoded;
    // The buffer is a raw pointer; clearing it keeps both bitmaps from destroying the same data.
    other.m_encoded = nullptr;
    m_width = other.m_width;
    m_height = other.m_height;
    m_min_filter = other.m_min_filter;
    m_mag_filter = other.m_mag_filter;
}

} // namespace flashrt
