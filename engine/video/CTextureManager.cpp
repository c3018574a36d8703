/*
 * Loads, creates, registers and removes textures, keeping them in a registry keyed by name. A
 * request by file first looks up its key; on a miss the file is unpacked if it is a zip, matched
 * to an image loader, turned into a driver texture and registered under the key. Loaders either
 * fill a texture directly or produce an image, which is then shared with or converted into the
 * texture. The creation flags steer naming, usage, mipmaps, upload time and whether client data
 * stays. Placeholder textures live in the same registry, with raw pointers to them cached in slots
 * that must be cleared before their textures go.
 */
#include "engine/video/CTextureManager.h"

#include "engine/core/IDevice.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/io/CZipReader.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelFormatConvert.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

// The unique-name scratch block: the name, its suffix letters and the terminating zero.
constexpr int kNameBlockSize = 1016;
// Last position a suffix letter may take. With 1016 bytes the indices run from 0 to 1015, so a
// letter at 1014 still leaves 1015 for the terminating zero.
constexpr std::size_t kLastNameIndex = 1014;

// Indexed by E_PLACE_HOLDER, as is the colour table below, so both must keep the order of that
// enum.
const char* const PlaceHolderBaseNames[] = {"vitrel::texture-not-found", "vitrel::texture-bind-failed"};
// One pixel each in R8G8B8A8 byte order, matching the format getPlaceHolder asks for.
const std::uint8_t PlaceHolderColours[2][4] = {{255, 0, 128, 255}, {55, 215, 55, 255}};

// Counts the halvings until 1 is reached, which is the number of mip levels below level 0: 300
// gives 8, by way of 150, 75, 37, 18, 9, 4, 2 and 1. Both 0 and 1 give 0.
std::uint32_t floorLog2(std::uint32_t value)
{
    std::uint32_t result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Clearing the lowest set bit leaves nothing when only one bit was set: 64 & 63 is 0, but 96 & 95
// is 64. Zero needs its own test because the mask would accept it.
bool isPowerOfTwo(std::uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

template <typename T>
const char* nameOf(T value)
{
    // The null pointer carries only the enum type, which selects the overload returning that
    // enum's name table.
    const char* const* names = getStringsInternal(static_cast<T*>(nullptr));
    // The table ends with a null entry. Walking it instead of indexing by value means a value
    // beyond its end gives "unknown" rather than a read past the table.
    for (std::uint32_t i = 0; names[i]; ++i)
        if (i == static_cast<std::uint32_t>(value))
            return names[i];
    return "unknown";
}

// Drops a file reference at the end of a scope.
struct SDropFile
{
    // May be null, and may be set after construction, as getTextureInternal does once it has
    // opened a zip entry.
    io::IReadFile* File;
    ~SDropFile()
    {
        if (File)
            File->drop();
    }
};

} // namespace

// Without a driver or a device the file system stays null, and textures can then be loaded only
// from files that are already open. The order of the loaders matters: getImageLoader asks them in
// this order and takes the first that accepts.
CTextureManager::CTextureManager(IVideoDriver* driver) : m_driver(driver)
{
    if (driver && driver->getDevice())
        m_fileSystem = driver->getDevice()->getFileSystem();
    m_loaders.emplace_back(createImageLoaderBMP());
    m_loaders.emplace_back(createImageLoaderTGA());
    m_loaders.emplace_back(createImageLoaderPNG());
    m_loaders.emplace_back(createImageLoaderDDS());
    m_loaders.emplace_back(createImageLoaderPVR(driver));
}

CTextureManager::~CTextureManager()
{
    // The slots are raw pointers and this call reads reference counts through them, so it has to
    // run while the registry still holds the textures.
    clearPlaceHolders();
    m_registry.removeAll(false);
    m_loaders.clear();
    m_fileSystem.reset();
}

// Makes the registry key for a file name. The file-name flag wins over the absolute-path flag;
// with neither flag, or without a file system, the name is used as given. A null name gives an
// empty key.
core::stringc CTextureManager::getHashName(const char* fileName) const
{
    if (!fileName)
        return core::stringc();
    if ((m_creationFlags & ECF_FILE_NAME_HASH) && m_fileSystem)
    {
        // Opens the file only to learn the name the file system reports for it, which becomes the
        // key. A file that can't be opened falls back to the caller's spelling.
        io::IReadFile* file = m_fileSystem->createAndOpenFile(fileName);
        if (!file)
            return core::stringc(fileName);
        core::stringc key(file->getFileName());
        file->drop();
        return key;
    }
    if ((m_creationFlags & ECF_ABSOLUTE_PATH_HASH) && m_fileSystem)
        return m_fileSystem->getAbsolutePath(core::stringc(fileName));
    return core::stringc(fileName);
}

boost::intrusive_ptr<ITexture> CTextureManager::getTexture(const char* fileName, const char* textureName)
{
    if (!fileName)
        return nullptr;
    // An explicit texture name replaces the file-derived key, so one file can be registered
    // several times under different names.
    const core::stringc key = textureName ? core::stringc(textureName) : getHashName(fileName);
    // The lookup comes before the load, so asking again for a registered name returns the same
    // texture without decoding the file.
    const std::uint16_t id = m_registry.getId(key.c_str());
    if (id != CRegistry::InvalidId)
        return m_registry.get(id);
    io::IReadFile* file = m_fileSystem ? m_fileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file)
    {
        os::Printer::log("Could not find texture file", fileName, ELL_ERROR);
        return nullptr;
    }
    // Releases the file on return, whether or not loading succeeds.
    SDropFile drop{file};
    return getTextureInternal(file, key.c_str());
}

