/*
 * Creates textures and keeps their OpenGL objects in step with the client-side pixels and
 * parameters. Changes set dirty flags on the texture; setTexture or bindImpl later sends what is
 * flagged through updateParameters and updateData. The driver remembers the active unit, the
 * unpack alignment and the texture in each unit and type, so repeated calls cost nothing, and
 * these records must follow what OpenGL is told. Uploads act on the texture bound in the active
 * unit, so binding has to come first; a texture not recorded there is bound on a scratch unit. A
 * failed upload made through bindImpl deletes the object again.
 */
#include "engine/video/CCommonGLDriverBase.h"

#include "engine/os/Printer.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/SPixelFormatDesc.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

namespace vitrel
{
namespace video
{

namespace
{

// OpenGL ES 2 has no rectangle textures; the value is the desktop one, used only with the feature.
constexpr GLenum GLTextureRectangle = 0x84F5;

// Indexed by E_TEXTURE_TYPE, so the order has to follow that enum.
const GLenum TextureTypeMap[] = {GL_TEXTURE_2D, GL_TEXTURE_3D_OES, GL_TEXTURE_CUBE_MAP, GLTextureRectangle};
// Indexed by E_TEXTURE_FILTER_TYPE. The two filters without mipmaps come first, and the
// comparisons with ETFT_LINEAR and ETFT_NEAREST_MIPMAP_NEAREST in the code below rely on that
// order.
const GLenum TextureFilterMap[] = {GL_NEAREST,
                                   GL_LINEAR,
                                   GL_NEAREST_MIPMAP_NEAREST,
                                   GL_LINEAR_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR,
                                   GL_LINEAR_MIPMAP_LINEAR};
// Clamp modes all clamp to the edge; mirroring is sent as repeat.
const GLenum TextureWrapModeMap[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                     GL_REPEAT};

// value & (value - 1) clears the lowest set bit, so it is 0 when there was just one: 64 & 63 is 0,
// while 96 & 95 is 64. Zero would pass that test and is excluded by itself.
bool isPowerOfTwo(std::uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

bool isCompressed(E_PIXEL_FORMAT format)
{
    return (pixel_format::getDesc(format).Flags & pixel_format::PFF_COMPRESSED) != 0;
}

// Values out of range and empty table entries both give "unknown", so a log call with %s is never
// handed a null pointer.
const char* nameOf(const char* const* table, std::uint32_t value, std::uint32_t count)
{
    return value < count && table[value] ? table[value] : "unknown";
}

const char* typeName(E_TEXTURE_TYPE type)
{
    // The type of the null pointer selects the overload for this enum.
    return nameOf(getStringsInternal(static_cast<E_TEXTURE_TYPE*>(nullptr)), type, 4);
}

/// The unpack alignment a row pitch allows: 1 for odd pitches, 2 for pitches of 2 modulo 4, else 4.
std::int32_t alignmentOf(std::uint32_t pitch)
{
    // OpenGL rounds each row up to the alignment. A pitch of 6 read with alignment 4 would advance
    // 8 bytes per row and skew the picture; alignment 2 keeps it at 6.
    if (pitch & 1u)
        return 1;
    return (pitch & 3u) == 2 ? 2 : 4;
}

} // namespace

// Checks a copy of the request and adapts it to what the driver can do. What cannot be served
// gives null and an error in the log; a replaced pixel format or layout gives a warning, and the
// texture is made from the changed description.
boost::intrusive_ptr<ITexture> CCommonGLDriverBase::createTextureImpl(const char* name,
                                                                      const STextureDesc& request)
{
    STextureDesc desc = request;
    const char* label = name ? name : "";
    // Depth counts for 3D textures only, so an odd value there does not disqualify a 2D texture.
    const bool powerOfTwo = isPowerOfTwo(desc.Width) && isPowerOfTwo(desc.Height) &&
                            (desc.Type != ETT_3D || isPowerOfTwo(desc.Depth));
    if (queryExtension(EGLE_APPLE_texture_2D_limited_npot) && !powerOfTwo && desc.Type != ETT_2D &&
        desc.Type != ETT_RECTANGLE)
    {
        os::Printer::logf(ELL_ERROR, "creating %s: %s NPOT (%dx%dx%u) texture not supported", label,
                          typeName(desc.Type), static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                          desc.Depth);
        return nullptr;
    }
    const std::uint32_t flags = pixel_format::getDesc(desc.PixelFormat).Flags;
    if ((flags & (pixel_format::PFF_DEPTH | pixel_format::PFF_STENCIL)) != 0 && desc.Type != ETT_2D &&
        desc.Type != ETT_CUBE_MAP)
    {
        os::Printer::logf(ELL_ERROR, "creating %s: %s formats can only be used with 2D textures", label,
                          (flags & pixel_format::PFF_DEPTH) != 0 ? "depth" : "stencil");
        return nullptr;
    }
    const STextureFormat& row = getTextureFormat(desc.PixelFormat);
    // The format table names a substitute for each use, one for render targets and one for
    // ordinary textures. UNKNOWN or above means that there is none.
    const std::uint32_t format = desc.IsRenderTarget ? row.RenderBufferFormat : row.UploadFormat;
    if (format >= UNKNOWN)
    {
        os::Printer::logf(ELL_ERROR, "creating %s: pixel format %s not supported", label,
                          pixel_format::getName(desc.PixelFormat));
        return nullptr;
    }
    if (format != static_cast<std::uint32_t>(desc.PixelFormat))
    {
        os::Printer::logf(ELL_WARNING, "creating %s: %s is not a supported %s pixel format; using %s instead",
                          label, pixel_format::getName(desc.PixelFormat),
                          desc.IsRenderTarget ? "render target" : "texture",
                          pixel_format::getName(static_cast<E_PIXEL_FORMAT>(format)));
        desc.PixelFormat = static_cast<E_PIXEL_FORMAT>(format);
    }
    const char* layout = nameOf(getStringsInternal(static_cast<E_TEXTURE_LAYOUT*>(nullptr)), desc.Layout, 4);
    if (desc.Layout == ETL_TILED_32)
    {
        os::Printer::logf(ELL_ERROR, "creating %s: %s layout not supported", label, layout);
        return nullptr;
    }
    // Tested before the layout is turned into linear below, so a swizzled request with other sizes
    // is refused rather than converted.
    if (desc.Layout == ETL_SWIZZLED && !powerOfTwo)
    {
        os::Printer::logf(ELL_ERROR,
                          "creating %s: swizzled textures must have power-of-two size (provided: %dx%dx%u)",
                          label, static_cast<int>(desc.Width), static_cast<int>(desc.Height), desc.Depth);
        return nullptr;
    }
    if (desc.Layout != ETL_LINEAR)
    {
        os::Printer::logf(ELL_WARNING, "creating %s: %s layout not supported (will convert to linear)", label,
                          layout);
        desc.Layout = ETL_LINEAR;
    }
    // Textures start with the one reference their creator holds.
    return boost::intrusive_ptr<ITexture>(new CTextureBase(name, this, desc), false);
}

// Skips the call when the unit is already active. This is right only as long as unit changes go
// through here, since a direct glActiveTexture would leave the record stale.
void CCommonGLDriverBase::activateTextureUnit(std::uint32_t unit)
{
    if (unit == ActiveTextureUnit)
        return;
    GL.glActiveTexture(GL_TEXTURE0 + unit);
    ActiveTextureUnit = unit;
}

void CCommonGLDriverBase::setUnpackAlignment(std::int32_t alignment)
{
    if (alignment == UnpackAlignment)
        return;
    GL.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    UnpackAlignment = alignment;
}

// Puts a texture into a unit's slot for its type and sends whatever is dirty. False means that the
// unit or type is out of range; the result of an upload is not passed on.
bool CCommonGLDriverBase::setTexture(std::uint32_t unit, ITexture* texture, E_TEXTURE_TYPE type)
{
    if (unit >= TextureUnitCount || unit >= MaxTextureUnits ||
        static_cast<std::uint32_t>(type) >= TextureTypeCount)
        return false;
    const ITexture*& slot = BoundTextures[unit][type];
    auto* glTexture = static_cast<CTextureBase*>(texture);
    if (slot != texture)
    {
        // Recorded before the binding work, so that bindForUpload finds the texture in the active
        // unit and stays there instead of moving to the scratch unit. A null texture clears only
        // this record; no OpenGL call is made for it.
        slot = texture;
        if (!texture)
            return true;
        ++TextureBindings;
        activateTextureUnit(unit);
        if (texture->isBound())
        {
            // Must come before the updates, as glTexParameter and glTexImage calls change whatever
            // texture is bound.
            GL.glBindTexture(TextureTypeMap[type], glTexture->getGLName());
            if (texture->getDirty() & ITexture::EDF_PARAMETERS)
                glTexture->updateParameters();
            if (texture->getDirty() & ITexture::EDF_DATA)
                glTexture->updateData(false);
        }
        else
            texture->bind(false);
    }
    else if (texture && (texture->getDirty() & (ITexture::EDF_DATA | ITexture::EDF_PARAMETERS)))
    {
        // The texture is in place already, but another unit may be active, and the update would
        // then reach that unit's texture.
        activateTextureUnit(unit);
        glTexture->update(false);
    }
    return true;
}

CCommonGLDriverBase::CTextureBase::~CTextureBase()
{
    if (m_status & ETS_DRIVER_MAPPED)
        unmapImpl();
    if (m_status & ETS_BOUND)
        unbindImpl();
    // The driver's table never keeps a texture that is gone, even one that never got an object.
    for (auto& unit : Driver->BoundTextures)
        for (const ITexture*& slot : unit)
            if (slot == this)
                slot = nullptr;
}

GLenum CCommonGLDriverBase::CTextureBase::getTarget() const
{
    return TextureTypeMap[getType()];
}

// Forgets the object without deleting it and marks only the parameters for sending. unbindImpl is
// the method that deletes the object and marks the data as well.
void CCommonGLDriverBase::CTextureBase::resetBind()
{
    Name = 0;
    m_status &= static_cast<std::uint8_t>(~(ETS_BOUND | ETS_BIND_FAILED));
    m_dirty |= EDF_PARAMETERS;
}

void CCommonGLDriverBase::CTextureBase::bindForUpload()
{
    const E_TEXTURE_TYPE type = getType();
    // A texture in the active unit is uploaded there. Any other goes to the scratch unit, so the
    // bindings of the unit in use stay as they are.
    if (Driver->BoundTextures[Driver->ActiveTextureUnit][type] != this)
    {
        const std::uint32_t scratch = Driver->getScratchTextureUnit();
        Driver->activateTextureUnit(scratch);
        Driver->BoundTextures[scratch][type] = this;
    }
    // Called even when the record already names this texture, because setTexture writes the record
    // before the object has a name.
    Driver->GL.glBindTexture(getTarget(), Name);
}

bool CCommonGLDriverBase::CTextureBase::bindImpl(bool releaseClientData)
{
    bool result = true;
    if (Name != 0)
    {
        if (Driver->BoundTextures[Driver->ActiveTextureUnit][getType()] != this)
            bindForUpload();
        if (m_dirty & EDF_PARAMETERS)
            updateParameters();
        if (m_dirty & EDF_DATA)
            result = updateData(FullRespecify);
    }
    else
    {
        m_status &= static_cast<std::uint8_t>(~ETS_BIND_FAILED);
        Driver->GL.glGenTextures(1, &Name);
        if (Name == 0)
        {
            m_status |= ETS_BIND_FAILED;
            result = false;
        }
        else
        {
            bindForUpload();
            // The first upload of a texture with levels runs with a mipmap filter, so that the
            // object is complete with its levels; the texture's own filter goes back afterwards.
            const E_TEXTURE_FILTER_TYPE minFilter = getMinFilter();
            // Applies to textures of two or more levels whose filter uses no mipmaps. Compressed
            // textures with level 0 only are left out, because updateParameters would refuse the
            // mipmap filter for them and log an error.
            const bool swapFilter = m_levelCount >= 2 &&
                                    !(isLevel0Only() && isCompressed(getPixelFormat())) &&
                                    minFilter <= ETFT_LINEAR;
            if (swapFilter)
                setField(12, 3, ETFT_NEAREST_MIPMAP_NEAREST, EDF_MIN_FILTER);
            // Set ahead of the upload, so that the failure branch below knows there is an object
            // and has unbindImpl delete it.
            m_status |= ETS_BOUND;
            updateParameters();
            if (m_dirty & EDF_DATA)
                result = updateData(true);
            // Puts back the stored value only; OpenGL receives it with a later updateParameters.
            if (swapFilter)
                setField(12, 3, minFilter, EDF_MIN_FILTER);
        }
    }
    if (m_status & ETS_BIND_FAILED)
    {
        if (m_status & ETS_BOUND)
            unbindImpl();
        Name = 0;
        // Set again because unbindImpl clears it together with ETS_BOUND.
        m_status |= ETS_BIND_FAILED;
        return false;
    }
    // Reached only when the binding did not fail, so the client pixels are not dropped while they
    // might be the sole copy of a failed upload.
    if (releaseClientData && m_data)
        setData(nullptr, true, isLevel0Only());
    return result;
}

// Returns false when nothing was dirty as well as when the upload failed, so the result alone does
// not signal an error.
bool CCommonGLDriverBase::CTextureBase::update(bool respecify)
{
    if (!(m_dirty & (EDF_DATA | EDF_PARAMETERS)))
        return false;
    if (m_dirty & EDF_PARAMETERS)
        updateParameters();
    return (m_dirty & EDF_DATA) ? updateData(respecify) : true;
}

// Sends the parameters whose flags are set. The calls act on the texture bound to this target in
// the active unit, so the caller must have bound this one.
void CCommonGLDriverBase::CTextureBase::updateParameters()
{
    const GLenum target = getTarget();
    auto& gl = Driver->GL;
    if (m_dirty & EDF_MIN_FILTER)
    {
        E_TEXTURE_FILTER_TYPE filter = getMinFilter();
        // Levels for compressed data cannot be generated here, see updateData. A mipmap filter
        // would then leave the texture incomplete, and OpenGL does not sample such a texture
        // properly, so the plain filter is used and stored.
        if (filter >= ETFT_NEAREST_MIPMAP_NEAREST && isLevel0Only() && isCompressed(getPixelFormat()))
        {
            os::Printer::logf(
                ELL_ERROR,
                "texture %s: mipmap filtering with level 0 only data and %s not supported; using %s "
                "instead",
                getName().c_str(), "compressed pixel format",
                getStringsInternal(static_cast<E_TEXTURE_FILTER_TYPE*>(nullptr))[0]);
            filter = ETFT_NEAREST;
            setField(12, 3, filter, EDF_MIN_FILTER);
        }
        gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(TextureFilterMap[filter]));
    }
    if (m_dirty & EDF_MAG_FILTER)
        gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                           static_cast<GLint>(TextureFilterMap[getMagFilter()]));
    if (m_dirty & EDF_WRAP_S)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(TextureWrapModeMap[getWrapS()]));
    if (m_dirty & EDF_WRAP_T)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(TextureWrapModeMap[getWrapT()]));
    // 3D textures upload nothing here; their third wrap mode goes out as the second one.
    if ((m_dirty & EDF_WRAP_R) && Driver->queryFeature(EVDF_TEXTURE_3D))
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(TextureWrapModeMap[getWrapT()]));
    if ((m_dirty & EDF_ANISOTROPY) && Driver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(17)))
        gl.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                           std::min(getAnisotropy(), Driver->getMaxAnisotropy()));
    if ((m_dirty & EDF_MAX_LOD) && Driver->queryExtension(EGLE_APPLE_texture_max_level))
    {
        const E_TEXTURE_FILTER_TYPE filter = getMinFilter();
        const bool blends = filter == ETFT_NEAREST_MIPMAP_LINEAR || filter == ETFT_LINEAR_MIPMAP_LINEAR;
        // Filters that blend two levels need the next one as well, so 2.3 becomes 3. The others
        // take the nearest level: 2.3 becomes 2 and 2.5 becomes 3.
        const GLint level =
            blends ? static_cast<GLint>(std::ceil(getMaxLOD())) : static_cast<GLint>(getMaxLOD() + 0.5f);
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL_APPLE, level);
    }
    m_dirty &= static_cast<std::uint16_t>(~EDF_PARAMETERS);
}

