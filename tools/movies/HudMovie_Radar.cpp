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
    kit.plain("objective_far", 480, 150, 64, 64, SwfColor{0, 120, 255, 255});
    kit.plain("objective_near", 496, 166, 32, 32, SwfColor{0, 160, 255, 255});
    kit.plain("objective_dot", 508, 178, 8, 8, SwfColor{255, 255, 255, 255});
    kit.plain("objective_left", 0, 280, 24, 40, SwfColor{0, 200, 255, 255});
    kit.plain("objective_right", 1000, 280, 24, 40, SwfColor{0, 200, 255, 255});
    kit.text("txt_distance", 480, 220, 80, 20, "0 m");
    kit.text("txt_distance_left", 28, 290, 80, 20, "0 m");
    kit.text("txt_distance_right", 916, 290, 80, 20, "0 m");
}

} // namespace testsupport
