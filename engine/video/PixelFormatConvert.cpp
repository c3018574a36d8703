/*
 * Copies, flips and converts rectangles of pixels between formats, and expands palette indices
 * into pixels. Both general converters end in convertWith, which replaces zero pitches and then
 * tries the treatments in a fixed order: same-format copy, specialised loops if asked for,
 * decoding, luminance, component swizzle, and last the packed converters picked by storage unit.
 * The order matters, because each test relies on earlier ones having returned for the cases they
 * handle. Decoding loops back: decompress produces R8G8B8A8 and calls convert for the remaining
 * step. Nothing is kept between calls; decisions rest on the format descriptors and the arguments.
 */
#include "engine/video/PixelFormatConvert.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/os/Printer.h"
#include "engine/video/PackedRowConvert.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelRowLoop.h"
#include "engine/video/SPackedConverter.h"
#include "platform/PVRTCDecompress.h"

#include <cstring>
#include <vector>

namespace vitrel
{
namespace video
{
namespace pixel_format
{

namespace
{

using os::Printer;

bool isCompressed(const SPixelFormatDesc& d)
{
    return (d.Flags & PFF_COMPRESSED) != 0;
}

// Number of rows a copy has to move: block rows for block formats, pixel rows otherwise. It rounds
// up, so a partly filled last block row still counts: height 5 with blocks 4 high gives (5 + 3) /
// 4 = 2.
std::uint32_t blockRows(const SPixelFormatDesc& d, std::uint32_t height)
{
    return d.BlockHeight > 1 ? (height + d.BlockHeight - 1) / d.BlockHeight : height;
}

// Same-format treatment. Distinct buffers are copied row by row, or in one piece when possible; a
// shared buffer needs work only for a flip, which swaps rows from both ends towards the middle.
// Block formats are copied as whole block rows.
bool plainCopy(E_PIXEL_FORMAT format, const std::uint8_t* source, std::uint32_t sourcePitch,
               std::uint8_t* destination, std::uint32_t destinationPitch, std::uint32_t width,
               std::uint32_t height, bool flip)
{
    const SPixelFormatDesc& d = getDesc(format);
    // Reversing block rows would leave the pixel rows inside each block in their old order, so a
    // compressed flip is refused before anything is written.
    if (isCompressed(d) && flip)
    {
        Printer::log("flipping compressed pixel format not supported", ELL_ERROR);
        return false;
    }
    const std::uint32_t rowBytes = computePitch(format, width);
    const std::uint32_t rows = blockRows(d, height);
    if (source != destination)
    {
        if (rowBytes == 0 || rows == 0)
            return true;
        // With both pitches equal to the row size there are no gaps between rows, so the image is
        // one contiguous run. The size is computed in std::size_t because the product can exceed
        // 32 bits.
        if (!flip && sourcePitch == rowBytes && destinationPitch == rowBytes)
        {
            std::memcpy(destination, source, static_cast<std::size_t>(rowBytes) * rows);
            return true;
        }
        // Only rowBytes are copied per row, so padding between destination rows keeps its old
        // content.
        for (std::uint32_t y = 0; y < rows; ++y)
        {
            const std::uint32_t row = flip ? rows - 1 - y : y;
            std::memcpy(destination + static_cast<std::size_t>(row) * destinationPitch,
                        source + static_cast<std::size_t>(y) * sourcePitch, rowBytes);
        }
        return true;
    }
    // In a shared buffer, rows with different pitches would overlap one another, so a copy could
    // destroy rows not yet moved.
    if (sourcePitch != destinationPitch)
    {
        Printer::log("Bad conversion parameters", "in-place conversion with different pitch", ELL_ERROR);
        return false;
    }
    // Without a flip the data is already in place. The rows < 2 test also protects the loop below:
    // with zero rows, rows - 1 would wrap to the largest 32-bit value.
    if (!flip || rows < 2 || rowBytes == 0)
        return true;
    // The scratch row comes from the process-buffer heap; excess mode guarantees it exists even
    // when the heap is full.
    core::SScopedEnableProcessBufferHeapExcess excess;
    // Declared after the excess guard, so it is destroyed first, while excess mode is still on.
    // Keep the two declarations in this order.
    core::SScopedProcessArray<std::uint8_t> scratch(
        reinterpret_cast<std::uint8_t*>(core::allocProcessBuffer(static_cast<int>(rowBytes))));
    if (!scratch)
    {
        Printer::log("in-place flip", "no memory for a scratch row", ELL_ERROR);
        return false;
    }
    // The indices meet or cross in the middle, so each pair is swapped once. With 5 rows the swaps
    // are 0-4 and 1-3, and row 2 stays where it is.
    for (std::uint32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
    {
        std::uint8_t* a = destination + static_cast<std::size_t>(top) * destinationPitch;
        std::uint8_t* b = destination + static_cast<std::size_t>(bottom) * destinationPitch;
        std::memcpy(scratch.get(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch.get(), rowBytes);
    }
    return true;
}

// Reorders whole components. Entry i of the table names the source component of destination
// component i; 255 stands for a channel the source lacks, which is written as 0 rather than read
// from outside the pixel.
bool swizzle(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source, std::uint32_t sourcePitch,
             E_PIXEL_FORMAT destinationFormat, std::uint8_t* destination, std::uint32_t destinationPitch,
             std::uint32_t width, std::uint32_t height, bool flip)
{
    const SPixelFormatDesc& s = getDesc(sourceFormat);
    const SPixelFormatDesc& d = getDesc(destinationFormat);
    unsigned componentSize;
    // Bytes per component follow from the unit type; a unit type outside these five cannot be
    // moved as whole components and is refused.
    switch (s.UnitType)
    {
    case 0:
        componentSize = 1;
        break;
    case 1:
    case 3:
        componentSize = 2;
        break;
    case 2:
    case 4:
        componentSize = 4;
        break;
    default:
        return false;
    }
    // Starts with 255 in each entry because computeRelativeSwizzleTable leaves the entries it has
    // no answer for untouched; those channels then come out as 0.
    std::uint8_t table[4] = {255, 255, 255, 255};
    computeRelativeSwizzleTable(sourceFormat, destinationFormat, table);
    const unsigned channels = d.ChannelCount;
    // The upper limit matches the four table entries and the 16-byte pixel buffers below, which
    // hold 4 channels of 4 bytes. One-channel destinations are turned away here.
    if (channels < 2 || channels > 4)
        return false;
    // Drops table entries that point past the source pixel. A 3-byte pixel of 1-byte components
    // has indices 0 to 2, so an entry of 3 becomes 255 and the channel is zeroed.
    const unsigned sourceComponents = s.BytesPerUnit / componentSize;
    for (unsigned i = 0; i < channels; ++i)
        if (table[i] >= sourceComponents)
            table[i] = 255;
    const unsigned srcStep = s.BytesPerUnit;
    const unsigned dstStep = channels * componentSize;

    // Writes components to out while still reading from in, so the two must not overlap; the
    // in-place branch therefore converts into a local buffer first.
    auto convertPixel = [&](const std::uint8_t* in, std::uint8_t* out)
    {
        for (unsigned i = 0; i < channels; ++i)
        {
            if (table[i] == 255)
                std::memset(out + i * componentSize, 0, componentSize);
            else
                std::memcpy(out + i * componentSize, in + table[i] * componentSize, componentSize);
        }
    };
    if (width == 0 || height == 0)
        return true;

    std::uint8_t pixelA[16];
    std::uint8_t pixelB[16];
    if (source == destination)
    {
        // In place (equal pitches): each pixel is read whole before it is written.
        std::uint32_t top = 0;
        // Without a flip, bottom follows top, so a and b are the same row and the loop simply
        // walks down the image.
        std::uint32_t bottom = flip ? height - 1 : 0;
        for (;;)
        {
            std::uint8_t* a = destination + static_cast<std::size_t>(top) * destinationPitch;
            std::uint8_t* b = destination + static_cast<std::size_t>(bottom) * destinationPitch;
            for (std::uint32_t x = 0; x < width; ++x)
            {
                std::uint8_t* pa = a + static_cast<std::size_t>(x) * srcStep;
                std::uint8_t* pb = b + static_cast<std::size_t>(x) * srcStep;
                convertPixel(pa, pixelA);
                // An unflipped row, or the middle row of an odd height, has no partner and is
                // written straight back.
                if (!flip || top == bottom)
                {
                    std::memcpy(a + static_cast<std::size_t>(x) * dstStep, pixelA, dstStep);
                    continue;
                }
                convertPixel(pb, pixelB);
                // Both pixels were converted before either is stored, so the exchange loses
                // nothing: the upper position receives the lower pixel and the reverse.
                std::memcpy(a + static_cast<std::size_t>(x) * dstStep, pixelB, dstStep);
                std::memcpy(b + static_cast<std::size_t>(x) * dstStep, pixelA, dstStep);
            }
            if (flip)
            {
                // Stops once the next pair would cross. For height 4 the pairs are 0-3 and 1-2;
                // for height 3 they are 0-2 and then row 1 alone. The bottom == 0 test covers
                // height 1, where bottom - 1 wraps to a huge value and the first comparison would
                // not stop the loop.
                if (top + 1 > bottom - 1 || bottom == 0)
                    break;
                ++top;
                --bottom;
            }
            else
            {
                if (++top >= height)
                    break;
                bottom = top;
            }
        }
        return true;
    }
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const std::uint8_t* srow = source + static_cast<std::size_t>(y) * sourcePitch;
        const std::uint32_t row = flip ? height - 1 - y : y;
        std::uint8_t* drow = destination + static_cast<std::size_t>(row) * destinationPitch;
        for (std::uint32_t x = 0; x < width; ++x)
            convertPixel(srow + static_cast<std::size_t>(x) * srcStep,
                         drow + static_cast<std::size_t>(x) * dstStep);
    }
    return true;
}

// Weighted luminance (0.3 R + 0.59 G + 0.11 B) of one source unit, composed into the destination
// pixel value. A channel the source lacks has no maximum and contributes nothing.
struct SLuminanceConverter
{
    std::uint32_t mask[4];
    std::uint8_t shift[4];
    // Luminance share of one raw step of red, green and blue, with the channel's range already
    // divided out.
    float weight[3];
    // Stretches raw source alpha to 0..255: 4-bit alpha has maximum 15, so the factor is 17 and a
    // raw 8 becomes 136.
    float alphaScale;
    bool sourceHasAlpha;
    // Set when the destination has unit type 1: components are then placed in 16-bit steps and
    // luminance runs up to 65535 instead of 255.
    bool wide;
    unsigned luminanceShift;
    unsigned alphaShift;
    bool destinationHasAlpha;

    SLuminanceConverter(const SPixelFormatDesc& s, const SPixelFormatDesc& d)
    {
        const float w[3] = {0.3f, 0.59f, 0.11f};
        for (int c = 0; c < 4; ++c)
        {
            mask[c] = s.ChannelMask[c];
            shift[c] = s.ChannelShift[c];
        }
        for (int c = 0; c < 3; ++c)
        {
            // Shifting the mask down gives the largest raw value of the channel, for example 31
            // for 5 bits. A zero mask gives 0, which must not reach the division.
            const std::uint32_t maximum = mask[c] >> shift[c];
            weight[c] = maximum == 0 ? 0.0f : w[c] / static_cast<float>(maximum);
        }
        const std::uint32_t maximumA = mask[3] >> shift[3];
        // Requires a usable alpha mask as well as the flag, since alphaScale divides by this
        // maximum.
        sourceHasAlpha = (s.Flags & PFF_ALPHA) != 0 && maximumA != 0;
        alphaScale = sourceHasAlpha ? 255.0f / static_cast<float>(maximumA) : 0.0f;
        wide = d.UnitType == 1;
        const unsigned componentBits = wide ? 16 : 8;
        // Component index times component width gives the bit position: index 1 with 8-bit
        // components is a shift of 8. Index 255 means no such component and falls back to bit 0.
        luminanceShift = d.ComponentIndex[0] == 255 ? 0 : d.ComponentIndex[0] * componentBits;
        destinationHasAlpha = (d.Flags & PFF_ALPHA) != 0 && d.ComponentIndex[3] != 255;
        alphaShift = destinationHasAlpha ? d.ComponentIndex[3] * componentBits : 0;
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const float r = static_cast<float>((pixel & mask[0]) >> shift[0]) * weight[0];
        const float g = static_cast<float>((pixel & mask[1]) >> shift[1]) * weight[1];
        const float b = static_cast<float>((pixel & mask[2]) >> shift[2]) * weight[2];
        float y = r + g;
        y = y + b;
        // The conversion to integer truncates. Full 5-bit red alone gives y of about 0.3, and 0.3
        // × 255 = 76.5 is stored as 76.
        const std::uint32_t lum = static_cast<std::uint32_t>(y * (wide ? 65535.0f : 255.0f));
        std::uint32_t out = lum << luminanceShift;
        if (destinationHasAlpha)
        {
            // A source without alpha is treated as opaque and gets 255.
            const std::uint32_t alpha =
                sourceHasAlpha ? static_cast<std::uint32_t>(
                                     static_cast<float>((pixel & mask[3]) >> shift[3]) * alphaScale)
                               : 255u;
            out |= (alpha & 0xFFu) << alphaShift;
        }
        return out;
    }
};

// Runs ahead of the floating-point check in convertWith, so it does its own screening of the pair,
// then hands a per-pixel functor to the shared row loop.
bool convertToLuminance(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source, std::uint32_t sourcePitch,
                        E_PIXEL_FORMAT destinationFormat, std::uint8_t* destination,
                        std::uint32_t destinationPitch, std::uint32_t width, std::uint32_t height, bool flip)
{
    const SPixelFormatDesc& s = getDesc(sourceFormat);
    const SPixelFormatDesc& d = getDesc(destinationFormat);
    // Packs source storage unit and destination unit type into one number: a 32-bit source (2)
    // with destination unit type 1 gives 4 × 2 + 1 = 9. A source with no packed unit (255) gives
    // at least 1020 and is refused.
    const unsigned key = 4u * getPackedType(sourceFormat) + d.UnitType;
    if (key != 4 && key != 5 && key != 8 && key != 9)
    {
        Printer::log("conversion to luminance from float format not implemented yet", ELL_ERROR);
        return false;
    }
    const SLuminanceConverter cvt(s, d);
    // The source unit size is a template argument of the row loop, so each size needs its own
    // instantiation, while the destination size is passed at run time.
    switch (s.BytesPerUnit)
    {
    case 2:
        detail::convertRowsTo<2>(cvt, d.BytesPerUnit, source, sourcePitch, destination, destinationPitch,
                                 width, height, flip);
        break;
    case 3:
        detail::convertRowsTo<3>(cvt, d.BytesPerUnit, source, sourcePitch, destination, destinationPitch,
                                 width, height, flip);
        break;
    default:
        detail::convertRowsTo<4>(cvt, d.BytesPerUnit, source, sourcePitch, destination, destinationPitch,
                                 width, height, flip);
        break;
    }
    return true;
}

// Decodes PVRTC to R8G8B8A8, straight into the destination when layout allows, otherwise into a
// temporary image that convert then brings to the requested format, pitch and orientation. The
// range tests depend on the order of the format enumerators.
bool decompress(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source, std::uint32_t sourcePitch,
                E_PIXEL_FORMAT destinationFormat, std::uint8_t* destination, std::uint32_t destinationPitch,
                std::uint32_t width, std::uint32_t height, bool flip)
{
    if (sourceFormat >= COMPRESSED_RGB_S3TC_DXT1 && sourceFormat <= COMPRESSED_RGBA_S3TC_DXT5)
    {
        Printer::log("decompression of DXT formats not implemented", ELL_ERROR);
        return false;
    }
    // The decoder is given a total size but no pitch, so the source rows of blocks must be tightly
    // packed.
    if (sourcePitch != computePitch(sourceFormat, width))
    {
        Printer::log("decompressing PVRTC formats with non \"natural\" pitch size not supported", ELL_ERROR);
        return false;
    }
    if (sourceFormat >= COMPRESSED_ATC_RGB && sourceFormat <= COMPRESSED_ATC_ALPHA_INTERP)
    {
        Printer::log("decompressing ATC formats not supported", ELL_ERROR);
        return false;
    }
    if (sourceFormat < COMPRESSED_RGB_PVRTC_2BPP || sourceFormat > COMPRESSED_RGBA_PVRTC_4BPP)
    {
        // ETC1 data is taken by the context directly; the PVRTC decoder must never see it.
        Printer::log("decompressing compressed format not supported", getName(sourceFormat), ELL_ERROR);
        return false;
    }
    if (width == 0 || height == 0)
        return true;

    // The decoder takes no output pitch either, so it can write into the destination only if that
    // has exactly its format and natural pitch.
    const bool direct = destinationFormat == R8G8B8A8 && destinationPitch == computePitch(R8G8B8A8, width);
    std::vector<std::uint8_t> temporary;
    std::uint8_t* output = destination;
    if (!direct)
    {
        Printer::log("slow path decompression",
                     "destination is not R8G8B8A8 or does not have the \"natural\" pitch of that format",
                     ELL_WARNING);
        // Widened before multiplying, because width × height × 4 can exceed 32 bits.
        temporary.resize(static_cast<std::size_t>(width) * height * 4);
        output = temporary.data();
    }
    const bool twoBit =
        sourceFormat == COMPRESSED_RGB_PVRTC_2BPP || sourceFormat == COMPRESSED_RGBA_PVRTC_2BPP;
    const std::uint32_t sourceSize = computeSizeInBytes(sourceFormat, width, height);
    // A false result is not treated as failure: the image counts as decoded, a warning is logged
    // and processing goes on.
    if (!platform::PVRTCDecompress(source, sourceSize, twoBit, width, height, output))
        Printer::log("PVRTC image smaller than its block grid", "missing blocks decoded as transparent black",
                     ELL_WARNING);
    // When decoding was direct, output and destination are the same buffer, so this call is an
    // in-place flip of one format. Otherwise it copies or converts from the temporary. The source
    // is now uncompressed, so the call cannot come back to decompress.
    if (!direct || flip)
        return convert(R8G8B8A8, output, width * 4, destinationFormat, destination, destinationPitch, width,
                       height, flip);
    return true;
}

bool convertWith(E_PIXEL_FORMAT sourceFormat, const void* sourceData, std::uint32_t sourcePitch,
                 E_PIXEL_FORMAT destinationFormat, void* destinationData, std::uint32_t destinationPitch,
                 std::uint32_t width, std::uint32_t height, bool flip, bool specialised)
{
    // An empty rectangle goes through every refusal like any other; each treatment then has no
    // row or pixel to touch.
    const std::uint8_t* source = static_cast<const std::uint8_t*>(sourceData);
    std::uint8_t* destination = static_cast<std::uint8_t*>(destinationData);
    const SPixelFormatDesc& s = getDesc(sourceFormat);
    const SPixelFormatDesc& d = getDesc(destinationFormat);

    // Must come first: the in-place and natural-pitch tests further on compare real pitches and
    // would misjudge a 0.
    if (sourcePitch == 0)
        sourcePitch = computePitch(sourceFormat, width);
    if (destinationPitch == 0)
        destinationPitch = computePitch(destinationFormat, width);

    // Placed before the refusal of compressed destinations, so a compressed image can still be
    // copied to its own format.
    if (sourceFormat == destinationFormat)
        return plainCopy(sourceFormat, source, sourcePitch, destination, destinationPitch, width, height,
                         flip);

    // In a shared buffer, a wider destination pixel would overwrite source pixels not yet read,
    // and different pitches would do the same to rows. Both the natural row sizes and the actual
    // pitches must therefore agree.
    if (source == destination &&
        (computePitch(sourceFormat, width) != computePitch(destinationFormat, width) ||
         sourcePitch != destinationPitch))
    {
        Printer::log("in place conversion with different format pitches not supported", ELL_ERROR);
        return false;
    }
    // A false result falls through to the generic treatments below, so this step affects only
    // which code handles a pair.
    if (specialised && detail::convertSpecialisedPair(sourceFormat, source, sourcePitch, destinationFormat,
                                                      destination, destinationPitch, width, height, flip))
        return true;
    if (isCompressed(d))
    {
        Printer::log("Compressed destination format not supported", getName(destinationFormat), ELL_ERROR);
        return false;
    }
    if (isCompressed(s))
        return decompress(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                          width, height, flip);
    // A luminance source is left to the later steps, since it has no colour to weigh.
    if ((d.Flags & PFF_LUMINANCE) != 0 && (s.Flags & PFF_LUMINANCE) == 0)
        return convertToLuminance(sourceFormat, source, sourcePitch, destinationFormat, destination,
                                  destinationPitch, width, height, flip);
    // Whole components can be moved only if both sides use the same component type and neither is
    // packed. A destination with alpha also needs a source with alpha, because swizzle would fill
    // the missing channel with 0, which is fully transparent.
    if (s.UnitType == d.UnitType && (s.Flags & PFF_PACKED) == 0 && (d.Flags & PFF_PACKED) == 0 &&
        ((d.Flags & PFF_ALPHA) == 0 || (s.Flags & PFF_ALPHA) != 0) && sourceFormat != A8 &&
        destinationFormat != A8)
        return swizzle(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                       width, height, flip);
    // Stands after the swizzle test so that float formats differing only in component order or in
    // a dropped alpha still convert; other float pairs end here.
    if (((s.Flags | d.Flags) & PFF_FLOAT) != 0)
    {
        Printer::log(
            "handling floating point conversion (except swizzle from RGBA to RGB with same component "
            "type) not implemented yet",
            ELL_ERROR);
        return false;
    }
    // Three-byte pixels fit none of the 8-, 16- or 32-bit source types in the switch below, so
    // they have their own converter.
    if (sourceFormat == R8G8B8 || sourceFormat == B8G8R8)
        return convertPackedFromRGB8(sourceFormat, source, sourcePitch, destinationFormat, destination,
                                     destinationPitch, width, height, flip);

    // Source unit times 4 plus destination unit: 16-bit to 32-bit is 4 × 1 + 2 = 6. The codes are
    // 0 to 2, so 3 and 7 do not occur, and a code of 255 on either side lands in the default
    // branch.
    const unsigned key = 4u * getPackedType(sourceFormat) + getPackedType(destinationFormat);
    switch (key)
    {
    case 0:
        return convertPackedImpl(sourceFormat, source, sourcePitch, destinationFormat, destination,
                                 destinationPitch, width, height, flip);
    case 1:
        return convertPackedImpl(sourceFormat, source, sourcePitch, destinationFormat,
                                 reinterpret_cast<std::uint16_t*>(destination), destinationPitch, width,
                                 height, flip);
    case 2:
        return convertPackedImpl(sourceFormat, source, sourcePitch, destinationFormat,
                                 reinterpret_cast<std::uint32_t*>(destination), destinationPitch, width,
                                 height, flip);
    case 4:
        return convertPackedImpl(sourceFormat, reinterpret_cast<const std::uint16_t*>(source), sourcePitch,
                                 destinationFormat, destination, destinationPitch, width, height, flip);
    case 5:
        return convertPackedImpl(sourceFormat, reinterpret_cast<const std::uint16_t*>(source), sourcePitch,
                                 destinationFormat, reinterpret_cast<std::uint16_t*>(destination),
                                 destinationPitch, width, height, flip);
    case 6:
        return convertPackedImpl(sourceFormat, reinterpret_cast<const std::uint16_t*>(source), sourcePitch,
                                 destinationFormat, reinterpret_cast<std::uint32_t*>(destination),
                                 destinationPitch, width, height, flip);
    case 8:
        return convertPackedImpl(sourceFormat, reinterpret_cast<const std::uint32_t*>(source), sourcePitch,
                                 destinationFormat, destination, destinationPitch, width, height, flip);
    case 9:
        return convertPackedImpl(sourceFormat, reinterpret_cast<const std::uint32_t*>(source), sourcePitch,
                                 destinationFormat, reinterpret_cast<std::uint16_t*>(destination),
                                 destinationPitch, width, height, flip);
    case 10:
        return convertPackedImpl(sourceFormat, reinterpret_cast<const std::uint32_t*>(source), sourcePitch,
                                 destinationFormat, reinterpret_cast<std::uint32_t*>(destination),
                                 destinationPitch, width, height, flip);
    default:
        return false;
    }
}

} // namespace

// Lets the specialised loops have the first try. decompress also calls this to finish its decoded
// image.
bool convert(E_PIXEL_FORMAT sourceFormat, const void* source, std::uint32_t sourcePitch,
             E_PIXEL_FORMAT destinationFormat, void* destination, std::uint32_t destinationPitch,
             std::uint32_t width, std::uint32_t height, bool flip)
{
    return convertWith(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                       width, height, flip, true);
}

namespace detail
{
bool convertGeneric(E_PIXEL_FORMAT sourceFormat, const void* source, std::uint32_t sourcePitch,
                    E_PIXEL_FORMAT destinationFormat, void* destination, std::uint32_t destinationPitch,
                    std::uint32_t width, std::uint32_t height, bool flip)
{
    return convertWith(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                       width, height, flip, false);
}
} // namespace detail

// Looks up one palette entry per pixel and copies its bytes unchanged, so the result has the
// palette's format. Unlike convert, it does not replace a pitch of 0 with the natural one: callers
// must pass the real byte distance between rows.
bool unpackPalettized(const void* sourceData, std::uint32_t sourcePitch, std::uint8_t indexBits,
                      E_PIXEL_FORMAT paletteFormat, const void* paletteData, void* destinationData,
                      std::uint32_t destinationPitch, std::uint32_t width, std::uint32_t height, bool flip)
{
    if (sourceData == destinationData)
    {
        Printer::log("in-place unpacking of palettized image not supported", ELL_ERROR);
        return false;
    }
    // These widths divide 8 evenly, so an index never straddles two bytes and one byte read per
    // pixel is enough.
    if (indexBits != 1 && indexBits != 2 && indexBits != 4 && indexBits != 8)
    {
        Printer::log("invalid bpp value", "should be 1, 2, 4 or 8", ELL_ERROR);
        return false;
    }
    const unsigned entryBytes = getDesc(paletteFormat).BytesPerUnit;
    if (entryBytes != 1 && entryBytes != 2 && entryBytes != 4)
    {
        Printer::log("palette format not supported", getName(paletteFormat), ELL_ERROR);
        return false;
    }
    if (width == 0 || height == 0)
        return true;
    const std::uint8_t* source = static_cast<const std::uint8_t*>(sourceData);
    const std::uint8_t* palette = static_cast<const std::uint8_t*>(paletteData);
    std::uint8_t* destination = static_cast<std::uint8_t*>(destinationData);
    // Keeps the low indexBits bits, so the index stays below 2^indexBits: 4 bits give the mask 15.
    const unsigned indexMask = (1u << indexBits) - 1u;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const std::uint8_t* srow = source + static_cast<std::size_t>(y) * sourcePitch;
        const std::uint32_t row = flip ? height - 1 - y : y;
        std::uint8_t* drow = destination + static_cast<std::size_t>(row) * destinationPitch;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            // Bit offset of the index within the row. With 4-bit indices, pixel 3 starts at bit
            // 12: byte 1, shift 8 - 4 - 4 = 0, the low half. Pixel 2 starts at bit 8 and gets
            // shift 4, the high half.
            const std::size_t bit = static_cast<std::size_t>(x) * indexBits;
            const unsigned shift = 8u - indexBits - static_cast<unsigned>(bit & 7u);
            const unsigned index = (srow[bit >> 3] >> shift) & indexMask;
            std::memcpy(drow + static_cast<std::size_t>(x) * entryBytes, palette + index * entryBytes,
                        entryBytes);
        }
    }
    return true;
}

} // namespace pixel_format
} // namespace video
} // namespace vitrel
