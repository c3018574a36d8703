#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"

#include <string>
#include <vector>

namespace testsupport
{

// The radar: ten enemy arrows of 37 stopped frames (one per 10 degrees, frame 0 and frame 36 both
// straight ahead), the objective arrow, the on-screen marks (far and near rings, the dot), the
// two edge markers and the three distance fields.
void AddHudRadarClips(HudMovieKit& kit)
{
    const std::uint16_t arrowShape = kit.movie().solidRect(12, 24, SwfColor{255, 80, 0, 255});
    std::vector<MenuFrame> arrowFrames(37);
    for (MenuFrame& frame : arrowFrames)
    {
        frame.places.emplace_back(arrowShape, 1);
        frame.stop = true;
    }
    const std::uint16_t arrow = kit.movie().sprite(arrowFrames);
    for (int i = 1; i <= 10; ++i)
        kit.place(arrow, "enemy_arrow" + std::to_string(i), 105, 505);

    kit.plain("objective_arrow", 105, 505, 16, 16, SwfColor{0, 200, 255, 255});
    // The on-screen mark: the far and near rings, the dot and the distance read-out are all inside
    // "objective_dot", drawn around its origin. The radar moves only the dot, to the objective's
    // projected point; the rings and the distance go with it. The rings are outlines, so the
    // objective itself stays visible inside them.
    {
        auto ring = [&](int size, int thickness, SwfColor colour)
        {
            MenuFrame frame;
            frame.places = {
                placeAt(kit.movie().solidRect(size, thickness, colour), 1, "", -size / 2, -size / 2),
                placeAt(kit.movie().solidRect(size, thickness, colour), 2, "", -size / 2,
                        size / 2 - thickness),
                placeAt(kit.movie().solidRect(thickness, size, colour), 3, "", -size / 2, -size / 2),
                placeAt(kit.movie().solidRect(thickness, size, colour), 4, "", size / 2 - thickness,
                        -size / 2)};
            return kit.movie().sprite({frame});
        };
        MenuFrame mark;
        mark.places = {placeAt(ring(64, 3, SwfColor{0, 120, 255, 255}), 1, "objective_far", 0, 0),
                       placeAt(ring(32, 3, SwfColor{0, 160, 255, 255}), 2, "objective_near", 0, 0),
                       placeAt(kit.movie().solidRect(8, 8, SwfColor{255, 255, 255, 255}), 3, "", -4, -4),
                       placeAt(kit.movie().editText(80, 20, "0 m"), 4, "txt_distance", -40, 36)};
        kit.clip("objective_dot", 512, 182, {mark});
    }
    kit.plain("objective_left", 0, 280, 24, 40, SwfColor{0, 200, 255, 255});
    kit.plain("objective_right", 1000, 280, 24, 40, SwfColor{0, 200, 255, 255});
    kit.text("txt_distance_left", 28, 290, 80, 20, "0 m");
    kit.text("txt_distance_right", 916, 290, 80, 20, "0 m");
}

} // namespace testsupport