// Uploads the dirty levels of each face, then has the smaller levels generated if the data covers
// level 0 only. With respecify the storage is set up anew; without it the existing storage is
// overwritten and must already have the right size. Returns false if an upload failed.
bool CCommonGLDriverBase::CTextureBase::updateData(bool respecify)
{
    auto& gl = Driver->GL;
    const E_PIXEL_FORMAT format = getPixelFormat();
    const bool compressed = isCompressed(format);
    const STextureFormat& row = Driver->getTextureFormat(format);
    // Clears an earlier error, so that the checks after the uploads do not blame this texture for
    // it.
    gl.glGetError();
    // Compressed textures with all their levels and a side that is not a power of two are
    // specified anew rather than updated in place.
    if (compressed && !isLevel0Only() && !(isPowerOfTwo(m_width) && isPowerOfTwo(m_height)))
        respecify = true;

    const E_TEXTURE_TYPE type = getType();
    const std::uint32_t faces = getFaceCount();
    const std::uint32_t levels = isLevel0Only() ? 1u : m_levelCount;
    if (type != ETT_3D)
    {
        for (std::uint32_t face = 0; face < faces; ++face)
            for (std::uint32_t level = 0; level < levels; ++level)
            {
                if (!isLevelDirty(static_cast<E_TEXTURE_CUBE_MAP_FACE>(face),
                                  static_cast<std::uint8_t>(level)))
                    continue;
                setLevelDirty(face, level, false);
                const GLenum target =
                    type == ETT_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : getTarget();
                // Sides stop at 1: a 10x3 texture has 2x1 at level 2, where 3 >> 2 alone would
                // give 0.
                const GLsizei width = static_cast<GLsizei>(std::max(1u, m_width >> level));
                const GLsizei height = static_cast<GLsizei>(std::max(1u, m_height >> level));
                // A level without client data is specified from nothing, never from an address
                // computed off a null pointer.
                const void* source = m_data ? clientAddress(face, level) : nullptr;
                if (compressed)
                {
                    // m_levels holds offsets, so a level's size is the distance to the next entry.
                    // The table therefore needs one entry past the last level.
                    const GLsizei bytes = static_cast<GLsizei>(m_levels[level + 1] - m_levels[level]);
                    if (respecify)
                        gl.glCompressedTexImage2D(target, static_cast<GLint>(level),
                                                  static_cast<GLenum>(row.InternalFormat), width, height, 0,
                                                  bytes, source);
                    else
                        gl.glCompressedTexSubImage2D(target, static_cast<GLint>(level), 0, 0, width, height,
                                                     static_cast<GLenum>(row.InternalFormat), bytes, source);
                }
                else
                {
                    // Each level is read with its own row pitch.
                    if (source)
                        Driver->setUnpackAlignment(alignmentOf(pixel_format::computePitch(format, width)));
                    if (respecify)
                        gl.glTexImage2D(target, static_cast<GLint>(level), row.InternalFormat, width, height,
                                        0, static_cast<GLenum>(row.Format), static_cast<GLenum>(row.Type),
                                        source);
                    else
                        gl.glTexSubImage2D(target, static_cast<GLint>(level), 0, 0, width, height,
                                           static_cast<GLenum>(row.Format), static_cast<GLenum>(row.Type),
                                           source);
                }
                // One failed level marks the whole texture as failed, though the loop still goes
                // on to the others.
                if (gl.glGetError() != GL_NO_ERROR)
                    m_status |= ETS_BIND_FAILED;
            }
    }
    FullRespecify = false;
    // Must be cleared before the mipmaps are generated: generateMipmapsImpl calls setTexture,
    // which would start this upload again if it found EDF_DATA set.
    m_dirty &= static_cast<std::uint16_t>(~(EDF_DATA | EDF_LEVELS_REGENERATED));
    if ((m_status & ETS_BIND_FAILED) || m_levelCount < 2 || !isLevel0Only())
        return (m_status & ETS_BIND_FAILED) == 0;
    if (!compressed)
    {
        // Without client data level 0 was specified from nothing, so there is no picture to build
        // smaller levels from.
        if (m_data && Driver->queryFeature(EVDF_GENERATE_MIPMAPS))
            generateMipmapsImpl();
    }
    else
        os::Printer::logf(
            ELL_WARNING,
            "texture %s: mipmap generation with compressed pixel format not supported; provide full data",
            getName().c_str());
    return true;
}

