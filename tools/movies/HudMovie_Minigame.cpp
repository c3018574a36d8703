#include "tools/movies/HudMovie.h"

#include <string>
#include <vector>

namespace testsupport
{

// The minigame clips: the two quick-tap pump buttons with their success animations, the line
// arrows and their success clips, the valve's two clips (blue idle, green success) and the badge's
// success clip (each an animation of five frames that stops on its last), the badge with its fill
// of 21 stopped frames, and the crane's hook button.
void AddHudMinigameClips(HudMovieKit& kit)
{
    kit.button("qte_pump1", 50, 300, 80, 80);
    kit.button("qte_pump2", 974, 300, 80, 80);
    kit.labelled("qte_success1", 50, 300, 80, 80, {"activated"}, 4);
    kit.labelled("qte_success2", 974, 300, 80, 80, {"activated"}, 4);

    // Five frames from the shape, stopping on the last.
    const auto animation = [&kit](SwfColor color)
    {
        std::vector<MenuFrame> frames(5);
        frames[0].places.emplace_back(kit.movie().solidRect(100, 100, color), 1);
        frames.back().stop = true;
        return frames;
    };
    const std::vector<MenuFrame> grey = animation(SwfColor{180, 180, 180, 255});
    for (const char* name : {"minigame_right1", "minigame_right2", "minigame_right3", "success_right",
                             "minigame_up1", "minigame_up2", "minigame_up3", "success_up", "minigame_left1",
                             "success_left", "minigame_crouch", "success_crouch", "qte_success"})
        kit.clip(name, 400, 250, grey);
    // The valve is blue while it waits and green once turned.
    kit.clip("valve_idle", 400, 250, animation(SwfColor{0, 0, 255, 255}));
    kit.clip("valve_success", 400, 250, animation(SwfColor{0, 255, 0, 255}));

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
