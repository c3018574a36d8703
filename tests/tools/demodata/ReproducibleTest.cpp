// The demo data command must give the same bytes for the same inputs: no timestamps, sorted file
// lists, fixed seeds. Two runs into two folders must leave identical files.
#include "tests/tools/demodata/TempFolder.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace
{

using demodata_test::TempFolder;

/// Every regular file below `root`, by its path relative to `root`, with its bytes.
std::map<std::string, std::string> readTree(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(DemoDataReproducible, TwoRunsWriteIdenticalFiles)
{
    TempFolder first, second;
    ASSERT_FALSE(first.path().empty());
    ASSERT_FALSE(second.path().empty());
    ASSERT_TRUE(demodata::WriteAll(first.path()));
    ASSERT_TRUE(demodata::WriteAll(second.path()));

    const auto a = readTree(first.path());
    const auto b = readTree(second.path());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a)
    {
        const auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name << " is written only by the first run";
        EXPECT_TRUE(bytes == other->second) << name << " differs between two runs";
    }
}

} // namespace
