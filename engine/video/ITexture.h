#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/vitrelString.h"
#include "engine/video/E_PIXEL_FORMAT.h"
#include "engine/video/ERenderStates.h"
#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class IVideoDriver;

enum E_TEXTURE_TYPE : std::uint32_t
{
    ETT_2D = 0,
    ETT_3D,
    ETT_CUBE_MAP,
    ETT_RECTANGLE,
    ETT_UNKNOWN = 255
};

enum E_TEXTURE_LAYOUT : std::uint32_t
{
    ETL_LINEAR = 0,
    ETL_LINEAR_UNIFORM_PITCH,
    ETL_TILED_32,
    ETL_SWIZZLED
};

enum E_TEXTURE_FILTER_TYPE : std::uint32_t
{
    ETFT_NEAREST = 0,
    ETFT_LINEAR,
    ETFT_NEAREST_MIPMAP_NEAREST,
    ETFT_LINEAR_MIPMAP_NEAREST,
    ETFT_NEAREST_MIPMAP_LINEAR,
    ETFT_LINEAR_MIPMAP_LINEAR
};

enum E_TEXTURE_CLAMP : std::uint32_t
{
    ETC_REPEAT = 0,
    ETC_CLAMP,
    ETC_CLAMP_TO_EDGE,
    ETC_CLAMP_TO_BORDER,
    ETC_MIRROR
};

enum E_TEXTURE_CUBE_MAP_FACE : std::uint32_t
{
    ETCMF_POSITIVE_X = 0,
    ETCMF_NEGATIVE_X,
    ETCMF_POSITIVE_Y,
    ETCMF_NEGATIVE_Y,
    ETCMF_POSITIVE_Z,
    ETCMF_NEGATIVE_Z
};

/// Name tables, indexed by value and ended by a null entry; the argument only selects the overload.
const char* const* getStringsInternal(E_TEXTURE_TYPE*);
const char* const* getStringsInternal(E_TEXTURE_LAYOUT*);
const char* const* getStringsInternal(E_TEXTURE_FILTER_TYPE*);

/// What a texture is made of; every creator takes it by reference.
struct STextureDesc
{
    E_TEXTURE_TYPE Type = ETT_2D;
    E_PIXEL_FORMAT PixelFormat = A8R8G8B8;
    E_TEXTURE_LAYOUT Layout = ETL_LINEAR;
    std::uint32_t Usage = EBU_STATIC;
    std::uint32_t Width = 1;
    std::uint32_t Height = 1;
    std::uint32_t Depth = 1;
    bool HasMipmaps = false;
    bool IsRenderTarget = false;
};

/// Set by the application at start-up: bound textures are pushed onto the graphics library at
/// once on drivers that can do it.
extern bool g_isOptForceCommitTexture;

/// A texture: everything that does not depend on the graphics library (description, optional
/// client copy of the pixels with its level table, per-(face, level) dirty bits, sampler state and
/// its dirty bits). Drivers derive the class that owns the graphics-library object.
class ITexture : public IReferenceCounted
{
public:
    /// Status bits.
    enum : std::uint8_t
    {
        ETS_OWNS_DATA = 0x01,
        ETS_LEVEL0_ONLY = 0x02,
        ETS_RENDER_TARGET = 0x04,
        ETS_BOUND = 0x08,
        ETS_BIND_FAILED = 0x10,
        ETS_DRIVER_MAPPED = 0x20,
        ETS_LEVEL0_MAPPED = 0x40
    };

    /// Dirty bits.
    enum : std::uint16_t
    {
        EDF_DATA = 0x0001,
        EDF_LEVELS_REGENERATED = 0x0002,
        EDF_MIN_FILTER = 0x0004,
        EDF_MAG_FILTER = 0x0008,
        EDF_WRAP_S = 0x0010,
        EDF_WRAP_T = 0x0020,
        EDF_WRAP_R = 0x0040,
        EDF_ANISOTROPY = 0x0080,
        EDF_LOD_BIAS = 0x0100,
        EDF_MIN_LOD = 0x0200,
        EDF_MAX_LOD = 0x0400,
        EDF_DEPTH_COMPARE = 0x0800,
        EDF_DEPTH_COMPARE_FUNC = 0x1000,
        EDF_PARAMETERS = 0x1FFC,
        EDF_ALL = 0x1FFD
    };

    static constexpr std::uint16_t InvalidId = 0xFFFF;

    ITexture(const char* name, IVideoDriver* driver, const STextureDesc& desc);
    /// Inline, like every virtual of this class, so that libraries below the video driver that
    /// hold textures do not need this library for its type information.
    ~ITexture() override
    {
        if (m_status & ETS_OWNS_DATA)
            delete[] m_data;
        delete[] m_levels;
    }
    ITexture(const ITexture&) = delete;
    ITexture& operator=(const ITexture&) = delete;

