#pragma once

#include "engine/core/vitrelTypes.h"
#include "engine/video/SColor.h"

class CMemoryStream;

/// Field codecs and safe conversions shared by the game particle emitter and affector records.
/// Records are big-endian; colours are stored packed alpha, red, green, blue from the high byte
/// down, whatever the in-memory channel order of `SColor`.
namespace FpsParticleRecord
{

/// Reads a colour packed alpha << 24 | red << 16 | green << 8 | blue.
vitrel::video::SColor ReadColor(CMemoryStream& stream);
void WriteColor(CMemoryStream& stream, vitrel::video::SColor color);

/// Reads a whole percent (s32) as a fraction.
vitrel::f32 ReadPercent(CMemoryStream& stream);
/// Writes a fraction as a whole percent: times 100, truncated, except that a fraction read from a
/// whole percent is written back as that percent.
void WritePercent(CMemoryStream& stream, vitrel::f32 fraction);

/// Reads a flag byte: true only when it equals 1.
bool ReadFlag(CMemoryStream& stream);
void WriteFlag(CMemoryStream& stream, bool value);

/// Float to integer conversions that truncate toward zero and saturate at the type's bounds
/// instead of overflowing; NaN gives 0. Values read from records can be anything.
vitrel::u32 SaturateToU32(vitrel::f32 value);
vitrel::s32 SaturateToS32(vitrel::f32 value);
vitrel::s64 SaturateToS64(vitrel::f32 value);

/// A fresh draw r of the engine randomizer, reduced modulo `divisor` (not 0) with the sign of r:
/// from 0 to |divisor| − 1.
vitrel::s64 RandomMod(vitrel::s64 divisor);

} // namespace FpsParticleRecord