// The caller keeps its reference to the file, which is not dropped here. The last parameter is
// ignored.
boost::intrusive_ptr<ITexture> CTextureManager::getTexture(io::IReadFile* file, const char* textureName, bool)
{
    if (!file)
        return nullptr;
    const core::stringc key = textureName ? core::stringc(textureName) : getHashName(file->getFileName());
    const std::uint16_t id = m_registry.getId(key.c_str());
    if (id != CRegistry::InvalidId)
        return m_registry.get(id);
    return getTextureInternal(file, key.c_str());
}

// Loads and registers a texture after the caller has found the key unused. The key becomes the
// texture's name, and addTexture registers by that name, so later lookups with the same key find
// it.
boost::intrusive_ptr<ITexture> CTextureManager::getTextureInternal(io::IReadFile* file, const char* key)
{
    // An image file may be a zip archive holding an entry of its own name.
    std::uint8_t signature[4] = {};
    // Compares against the four-byte zip local file header signature, "PK" followed by 3 and 4. A
    // file shorter than four bytes counts as not zipped.
    const bool zipped = file->read(signature, 4) == 4 && signature[0] == 0x50 && signature[1] == 0x4B &&
                        signature[2] == 0x03 && signature[3] == 0x04;
    // The signature test moved the read position, and both the zip reader and the image loaders
    // need to start from the beginning.
    file->seek(0);
    io::IReadFile* source = file;
    SDropFile dropEntry{nullptr};
    if (zipped)
    {
        // The false argument makes the smart pointer adopt the reference that `new` created
        // instead of adding a second one, which would leak the reader.
        boost::intrusive_ptr<io::CZipReader> zip(new io::CZipReader(file, true, true, 0), false);
        // A null result, when the archive has no entry of that name, is caught below and reported
        // as a failed load.
        source = zip->openFile(file->getFileName());
        dropEntry.File = source;
    }
    // Receives the format found in the file, which is recorded in the registry even where the
    // driver's texture uses another format.
    E_PIXEL_FORMAT sourceFormat = UNKNOWN;
    boost::intrusive_ptr<ITexture> texture =
        source ? loadTextureFromFile(source, key, sourceFormat) : nullptr;
    if (!texture)
    {
        os::Printer::log("Could not load texture", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    os::Printer::log("Loaded texture", file->getFileName(), ELL_INFORMATION);
    if (addTexture(texture, sourceFormat, source->getFileName()) == ITexture::InvalidId)
        return nullptr;
    return texture;
}

// Picks a loader by content first and by file extension only when no loader recognises the
// content, so a misnamed file still reaches the right loader.
boost::intrusive_ptr<IImageLoader> CTextureManager::getImageLoader(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    const long position = file->getPos();
    for (const boost::intrusive_ptr<IImageLoader>& loader : m_loaders)
    {
        const bool accepted = loader->isALoadableFileFormat(file);
        // Each probe may read from the file, so the position is put back for the next probe and
        // for the load itself.
        file->seek(position);
        if (accepted)
            return loader;
    }
    for (const boost::intrusive_ptr<IImageLoader>& loader : m_loaders)
        if (loader->isALoadableFileExtension(file->getFileName()))
            return loader;
    return nullptr;
}

boost::intrusive_ptr<CImage> CTextureManager::createImage(E_PIXEL_FORMAT format,
                                                          const core::dimension2d<int>& size) const
{
    return boost::intrusive_ptr<CImage>(new CImage(format, size));
}

boost::intrusive_ptr<CImage> CTextureManager::createImageFromFile(io::IReadFile* file) const
{
    boost::intrusive_ptr<IImageLoader> loader = getImageLoader(file);
    return loader ? loader->loadImage(file) : nullptr;
}

// Lets the creation flags override the usage a caller or file asks for. If both usage flags are
// set, system usage wins.
E_BUFFER_USAGE CTextureManager::creationUsage(E_BUFFER_USAGE fallback) const
{
    if (m_creationFlags & ECF_USAGE_SYSTEM)
        return EBU_SYSTEM;
    if (m_creationFlags & ECF_USAGE_DYNAMIC)
        return EBU_DYNAMIC;
    return fallback;
}

// Creates a texture from a file but does not register it. Loaders without a texture interface go
// through an intermediate image; the others describe the texture first and then write their data
// straight into it. The last parameter is ignored.
boost::intrusive_ptr<ITexture> CTextureManager::loadTextureFromFile(io::IReadFile* file, const char* name,
                                                                    E_PIXEL_FORMAT& sourceFormat, bool)
{
    boost::intrusive_ptr<IImageLoader> loader = getImageLoader(file);
    if (!loader)
        return nullptr;
    if (!loader->hasTextureLoadInterface())
    {
        boost::intrusive_ptr<CImage> image = loader->loadImage(file);
        if (!image)
            return nullptr;
        sourceFormat = image->getFormat();
        return createTextureFromImage(name, image, ETL_LINEAR);
    }

    STextureDesc desc;
    if (!loader->loadTextureHeader(file, desc))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: corrupt header", IImageLoader::nameOf(file));
        return nullptr;
    }
    sourceFormat = desc.PixelFormat;
    const bool fileMipmaps = desc.HasMipmaps;
    // The file's own mip levels count only when the flag allows it. Otherwise only level 0 is
    // taken from the file, though the texture may still get mipmaps through the driver option.
    const bool fileLevelsUsable = fileMipmaps && (m_creationFlags & ECF_USE_FILE_MIPMAPS);
    desc.HasMipmaps = fileLevelsUsable || m_driver->getOption(EVDO_MIPMAPS);
    desc.Usage = creationUsage(static_cast<E_BUFFER_USAGE>(desc.Usage));
    boost::intrusive_ptr<ITexture> texture = m_driver->createTexture(name, desc);
    if (!texture)
        return nullptr;
    // For createTexture this field said what the texture should have. It now goes back to what the
    // file contains, because loadTextureData gets the same description to read the file by.
    desc.HasMipmaps = fileMipmaps;
    texture->setData(nullptr, true, !fileLevelsUsable);

    const bool keep = (m_creationFlags & ECF_KEEP_CLIENT_DATA) != 0;
    // Binding early is pointless when client data has to be kept, so it is tried only when the
    // texture is to be uploaded at once and its client copy released.
    if (m_driver->queryFeature(EVDF_EARLY_UPLOAD) && (m_creationFlags & ECF_UPLOAD_AT_CREATION) && !keep)
    {
        const bool compressed =
            (pixel_format::getDesc(desc.PixelFormat).Flags & pixel_format::PFF_COMPRESSED) != 0;
        // Compressed data is held to stricter terms: one usable level, a uniform pitch layout on a
        // driver with the matching feature, or power-of-two sizes throughout. A 256x128x1 texture
        // passes the last test, a 300x128x1 one does not.
        if (!compressed || texture->isLevel0Only() ||
            (m_driver->queryFeature(EVDF_EARLY_UPLOAD_COMPRESSED) &&
             desc.Layout == ETL_LINEAR_UNIFORM_PITCH) ||
            (isPowerOfTwo(texture->getWidth()) && isPowerOfTwo(texture->getHeight()) &&
             isPowerOfTwo(texture->getDepth())))
        {
            // The storage exists before the data arrives; not pushed onto the library yet.
            SScopedDriverOption noForcedCommit(m_driver, EVDO_FORCE_COMMIT_TEXTURE, false);
            texture->bind(false);
        }
    }
    if (!loader->loadTextureData(file, texture, desc))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", IImageLoader::nameOf(file));
        return nullptr;
    }
    // An early-bound texture is bound again only if client data is still attached and need not be
    // kept. One not bound yet is uploaded here if the flag asks for it, and otherwise left for
    // later. The argument to bind says whether client data may be released.
    if (texture->isBound())
    {
        if (texture->getData() && !keep)
            texture->bind(true);
    }
    else if (m_creationFlags & ECF_UPLOAD_AT_CREATION)
        texture->bind(!keep);
    return texture;
}

