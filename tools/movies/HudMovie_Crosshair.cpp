#include "tools/movies/HudMovie.h"

#include <string>

namespace testsupport
{

namespace
{

/// A clip whose w × h square of one colour is centred on the clip's origin.
void centred(HudMovieKit& kit, const std::string& name, int x, int y, int w, int h, SwfColor color)
{
    const std::uint16_t shape = kit.movie().solidRect(w, h, color);
    MenuFrame frame;
    frame.places.emplace_back(shape, 1);
    frame.places.back().x = -w / 2;
    frame.places.back().y = -h / 2;
    frame.stop = true;
    kit.clip(name, x, y, {frame});
}

/// A clip holding a cross of one colour, `size` pixels across with arms 4 pixels thick, centred on
/// the clip's origin: the aiming mark, whose middle lies on the point aimed at.
void cross(HudMovieKit& kit, const std::string& name, int x, int y, int size, SwfColor color)
{
    MenuFrame frame;
    frame.places.emplace_back(kit.movie().solidRect(size, 4, color), 1);
    frame.places.back().x = -size / 2;
    frame.places.back().y = -2;
    frame.places.emplace_back(kit.movie().solidRect(4, size, color), 2);
    frame.places.back().x = -2;
    frame.places.back().y = -size / 2;
    frame.stop = true;
    kit.clip(name, x, y, {frame});
}

/// A clip holding four square marks of one colour, `mark` pixels wide, whose centres lie `reach`
/// pixels left, right, above and below the clip's origin: the aiming marks around the cross, which
/// spread apart as the clip is scaled with the weapon's spread.
void marks(HudMovieKit& kit, const std::string& name, int x, int y, int reach, int mark, SwfColor color)
{
    MenuFrame frame;
    const int at[4][2] = {{-reach, 0}, {reach, 0}, {0, -reach}, {0, reach}};
    for (int i = 0; i < 4; ++i)
    {
        frame.places.emplace_back(kit.movie().solidRect(mark, mark, color),
                                  static_cast<std::uint16_t>(i + 1));
        frame.places.back().x = at[i][0] - mark / 2;
        frame.places.back().y = at[i][1] - mark / 2;
    }
    frame.stop = true;
    kit.clip(name, x, y, {frame});
}

} // namespace

// The crosshair, centred on its origin at the screen centre: the base cross and the aiming and
// head-shot marks are white, so that the game's red colour transform for a target it holds on to
// shows as a red crosshair; the friendly mark is a blue cross over the base one. The six hit markers
// are small yellow squares.
void AddHudCrosshairClips(HudMovieKit& kit)
{
    const SwfColor white{255, 255, 255, 255};
    cross(kit, "pointer", 512, 300, 20, white);
    marks(kit, "pointer_aim", 512, 300, 16, 4, white);
    cross(kit, "pointer_inactive", 512, 300, 20, SwfColor{0, 0, 255, 255});
    marks(kit, "pointer_headshot", 512, 300, 10, 6, white);
    for (int i = 1; i <= 6; ++i)
        centred(kit, "pointer_multi" + std::to_string(i), 100 * i, 100, 16, 16, SwfColor{255, 255, 0, 255});
}

} // namespace testsupport
