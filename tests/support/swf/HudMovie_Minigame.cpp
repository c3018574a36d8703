#include "tests/support/swf/HudMovie.h"

#include <string>
#include <vector>

namespace testsupport
{

// The minigame clips: the two quick-tap pump buttons with their success animations, the line
// arrows and their success clips, the valve's two clips and the badge's success clip (each an
// animation of five frames that stops on its last), the badge with its fill of 21 stopped frames,
// and the crane's hook button.
void AddHudMinigameClips(HudMovieKit& kit)
{
    kit.button("qte_pump1", 50, 300, 80, 80);
    kit.button("qte_pump2", 974, 300, 80, 80);
    kit.labelled("qte_success1", 50, 300, 80, 80, {"activated"}, 4);
    kit.labelled("qte_success2", 974, 300, 80, 80, {"activated"}, 4);

    const std::uint16_t animationShape = kit.movie().solidRect(100, 100, SwfColor{180, 180, 180, 255});
    std::vector<MenuFrame> animation(5);
    animation[0].places.emplace_back(animationShape, 1);
    animation.back().stop = true;
    for (const char* name :
         {"minigame_right1", "minigame_right2", "minigame_right3", "success_right", "minigame_up1",
          "minigame_up2", "minigame_up3", "success_up", "minigame_left1", "success_left", "minigame_crouch",
          "success_crouch", "valve_idle", "valve_success", "qte_success"})
        kit.clip(name, 400, 250, animation);

    const std::uint16_t fillShape = kit.movie().solidRect(100, 100, SwfColor{255, 200, 0, 255});
    std::vector<MenuFrame> fillFrames(21);
    for (MenuFrame& frame : fillFrames)
    {
        frame.places.emplace_back(fillShape, 1);
        frame.stop = true;
    }
    kit.clip("qte_fill", 462, 250, fillFrames);
    kit.button("btn_crane_hook", 900, 400, 80, 80);
}

} // namespace testsupport