// Describes a 2D texture matching the image, has the driver create it and fills it. The result is
// not registered; that is left to the caller.
boost::intrusive_ptr<ITexture>
CTextureManager::createTextureFromImage(const char* name, const boost::intrusive_ptr<CImage>& image,
                                        E_TEXTURE_LAYOUT layout)
{
    if (!image)
        return nullptr;
    const std::uint32_t width = static_cast<std::uint32_t>(image->getDimension().Width);
    const std::uint32_t height = static_cast<std::uint32_t>(image->getDimension().Height);
    const bool imageLevels = image->getMipLevelCount() > 0;
    const bool imageLevelsUsable = imageLevels && (m_creationFlags & ECF_USE_FILE_MIPMAPS);

    STextureDesc desc;
    desc.Type = ETT_2D;
    desc.PixelFormat = image->getFormat();
    desc.Layout = ETL_LINEAR;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = 1;
    desc.HasMipmaps = imageLevelsUsable || m_driver->getOption(EVDO_MIPMAPS);
    desc.Usage = creationUsage(EBU_STATIC);
    desc.IsRenderTarget = false;
    // The uniform pitch layout is honoured only for an image without mip levels, even if the flags
    // would ignore those levels. Any other override is reported and the texture stays linear.
    if (layout == ETL_LINEAR_UNIFORM_PITCH)
    {
        if (!imageLevels)
            desc.Layout = ETL_LINEAR_UNIFORM_PITCH;
        else
            os::Printer::logf(ELL_WARNING,
                              "adding texture %s: ignoring layout override %s (not supported when creating "
                              "textures from images with mipmaps)",
                              name, nameOf(layout));
    }
    else if (layout != ETL_LINEAR)
        os::Printer::logf(
            ELL_WARNING,
            "adding texture %s: ignoring layout override %s (not supported when creating textures "
            "from images)",
            name, nameOf(layout));

    boost::intrusive_ptr<ITexture> texture = m_driver->createTexture(name, desc);
    // When filling fails, the local pointer drops its reference to the half-built texture on
    // return.
    if (!texture || !fillTextureFromImage(*texture, *image, name))
        return nullptr;
    return texture;
}

