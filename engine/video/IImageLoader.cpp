/*
 * Moves the pixel data of an image file into a texture, converting format and byte order on the
 * way. loadData decides whether the bytes can be read straight into the mapped texture or need a
 * separate buffer, then picks one of three loadings. The base class's load drives each of them:
 * preprocess reads data, process moves the source and destination to the next face and level, and
 * load converts that level. They share one SLoadInfo, whose mapping the level-by-level loading
 * replaces as it goes. The remaining functions are helpers for reading, size limits and file
 * names.
 */
#include "engine/video/IImageLoader.h"

#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelFormatConvert.h"

#include <algorithm>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

std::uint32_t roundUp128(std::uint32_t value)
{
    // Adding 127 and clearing the low seven bits gives the next multiple of 128: 300 becomes 384,
    // and 384 stays 384.
    return (value + 127u) & ~127u;
}

std::uint32_t floorLog2(std::uint32_t value)
{
    // Both 0 and 1 give 0; 300 gives 8.
    std::uint32_t result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

std::uint32_t mipDim(std::uint32_t size, std::uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. A dimension never
    // drops below 1: size 300 at level 3 is 37, size 5 at level 4 is 1.
    const std::uint32_t shifted = level >= 32 ? 0u : size >> level;
    return shifted == 0 ? 1u : shifted;
}

// One load's state shared by the loadings: the texture, its current mapping and the conversion
// buffer.
struct SLoadInfo
{
    boost::intrusive_ptr<ITexture> Texture;
    std::uint8_t* Mapped = nullptr;
    // Null when file data is read directly into the mapping. Otherwise it holds the file data and
    // belongs to loadData, which frees it after the loading has finished.
    std::uint8_t* Buffer = nullptr;
    std::uint32_t BufferSize = 0;
    // Makes load convert each level after process has positioned the pointers.
    bool Convert = false;
    // Makes read swap bytes in place straight after each read, so conversion sees swapped data.
    bool Swap = false;
};

// Holds references to the info, the description and the shared state, so an object must not
// outlive the loadData call that made it.
class ITextureDataLoading
{
public:
    ITextureDataLoading(io::IReadFile* file, const IImageLoader::IDataInfo& info, const STextureDesc& desc,
                        SLoadInfo& load)
        : File(file), Info(info), Desc(desc), Load(load), Texture(*load.Texture)
    {
    }
    virtual ~ITextureDataLoading() = default;

    bool load();

protected:
    // Returning false ends the load at once. Error then tells the two cases apart: set means
    // failure, clear means that the data is already in place and nothing is left to do.
    virtual bool preprocess() = 0;
    // Called face by face with rising levels. Implementations move Source relative to the level
    // before, so calls must not be skipped or reordered.
    virtual bool process(E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) = 0;

    bool read(void* buffer, std::uint32_t size)
    {
        if (!IImageLoader::readExact(File, buffer, size))
        {
            Error = true;
            return false;
        }
        if (Load.Swap)
            pixel_format::swapBytes(Desc.PixelFormat, buffer, size, Info.isLittleEndian(), buffer);
        return true;
    }

    // Level 0 of one face, or one face's whole chain, as the texture's client copy lays it out.
    std::uint32_t level0Size() const { return Texture.getLevelOffset(1) - Texture.getLevelOffset(0); }
    std::uint32_t chainSize() const { return Texture.getLevelOffset(Texture.getLevelCount()); }
    std::uint32_t levelSize(std::uint8_t level) const
    {
        // The offset after the last level is the end of the chain, so this holds for the last
        // level too.
        return Texture.getLevelOffset(level + 1) - Texture.getLevelOffset(level);
    }
    bool uniformPitch() const { return Texture.getLayout() == ETL_LINEAR_UNIFORM_PITCH; }

    // The natural pitch of the file's format for a level, or the file's own pitch.
    void setFilePitch(std::uint8_t level)
    {
        SourcePitch = Info.getFilePitch(level);
        // A pitch of 0 from the info means that the file gives none of its own. The flag also
        // selects how level sizes are computed later, from the format or from pitch times rows.
        PitchIsNatural = SourcePitch == 0;
        if (PitchIsNatural)
            SourcePitch = pixel_format::computePitch(Desc.PixelFormat, mipDim(Desc.Width, level));
    }

    // Bytes of `level` of one face in the file.
    std::uint64_t fileLevelSize(std::uint32_t level) const
    {
        const std::uint32_t filePitch = Info.getFilePitch(static_cast<std::uint8_t>(level));
        // Widened to 64 bits before multiplying, as pitch times height times depth can exceed 32
        // bits. A level 2 pitch of 256 with a texture height of 64 and depth of 1 gives 256 * 16 *
        // 1 = 4096 bytes.
        if (filePitch != 0)
            return static_cast<std::uint64_t>(filePitch) * mipDim(Texture.getHeight(), level) *
                   mipDim(Texture.getDepth(), level);
        return pixel_format::computeMipmapSizeInBytes(Desc.PixelFormat, Desc.Width, Desc.Height,
                                                      Desc.Type == ETT_3D ? Desc.Depth : 1u,
                                                      static_cast<std::uint8_t>(level), uniformPitch());
    }

    io::IReadFile* File;
    const IImageLoader::IDataInfo& Info;
    const STextureDesc& Desc;
    SLoadInfo& Load;
    ITexture& Texture;
    std::uint8_t* Source = nullptr;
    std::uint8_t* Destination = nullptr;
    std::uint32_t SourcePitch = 0;
    bool Error = false;
    std::uint32_t LevelsPerFace = 1;
    bool PitchIsNatural = false;
};

bool ITextureDataLoading::load()
{
    Destination = Load.Mapped;
    if (Load.Buffer)
    {
        Source = Load.Buffer;
        setFilePitch(0);
    }
    else
    {
        // Source and destination are the same memory here, so a conversion runs in place. That
        // works because loadData leaves out the buffer only when both formats have the same bits
        // per pixel.
        Source = Load.Mapped;
        SourcePitch = pixel_format::computePitch(Texture.getPixelFormat(), Texture.getWidth());
    }
    // A texture with several levels sets the count itself. One with a single level gets the length
    // of the full chain instead, which tells the level-by-level loading how much to skip: 256x64x1
    // gives 1 + 8 = 9.
    if (Desc.HasMipmaps)
    {
        if (Texture.getLevelCount() >= 2)
            LevelsPerFace = Texture.isLevel0Only() ? 1u : Texture.getLevelCount();
        else
            LevelsPerFace = 1 + std::max({floorLog2(Texture.getWidth()), floorLog2(Texture.getHeight()),
                                          floorLog2(Texture.getDepth())});
    }
    if (!preprocess())
        return !Error;

    const E_PIXEL_FORMAT textureFormat = Texture.getPixelFormat();
    const std::uint8_t* bufferEnd = Load.Buffer ? Load.Buffer + Load.BufferSize : nullptr;
    for (std::uint32_t face = 0; face < Texture.getFaceCount(); ++face)
    {
        // Both limits matter: with 9 levels per face in the file and one in the texture, only
        // level 0 is processed.
        for (std::uint32_t level = 0; level < LevelsPerFace && level < Texture.getLevelCount(); ++level)
        {
            const bool ready =
                process(static_cast<E_TEXTURE_CUBE_MAP_FACE>(face), static_cast<std::uint8_t>(level));
            if (ready && Load.Convert)
            {
                const std::uint32_t w = mipDim(Texture.getWidth(), level);
                const std::uint32_t h = mipDim(Texture.getHeight(), level);
                const std::uint32_t d = mipDim(Texture.getDepth(), level);
                // The level's rows must lie inside the file data that was read: a header may
                // promise more levels or larger ones than the file holds.
                if (bufferEnd)
                {
                    const std::uint64_t needed =
                        PitchIsNatural ? static_cast<std::uint64_t>(
                                             pixel_format::computeSizeInBytes(Desc.PixelFormat, w, h, d))
                                       : static_cast<std::uint64_t>(SourcePitch) * h * d;
                    // The pointer comparison comes first because a negative difference would turn
                    // into a huge unsigned value and pass. With 1000 bytes in the buffer and
                    // Source at 900, a level needing 256 bytes fails, as 100 are left.
                    if (Source > bufferEnd || needed > static_cast<std::uint64_t>(bufferEnd - Source))
                    {
                        os::Printer::logf(ELL_ERROR, "loading %s: texture data too short",
                                          IImageLoader::nameOf(File));
                        Error = true;
                        return false;
                    }
                }
                // In the uniform-pitch layout smaller levels keep the row pitch of the full width,
                // so their own width must not be used.
                const std::uint32_t destinationPitch =
                    pixel_format::computePitch(textureFormat, uniformPitch() ? Texture.getWidth() : w);
                // The slices of a volume are converted as one tall image: height 64 and depth 4
                // make 256 rows.
                if (!pixel_format::convert(Desc.PixelFormat, Source, SourcePitch, textureFormat, Destination,
                                           destinationPitch, w, h * d, Info.needsFlip()))
                {
                    Error = true;
                    return false;
                }
            }
            if (Error)
                return false;
        }
    }
    return true;
}

// The loadings that work on one mapping of the whole client copy.
class IMappedWholeLoading : public ITextureDataLoading
{
public:
    using ITextureDataLoading::ITextureDataLoading;

protected:
    bool process(E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) override
    {
        // load has already set the pointers for the first level.
        if (face == 0 && level == 0)
            return true;
        std::uint32_t previous = 0;
        std::uint32_t previousSize = 0;
        if (LevelsPerFace == 1)
            previousSize = Texture.isLevel0Only() ? level0Size() : chainSize();
        else
        {
            // Level 0 of a later face follows the last level of the face before it.
            previous = level == 0 ? Texture.getLevelCount() - 1u : level - 1u;
            previousSize = levelSize(static_cast<std::uint8_t>(previous));
        }
        // Levels lie back to back within a face, but a new face is located from the start of the
        // client copy, because padding may separate it from the end of the previous chain.
        if (level > 0)
            Destination += previousSize;
        else
            Destination =
                Texture.getData() + static_cast<std::size_t>(face) *
                                        (Texture.isLevel0Only() ? level0Size() : Texture.getFaceStride());
        if (!Load.Buffer)
        {
            Source = Destination;
            SourcePitch = pixel_format::computePitch(Texture.getPixelFormat(),
                                                     uniformPitch() ? Texture.getWidth()
                                                                    : mipDim(Texture.getWidth(), level));
            return true;
        }
        // SourcePitch and PitchIsNatural still describe the previous level at this point, which is
        // the one being stepped over. setFilePitch must therefore run after the advance, or the
        // step would use the wrong pitch.
        if (PitchIsNatural)
            Source += pixel_format::computeMipmapSizeInBytes(
                Desc.PixelFormat, Desc.Width, Desc.Height, Desc.Type == ETT_3D ? Desc.Depth : 1u,
                static_cast<std::uint8_t>(previous), uniformPitch());
        else
            Source += static_cast<std::size_t>(SourcePitch) * mipDim(Texture.getHeight(), previous) *
                      mipDim(Texture.getDepth(), previous);
        setFilePitch(level);
        return true;
    }

    void markDirty() { Texture.markClientDataDirty(); }
    std::uint32_t textureDataSize() const
    {
        const std::uint32_t t = Texture.isLevel0Only() ? level0Size() : chainSize();
        // Five padded faces and an unpadded last one: for t = 300 that is 300 + 5 * 384 = 2220
        // bytes.
        return Texture.getType() == ETT_CUBE_MAP ? t + 5u * roundUp128(t) : t;
    }
};

// All file data in one read.
class CWholeLoading : public IMappedWholeLoading
{
public:
    using IMappedWholeLoading::IMappedWholeLoading;

protected:
    bool preprocess() override
    {
        // Marked before reading, since without a buffer even a failed read may already have
        // overwritten part of the client copy.
        markDirty();
        if (!read(Source, Load.Buffer ? Info.getFileDataSize() : textureDataSize()))
            return false;
        // Without conversion the bytes already lie where they belong, and false ends the load as a
        // success.
        return Load.Convert;
    }
};

// The file's faces lie back to back; the client copy's faces start at 128-byte-rounded strides.
class CPerFaceLoading : public IMappedWholeLoading
{
public:
    using IMappedWholeLoading::IMappedWholeLoading;

protected:
    bool preprocess() override
    {
        markDirty();
        const bool level0Only = Texture.isLevel0Only();
        const std::uint32_t faceBytes = level0Only ? level0Size() : chainSize();
        const std::uint32_t stride = level0Only ? level0Size() : roundUp128(chainSize());
        // loadData picks this loading when there is no buffer, so Source is the mapping itself.
        // Faces of 300 bytes lie at 0, 300 and 600 in the file but go to 0, 384 and 768 when whole
        // chains are loaded.
        for (std::uint32_t face = 0; face < Texture.getFaceCount(); ++face)
            if (!read(Source + static_cast<std::size_t>(face) * stride, faceBytes))
                return false;
        return Load.Convert;
    }
};

// Maps one (face, level) at a time: for textures the driver maps level by level, and to take
// fewer levels than the file holds.
class CPerLevelRemapLoading : public ITextureDataLoading
{
public:
    using ITextureDataLoading::ITextureDataLoading;

protected:
    bool preprocess() override
    {
        // With a buffer the whole file data is read now. Without one this takes level 0 of the
        // first face, and process reads each further level once it is mapped.
        if (!read(Source, Load.Buffer ? Info.getFileDataSize() : level0Size()))
            return false;
        if (Texture.getLevelCount() <= 1)
        {
            if (Load.Buffer)
                setFilePitch(0);
            else
                SourcePitch = Texture.getPitch(0);
        }
        // True even when nothing is converted, because process still has to map the remaining
        // levels and fill them.
        return true;
    }

    bool process(E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) override
    {
        if (face == 0 && level == 0)
            return true;
        // Taken before the unmap, while the mapping it describes is still open, so that the next
        // level is mapped with the same access.
        const E_BUFFER_MAP_ACCESS access = static_cast<E_BUFFER_MAP_ACCESS>(Texture.getMapAccess());
        Texture.unmap();
        Load.Mapped = static_cast<std::uint8_t*>(Texture.map(access, face, level));
        Destination = Load.Mapped;
        if (!Destination)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: map failed", IImageLoader::nameOf(File));
            Error = true;
            return false;
        }
        // The file levels of the previous face that the texture does not take.
        const std::uint32_t taken = std::min<std::uint32_t>(LevelsPerFace, Texture.getLevelCount());
        // Stays 0 within a face. When a new face starts and the file has 9 levels but the texture
        // takes 1, it is the size of levels 1 to 8.
        std::uint64_t skipped = 0;
        if (level == 0)
            for (std::uint32_t i = taken; i < LevelsPerFace; ++i)
                skipped += fileLevelSize(i);
        if (!Load.Buffer)
        {
            // Here the file position itself must move over the levels not taken. The limit keeps
            // the distance valid where long has 32 bits.
            if (skipped > 0 && (skipped > 0x7FFFFFFFu || !File->seek(static_cast<long>(skipped), true)))
            {
                os::Printer::logf(ELL_ERROR, "loading %s: read error", IImageLoader::nameOf(File));
                Error = true;
                return false;
            }
            if (!read(Destination, levelSize(level)))
                return false;
            Source = Destination;
            SourcePitch = Texture.getPitch(level);
            return true;
        }
        // Steps over the last level taken and those skipped after it. With one of 9 levels taken,
        // that is the previous face's whole chain.
        const std::uint64_t advance = fileLevelSize(level == 0 ? taken - 1u : level - 1u) + skipped;
        const std::uint64_t left = static_cast<std::uint64_t>(Load.Buffer + Load.BufferSize - Source);
        // Stopping at the end of the buffer keeps the pointer valid when the file is short; load
        // then finds too few bytes left and reports the error.
        Source += advance < left ? advance : left;
        setFilePitch(level);
        return true;
    }
};

} // namespace

