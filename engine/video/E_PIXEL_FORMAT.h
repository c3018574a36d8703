#pragma once

namespace vitrel
{
namespace video
{

/// Every pixel layout the engine knows. Byte-component formats are named in memory order,
/// packed 16- and 32-bit formats from the most significant bit; multi-byte units are
/// little-endian. `UNKNOWN` is the format count and the answer when nothing matches.
enum E_PIXEL_FORMAT
{
    L8 = 0,
    L16,
    A8,
    A8L8,
    L8A8,
    R5G6B5,
    A4R4G4B4,
    R4G4B4A4,
    A1R5G5B5,
    R5G5B5A1,
    R8G8B8,
    B8G8R8,
    A8R8G8B8,
    B8G8R8A8,
    R8G8B8A8,
    A8B8G8R8,
    A2B10G10R10,
    COMPRESSED_RGB_S3TC_DXT1,
    COMPRESSED_RGBA_S3TC_DXT1,
    COMPRESSED_RGBA_S3TC_DXT3,
    COMPRESSED_RGBA_S3TC_DXT5,
    COMPRESSED_ATC_RGB,
    COMPRESSED_ATC_RGBA,
    COMPRESSED_ATC_ALPHA_INTERP,
    COMPRESSED_RGB_PVRTC_2BPP,
    COMPRESSED_RGBA_PVRTC_2BPP,
    COMPRESSED_RGB_PVRTC_4BPP,
    COMPRESSED_RGBA_PVRTC_4BPP,
    RGB16F,
    RGBA16F,
    RGB32F,
    RGBA32F,
    DEPTH16,
    DEPTH24,
    DEPTH32,
    DEPTH24_STENCIL8,
    STENCIL1,
    STENCIL4,
    STENCIL8,
    COMPRESSED_RGB_ETC1,
    UNKNOWN
};

/// The name table of the pixel formats: entry n names value n. The entries of
/// `COMPRESSED_RGB_ETC1` and `UNKNOWN` are null, so read as a null-ended list it stops after
/// `STENCIL8`. The argument only selects the overload.
const char* const* getStringsInternal(E_PIXEL_FORMAT*);

namespace pixel_format
{
/// A printable name for any value, never null: the table's name, "COMPRESSED_RGB_ETC1" for the
/// value that has no table entry, and "unknown" for `UNKNOWN` and out-of-range values.
const char* getName(E_PIXEL_FORMAT format);
} // namespace pixel_format

} // namespace video
} // namespace vitrel