// Gives the texture its pixels in one of three ways: no data for an empty image, the image's own
// memory when formats and layout match and the client copy is going away, or a new buffer
// converted level by level. Sharing skips a copy but ties the texture to the image's memory, which
// is why the end of the method checks whether that tie still exists.
bool CTextureManager::fillTextureFromImage(ITexture& texture, const CImage& image, const char* name)
{
    const std::uint32_t width = static_cast<std::uint32_t>(image.getDimension().Width);
    const std::uint32_t height = static_cast<std::uint32_t>(image.getDimension().Height);
    const bool imageLevelsUsable = image.getMipLevelCount() > 0 && (m_creationFlags & ECF_USE_FILE_MIPMAPS);
    // The image's level count leaves out level 0. A 256x64 image needs max(8, 6) = 8 further
    // levels; with 7 the chain is incomplete and only level 0 is used.
    const bool fullChain =
        imageLevelsUsable && image.getMipLevelCount() == std::max(floorLog2(width), floorLog2(height));
    const bool level0Only = !fullChain;
    const bool keep = (m_creationFlags & ECF_KEEP_CLIENT_DATA) != 0;
    bool shared = false;

    // Sharing requires the upload flag and no keep flag, so the borrowed memory is normally needed
    // only until the bind below.
    if (!image.getData())
        texture.setData(nullptr, false, level0Only);
    else if (texture.getPixelFormat() == image.getFormat() && !keep &&
             (m_creationFlags & ECF_UPLOAD_AT_CREATION) && texture.getPitch() == image.getPitch() &&
             (texture.getLevelCount() == 1 || level0Only || texture.getSizeInBytes() == image.getDataSize()))
    {
        texture.setData(image.getData(), false, level0Only);
        shared = true;
    }
    else
    {
        const E_PIXEL_FORMAT textureFormat = texture.getPixelFormat();
        // The distance between the first two level offsets is the byte size of level 0. With a
        // full chain, the offset just past the last level gives the size of all levels together.
        const std::uint32_t levelZero = texture.getLevelOffset(1) - texture.getLevelOffset(0);
        const std::uint32_t size = fullChain ? texture.getLevelOffset(texture.getLevelCount()) : levelZero;
        std::uint8_t* buffer = new (std::nothrow) std::uint8_t[size];
        if (!buffer)
        {
            os::Printer::logf(ELL_ERROR, "adding texture %s: out of memory", name);
            return false;
        }
        // The texture takes over the buffer before conversion starts, so a failure in the loop can
        // return without freeing it.
        texture.setData(buffer, true, level0Only);
        if (textureFormat != image.getFormat())
            os::Printer::logf(ELL_WARNING,
                              "adding texture %s: slow path pixel format conversion from %s to %s", name,
                              pixel_format::getName(image.getFormat()), pixel_format::getName(textureFormat));
        else if (!keep && (texture.getPitch() != image.getPitch() ||
                           (texture.getLevelCount() > 1 && texture.getSizeInBytes() != image.getDataSize())))
            os::Printer::logf(ELL_WARNING, "adding texture %s: repacking", name);

        const std::uint32_t lastLevel = fullChain ? texture.getLevelCount() - 1u : 0u;
        std::uint32_t levelWidth = texture.getWidth(), levelHeight = texture.getHeight();
        // The mapping helper takes an intrusive pointer, so this adds a reference for the loop.
        // The caller must already hold one, or releasing this one would destroy the texture.
        const boost::intrusive_ptr<ITexture> held(&texture);
        for (std::uint32_t level = 0; level <= lastLevel; ++level)
        {
            SMapTextureWrite map(held, EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, static_cast<std::uint8_t>(level));
            const void* source = level == 0 ? image.getData() : image.getMipLevelData(level);
            // In the uniform pitch layout each level's rows are as wide as level 0's; otherwise
            // the pitch follows the width of the current level.
            const std::uint32_t pitch = pixel_format::computePitch(
                textureFormat,
                texture.getLayout() == ETL_LINEAR_UNIFORM_PITCH ? texture.getWidth() : levelWidth);
            if (!map.Data || !source ||
                !pixel_format::convert(image.getFormat(), source, 0, textureFormat, map.Data, pitch,
                                       levelWidth, levelHeight, false))
                return false;
            // Halves each side but stops at 1, so a 256x64 texture goes through 4x1, 2x1 and 1x1
            // after its height has run out.
            levelWidth = std::max(1u, levelWidth / 2u);
            levelHeight = std::max(1u, levelHeight / 2u);
        }
    }
    if (m_creationFlags & ECF_UPLOAD_AT_CREATION)
        texture.bind(!keep);
    // A texture still reading the image's memory (its upload failed or the driver keeps client
    // copies) takes its own copy, since the image may go before the texture.
    if (shared && texture.getData() == image.getData())
    {
        const std::uint32_t size = texture.getSizeInBytes();
        std::uint8_t* copy = new (std::nothrow) std::uint8_t[size];
        if (!copy)
        {
            os::Printer::logf(ELL_ERROR, "adding texture %s: out of memory", name);
            // Detaches the image's memory before failing, so the texture is not left pointing at
            // pixels it does not own.
            texture.setData(nullptr, true, level0Only);
            return false;
        }
        std::memcpy(copy, image.getData(), size);
        texture.setData(copy, true, level0Only);
    }
    return true;
}