void CCommonGLDriverBase::CTextureBase::generateMipmapsImpl()
{
    const std::uint32_t scratch = Driver->getScratchTextureUnit();
    Driver->setTexture(scratch, this, getType());
    // Needed because setTexture leaves the active unit alone when the texture is already in the
    // scratch slot and clean.
    Driver->activateTextureUnit(scratch);
    const GLenum target = getTarget();
    const E_TEXTURE_FILTER_TYPE filter = getMinFilter();
    if (filter >= ETFT_NEAREST_MIPMAP_NEAREST)
        Driver->GL.glGenerateMipmap(target);
    else
    {
        // A mipmap filter is in force during generation and the texture's own goes back
        // afterwards. These calls go straight to OpenGL, so the stored filter and its dirty flag
        // do not change.
        Driver->GL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        Driver->GL.glGenerateMipmap(target);
        Driver->GL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                                   static_cast<GLint>(TextureFilterMap[filter]));
    }
    if (!isLevel0Only())
        m_dirty |= EDF_LEVELS_REGENERATED;
}

void CCommonGLDriverBase::CTextureBase::unbindImpl()
{
    // Deleting the object ends its bindings in OpenGL. A slot still naming this texture would make
    // setTexture believe it is in place and skip binding the new object.
    for (auto& unit : Driver->BoundTextures)
        for (const ITexture*& slot : unit)
            if (slot == this)
                slot = nullptr;
    if (Name != 0)
        Driver->GL.glDeleteTextures(1, &Name);
    Name = 0;
    m_status &= static_cast<std::uint8_t>(~(ETS_BOUND | ETS_BIND_FAILED));
    // The new object made by a later bindImpl starts empty and with default parameters, so all
    // data and parameters are marked for sending again.
    m_dirty = static_cast<std::uint16_t>((m_dirty | EDF_DATA | EDF_PARAMETERS) & ~EDF_LEVELS_REGENERATED);
    setAllLevelsDirty(isLevel0Only());
}

