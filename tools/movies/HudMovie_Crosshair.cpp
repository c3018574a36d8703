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

} // namespace

// The crosshair: four 20-pixel crosses centred on their origin at the screen centre (the base cross
// red, its overlays other colours) and the six hit markers, small yellow squares.
void AddHudCrosshairClips(HudMovieKit& kit)
{
    cross(kit, "pointer", 512, 300, 20, SwfColor{255, 0, 0, 255});
    cross(kit, "pointer_aim", 512, 300, 20, SwfColor{0, 255, 0, 255});
    cross(kit, "pointer_inactive", 512, 300, 20, SwfColor{0, 0, 255, 255});
    cross(kit, "pointer_headshot", 512, 300, 20, SwfColor{255, 0, 255, 255});
    for (int i = 1; i <= 6; ++i)
        centred(kit, "pointer_multi" + std::to_string(i), 100 * i, 100, 16, 16, SwfColor{255, 255, 0, 255});
}

} // namespace testsupport