// Decides what happens when a name is taken. A null return means the caller should create a
// texture called `result`; a non-null return is the texture to hand back instead. `result` may
// point into `scratch`, so `scratch` must outlive its use. If no free name can be made, the
// existing texture comes back even though the caller asked for a new one.
boost::intrusive_ptr<ITexture> CTextureManager::checkName(const char* name, bool keepExisting,
                                                          core::SScopedProcessArray<char>& scratch,
                                                          const char*& result) const
{
    result = name;
    const std::uint16_t id = m_registry.getId(name);
    if (id == CRegistry::InvalidId)
        return nullptr;
    boost::intrusive_ptr<ITexture> existing = m_registry.get(id);
    if (keepExisting)
    {
        os::Printer::logf(ELL_INFORMATION, "adding texture %s: name exists already", name);
        return existing;
    }
    const std::size_t length = std::strlen(name);
    char* block = nullptr;
    // The first suffix letter goes at index `length`, so a name may have at most 1014 characters.
    // Longer names leave the block null and end in the error below.
    if (length < kLastNameIndex + 1)
    {
        core::SScopedEnableProcessBufferHeapExcess excess;
        block = core::allocProcessBuffer(kNameBlockSize);
    }
    if (block)
    {
        // Zeroing the whole block keeps the name terminated however many letters are appended.
        std::memset(block, 0, kNameBlockSize);
        std::memcpy(block, name, length);
        std::size_t end = length;
        block[end] = 'A';
        bool failed = false;
        // Tries suffixes until the registry knows none: "wood" gives "woodA" to "woodZ", then
        // "woodAA" to "woodAZ", then "woodBAA". Each candidate is looked up, so the result is free
        // whatever order the letters take.
        while (m_registry.getId(block) != CRegistry::InvalidId)
        {
            if (block[end] != 'Z')
            {
                ++block[end];
                continue;
            }
            if (end + 1 > kLastNameIndex)
            {
                failed = true;
                break;
            }
            block[++end] = 'A';
            block[end - 1] = 'A';
            // Carries into the letters further left, stopping at `length` so that the original
            // name is never altered. With just two suffix letters there is nothing to carry into.
            for (std::size_t i = end - 1; i-- > length;)
            {
                if (block[i] != 'Z')
                {
                    ++block[i];
                    break;
                }
                block[i] = 'A';
            }
        }
        if (!failed)
        {
            // Hands the block to the caller's scratch array, which frees it; only the failure path
            // releases it here.
            scratch.reset(block);
            result = block;
            return nullptr;
        }
        core::releaseProcessBuffer(block);
    }
    os::Printer::logf(ELL_ERROR, "adding texture %s: Could not generate a unique name", name);
    return existing;
}