void* CCommonGLDriverBase::CTextureBase::mapImpl(std::uint8_t access, E_TEXTURE_CUBE_MAP_FACE face,
                                                 std::uint8_t level)
{
    if (m_data)
    {
        // The level counts as changed from the moment it is mapped, whatever the access, so it is
        // uploaded again even after mere reading.
        setLevelDirty(face, level, true);
        m_dirty |= EDF_DATA;
    }
    else
    {
        // The trailing () fills the new block with zeros. Pixels held by the OpenGL object are not
        // read back, so the caller sees an empty picture, hence the warning.
        setData(new std::uint8_t[getSizeInBytes()](), true, isLevel0Only());
        os::Printer::log("CTexture::mapImpl", "reallocating client data", ELL_WARNING);
    }
    // The face takes the low three bits, enough for six faces, and the level the bits above: face
    // 2 at level 3 gives 2 | 24 = 26.
    m_mapTarget = static_cast<std::uint8_t>(face | (level << 3));
    // The lowest bit is always set, so the state of a mapped texture is never 0; access 2 gives
    // 65.
    m_mapState = static_cast<std::uint8_t>((access << 5) | 1u);
    if (face == ETCMF_POSITIVE_X && level == 0)
        m_status |= ETS_LEVEL0_MAPPED;
    return clientAddress(face, level);
}

} // namespace video
} // namespace vitrel
