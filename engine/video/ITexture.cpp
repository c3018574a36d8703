/*
 * Manages a texture's client-side pixels and tracks which faces and levels have changed since they
 * were last marked clean. The constructor lays out level offsets and dirty bits; setData and map
 * then supply or expose the pixels and mark what must be sent, and bind hands the work to the
 * driver-specific bindImpl. Mapping uses either client memory or the driver, depending on whether
 * the texture is bound, the access and whether client data exists. The status and dirty flags are
 * shared by all these steps, so each must leave them consistent for the next.
 */
#include "engine/video/ITexture.h"

#include "engine/video/IVideoDriver.h"
#include "engine/video/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace video
{

// Off by default; while it is off, bind never forces a commit, whatever the driver supports.
bool g_isOptForceCommitTexture = false;

const char* const* getStringsInternal(E_TEXTURE_TYPE*)
{
    // The closing null marks the end of the list, since callers receive no count.
    static const char* const names[] = {"2D", "3D", "Cube Map", "Rectangle", nullptr};
    return names;
}

const char* const* getStringsInternal(E_TEXTURE_LAYOUT*)
{
    static const char* const names[] = {"Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled", nullptr};
    return names;
}

const char* const* getStringsInternal(E_TEXTURE_FILTER_TYPE*)
{
    static const char* const names[] = {"Nearest",
                                        "Linear",
                                        "Nearest Mipmap Nearest",
                                        "Linear Mipmap Nearest",
                                        "Nearest Mipmap Linear",
                                        "Linear Mipmap Linear",
                                        nullptr};
    return names;
}

namespace
{

unsigned floorLog2(std::uint32_t value)
{
    unsigned result = 0;
    // Counts the halvings down to 1: 300 gives 8, and both 0 and 1 give 0.
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

std::uint32_t roundUp128(std::uint32_t value)
{
    // Adding 127 and clearing the low seven bits moves up to the next multiple: 130 becomes 256,
    // while 128 stays 128.
    return (value + 127u) & ~127u;
}

} // namespace

ITexture::ITexture(const char* name, IVideoDriver* driver, const STextureDesc& desc)
    : m_name(name ? name : ""), m_width(desc.Width), m_height(desc.Height),
      m_depth(desc.Type == ETT_3D ? desc.Depth : 1u), m_driver(driver)
{
    // The largest dimension sets the chain length: 256 by 64 with depth 1 gives 1 + 8 = 9 levels,
    // and a maximum LOD of 8.
    if (desc.HasMipmaps)
        m_levelCount = static_cast<std::uint8_t>(
            1 + std::max({floorLog2(desc.Width), floorLog2(desc.Height), floorLog2(desc.Depth)}));
    m_maxLOD = static_cast<float>(m_levelCount - 1);
    if (desc.IsRenderTarget)
        m_status = ETS_RENDER_TARGET;

    // Packs the settings into one word: type in bits 0-1, layout in 2-3, pixel format in 4-9,
    // usage in 10-11, then one filter from bit 12 and another from bit 15. The masks keep an
    // oversized value from spilling into its neighbour.
    m_descriptor =
        (desc.Type & 3u) | ((desc.Layout & 3u) << 2) | ((desc.PixelFormat & 0x3Fu) << 4) |
        ((desc.Usage & 3u) << 10) |
        (static_cast<std::uint32_t>(desc.HasMipmaps ? ETFT_LINEAR_MIPMAP_NEAREST : ETFT_LINEAR) << 12) |
        (static_cast<std::uint32_t>(ETFT_LINEAR) << 15);

    // One block has room for the level offsets and the dirty-bit words. The extra offset marks the
    // end of the last level, so a level's size is the next offset minus its own, and the last
    // offset is the size of one face.
    m_levels = new std::uint32_t[m_levelCount + 1u + dirtyWordCount()];
    const bool uniformPitch = desc.Layout == ETL_LINEAR_UNIFORM_PITCH;
    m_levels[0] = 0;
    for (std::uint8_t level = 0; level < m_levelCount; ++level)
        m_levels[level + 1] =
            m_levels[level] + pixel_format::computeMipmapSizeInBytes(desc.PixelFormat, m_width, m_height,
                                                                     m_depth, level, uniformPitch);
    setAllLevelsDirty(false);
}

bool ITexture::isLevelDirty(E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) const
{
    if (face >= getFaceCount() || level >= m_levelCount)
        return false;
    // Bits run level by level within each face: with 9 levels, face 4 and level 2 give bit 38,
    // which is bit 6 of word 1.
    const std::uint32_t bit = face * m_levelCount + level;
    return (dirtyWords()[bit / 32] >> (bit % 32)) & 1u;
}

void ITexture::setLevelDirty(std::uint32_t face, std::uint32_t level, bool dirty)
{
    // There is no range check here, so callers must pass an existing face and level.
    const std::uint32_t bit = face * m_levelCount + level;
    if (dirty)
        dirtyWords()[bit / 32] |= 1u << (bit % 32);
    else
        dirtyWords()[bit / 32] &= ~(1u << (bit % 32));
}

void ITexture::clearAllLevelsDirty()
{
    std::fill(dirtyWords(), dirtyWords() + dirtyWordCount(), 0u);
}

void ITexture::setAllLevelsDirty(bool level0Only)
{
    // Clearing first matters for `level0Only`: marks on the smaller levels would otherwise
    // survive.
    clearAllLevelsDirty();
    for (std::uint32_t face = 0; face < getFaceCount(); ++face)
        for (std::uint32_t level = 0; level < (level0Only ? 1u : m_levelCount); ++level)
            setLevelDirty(face, level, true);
}

std::uint8_t* ITexture::clientAddress(std::uint32_t face, std::uint32_t level) const
{
    if (m_status & ETS_LEVEL0_ONLY)
        return m_data + (m_levels[1] - m_levels[0]) * face;
    return m_data + m_levels[level] + getFaceStride() * face;
}

std::uint32_t ITexture::getSizeInBytes() const
{
    const std::uint32_t z = (m_status & ETS_LEVEL0_ONLY) ? m_levels[1] - m_levels[0] : m_levels[m_levelCount];
    // Five faces are padded to 128 bytes and the last is not: a face of 1000 bytes gives 1000 + 5
    // * 1024 = 6120.
    return getType() == ETT_CUBE_MAP ? z + 5u * roundUp128(z) : z;
}

std::uint32_t ITexture::getPitch() const
{
    return pixel_format::computePitch(getPixelFormat(), m_width);
}

std::uint32_t ITexture::getPitch(std::uint8_t level) const
{
    if (getLayout() == ETL_LINEAR_UNIFORM_PITCH || level == 0)
        return getPitch();
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. Small levels stop at one
    // pixel: width 5 at level 3 shifts to 0 and is taken as 1.
    const std::uint32_t width = level >= 32 ? 0u : m_width >> level;
    return pixel_format::computePitch(getPixelFormat(), width == 0 ? 1u : width);
}

void ITexture::setData(void* data, bool ownsData, bool level0Only)
{
    std::uint8_t* bytes = static_cast<std::uint8_t*>(data);
    // Passing the current pointer again changes only flags; nothing is freed or marked for upload.
    // Pixels edited in place are marked by going through map.
    const bool replaced = bytes != m_data;
    if (replaced)
    {
        // The old block is released with delete[], so data handed over as owned must come from new
        // std::uint8_t[].
        if (m_status & ETS_OWNS_DATA)
            delete[] m_data;
        m_data = bytes;
    }
    // A texture with a single level is never flagged as level-0-only, since level 0 is all it has.
    const bool splitLevels = m_levelCount > 1 && level0Only;
    if (!bytes)
    {
        m_status |= ETS_OWNS_DATA;
        // With no client pixels a bound texture has nothing left to send, so the flag goes; an
        // unbound one keeps it.
        if (m_status & ETS_BOUND)
            m_dirty &= static_cast<std::uint16_t>(~EDF_DATA);
        m_dirty &= static_cast<std::uint16_t>(~EDF_LEVELS_REGENERATED);
        if (splitLevels)
            m_status |= ETS_LEVEL0_ONLY;
        else
            m_status &= static_cast<std::uint8_t>(~ETS_LEVEL0_ONLY);
        return;
    }
    if (ownsData)
        m_status |= ETS_OWNS_DATA;
    else
        m_status &= static_cast<std::uint8_t>(~ETS_OWNS_DATA);
    if (splitLevels)
    {
        // On entering level-0-only storage, marks for levels the new block does not hold must not
        // remain.
        if (!(m_status & ETS_LEVEL0_ONLY))
            clearAllLevelsDirty();
        m_status |= ETS_LEVEL0_ONLY;
    }
    else
        m_status &= static_cast<std::uint8_t>(~ETS_LEVEL0_ONLY);
    if (replaced)
    {
        m_dirty |= EDF_DATA;
        for (std::uint32_t face = 0; face < getFaceCount(); ++face)
            for (std::uint32_t level = 0; level < (splitLevels ? 1u : m_levelCount); ++level)
                setLevelDirty(face, level, true);
    }
}

void* ITexture::map(E_BUFFER_MAP_ACCESS access, E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level)
{
    if (face >= getFaceCount() || level >= m_levelCount)
        return nullptr;
    const std::uint8_t count = getMapCount();
    if (count > 0)
    {
        // One (face, level) at a time, and the nesting count has 5 bits.
        if (face != getMappedFace() || level != getMappedLevel() || count == 0x1F)
            return nullptr;
        // The count sits in the low 5 bits below the access, so the limit of 31 keeps this
        // increment from carrying into the access bits. A nested call keeps the first call's
        // access and ignores its own.
        ++m_mapState;
        if (m_status & ETS_DRIVER_MAPPED)
            return getMappedPtr();
        return clientAddress(face, level);
    }
    if (m_status & ETS_BOUND)
    {
        // A bound texture is mapped by the driver for accesses up to EBMA_READ_WRITE_DISCARD, or
        // when there is no client copy; otherwise the client copy below is used.
        if (access <= EBMA_READ_WRITE_DISCARD || !m_data)
            return mapImpl(static_cast<std::uint8_t>((access & 1u) | 2u), face, level);
    }
    else if (!m_data)
    {
        // The size is computed under the current level-0-only flag, and the same choice is passed
        // on so that the flag and the block agree.
        setData(new std::uint8_t[getSizeInBytes()], true, isLevel0Only());
        if (!m_data)
            return nullptr;
    }
    // The face takes the low 3 bits and the level those above: face 5 at level 2 gives 5 + 16 =
    // 21. The state starts with a nesting count of 1.
    m_mapTarget = static_cast<std::uint8_t>(face | (level << 3));
    m_mapState = static_cast<std::uint8_t>((access << 5) | 1u);
    if (face == 0 && level == 0)
        m_status |= ETS_LEVEL0_MAPPED;
    if (m_data)
    {
        m_dirty |= EDF_DATA;
        setLevelDirty(face, level, true);
    }
    return clientAddress(face, level);
}

void ITexture::unmap() const
{
    // Inner calls only lower the count; the mapping ends with the outermost one, so each
    // successful map needs its own unmap.
    if (getMapCount() > 1)
    {
        --m_mapState;
        return;
    }
    if (m_status & ETS_DRIVER_MAPPED)
        unmapImpl();
    m_status &= static_cast<std::uint8_t>(~ETS_LEVEL0_MAPPED);
    m_mapState = 0;
    m_mapTarget = 0;
}

void ITexture::bind(bool releaseClientData)
{
    // A bound texture without changed data needs no work; an unbound one always goes on to
    // bindImpl.
    if ((m_status & ETS_BOUND) && !(m_dirty & EDF_DATA))
        return;
    if (!bindImpl(releaseClientData))
        return;
    // The forced commit is skipped while the driver is drawing or pushing a render target, and
    // also needs both driver support and the global switch.
    if (m_driver && m_driver->queryFeature(EVDF_FORCE_COMMIT_TEXTURE) &&
        !(m_driver->getInternalFlags() &
          (IVideoDriver::EIF_DRAWING | IVideoDriver::EIF_PUSHING_RENDER_TARGET)) &&
        g_isOptForceCommitTexture)
        m_driver->forceCommitTexture(boost::intrusive_ptr<ITexture>(this));
}

void ITexture::unbind()
{
    if (m_status & ETS_BOUND)
        unbindImpl();
}

void ITexture::setWrap(E_TEXTURE_CLAMP mode)
{
    setWrapS(mode);
    setWrapT(mode);
    setWrapR(mode);
}

bool ITexture::generateMipmaps()
{
    if (m_levelCount < 2 || !m_driver || !m_driver->queryFeature(EVDF_GENERATE_MIPMAPS))
        return false;
    // Binding comes first so that changed client data can reach the driver before the smaller
    // levels are generated; `false` asks to keep the client copy.
    bind(false);
    generateMipmapsImpl();
    return true;
}

} // namespace video
} // namespace vitrel