// Registers a finished texture under its own name, records its source format and path, and gives
// it the registry's id. A null path leaves the recorded one untouched.
std::uint16_t CTextureManager::addTexture(const boost::intrusive_ptr<ITexture>& texture,
                                          E_PIXEL_FORMAT format, const char* path)
{
    if (!texture)
        return ITexture::InvalidId;
    const std::uint16_t id = m_registry.insert(texture->getName().c_str(), texture, false);
    // Callers compare this result with ITexture::InvalidId, so the two InvalidId constants have to
    // stay equal.
    if (id == CRegistry::InvalidId)
        return id;
    detail::texturemanager::STextureProperties& properties = m_registry.getProperties(id);
    properties.PixelFormat = format;
    if (path)
        properties.Path = path;
    texture->setID(id);
    return id;
}

boost::intrusive_ptr<ITexture> CTextureManager::addTexture(const char* name, const STextureDesc& desc,
                                                           bool keepExisting)
{
    if (!name)
        return nullptr;
    // Declared here because `unique` may point into it and is still read when the texture is
    // created.
    core::SScopedProcessArray<char> scratch;
    const char* unique = name;
    boost::intrusive_ptr<ITexture> existing = checkName(name, keepExisting, scratch, unique);
    if (existing)
        return existing;
    boost::intrusive_ptr<ITexture> texture = m_driver->createTexture(unique, desc);
    if (!texture || addTexture(texture, desc.PixelFormat, nullptr) == ITexture::InvalidId)
        return nullptr;
    return texture;
}

