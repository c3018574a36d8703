/*
 * Matches the screen against the known sizes and picks a movie file by that match. IsScreenSize is
 * a pure test on given numbers, UI_IsScreenRes feeds it the shell's values, and ChooseScreenMovie
 * takes its tests as functions, so it depends on neither the real screen nor the file system.
 */
#include "game/ui/menus/ScreenSize.h"

#include "game/ui/menus/UiShellServices.h"

bool IsScreenSize(EScreenSize size, int width, int height, float scale)
{
    switch (size)
    {
    case ESS_800x480:
        return width == 800 && height == 480 && scale == 1.0f;
    case ESS_1024x600:
        return width == 1024 && height == 600;
    case ESS_854x480:
        return width == 854 && height == 480;
    // Height is ignored, so 1280 × 752 matches as well.
    case ESS_1280x800:
        return width == 1280;
    case ESS_960x640:
        return width == 960 && height == 640;
    case ESS_480x320:
        return width == 480 && height == 320 && scale == 1.0f;
    // The arguments are the size before scaling: 512 × 384 at scale 2 stands for 1024 × 768
    // pixels.
    case ESS_1024x768:
        return width == 512 && height == 384 && scale == 2.0f;
    case ESS_960x540:
        return width == 960 && height == 540;
    }
    return false;
}

bool UI_IsScreenRes(EScreenSize size)
{
    return IsScreenSize(size, UI_GetScreenWidth(), UI_GetScreenHeight(), UI_GetDeviceScaleFactor());
}

std::string ChooseScreenMovie(const char* base, const std::function<bool(EScreenSize)>& isScreen,
                              const std::function<bool(const char*)>& exists)
{
    static const struct
    {
        EScreenSize size;
        const char* suffix;
    } kMovieScreens[] = {
        {ESS_800x480, "android"}, {ESS_1024x600, "1024"}, {ESS_854x480, "854"},
        {ESS_1280x800, "1280"},   {ESS_960x640, "960"},   {ESS_480x320, "480_320"},
    };
    for (const auto& screen : kMovieScreens)
    {
        if (!isScreen(screen.size))
            continue;
        const std::string name = std::string(base) + "_" + screen.suffix + ".swf";
        // A matching screen without a file does not end the search. On a 1024 × 600 screen the
        // base "mm_loading" gives "mm_loading_1024.swf".
        if (exists(name.c_str()))
            return name;
    }
    return std::string();
}
