#pragma once

#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

// Whole tags of the definitions and timeline records a movie is built from.

void writeShowFrame(SwfWriter& w);
void writeEnd(SwfWriter& w);
void writeFrameLabel(SwfWriter& w, const std::string& name);
void writeDoAction(SwfWriter& w, const std::vector<std::uint8_t>& actions);
void writeDoInitAction(SwfWriter& w, std::uint16_t spriteId, const std::vector<std::uint8_t>& actions);
void writeSetBackgroundColor(SwfWriter& w, std::uint8_t r, std::uint8_t g, std::uint8_t b);
/// DefineSprite: the id, the frame count and the sprite's own tags (their bytes, End included by
/// the caller).
void writeDefineSprite(SwfWriter& w, std::uint16_t id, std::uint16_t frameCount,
                       const std::vector<std::uint8_t>& tags);
void writeExportAssets(SwfWriter& w, const std::vector<std::pair<std::uint16_t, std::string>>& exports);
/// ImportAssets (57): the source movie's url, then each id with the symbol it is exported under.
void writeImportAssets(SwfWriter& w, const std::string& url,
                       const std::vector<std::pair<std::uint16_t, std::string>>& imports);
/// RemoveObject2 (28) or RemoveObject (5, with the id).
void writeRemoveObject(SwfWriter& w, int tagType, std::uint16_t depth, std::uint16_t characterId = 0);

/// DefineBitsLossless (20) or DefineBitsLossless2 (36) with the given format and the uncompressed
/// data the tag holds after the header (colour table and rows), zlib-compressed here. For format 3
/// `colorCount` is written (as count − 1) before the compressed data.
void writeDefineBitsLossless(SwfWriter& w, int tagType, std::uint16_t id, std::uint8_t format,
                             std::uint16_t width, std::uint16_t height, int colorCount,
                             const std::vector<std::uint8_t>& data);
/// The same in format 5 from straight RGBA pixels (row by row): alpha, red, green, blue per pixel,
/// the colour premultiplied by alpha for tag 36, alpha 255 for tag 20.
void writeLosslessFromRgba(SwfWriter& w, int tagType, std::uint16_t id, std::uint16_t width,
                           std::uint16_t height, const std::vector<std::uint8_t>& rgba);
/// The runtime's native image (200): id, size, compressed flag, data size (of the uncompressed
/// data), then the data, zlib-compressed when asked. `declaredSize` overrides the written size.
void writeNativeImage(SwfWriter& w, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                      bool compressed, const std::vector<std::uint8_t>& data, long long declaredSize = -1);
/// DefineBits (6), DefineBitsJPEG2 (21) or DefineBitsJPEG3 (35, with an alpha offset) with opaque
/// image bytes.
void writeDefineBitsJpeg(SwfWriter& w, int tagType, std::uint16_t id, const std::vector<std::uint8_t>& bytes);

/// One record of a button.
struct SwfButtonRecord
{
    bool up = true;
    bool over = false;
    bool down = false;
    bool hitTest = false;
    std::uint16_t characterId = 0;
    std::uint16_t depth = 1;
    SwfMatrixRecord matrix;
    SwfCxformRecord cxform;
    /// A whole filter list (count byte first), written when not empty (DefineButton2 only).
    std::vector<std::uint8_t> filterList;
    bool hasBlendMode = false;
    std::uint8_t blendMode = 0;
};

/// One condition action of DefineButton2.
struct SwfButtonCondAction
{
    std::uint16_t conditions = 0;
    std::vector<std::uint8_t> actions;
    /// Replaces the written size of this record when not negative.
    int sizeOverride = -1;
};

/// DefineButton (7): records, then the actions of the release transition.
void writeDefineButton(SwfWriter& w, std::uint16_t id, const std::vector<SwfButtonRecord>& records,
                       const std::vector<std::uint8_t>& actions);
/// DefineButton2 (34). The action offset and every size are computed (the last size 0) unless
/// overridden; `actionOffsetOverride` replaces the offset when not negative.
void writeDefineButton2(SwfWriter& w, std::uint16_t id, bool trackAsMenu,
                        const std::vector<SwfButtonRecord>& records,
                        const std::vector<SwfButtonCondAction>& actions, int actionOffsetOverride = -1);
/// DefineButtonSound (17): four sound ids, each non-zero one followed by an empty SOUNDINFO.
void writeDefineButtonSound(SwfWriter& w, std::uint16_t buttonId, const std::uint16_t soundIds[4]);

/// DefineSound (14) with its header fields and opaque sample data.
void writeDefineSound(SwfWriter& w, std::uint16_t id, std::uint8_t format, std::uint8_t rate, bool is16Bit,
                      bool stereo, std::uint32_t sampleCount, const std::vector<std::uint8_t>& data);
/// StartSound (15) with an empty SOUNDINFO.
void writeStartSound(SwfWriter& w, std::uint16_t soundId);
/// SoundStreamHead (18) or SoundStreamHead2 (45); MP3 (format 2) writes a latency seek.
void writeSoundStreamHead(SwfWriter& w, int tagType, std::uint8_t format, std::uint8_t rate,
                          std::uint16_t samplesPerBlock);
void writeSoundStreamBlock(SwfWriter& w, const std::vector<std::uint8_t>& data);

} // namespace testsupport
