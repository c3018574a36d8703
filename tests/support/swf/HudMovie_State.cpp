#include "tests/support/swf/HudMovie.h"

namespace testsupport
{

// The HUD state's own controls. The fire, sprint and melee buttons stand where the layout tests
// of the manager expect them; the skip button's clip is smaller than the touch square the HUD
// gives it, so a touch beside the clip tells the two apart.
void AddHudStateClips(HudMovieKit& kit)
{
    kit.plain("btn_joystick_bg", 60, 460, 90, 90, SwfColor{90, 90, 90, 255});
    kit.plain("btn_joystick_stick", 85, 485, 40, 40, SwfColor{150, 150, 150, 255});
    kit.plain("hint_pad", 60, 420, 90, 30);
    kit.plain("hint_arrows1", 60, 560, 90, 20);
    kit.button("btn_primary", 900, 500, 80, 80);
    kit.plain("hint_primary", 900, 470, 80, 20);
    kit.button("btn_igm", 970, 10, 44, 44);
    kit.button("btn_zoomin", 720, 240, 60, 60);
    kit.button("btn_zoomout", 720, 240, 60, 60);
    kit.button("btn_skip", 970, 546, 40, 40);
    kit.button("btn_sprint", 700, 450, 60, 60);
    kit.plain("sprint_border", 696, 446, 68, 68, SwfColor{255, 255, 0, 255});
    kit.button("btn_melee", 950, 200, 60, 60);
    kit.plain("scope", 412, 200, 200, 200, SwfColor{0, 0, 0, 255});
    kit.text("txt_fps_igm", 10, 10, 200, 40, "debug");
}

} // namespace testsupport
