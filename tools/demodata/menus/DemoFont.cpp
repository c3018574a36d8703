/*
 * Turns a text list of pixel glyphs into an SWF font. LoadMenuFont reads the list and
 * ParsePixelFont fills the glyph map from it; MakeSwfFont then walks that map, PixelRuns splits
 * each glyph into horizontal runs and AddRun outlines each run as a rectangle. A parse that fails
 * leaves the glyphs read before the bad line in the map, so the result must be checked before the
 * font is used.
 */
#include "tools/demodata/menus/DemoFont.h"

#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace demodata::menus
{

const char* const kMenuFontName = "DemoPixel";

namespace
{

constexpr int kRows = SPixelFont::kRows;
constexpr int kColumns = SPixelFont::kColumns;
constexpr std::int32_t kPixel = 128;

/// The one code point of `token` (UTF-8 of up to three bytes, or the words for the characters
/// the list cannot hold as they are); -1 when the token is not one character.
int DecodeCharacter(const std::string& token)
{
    // Fields are split at blanks and a line starting with # is a comment, so these two characters
    // need words.
    if (token == "space")
        return ' ';
    if (token == "hash")
        return '#';
    const auto* bytes = reinterpret_cast<const unsigned char*>(token.data());
    if (token.size() == 1 && bytes[0] < 0x80)
        return bytes[0];
    // The lead byte gives the high bits and the continuation byte the low six: C3 A9 becomes 3 <<
    // 6 | 29 hex, which is E9, é.
    if (token.size() == 2 && (bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80)
        return ((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
    if (token.size() == 3 && (bytes[0] & 0xF0) == 0xE0 && (bytes[1] & 0xC0) == 0x80 &&
        (bytes[2] & 0xC0) == 0x80)
        return ((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
    return -1;
}

/// One filled square run: a clockwise rectangle (y down) over columns `first` to `last` of `row`.
void AddRun(std::vector<testsupport::SwfShapeRecord>& records, int row, int first, int last)
{
    using testsupport::SwfShapeRecord;
    // y grows downwards with the baseline at 0, so row 0 starts at -896 and row 6 ends at 0.
    const std::int32_t top = (row - kRows) * kPixel;
    const std::int32_t width = (last - first + 1) * kPixel;
    records.push_back(SwfShapeRecord::move(first * kPixel, top));
    // Only the glyph's first move is followed by a style record; later rectangles keep that style.
    if (records.size() == 1)
        records.push_back(SwfShapeRecord::styles(0, 1, 0));
    records.push_back(SwfShapeRecord::straight(width, 0));
    records.push_back(SwfShapeRecord::straight(0, kPixel));
    records.push_back(SwfShapeRecord::straight(-width, 0));
    records.push_back(SwfShapeRecord::straight(0, -kPixel));
}

} // namespace

bool ParsePixelFont(const std::string& content, const std::string& fileName, SPixelFont& font,
                    std::string& error)
{
    font.glyphs.clear();
    std::istringstream lines(content);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line))
    {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string token;
        fields >> token;
        const int code = DecodeCharacter(token);
        std::array<int, kRows> rows = {};
        bool good = code >= 0;
        for (int row = 0; good && row < kRows; ++row)
        {
            std::string hex;
            // Checking for exactly two hex digits first means stoi below can neither throw nor
            // overflow.
            good = static_cast<bool>(fields >> hex) && hex.size() == 2 &&
                   hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
            if (good)
            {
                rows[static_cast<std::size_t>(row)] = std::stoi(hex, nullptr, 16);
                // Five columns allow values up to 1F; 20 would set a sixth bit and is refused.
                good = rows[static_cast<std::size_t>(row)] < (1 << kColumns);
            }
        }
        std::string extra;
        if (!good || fields >> extra)
        {
            error = fileName + ":" + std::to_string(lineNumber) +
                    ": expected a character and seven rows of five bits";
            return false;
        }
        if (!font.glyphs.emplace(code, rows).second)
        {
            error = fileName + ":" + std::to_string(lineNumber) + ": character " + token + " given twice";
            return false;
        }
    }
    // This runs after the whole list is read, so a lower-case glyph given anywhere in it wins over
    // the shared capital.
    for (int letter = 'a'; letter <= 'z'; ++letter)
    {
        const auto upper = font.glyphs.find(letter - 'a' + 'A');
        if (!font.glyphs.count(letter) && upper != font.glyphs.end())
            font.glyphs.emplace(letter, upper->second);
    }
    return true;
}

std::vector<SPixelRun> PixelRuns(const std::array<int, SPixelFont::kRows>& rows)
{
    std::vector<SPixelRun> runs;
    for (int row = 0; row < kRows; ++row)
    {
        const int bits = rows[static_cast<std::size_t>(row)];
        // Column 0 is the highest of the five bits, so 1B (11011) gives the runs 0 to 1 and 3 to
        // 4.
        const auto lit = [bits](int c) { return (bits >> (kColumns - 1 - c)) & 1; };
        for (int column = 0; column < kColumns;)
        {
            if (!lit(column))
            {
                ++column;
                continue;
            }
            const int first = column;
            // The bound is tested first because lit(5) would shift by a negative count.
            while (column < kColumns && lit(column))
                ++column;
            runs.push_back(SPixelRun{row, first, column - 1});
        }
    }
    return runs;
}

testsupport::SwfFont MakeSwfFont(const SPixelFont& pixels)
{
    testsupport::SwfFont font;
    font.name = kMenuFontName;
    font.wideCodes = true;
    font.hasLayout = true;
    font.ascent = static_cast<std::int16_t>(kRows * kPixel);
    font.descent = static_cast<std::int16_t>(kPixel);
    // The map is ordered, so the code table comes out sorted as the format wants.
    for (const auto& [code, rows] : pixels.glyphs)
    {
        std::vector<testsupport::SwfShapeRecord> records;
        for (const SPixelRun& run : PixelRuns(rows))
            AddRun(records, run.row, run.first, run.last);
        // Codes, glyphs and advances are parallel lists, so each pass adds one entry to all three.
        // A blank glyph such as the space has no shape records but still advances.
        font.codes.push_back(static_cast<std::uint16_t>(code));
        font.glyphs.push_back(records);
        font.advances.push_back(static_cast<std::int16_t>((kColumns + 1) * kPixel));
    }
    return font;
}

bool LoadMenuFont(SPixelFont& font)
{
    const std::string path = InputPath("menus/font_5x7.txt");
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    // A missing file and an empty one both end up here, with the same message.
    if (content.empty())
        error = "cannot read " + path;
    else if (ParsePixelFont(content, "menus/font_5x7.txt", font, error))
        return true;
    std::fprintf(stderr, "demodata: %s\n", error.c_str());
    return false;
}

} // namespace demodata::menus
