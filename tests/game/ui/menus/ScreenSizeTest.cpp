/*
 * Checks how a device's width, height and scale are matched to a known screen size, and how that
 * size picks a movie file. The size rules are tested from a table, while the choice of movie gets
 * its size test and its file lookup as callbacks, so no device or file is needed.
 */
#include "game/ui/menus/ScreenSize.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

struct SScreenCase
{
    EScreenSize size;
    int width;
    int height;
    float scale;
    bool expected;
};

// ESS_1024x768 is matched in unscaled units: 512 x 384 at scale 2 passes, since 512 x 2 = 1024 and
// 384 x 2 = 768, while 1024 x 768 at scale 1 does not.
const SScreenCase kScreenCases[] = {
    {ESS_1024x600, 1024, 600, 1.0f, true},
    {ESS_1024x600, 1024, 768, 1.0f, false},
    {ESS_800x480, 800, 480, 1.0f, true},
    // The scale-checked sizes fail at another scale; the others do not look at it.
    {ESS_800x480, 800, 480, 2.0f, false},
    {ESS_480x320, 480, 320, 1.5f, false},
    {ESS_854x480, 854, 480, 2.0f, true},
    // A 1280 x 800 device is used as 1280 x 752: the width alone decides.
    {ESS_1280x800, 1280, 752, 1.0f, true},
    {ESS_1024x768, 512, 384, 2.0f, true},
    {ESS_1024x768, 1024, 768, 1.0f, false},
    {ESS_960x540, 960, 540, 1.0f, true},
    {ESS_960x640, 960, 540, 1.0f, false},
};

TEST(ScreenSize, IsScreenSizeFollowsEachSizesRule)
{
    for (const SScreenCase& c : kScreenCases)
    {
        SCOPED_TRACE(testing::Message() << c.size << ": " << c.width << "x" << c.height << " at " << c.scale);
        EXPECT_EQ(IsScreenSize(c.size, c.width, c.height, c.scale), c.expected);
    }
}

TEST(ScreenSize, ChooseScreenMovieTakesTheScreensFileOnlyWhenItExists)
{
    const std::set<std::string> files = {"loading_1024.swf", "loading_android.swf"};
    auto exists = [&files](const char* name) { return files.count(name) != 0; };
    // The inner function copies the wanted size, because the outer parameter is gone by the time
    // ChooseScreenMovie calls it.
    auto screen = [](EScreenSize wanted) { return [wanted](EScreenSize size) { return size == wanted; }; };

    EXPECT_EQ(ChooseScreenMovie("loading", screen(ESS_1024x600), exists), "loading_1024.swf");
    EXPECT_EQ(ChooseScreenMovie("loading", screen(ESS_800x480), exists), "loading_android.swf");
    // The screen's own file is missing: no choice, the caller's fallback applies.
    EXPECT_EQ(ChooseScreenMovie("loading", screen(ESS_854x480), exists), "");
    // 1024 x 768 and 960 x 540 have no movies of their own.
    EXPECT_EQ(ChooseScreenMovie("loading", screen(ESS_1024x768), exists), "");
    EXPECT_EQ(ChooseScreenMovie("other", screen(ESS_1024x600), exists), "");
}

TEST(ScreenSize, ChooseScreenMovieNamesEverySuffix)
{
    const struct
    {
        EScreenSize size;
        const char* movie;
    } kNames[] = {
        {ESS_800x480, "mm_android.swf"}, {ESS_1024x600, "mm_1024.swf"}, {ESS_854x480, "mm_854.swf"},
        {ESS_1280x800, "mm_1280.swf"},   {ESS_960x640, "mm_960.swf"},   {ESS_480x320, "mm_480_320.swf"},
    };
    for (const auto& entry : kNames)
    {
        // The lookup accepts every name and keeps the last one asked for, so the test sees that
        // the file checked is also the file returned.
        std::string asked;
        const std::string chosen = ChooseScreenMovie(
            "mm", [&entry](EScreenSize size) { return size == entry.size; },
            [&asked](const char* name)
            {
                asked = name;
                return true;
            });
        EXPECT_EQ(chosen, entry.movie);
        EXPECT_EQ(asked, entry.movie);
    }
}

} // namespace
