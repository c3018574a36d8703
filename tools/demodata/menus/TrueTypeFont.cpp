// The menu font as a TrueType file: glyph 0 is the empty .notdef, then one glyph per code of the
// pixel font in code order, each lit run of a row one four-point contour. Tables are the ones a
// font reader needs (cmap, glyf, head, hhea, hmtx, loca, maxp, name, post), big-endian, each
// 4-byte aligned, with no timestamps so the same glyphs give the same bytes.
#include "tools/demodata/menus/DemoFont.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace demodata::menus
{

namespace
{

constexpr int kRows = SPixelFont::kRows;
constexpr int kColumns = SPixelFont::kColumns;
// At 128 units to a font pixel, the 1024-unit em is eight pixels high. The advance adds one blank
// column after the glyph.
constexpr int kPixel = 128;
constexpr int kUnitsPerEm = 1024;
constexpr int kAdvance = (kColumns + 1) * kPixel;

// Collects one table's bytes, most significant first as TrueType requires, whatever the host's
// byte order.
class BigEndian
{
public:
    void u8(unsigned v) { m_bytes.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v)
    {
        u8(v >> 8);
        u8(v);
    }
    // Stores the two's complement form: -128 becomes the bytes FF 80.
    void s16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
    void u32(std::uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void tag(const char* t) { m_bytes.append(t, 4); }
    void pad()
    {
        while (m_bytes.size() % 4 != 0)
            u8(0);
    }
    // A mutable reference: the name strings are appended through it and the checksum in head is
    // patched through it.
    std::string& bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

struct SRect
{
    int x0, y0, x1, y1; // y up, baseline at 0
};

// Turns rows counted from the top into y-up units. The bottom row, kRows - 1, gets y from 0 to 128
// and so sits on the baseline. `last` is inclusive: a run from column 1 to 3 spans x 128 to 512.
std::vector<SRect> Runs(const std::array<int, kRows>& rows)
{
    std::vector<SRect> runs;
    for (const SPixelRun& run : PixelRuns(rows))
    {
        const int top = (kRows - run.row) * kPixel;
        runs.push_back(SRect{run.first * kPixel, top - kPixel, (run.last + 1) * kPixel, top});
    }
    return runs;
}

// Sums big-endian 32-bit words modulo 2^32. Bytes past the end count as zero, so an unpadded table
// gives the same sum as its padded copy in the file.
std::uint32_t Checksum(const std::string& table)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4)
    {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? static_cast<unsigned char>(table[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

/// The UTF-16BE form of an ASCII name.
std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
    {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

} // namespace

// Builds each table in its own buffer, then the directory, then the bodies, and patches the file
// checksum last. The order of `font.glyphs` fixes the glyph numbers shared by loca, cmap and hmtx,
// and cmap needs the codes ascending.
std::string MakeTrueTypeFont(const SPixelFont& font, const std::string& familyName)
{
    std::vector<std::pair<int, std::vector<SRect>>> glyphs; // code, runs; glyph i + 1
    for (const auto& [code, rows] : font.glyphs)
        glyphs.emplace_back(code, Runs(rows));
    const unsigned glyphCount = static_cast<unsigned>(glyphs.size() + 1);

    // glyf and loca (long offsets).
    BigEndian glyf, loca;
    loca.u32(0);
    loca.u32(0); // .notdef is empty
    unsigned maxPoints = 0, maxContours = 0;
    int xMax = 0, yMax = 0;
    for (const auto& [code, runs] : glyphs)
    {
        // A glyph with no lit pixels writes no outline; its loca entry then repeats the previous
        // offset, which marks it as empty.
        if (!runs.empty())
        {
            int bx0 = kAdvance, by0 = kUnitsPerEm, bx1 = 0, by1 = 0;
            for (const SRect& r : runs)
            {
                bx0 = std::min(bx0, r.x0);
                by0 = std::min(by0, r.y0);
                bx1 = std::max(bx1, r.x1);
                by1 = std::max(by1, r.y1);
            }
            xMax = std::max(xMax, bx1);
            yMax = std::max(yMax, by1);
            glyf.s16(static_cast<int>(runs.size()));
            glyf.s16(bx0);
            glyf.s16(by0);
            glyf.s16(bx1);
            glyf.s16(by1);
            // The index of each contour's last point: 3, 7, 11 and so on.
            for (std::size_t i = 0; i < runs.size(); ++i)
                glyf.u16(static_cast<unsigned>(i * 4 + 3));
            glyf.u16(0); // no instructions
            for (std::size_t i = 0; i < runs.size() * 4; ++i)
                glyf.u8(0x01); // on-curve, 16-bit deltas
            // Clockwise from the top-left corner: outer contours of a TrueType glyph.
            int x = 0, y = 0;
            std::vector<std::pair<int, int>> points;
            for (const SRect& r : runs)
                for (const auto& p : {std::make_pair(r.x0, r.y1), std::make_pair(r.x1, r.y1),
                                      std::make_pair(r.x1, r.y0), std::make_pair(r.x0, r.y0)})
                    points.push_back(p);
            // All x values come before all y values, each as the difference from the previous
            // point, starting at 0. A run from 128 to 512 gives the x deltas 128, 384, 0, -384.
            for (const auto& p : points)
            {
                glyf.s16(p.first - x);
                x = p.first;
            }
            for (const auto& p : points)
            {
                glyf.s16(p.second - y);
                y = p.second;
            }
            // Padding before the offset is recorded keeps each glyph's start a multiple of four.
            glyf.pad();
            maxPoints = std::max(maxPoints, static_cast<unsigned>(points.size()));
            maxContours = std::max(maxContours, static_cast<unsigned>(runs.size()));
        }
        loca.u32(static_cast<std::uint32_t>(glyf.bytes().size()));
    }

    // cmap: one format-4 subtable (Windows, Unicode BMP), one segment per code, then the end.
    BigEndian cmap;
    const unsigned segments = static_cast<unsigned>(glyphs.size() + 1);
    cmap.u16(0);
    cmap.u16(1);
    cmap.u16(3);
    cmap.u16(1);
    // The subtable follows the 4-byte header and a single 8-byte encoding record.
    cmap.u32(12);
    // Search hints: twice the largest power of two not above the segment count, and its exponent.
    // Five segments give 8 and 2, and the remainder written below is 10 - 8 = 2.
    unsigned searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segments * 2)
    {
        searchRange *= 2;
        ++entrySelector;
    }
    cmap.u16(4);
    // 14 bytes of header, the 2-byte pad, and four 16-bit arrays with one entry per segment.
    cmap.u16(16 + segments * 8);
    cmap.u16(0);
    cmap.u16(segments * 2);
    cmap.u16(searchRange);
    cmap.u16(entrySelector);
    cmap.u16(segments * 2 - searchRange);
    for (const auto& glyph : glyphs)
        cmap.u16(static_cast<unsigned>(glyph.first));
    cmap.u16(0xFFFF);
    cmap.u16(0); // reserved pad
    // Start codes equal the end codes above, so each segment covers exactly one code.
    for (const auto& glyph : glyphs)
        cmap.u16(static_cast<unsigned>(glyph.first));
    cmap.u16(0xFFFF);
    // The reader adds this delta to the code modulo 65536. If code 65 is the first glyph, the
    // delta is 1 - 65 = -64, stored as 0xFFC0, and 65 + 0xFFC0 wraps to 1.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        cmap.u16(static_cast<unsigned>(static_cast<int>(i + 1) - glyphs[i].first) & 0xFFFF);
    // For the closing segment 0xFFFF + 1 wraps to 0, the .notdef glyph.
    cmap.u16(1);
    // A zero range offset tells the reader to use the delta alone, with no glyph index array.
    for (unsigned i = 0; i < segments; ++i)
        cmap.u16(0);

    BigEndian head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0); // checksum adjustment, set below
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);
    head.u16(kUnitsPerEm);
    head.u32(0);
    head.u32(0); // created
    head.u32(0);
    head.u32(0); // modified
    head.s16(0);
    head.s16(0);
    head.s16(xMax);
    head.s16(yMax);
    head.u16(0);
    head.u16(6);
    head.s16(2);
    head.s16(1); // long loca
    head.s16(0);

    BigEndian hhea;
    hhea.u32(0x00010000);
    hhea.s16(kRows * kPixel);
    hhea.s16(-kPixel);
    hhea.s16(0);
    hhea.u16(kAdvance);
    hhea.s16(0);
    hhea.s16(0);
    hhea.s16(xMax);
    hhea.s16(1);
    hhea.s16(0);
    hhea.s16(0);
    for (int i = 0; i < 4; ++i)
        hhea.s16(0);
    hhea.s16(0);
    // The number of full entries in hmtx; it equals the glyph count, so hmtx must hold an advance
    // and bearing pair for every glyph.
    hhea.u16(glyphCount);

    BigEndian hmtx;
    for (unsigned i = 0; i < glyphCount; ++i)
    {
        hmtx.u16(kAdvance);
        hmtx.s16(0);
    }

    BigEndian maxp;
    maxp.u32(0x00010000);
    maxp.u16(glyphCount);
    maxp.u16(maxPoints);
    maxp.u16(maxContours);
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    for (int i = 0; i < 8; ++i)
        maxp.u16(0);

    // name: family (1), subfamily (2), full name (4) and PostScript name (6), Windows English.
    const std::pair<unsigned, std::string> names[] = {
        {1, familyName}, {2, "Regular"}, {4, familyName}, {6, familyName}};
    BigEndian name;
    name.u16(0);
    name.u16(4);
    // Where the strings begin: the 6-byte header plus four 12-byte records. It must change along
    // with the number of names.
    name.u16(6 + 4 * 12);
    std::string strings;
    for (const auto& [id, text] : names)
    {
        const std::string utf16 = Utf16(text);
        name.u16(3);
        name.u16(1);
        name.u16(0x409);
        name.u16(id);
        name.u16(static_cast<unsigned>(utf16.size()));
        // Taken before the text is appended, so it is this string's start relative to the string
        // area.
        name.u16(static_cast<unsigned>(strings.size()));
        strings += utf16;
    }
    name.bytes() += strings;

    BigEndian post;
    post.u32(0x00030000);
    post.u32(0);
    // Underline one pixel below the baseline and half a pixel thick.
    post.s16(-kPixel);
    post.s16(kPixel / 2);
    post.u32(1); // fixed pitch
    for (int i = 0; i < 4; ++i)
        post.u32(0);

    // Tables in tag order, as the directory must list them.
    std::vector<std::pair<const char*, std::string*>> tables = {
        {"cmap", &cmap.bytes()}, {"glyf", &glyf.bytes()}, {"head", &head.bytes()},
        {"hhea", &hhea.bytes()}, {"hmtx", &hmtx.bytes()}, {"loca", &loca.bytes()},
        {"maxp", &maxp.bytes()}, {"name", &name.bytes()}, {"post", &post.bytes()}};
    BigEndian file;
    const unsigned count = static_cast<unsigned>(tables.size());
    // The directory's search hints: nine tables give a range of 8 and a selector of 3, written as
    // 128, 3 and 16.
    unsigned range = 1, selector = 0;
    while (range * 2 <= count)
    {
        range *= 2;
        ++selector;
    }
    file.u32(0x00010000);
    file.u16(count);
    file.u16(range * 16);
    file.u16(selector);
    file.u16(count * 16 - range * 16);
    // The first table follows the 12-byte header and the 16-byte directory records, at 156 for
    // nine tables.
    std::uint32_t offset = 12 + 16 * count;
    std::size_t headOffset = 0;
    for (const auto& [tag, bytes] : tables)
    {
        file.tag(tag);
        // The sum for head is taken while its adjustment field is still zero, as the format
        // demands.
        file.u32(Checksum(*bytes));
        file.u32(offset);
        file.u32(static_cast<std::uint32_t>(bytes->size()));
        if (std::string(tag) == "head")
            headOffset = offset;
        // The record keeps the true length, while the offset moves on by the padded one: 54 bytes
        // advance it by 56.
        offset += static_cast<std::uint32_t>((bytes->size() + 3) / 4 * 4);
    }
    // Must follow the directory's order and padding, or the offsets written above point to the
    // wrong bytes.
    for (const auto& [tag, bytes] : tables)
    {
        file.bytes() += *bytes;
        file.pad();
    }
    // The whole file's checksum, subtracted from the magic sum, goes into head.
    const std::uint32_t adjustment = 0xB1B0AFBAu - Checksum(file.bytes());
    // The field lies 8 bytes into head, after two 32-bit versions, and is written most significant
    // byte first.
    for (int k = 0; k < 4; ++k)
        file.bytes()[headOffset + 8 + static_cast<std::size_t>(k)] =
            static_cast<char>((adjustment >> (24 - 8 * k)) & 0xFF);
    return file.bytes();
}

} // namespace demodata::menus
