#include "tools/movies/HudMovie.h"

#include <string>
#include <vector>

namespace testsupport
{

// The interrogation's clips: eight word fields in two columns of four (each with its "_ok"
// companion), the two answer ticks, the word hint, the counter, the background and the time bar
// of 121 stopped frames with its icon.
void AddHudWordsClips(HudMovieKit& kit)
{
    for (int i = 1; i <= 8; ++i)
    {
        const int x = i <= 4 ? 140 : kit.width() - 140;
        const int y = 138 + 110 * ((i - 1) % 4);
        const std::string name = "txt_minigame" + std::to_string(i);
        kit.text(name, x - 80, y - 20, 160, 40, "");
        kit.text(name + "_ok", x - 80, y - 20, 160, 40, "");
    }
    kit.labelled("tick_yes", 0, 0, 30, 30, {"start"}, 4);
    kit.labelled("tick_no", 0, 0, 30, 30, {"start"}, 4);
    kit.plain("hint_text", 0, 0, 40, 20);
    kit.plain("txt_bg", 0, 0, 1024, 600, SwfColor{0, 0, 0, 128});
    kit.text("txt_counter", 800, 60, 120, 40, "");
    kit.plain("time_left_icon", 480, 20, 30, 30);

    const std::uint16_t bar = kit.movie().solidRect(200, 20, SwfColor{255, 255, 255, 255});
    std::vector<MenuFrame> frames(121);
    for (MenuFrame& frame : frames)
    {
        frame.places.emplace_back(bar, 1);
        frame.stop = true;
    }
    kit.clip("time_left", 412, 20, frames);
}

} // namespace testsupport