const char* IImageLoader::nameOf(io::IReadFile* file)
{
    // Falls back to an empty string, so the result can be passed to a %s format even without a
    // file or a name.
    const char* name = file ? file->getFileName() : nullptr;
    return name ? name : "";
}

bool IImageLoader::readExact(io::IReadFile* file, void* buffer, std::uint32_t size)
{
    // An empty read succeeds without touching the file.
    if (size == 0)
        return true;
    // A count of 2^31 or more is not a valid read size for the files.
    if (size <= 0x7FFFFFFFu && file->read(buffer, size) == static_cast<int>(size))
        return true;
    os::Printer::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
    return false;
}

std::uint32_t IImageLoader::readAvailable(io::IReadFile* file, void* buffer, std::uint32_t size)
{
    if (size == 0 || size > 0x7FFFFFFFu)
        return 0;
    const int read = file->read(buffer, size);
    // A failed read counts as 0 bytes, and nothing is logged: unlike readExact, this leaves a
    // short result for the caller to judge.
    return read > 0 ? static_cast<std::uint32_t>(read) : 0u;
}

bool IImageLoader::checkDecodedSize(io::IReadFile* file, std::uint64_t bytes)
{
    // The limit itself is still accepted. The 64-bit parameter lets a caller pass a product of
    // dimensions that would not fit 32 bits.
    if (bytes <= MaxDecodedBytes)
        return true;
    os::Printer::logf(ELL_ERROR, "loading %s: image too large", nameOf(file));
    return false;
}

