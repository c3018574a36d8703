#pragma once

#include <functional>
#include <string>

/// The screen sizes the game tells apart. The first six have movies of their own, in the order
/// the movie choice tests them.
enum EScreenSize : int
{
    ESS_800x480,
    ESS_1024x600,
    ESS_854x480,
    ESS_1280x800,
    ESS_960x640,
    ESS_480x320,
    ESS_1024x768,
    ESS_960x540,
};

/// Whether a screen of `width` × `height` pixels at device scale `scale` counts as `size`:
/// 800 × 480 and 480 × 320 at scale 1; 1024 × 768 as 512 × 384 at scale 2; 1280 × 800 by its
/// width alone (its height is 752 in use); the others by width and height, at any scale.
bool IsScreenSize(EScreenSize size, int width, int height, float scale);

/// The game's screen test (`IsScreenSize`) on the screen size and scale the shell installed for the
/// UI (UiShellServices).
bool UI_IsScreenRes(EScreenSize size);

/// The movie "<base>_<suffix>.swf" of the screen: the suffix of the first movie screen (800 × 480
/// "android", 1024 × 600 "1024", 854 × 480 "854", 1280 × 800 "1280", 960 × 640 "960", 480 × 320
/// "480_320") for which `isScreen` holds and whose file `exists`; empty when there is none.
///
/// The states differ in what they take when this is empty, and this function leaves that to them:
/// the loading and in-game loading states take "<base>_android.swf"; the logo state keeps
/// "mm_loading_android.swf"; the main-menu loading state does not test 480 × 320 and takes
/// "mm_loading_480_320.swf" when that file exists, else "mm_loading_android.swf"; the Flash front
/// end takes "<base>_android.swf" only when it exists and otherwise loads nothing. The logo
/// state's rule lets the last match win where the others take the first; as no two of the six
/// screens share a width, at most one test holds, and both come to the same movie.
std::string ChooseScreenMovie(const char* base, const std::function<bool(EScreenSize)>& isScreen,
                              const std::function<bool(const char*)>& exists);