    /// Address of (face, level), or null: a face or level the texture lacks, another (face, level)
    /// mapped already, or a nesting that would not fit its 5 bits.
    void* map(E_BUFFER_MAP_ACCESS access, E_TEXTURE_CUBE_MAP_FACE face = ETCMF_POSITIVE_X,
              std::uint8_t level = 0);
    /// Ends one map.
    void unmap() const;
    /// Replaces the client copy of the pixels.
    void setData(void* data, bool ownsData, bool level0Only);
    /// Makes the graphics-library copy current.
    void bind(bool releaseClientData);
    /// Deletes the graphics-library object when there is one.
    void unbind();
    void setWrap(E_TEXTURE_CLAMP mode);
    /// Builds levels 1.. from level 0; false without levels to build or without the driver feature.
    bool generateMipmaps();
    /// Bytes of the client buffer.
    std::uint32_t getSizeInBytes() const;
    /// Row pitch of level 0.
    std::uint32_t getPitch() const;
    /// Row pitch of `level`: of the full width for the Linear Uniform Pitch layout, else of the
    /// level's own width.
    std::uint32_t getPitch(std::uint8_t level) const;
    /// After the whole client copy was rewritten: marks the data and every level the copy holds
    /// (level 0 of each face for a level-0-only texture) dirty. Nothing without a client copy.
    void markClientDataDirty()
    {
        if (!m_data)
            return;
        m_dirty |= EDF_DATA;
        setAllLevelsDirty(isLevel0Only());
    }

    virtual void resetBind() {}

    const core::stringc& getName() const { return m_name; }
    IVideoDriver* getDriver() const { return m_driver; }
    std::uint32_t getWidth() const { return m_width; }
    std::uint32_t getHeight() const { return m_height; }
    std::uint32_t getDepth() const { return m_depth; }
    E_TEXTURE_TYPE getType() const { return static_cast<E_TEXTURE_TYPE>(field(0, 2)); }
    E_TEXTURE_LAYOUT getLayout() const { return static_cast<E_TEXTURE_LAYOUT>(field(2, 2)); }
    E_PIXEL_FORMAT getPixelFormat() const { return static_cast<E_PIXEL_FORMAT>(field(4, 6)); }
    E_BUFFER_USAGE getUsage() const { return static_cast<E_BUFFER_USAGE>(field(10, 2)); }
    std::uint8_t getLevelCount() const { return m_levelCount; }
    /// 6 for a cube map, else 1.
    std::uint32_t getFaceCount() const { return getType() == ETT_CUBE_MAP ? 6u : 1u; }
    std::uint16_t getID() const { return m_id; }
    void setID(std::uint16_t id) { m_id = id; }
    std::uint8_t getStatus() const { return m_status; }
    std::uint16_t getDirty() const { return m_dirty; }
    std::uint8_t* getData() const { return m_data; }
    bool isBound() const { return (m_status & ETS_BOUND) != 0; }
    bool isLevel0Only() const { return (m_status & ETS_LEVEL0_ONLY) != 0; }
    /// Byte offset of `level` inside one face; `getLevelCount()` gives one face's whole chain.
    std::uint32_t getLevelOffset(std::uint8_t level) const { return m_levels[level]; }
    /// Distance between faces in a full-chain client copy.
    std::uint32_t getFaceStride() const { return (m_levels[m_levelCount] + 127u) & ~127u; }
    bool isLevelDirty(E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) const;
    /// Nesting count of the current map (0 when unmapped), its access, face and level.
    std::uint8_t getMapCount() const { return m_mapState & 0x1F; }
    std::uint8_t getMapAccess() const { return m_mapState >> 5; }
    E_TEXTURE_CUBE_MAP_FACE getMappedFace() const
    {
        return static_cast<E_TEXTURE_CUBE_MAP_FACE>(m_mapTarget & 7);
    }
    std::uint8_t getMappedLevel() const { return m_mapTarget >> 3; }

    E_TEXTURE_FILTER_TYPE getMinFilter() const { return static_cast<E_TEXTURE_FILTER_TYPE>(field(12, 3)); }
    E_TEXTURE_FILTER_TYPE getMagFilter() const { return static_cast<E_TEXTURE_FILTER_TYPE>(field(15, 3)); }
    E_TEXTURE_CLAMP getWrapS() const { return static_cast<E_TEXTURE_CLAMP>(field(18, 3)); }
    E_TEXTURE_CLAMP getWrapT() const { return static_cast<E_TEXTURE_CLAMP>(field(21, 3)); }
    E_TEXTURE_CLAMP getWrapR() const { return static_cast<E_TEXTURE_CLAMP>(field(24, 3)); }
    bool getDepthCompare() const { return field(27, 1) != 0; }
    E_COMPARE_FUNC getDepthCompareFunc() const { return static_cast<E_COMPARE_FUNC>(field(28, 3)); }
    float getAnisotropy() const { return m_anisotropy; }
    float getLODBias() const { return m_lodBias; }
    float getMinLOD() const { return m_minLOD; }
    float getMaxLOD() const { return m_maxLOD; }

