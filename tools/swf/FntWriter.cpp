/*
 * Builds the bytes of a ".fnt" bitmap font: a header, a table of offsets and the glyph records
 * they point to. Callers code the pixels with encodeFntPixels and store them in a glyph, which
 * writeFnt copies unchanged. putFntWord overwrites a word in a finished file.
 */
#include "tools/swf/FntWriter.h"

#include <cstring>

namespace testsupport
{

namespace
{

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendPixel(std::vector<std::uint8_t>& out, std::uint32_t pixel)
{
    std::uint8_t bytes[4];
    // Keeps the host's byte order, unlike the header words: on a little-endian machine 0x11223344
    // is stored as 44 33 22 11.
    std::memcpy(bytes, &pixel, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace

std::vector<std::uint8_t> encodeFntPixels(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < pixels.size())
    {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
        {
            ++run;
        }
        if (run >= 2)
        {
            // The high bit marks a repeat group and the low seven hold the run less one: 5 equal
            // pixels give 0x84, 128 give 0xFF.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            appendPixel(out, pixels[i]);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // Stops just before two equal pixels so that they open a repeat group: A B C C becomes 01
        // A B, then 81 C.
        while (i + literal < pixels.size() && literal < 128 &&
               !(i + literal + 1 < pixels.size() && pixels[i + literal] == pixels[i + literal + 1]))
        {
            ++literal;
        }
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        for (std::size_t k = 0; k < literal; ++k)
        {
            appendPixel(out, pixels[i + k]);
        }
        i += literal;
    }
    return out;
}

std::vector<std::uint8_t> writeFnt(const FntFont& font)
{
    std::vector<std::uint8_t> out(12, 0);
    const std::uint32_t n = static_cast<std::uint32_t>(font.glyphs.size());
    appendWord(out, n);
    appendWord(out, font.width);
    appendWord(out, font.height);
    appendWord(out, static_cast<std::uint32_t>(font.baseline));
    appendWord(out, font.nominalSize);
    appendWord(out, static_cast<std::uint32_t>(font.spacing));
    appendWord(out, static_cast<std::uint32_t>(font.firstCode));
    std::vector<std::uint8_t> records;
    std::vector<std::uint32_t> offsets;
    // Offsets count from the start of the file: 40 header bytes plus n + 1 words, so 52 for two
    // glyphs.
    const std::uint32_t base = (n + 11) * 4;
    for (const FntGlyph& g : font.glyphs)
    {
        offsets.push_back(base + static_cast<std::uint32_t>(records.size()));
        // An absent glyph adds no bytes, so its offset equals the next one.
        if (!g.present)
        {
            continue;
        }
        records.push_back(static_cast<std::uint8_t>(g.left >> 8));
        records.push_back(static_cast<std::uint8_t>(g.left));
        records.push_back(static_cast<std::uint8_t>(g.right >> 8));
        records.push_back(static_cast<std::uint8_t>(g.right));
        records.insert(records.end(), g.coded.begin(), g.coded.end());
    }
    // The extra offset marks the end of the last record, so each length is a difference of
    // neighbours.
    offsets.push_back(base + static_cast<std::uint32_t>(records.size()));
    for (std::uint32_t o : offsets)
    {
        appendWord(out, o);
    }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// Nothing is checked: offset + 3 must lie inside the vector.
void putFntWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value >> 24);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    bytes[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 3] = static_cast<std::uint8_t>(value);
}

} // namespace testsupport