boost::intrusive_ptr<ITexture> CTextureManager::addTexture(const core::dimension2d<int>& size,
                                                           const char* name, E_PIXEL_FORMAT format,
                                                           bool keepExisting)
{
    STextureDesc desc;
    desc.Type = ETT_2D;
    desc.PixelFormat = format;
    desc.Layout = ETL_LINEAR;
    desc.Usage = creationUsage(EBU_STATIC);
    // Negative sizes become 0. Cast directly, a width of -5 would turn into 4294967291.
    desc.Width = static_cast<std::uint32_t>(std::max(size.Width, 0));
    desc.Height = static_cast<std::uint32_t>(std::max(size.Height, 0));
    desc.Depth = 1;
    desc.HasMipmaps = m_driver->getOption(EVDO_MIPMAPS);
    desc.IsRenderTarget = false;
    return addTexture(name, desc, keepExisting);
}

// Fails early on a null name or image. A taken name is settled before any pixels are converted, so
// returning an existing texture costs no conversion.
boost::intrusive_ptr<ITexture> CTextureManager::addTexture(const char* name,
                                                           const boost::intrusive_ptr<CImage>& image,
                                                           bool keepExisting, E_TEXTURE_LAYOUT layout)
{
    if (!name || !image)
        return nullptr;
    core::SScopedProcessArray<char> scratch;
    const char* unique = name;
    boost::intrusive_ptr<ITexture> existing = checkName(name, keepExisting, scratch, unique);
    if (existing)
        return existing;
    boost::intrusive_ptr<ITexture> texture = createTextureFromImage(unique, image, layout);
    if (!texture || addTexture(texture, image->getFormat(), nullptr) == ITexture::InvalidId)
        return nullptr;
    return texture;
}