    /// A mipmap filter on a texture with a single level is ignored.
    void setMinFilter(E_TEXTURE_FILTER_TYPE filter)
    {
        if (filter >= ETFT_NEAREST_MIPMAP_NEAREST && m_levelCount < 2)
            return;
        setField(12, 3, filter, EDF_MIN_FILTER);
    }
    void setMagFilter(E_TEXTURE_FILTER_TYPE filter) { setField(15, 3, filter, EDF_MAG_FILTER); }
    void setWrapS(E_TEXTURE_CLAMP mode) { setField(18, 3, mode, EDF_WRAP_S); }
    void setWrapT(E_TEXTURE_CLAMP mode) { setField(21, 3, mode, EDF_WRAP_T); }
    void setWrapR(E_TEXTURE_CLAMP mode) { setField(24, 3, mode, EDF_WRAP_R); }
    void setDepthCompare(bool on) { setField(27, 1, on ? 1u : 0u, EDF_DEPTH_COMPARE); }
    void setDepthCompareFunc(E_COMPARE_FUNC func) { setField(28, 3, func, EDF_DEPTH_COMPARE_FUNC); }
    void setAnisotropy(float value) { setFloat(m_anisotropy, value < 1.f ? 1.f : value, EDF_ANISOTROPY); }
    void setLODBias(float value) { setFloat(m_lodBias, value, EDF_LOD_BIAS); }
    void setMinLOD(float value) { setFloat(m_minLOD, value, EDF_MIN_LOD); }
    void setMaxLOD(float value) { setFloat(m_maxLOD, value, EDF_MAX_LOD); }

protected:
    virtual bool bindImpl(bool releaseClientData) = 0;
    virtual void unbindImpl() = 0;
    virtual void* mapImpl(std::uint8_t access, E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) = 0;
    virtual void unmapImpl() const = 0;
    virtual void* getMappedPtr() const = 0;
    virtual void generateMipmapsImpl() = 0;

    std::uint32_t field(unsigned shift, unsigned width) const
    {
        return (m_descriptor >> shift) & ((1u << width) - 1u);
    }
    void setField(unsigned shift, unsigned width, std::uint32_t value, std::uint16_t dirtyBit)
    {
        const std::uint32_t mask = ((1u << width) - 1u) << shift;
        const std::uint32_t bits = (value << shift) & mask;
        if ((m_descriptor & mask) == bits)
            return;
        m_descriptor = (m_descriptor & ~mask) | bits;
        m_dirty |= dirtyBit;
    }
    void setFloat(float& slot, float value, std::uint16_t dirtyBit)
    {
        if (slot == value)
            return;
        slot = value;
        m_dirty |= dirtyBit;
    }
    /// Dirty bit words, after the level offsets.
    std::uint32_t* dirtyWords() const { return m_levels + m_levelCount + 1; }
    std::uint32_t dirtyWordCount() const { return (m_levelCount * getFaceCount() + 31u) / 32u; }
    void setLevelDirty(std::uint32_t face, std::uint32_t level, bool dirty);
    void setAllLevelsDirty(bool level0Only);
    void clearAllLevelsDirty();
    std::uint8_t* clientAddress(std::uint32_t face, std::uint32_t level) const;

    core::stringc m_name;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint32_t m_depth;
    std::uint8_t* m_data = nullptr;
    std::uint32_t* m_levels = nullptr;
    IVideoDriver* m_driver;
    std::uint32_t m_descriptor = 0;
    std::uint16_t m_id = InvalidId;
    std::uint8_t m_levelCount = 1;
    mutable std::uint8_t m_status = 0;
    std::uint16_t m_dirty = EDF_ALL;
    mutable std::uint8_t m_mapState = 0;
    mutable std::uint8_t m_mapTarget = 0;
    float m_anisotropy = 1.f;
    float m_lodBias = 0.f;
    float m_minLOD = 0.f;
    float m_maxLOD = 0.f;
};

/// Maps a texture for writing for the guard's lifetime: unmaps (when the map succeeded) and drops
/// its reference on destruction.
struct SMapTextureWrite
{
    SMapTextureWrite(const boost::intrusive_ptr<ITexture>& texture, E_BUFFER_MAP_ACCESS access,
                     E_TEXTURE_CUBE_MAP_FACE face = ETCMF_POSITIVE_X, std::uint8_t level = 0)
        : Texture(texture), Data(texture ? texture->map(access, face, level) : nullptr)
    {
    }
    ~SMapTextureWrite()
    {
        if (Data)
            Texture->unmap();
    }
    SMapTextureWrite(const SMapTextureWrite&) = delete;
    SMapTextureWrite& operator=(const SMapTextureWrite&) = delete;

    boost::intrusive_ptr<ITexture> Texture;
    void* Data;
};

} // namespace video
} // namespace vitrel
