/*
 * Checks that a newly built video mode list reports no modes and answers with zero sizes and
 * depths, whatever the index.
 */
#include "engine/video/CVideoModeList.h"

#include <gtest/gtest.h>

namespace
{
using namespace vitrel;
using namespace vitrel::video;

TEST(CVideoModeList, ANewListIsEmptyAndAnswersZeroForEveryIndex)
{
    CVideoModeList list;
    EXPECT_EQ(list.getVideoModeCount(), 0);
    // With a count of 0, these indices lie below the range, at its end and past it.
    for (int index : {-1, 0, 1})
    {
        EXPECT_EQ(list.getVideoModeResolution(index), core::dimension2d<int>(0, 0)) << index;
        EXPECT_EQ(list.getVideoModeDepth(index), 0) << index;
    }
    EXPECT_EQ(list.getDesktopResolution(), core::dimension2d<int>(0, 0));
    EXPECT_EQ(list.getDesktopDepth(), 0);
    // Embedded lists are never deleted through their count.
    EXPECT_EQ(list.getReferenceCount(), 1);
}

} // namespace