bool IImageLoader::loadData(io::IReadFile* file, const IDataInfo& info, const STextureDesc& desc,
                            const boost::intrusive_ptr<ITexture>& texture)
{
    if (!file || !texture)
        return false;
    const pixel_format::SPixelFormatDesc& fileFormat = pixel_format::getDesc(desc.PixelFormat);
    const E_PIXEL_FORMAT textureFormat = texture->getPixelFormat();

    SLoadInfo load;
    load.Texture = texture;
    // Compressed formats and those with a unit type of 0 are left unswapped even when the file is
    // not little-endian.
    load.Swap = !info.isLittleEndian() && !(fileFormat.Flags & pixel_format::PFF_COMPRESSED) &&
                fileFormat.UnitType != 0;

    const std::uint32_t filePitch0 = info.getFilePitch(0);
    // Pixels of equal size in rows of equal pitch can be read directly into the texture even if
    // the formats differ. If the texture's computed pitch is 400, a file pitch of 0 or 400
    // qualifies, while 512 needs the buffer.
    const bool straight =
        fileFormat.BitsPerPixel == pixel_format::getDesc(textureFormat).BitsPerPixel &&
        (filePitch0 == 0 || filePitch0 == pixel_format::computePitch(textureFormat, texture->getWidth()));
    bool sameSize = false;
    std::uint8_t* buffer = nullptr;
    if (straight)
    {
        load.Convert = desc.PixelFormat != textureFormat;
        const std::uint32_t t = texture->isLevel0Only()
                                    ? texture->getLevelOffset(1) - texture->getLevelOffset(0)
                                    : texture->getLevelOffset(texture->getLevelCount());
        // This is the size with padding between the faces. For t = 1000 it is 1000 + 5 * 1024 =
        // 6120, so a file with packed faces, 6000 bytes, does not match and is read face by face.
        // For t = 1024 both sizes are 6144 and one read is enough.
        const std::uint64_t expected =
            texture->getType() == ETT_CUBE_MAP ? t + 5ull * roundUp128(t) : static_cast<std::uint64_t>(t);
        sameSize = info.getFileDataSize() == expected;
    }
    else
    {
        const std::uint32_t size = info.getFileDataSize();
        // Sizes above the limit are not even tried; they leave the pointer null and end in the
        // same error as a failed allocation.
        if (size <= MaxDecodedBytes)
            buffer = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size];
        if (!buffer)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: out of memory", nameOf(file));
            return false;
        }
        load.Buffer = buffer;
        load.BufferSize = size;
        load.Convert = true;
    }
    const bool superfluous = texture->getLevelCount() <= 1 && desc.HasMipmaps;

    // Read back after writing: converted in place, or swapped.
    const E_BUFFER_MAP_ACCESS access =
        ((load.Convert && !buffer) || load.Swap) ? EBMA_CLIENT_READ_WRITE : EBMA_CLIENT_WRITE;
    load.Mapped = static_cast<std::uint8_t*>(texture->map(access));
    if (!load.Mapped)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: map failed", nameOf(file));
        delete[] buffer;
        return false;
    }

    const char* superfluousText = "loading %s: superfluous texture data (texture file has mipmaps but "
                                  "texture requests none)";
    bool result;
    // With this bit set, the two whole-copy loadings can reach all faces and levels through the
    // single mapping made above. Otherwise each level needs its own mapping.
    if (texture->getStatus() & ITexture::ETS_LEVEL0_MAPPED)
    {
        if (superfluous)
        {
            os::Printer::logf(ELL_WARNING, superfluousText, nameOf(file));
            // The level-by-level loading is used here because it can step over file levels that
            // the texture does not take.
            result = CPerLevelRemapLoading(file, info, desc, load).load();
        }
        else if (straight && !sameSize)
            result = CPerFaceLoading(file, info, desc, load).load();
        else
            result = CWholeLoading(file, info, desc, load).load();
    }
    else
    {
        if (superfluous)
            os::Printer::logf(ELL_WARNING, superfluousText, nameOf(file));
        result = CPerLevelRemapLoading(file, info, desc, load).load();
    }

    delete[] buffer;
    // A remap that failed inside the loading leaves no open mapping, so the count is checked
    // before unmapping.
    if (texture->getMapCount() > 0)
        texture->unmap();
    return result;
}

} // namespace video
} // namespace vitrel