// Returns the placeholder for a kind and texture type, creating it on first use. The raw pointer
// stays valid only while the registry or another holder keeps the texture. After a failed creation
// the slot stays null, so the next call tries again.
ITexture* CTextureManager::getPlaceHolder(E_PLACE_HOLDER kind, E_TEXTURE_TYPE type)
{
    if (kind > EPH_BIND_FAILED || type > ETT_RECTANGLE)
        return nullptr;
    if (m_placeHolders[kind][type])
        return m_placeHolders[kind][type];

    const ELOG_LEVEL level = os::Printer::getLogLevel();
    // Silences the messages creation would log, such as the one about an existing name. The old
    // level must be restored before returning, and there is no early exit in between.
    os::Printer::setLogLevel(ELL_NONE);
    char name[64];
    std::snprintf(name, sizeof(name), "%s-%s", PlaceHolderBaseNames[kind], nameOf(type));
    // Lower-cases the name and turns spaces into dashes. The cast to unsigned char is needed
    // because tolower is undefined for negative values.
    for (char* c = name; *c; ++c)
        *c = *c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    STextureDesc desc;
    desc.Type = type;
    desc.PixelFormat = R8G8B8A8;
    desc.Layout = ETL_LINEAR;
    desc.Usage = EBU_STATIC;
    desc.HasMipmaps = false;
    desc.IsRenderTarget = false;
    // With keepExisting set, addTexture may return a texture already registered under this name.
    // Only a grown registry proves this one is new, so an existing texture's pixels and filters
    // are left alone.
    const std::uint16_t before = m_registry.size();
    boost::intrusive_ptr<ITexture> texture = addTexture(name, desc, true);
    if (texture && m_registry.size() != before)
    {
        for (std::uint32_t face = 0; face < texture->getFaceCount(); ++face)
        {
            SMapTextureWrite map(texture, EBMA_CLIENT_WRITE, static_cast<E_TEXTURE_CUBE_MAP_FACE>(face), 0);
            // Copies four bytes, one R8G8B8A8 pixel, into each face; the description leaves width,
            // height and depth at their defaults.
            if (map.Data)
                std::memcpy(map.Data, PlaceHolderColours[kind], 4);
        }
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
    }
    os::Printer::setLogLevel(level);
    m_placeHolders[kind][type] = texture.get();
    return texture.get();
}

// Only compares the pointer and never follows it, so it may be called after the texture has been
// freed.
void CTextureManager::clearPlaceHolder(E_TEXTURE_TYPE type, ITexture* texture)
{
    if (!texture || type > ETT_RECTANGLE)
        return;
    for (ITexture** slots : m_placeHolders)
        if (slots[type] == texture)
            slots[type] = nullptr;
}

// Empties the slots whose texture has a single reference left, the registry's own, since the
// registry's next unforced clean-up would free it. Textures held elsewhere keep their slots.
void CTextureManager::clearPlaceHolders()
{
    for (ITexture** slots : m_placeHolders)
        for (std::uint32_t type = 0; type < 4; ++type)
            if (slots[type] && slots[type]->getReferenceCount() == 1)
                slots[type] = nullptr;
}

bool CTextureManager::removeTexture(ITexture* texture, bool force)
{
    if (!texture)
        return false;
    const std::uint16_t id = m_registry.getId(texture->getName().c_str());
    if (id == CRegistry::InvalidId)
        return false;
    // The entry goes by the name. Unforced, it goes only when nothing but the registry holds its
    // texture, whichever texture that is. By force only the caller's own texture's entry goes:
    // another texture under that name keeps its entry for its holders.
    ITexture* const registered = m_registry.get(id).get();
    if (force && registered != texture)
        return false;
    // Read before the removal, because the texture may no longer exist afterwards.
    const E_TEXTURE_TYPE type = registered->getType();
    if (!m_registry.remove(id, force))
        return false;
    // The entry's own texture may have been freed with it: no placeholder slot may keep it.
    clearPlaceHolder(type, registered);
    return true;
}

std::uint16_t CTextureManager::removeAll(bool force)
{
    return m_registry.removeAll(force);
}

} // namespace video
} // namespace vitrel
