#pragma once

#include "engine/io/CMemoryReadFile.h"
#include "engine/video/CImage.h"
#include "engine/video/IImageLoader.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace vitrel
{
namespace test
{

/// A scratch folder of the test run, removed at the end.
class CScratchDir
{
public:
    CScratchDir()
    {
        testsupport::TempPattern pattern{"vitrel-image-"};
        const char* made = ::mkdtemp(pattern);
        Path = made ? made : "";
    }
    ~CScratchDir()
    {
        if (!Path.empty())
            std::system(("rm -rf '" + Path + "'").c_str());
    }
    std::string file(const std::string& name) const { return Path + "/" + name; }

    std::string Path;
};

inline std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Runs an ImageMagick command line ("convert-im6.q16 " is put in front); false when it failed.
inline bool magick(const std::string& arguments)
{
    return std::system(("convert-im6.q16 " + arguments + " 2>/dev/null").c_str()) == 0;
}

/// The file's pixels as ImageMagick reads them: 8-bit RGBA, top row first. ImageMagick keeps a
/// bottom-first TGA's rows in file order and only tags the orientation, so the rows are put
/// upright by the tag.
inline std::vector<std::uint8_t> magickRGBA(const std::string& path, const std::string& scratch)
{
    if (!magick("'" + path + "' -auto-orient -depth 8 rgba:'" + scratch + "'"))
        return {};
    return readBytes(scratch);
}

/// An in-memory file over a copy of `bytes`, named `name`.
inline boost::intrusive_ptr<io::IReadFile> memoryFile(const std::vector<std::uint8_t>& bytes,
                                                      const char* name)
{
    void* copy = new std::uint8_t[bytes.empty() ? 1 : bytes.size()];
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return boost::intrusive_ptr<io::IReadFile>(
        new io::CMemoryReadFile(copy, static_cast<long>(bytes.size()), name, true), false);
}

/// Level 0 of `image` as 8-bit RGBA rows, top first, read through `getPixel`'s formats by hand.
inline std::vector<std::uint8_t> imageRGBA(const video::CImage& image)
{
    std::vector<std::uint8_t> out;
    const std::uint32_t w = static_cast<std::uint32_t>(image.getDimension().Width);
    const std::uint32_t h = static_cast<std::uint32_t>(image.getDimension().Height);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint8_t* row = image.getData() + static_cast<std::size_t>(y) * image.getPitch();
            std::uint8_t r = 0, g = 0, b = 0, a = 255;
            switch (image.getFormat())
            {
            case video::R8G8B8:
                r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
                break;
            case video::R8G8B8A8:
                r = row[4 * x], g = row[4 * x + 1], b = row[4 * x + 2], a = row[4 * x + 3];
                break;
            case video::B8G8R8A8:
                b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2], a = row[4 * x + 3];
                break;
            default:
                ADD_FAILURE() << "format " << image.getFormat() << " not read by the test";
                return out;
            }
            out.insert(out.end(), {r, g, b, a});
        }
    return out;
}

/// Runs `load` on every proper prefix of `bytes` (named `name`); each must fail without a crash
/// (the sanitizers catch reads out of bounds) and log something.
template <typename Load>
void expectEveryPrefixRefused(const std::vector<std::uint8_t>& bytes, const char* name, Load load,
                              std::size_t step = 1)
{
    for (std::size_t size = 0; size < bytes.size(); size += step)
    {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(size));
        boost::intrusive_ptr<io::IReadFile> file = memoryFile(prefix, name);
        EXPECT_FALSE(load(file.get())) << "prefix of " << size << " bytes";
    }
}

} // namespace test
} // namespace vitrel
