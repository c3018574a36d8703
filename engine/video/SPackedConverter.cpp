/*
 * Converts images between pixel formats whose channels are bit fields of one small integer. Both
 * entry points end in runConverter, which builds an SPackedConverter from the two format
 * descriptions and hands it to convertRowsTo to be applied to the pixels. convertPackedImpl gets
 * there through dispatchKinds, which picks how colour and alpha are widened or narrowed;
 * convertPackedFromRGB8 makes that choice itself for 3-byte sources. The constructor works out the
 * masks, shifts and tables before the first row is converted.
 */
#include "engine/video/SPackedConverter.h"

#include "engine/video/PixelFormat.h"
#include "engine/video/PixelRowLoop.h"

namespace vitrel
{
namespace video
{
namespace pixel_format
{

// Each entry repeats the bits of its index until 16 are filled, so 0 stays 0 and the largest index
// gives 0xFFFF. The top bits of an entry are the widened value: index 2 of the two-bit table is
// 0xAAAA, whose top 8 bits are 0xAA.
const std::uint16_t SPackedConverterBase::OneBitCvtTable[2] = {0x0000, 0xFFFF};
const std::uint16_t SPackedConverterBase::TwoBitsCvtTable[4] = {0x0000, 0x5555, 0xAAAA, 0xFFFF};
const std::uint16_t SPackedConverterBase::FourBitsCvtTable[16] = {
    0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
    0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF};

namespace
{
// Stands in for the table of a channel the source lacks: its mask is empty, so index 0 is read.
const std::uint16_t ZeroCvtTable[1] = {0};
} // namespace

// Null means that no table covers the width; tablesExist and the constructor both test for it.
const std::uint16_t* SPackedConverterBase::getTable(std::uint8_t bits)
{
    switch (bits)
    {
    case 1:
        return OneBitCvtTable;
    case 2:
        return TwoBitsCvtTable;
    case 4:
        return FourBitsCvtTable;
    default:
        return nullptr;
    }
}

template <E_PACKED_CONVERTER_TYPE ColourKind, E_PACKED_CONVERTER_TYPE AlphaKind>
SPackedConverter<ColourKind, AlphaKind>::SPackedConverter(E_PIXEL_FORMAT sourceFormat,
                                                          E_PIXEL_FORMAT destinationFormat)
{
    const SPixelFormatDesc& s = getDesc(sourceFormat);
    const SPixelFormatDesc& d = getDesc(destinationFormat);
    // When only the destination has alpha, the fill is its whole alpha mask, which makes pixels
    // opaque; otherwise it is 0.
    AlphaFill = ((d.Flags & PFF_ALPHA) != 0 && (s.Flags & PFF_ALPHA) == 0) ? d.ChannelMask[3] : 0;
    for (int c = 0; c < 4; ++c)
    {
        const unsigned sb = s.ChannelBits[c], ss = s.ChannelShift[c];
        const unsigned db = d.ChannelBits[c], ds = d.ChannelShift[c];
        const std::uint32_t sm = s.ChannelMask[c];
        DstMask[c] = d.ChannelMask[c];
        SrcMask[c] = sm;
        DstShift[c] = static_cast<std::uint8_t>(ds);
        // Narrowing drops low source bits: 8 bits at shift 16 going to 5 bits at shift 11 gives rs
        // = 16 + 8 - 5 = 19 and ls = 11. Widening up to twice the width aligns the value with the
        // top of the destination channel: 5 bits at shift 11 going to 8 bits at shift 16 gives rs
        // = 11 and ls = 16 + 3 = 19, which leaves three low bits for replication to fill.
        const unsigned rs = db < sb ? ss + sb - db : ss;
        const unsigned ls = (sb <= db && db <= 2 * sb) ? ds + db - sb : ds;
        RightShift[c] = static_cast<std::uint8_t>(rs);
        LeftShift[c] = static_cast<std::uint8_t>(ls);
        if (rs >= 32 || ls >= 32)
        {
            // Only a channel the destination lacks gets here (a wide source channel narrowed to
            // nothing); shifting that far yields nothing, so the term is dropped.
            DstMask[c] = 0;
            RightShift[c] = 0;
            LeftShift[c] = 0;
        }

        // The offset wraps as an 8-bit value: widening beyond twice the source width leaves it at
        // 128 or more, and a shift that far empties the mask.
        const std::uint8_t k = static_cast<std::uint8_t>(2 * sb - db);
        // Selects the top source bits that refill the low destination bits. For 5 bits at shift 11
        // going to 8, k is 2, the mask keeps bits 13 to 15, and a right shift of 2 + 11 = 13
        // brings them down to bits 0 to 2. At exactly double width k is 0 and the whole value is
        // repeated. At equal or smaller width the shifted mask no longer overlaps the channel, so
        // nothing is replicated.
        ReplicationMask[c] = k >= 32 ? 0 : (sm & (sm << k));
        ReplicationShift[c] = static_cast<std::uint8_t>(k + rs);
        // Shifting a 32-bit value by 32 or more is undefined, so the count is cleared together
        // with the mask.
        if (ReplicationMask[c] == 0 || ReplicationShift[c] >= 32)
        {
            ReplicationMask[c] = 0;
            ReplicationShift[c] = 0;
        }

        const std::uint16_t* table = getTable(static_cast<std::uint8_t>(sb));
        if (table == nullptr || db > 16)
        {
            // Only channels without a source value get here when the table kind is chosen.
            Table[c] = ZeroCvtTable;
            TableShift[c] = 0;
            // An empty mask forces index 0, the only entry of ZeroCvtTable. The other kinds keep
            // their mask, since a width without a table, such as 5, is normal for them.
            if ((c < 3 ? ColourKind : AlphaKind) == EPCT_TABLE)
                SrcMask[c] = 0;
        }
        else
        {
            Table[c] = table;
            // Keeps the top db bits of a 16-bit entry: for db 8 the shift is 8 and 0x5555 becomes
            // 0x55; for db 0 it is 16 and nothing remains.
            TableShift[c] = static_cast<std::uint8_t>(16 - db);
        }
    }
}

// The constructor template is defined in this source file, so a pairing used from elsewhere must
// be instantiated here. Table colour is paired only with shift alpha, as dispatchKinds does.
template struct SPackedConverter<EPCT_SHIFT, EPCT_SHIFT>;
template struct SPackedConverter<EPCT_SHIFT, EPCT_REPLICATE>;
template struct SPackedConverter<EPCT_SHIFT, EPCT_TABLE>;
template struct SPackedConverter<EPCT_REPLICATE, EPCT_SHIFT>;
template struct SPackedConverter<EPCT_REPLICATE, EPCT_REPLICATE>;
template struct SPackedConverter<EPCT_REPLICATE, EPCT_TABLE>;
template struct SPackedConverter<EPCT_TABLE, EPCT_SHIFT>;

namespace
{

using detail::convertRowsTo;

// The source pixel size is a template argument, while the destination size is read from its
// description at run time. One converter serves the whole image.
template <unsigned SrcBytes, E_PACKED_CONVERTER_TYPE ColourKind, E_PACKED_CONVERTER_TYPE AlphaKind>
void runConverter(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source, std::uint32_t sourcePitch,
                  E_PIXEL_FORMAT destinationFormat, std::uint8_t* destination, std::uint32_t destinationPitch,
                  std::uint32_t width, std::uint32_t height, bool flip)
{
    const SPackedConverter<ColourKind, AlphaKind> cvt(sourceFormat, destinationFormat);
    convertRowsTo<SrcBytes>(cvt, getDesc(destinationFormat).BytesPerUnit, source, sourcePitch, destination,
                            destinationPitch, width, height, flip);
}

// The kind of a channel group from the widths of its representative channel.
E_PACKED_CONVERTER_TYPE chooseKind(unsigned s, unsigned d)
{
    // A channel the source lacks counts as having the destination's width, so it takes the shift
    // kind.
    const unsigned r = s != 0 ? s : d;
    if (d == 0 || r >= d)
        return EPCT_SHIFT;
    // Repeating the bits once can at most double the width: 5 to 8 and 4 to 8 replicate, but 2 to
    // 8 exceeds 4 and needs a table.
    if (d > 2 * r)
        return EPCT_TABLE;
    return EPCT_REPLICATE;
}

// The table kind needs a replication table for every channel that has a source value.
bool tablesExist(const SPixelFormatDesc& s, const SPixelFormatDesc& d, int first, int last)
{
    // Channels missing on either side are skipped: the constructor gives them the zero table or a
    // shift that leaves nothing.
    for (int c = first; c <= last; ++c)
        if (s.ChannelBits[c] != 0 && d.ChannelBits[c] != 0 &&
            (SPackedConverterBase::getTable(s.ChannelBits[c]) == nullptr || d.ChannelBits[c] > 16))
            return false;
    return true;
}

template <unsigned SrcBytes>
void dispatchKinds(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source, std::uint32_t sourcePitch,
                   E_PIXEL_FORMAT destinationFormat, std::uint8_t* destination,
                   std::uint32_t destinationPitch, std::uint32_t width, std::uint32_t height, bool flip)
{
    const SPixelFormatDesc& s = getDesc(sourceFormat);
    const SPixelFormatDesc& d = getDesc(destinationFormat);
    // Green's widths decide for all three colour channels. From 5-6-5 to 8 bits each, 6 to 8 picks
    // replication for red and blue too, while the constructor still computes the shifts per
    // channel.
    E_PACKED_CONVERTER_TYPE colour = chooseKind(s.ChannelBits[1], d.ChannelBits[1]);
    E_PACKED_CONVERTER_TYPE alpha = chooseKind(s.ChannelBits[3], d.ChannelBits[3]);
    // One channel without a table moves the whole group: 3 bits to 8 asks for the table kind, but
    // getTable(3) is null.
    if (colour == EPCT_TABLE && !tablesExist(s, d, 0, 2))
        colour = EPCT_REPLICATE;
    if (alpha == EPCT_TABLE && !tablesExist(s, d, 3, 3))
        alpha = EPCT_REPLICATE;
    // Tested after the colour fallback, so a group moved to replication keeps its own alpha kind.
    if (colour == EPCT_TABLE)
        alpha = EPCT_SHIFT;

// Template arguments must be constants, so the branches below turn the run-time kinds into them,
// once per image. The macro ends without a semicolon; one inside it would add an empty statement
// and break the if/else chains.
#define VITREL_RUN(C, A)                                                                                     \
    runConverter<SrcBytes, C, A>(sourceFormat, source, sourcePitch, destinationFormat, destination,          \
                                 destinationPitch, width, height, flip)
    if (colour == EPCT_TABLE)
        VITREL_RUN(EPCT_TABLE, EPCT_SHIFT);
    else if (colour == EPCT_SHIFT)
    {
        if (alpha == EPCT_SHIFT)
            VITREL_RUN(EPCT_SHIFT, EPCT_SHIFT);
        else if (alpha == EPCT_REPLICATE)
            VITREL_RUN(EPCT_SHIFT, EPCT_REPLICATE);
        else
            VITREL_RUN(EPCT_SHIFT, EPCT_TABLE);
    }
    else
    {
        if (alpha == EPCT_SHIFT)
            VITREL_RUN(EPCT_REPLICATE, EPCT_SHIFT);
        else if (alpha == EPCT_REPLICATE)
            VITREL_RUN(EPCT_REPLICATE, EPCT_REPLICATE);
        else
            VITREL_RUN(EPCT_REPLICATE, EPCT_TABLE);
    }
#undef VITREL_RUN
}

} // namespace

template <typename Src, typename Dst>
bool convertPackedImpl(E_PIXEL_FORMAT sourceFormat, const Src* source, std::uint32_t sourcePitch,
                       E_PIXEL_FORMAT destinationFormat, Dst* destination, std::uint32_t destinationPitch,
                       std::uint32_t width, std::uint32_t height, bool flip)
{
    if (height == 0 || width == 0)
        return true;
    // Src sets how many bytes are read per pixel, but Dst is only a pointer type here: the bytes
    // written come from destinationFormat, so the two must agree. Both become byte pointers
    // because pitches count bytes.
    dispatchKinds<sizeof(Src)>(sourceFormat, reinterpret_cast<const std::uint8_t*>(source), sourcePitch,
                               destinationFormat, reinterpret_cast<std::uint8_t*>(destination),
                               destinationPitch, width, height, flip);
    // No step above reports a failure, so the result does not tell a caller whether the formats
    // suited the pixel types.
    return true;
}

// Pixel sizes of 1, 2 and 4 bytes, in every pairing. Sources of 3 bytes have no integer type of
// that size and go through convertPackedFromRGB8.
template bool convertPackedImpl<std::uint8_t, std::uint8_t>(E_PIXEL_FORMAT, const std::uint8_t*,
                                                            std::uint32_t, E_PIXEL_FORMAT, std::uint8_t*,
                                                            std::uint32_t, std::uint32_t, std::uint32_t,
                                                            bool);
template bool convertPackedImpl<std::uint8_t, std::uint16_t>(E_PIXEL_FORMAT, const std::uint8_t*,
                                                             std::uint32_t, E_PIXEL_FORMAT, std::uint16_t*,
                                                             std::uint32_t, std::uint32_t, std::uint32_t,
                                                             bool);
template bool convertPackedImpl<std::uint8_t, std::uint32_t>(E_PIXEL_FORMAT, const std::uint8_t*,
                                                             std::uint32_t, E_PIXEL_FORMAT, std::uint32_t*,
                                                             std::uint32_t, std::uint32_t, std::uint32_t,
                                                             bool);
template bool convertPackedImpl<std::uint16_t, std::uint8_t>(E_PIXEL_FORMAT, const std::uint16_t*,
                                                             std::uint32_t, E_PIXEL_FORMAT, std::uint8_t*,
                                                             std::uint32_t, std::uint32_t, std::uint32_t,
                                                             bool);
template bool convertPackedImpl<std::uint16_t, std::uint16_t>(E_PIXEL_FORMAT, const std::uint16_t*,
                                                              std::uint32_t, E_PIXEL_FORMAT, std::uint16_t*,
                                                              std::uint32_t, std::uint32_t, std::uint32_t,
                                                              bool);
template bool convertPackedImpl<std::uint16_t, std::uint32_t>(E_PIXEL_FORMAT, const std::uint16_t*,
                                                              std::uint32_t, E_PIXEL_FORMAT, std::uint32_t*,
                                                              std::uint32_t, std::uint32_t, std::uint32_t,
                                                              bool);
template bool convertPackedImpl<std::uint32_t, std::uint8_t>(E_PIXEL_FORMAT, const std::uint32_t*,
                                                             std::uint32_t, E_PIXEL_FORMAT, std::uint8_t*,
                                                             std::uint32_t, std::uint32_t, std::uint32_t,
                                                             bool);
template bool convertPackedImpl<std::uint32_t, std::uint16_t>(E_PIXEL_FORMAT, const std::uint32_t*,
                                                              std::uint32_t, E_PIXEL_FORMAT, std::uint16_t*,
                                                              std::uint32_t, std::uint32_t, std::uint32_t,
                                                              bool);
template bool convertPackedImpl<std::uint32_t, std::uint32_t>(E_PIXEL_FORMAT, const std::uint32_t*,
                                                              std::uint32_t, E_PIXEL_FORMAT, std::uint32_t*,
                                                              std::uint32_t, std::uint32_t, std::uint32_t,
                                                              bool);

// Reads three bytes per pixel whatever sourceFormat says, so that format must describe pixels of
// that size.
bool convertPackedFromRGB8(E_PIXEL_FORMAT sourceFormat, const unsigned char* source,
                           std::uint32_t sourcePitch, E_PIXEL_FORMAT destinationFormat, void* destination,
                           std::uint32_t destinationPitch, std::uint32_t width, std::uint32_t height,
                           bool flip)
{
    // Tested before the empty-image case, so a refused destination gives false even at zero size.
    // Nothing has been written by then.
    if (getPackedType(destinationFormat) > 2)
        return false;
    if (height == 0 || width == 0)
        return true;
    // Green's destination width picks the colour kind. Up to 8 bits, an 8-bit channel only loses
    // low bits; at 10 bits, its top two bits are repeated below it.
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    // Alpha always comes from the fill here, so the shift kind serves it.
    if (getDesc(destinationFormat).ChannelBits[1] <= 8)
        runConverter<3, EPCT_SHIFT, EPCT_SHIFT>(sourceFormat, source, sourcePitch, destinationFormat, dst,
                                                destinationPitch, width, height, flip);
    else
        runConverter<3, EPCT_REPLICATE, EPCT_SHIFT>(sourceFormat, source, sourcePitch, destinationFormat, dst,
                                                    destinationPitch, width, height, flip);
    return true;
}

} // namespace pixel_format
} // namespace video
} // namespace vitrel
