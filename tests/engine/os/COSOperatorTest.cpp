/*
 * Checks that the operator keeps a widened copy of its version string, and that its speed, memory
 * and clipboard queries report failure or null.
 */
#include "engine/os/COSOperator.h"

#include <gtest/gtest.h>

namespace
{

TEST(COSOperatorTest, KeepsTheWidenedVersionAndKnowsNothingElse)
{
    vitrel::COSOperator* os = new vitrel::COSOperator("5.1.0 \xE9");
    const wchar_t* version = os->getOperationSystemVersion();
    EXPECT_EQ(std::wstring(version, 6), L"5.1.0 ");
    // The byte 0xE9 is widened as a signed char: 233 - 256 = -23.
    EXPECT_EQ(static_cast<std::int32_t>(version[6]), -23);
    EXPECT_EQ(version[7], L'\0');

    std::uint32_t speed = 77, total = 1, available = 2;
    EXPECT_FALSE(os->getProcessorSpeedMHz(&speed));
    EXPECT_FALSE(os->getSystemMemory(&total, &available));
    // The starting values survive, so a failed query leaves its outputs unwritten.
    EXPECT_EQ(speed, 77u);
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(available, 2u);
    os->copyToClipboard("ignored");
    EXPECT_EQ(os->getTextFromClipboard(), nullptr);
    os->drop();

    vitrel::COSOperator* unnamed = new vitrel::COSOperator(nullptr);
    EXPECT_STREQ(unnamed->getOperationSystemVersion(), L"");
    unnamed->drop();
}

} // namespace
