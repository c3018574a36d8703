#include "tools/movies/HudMovie.h"

#include <algorithm>
#include <string>

namespace testsupport
{

namespace
{
/// A 180 × 60 button with its label inside it.
void labelledButton(HudMovieKit& kit, const std::string& name, const std::string& label, int x, int y,
                    const std::string& widget)
{
    kit.labelledButton(name, label, x, y, 180, 60, widget);
}

/// One of the buttons that the single-player and the multiplayer pause menus share: a 200 × 50
/// button in the left column with its label inside it. The game finds a clip by its name alone, so
/// a name another area placed already is not placed again.
void sharedButton(HudMovieKit& kit, const std::string& name, const std::string& label, int y)
{
    if (!kit.placed(name))
        kit.labelledButton(name, label, 40, y, 200, 50, "widgetIGM");
}
} // namespace

// The single-player pause panel ("widgetIGM") with its button column and objective, the in-game
// options hub ("widgetOptions") and the restart menu ("widgetRestart"). The panel's back button
// "btn_igmback", which every sub-screen shares, comes with the option screens' clips.
void AddHudPauseClips(HudMovieKit& kit)
{
    const std::string igm = "widgetIGM";
    if (!kit.placed("mc_objectivesbg"))
        kit.plain("mc_objectivesbg", 300, 60, 600, 400, SwfColor{0, 0, 60, 200}, igm);
    kit.text("txt_title_objective", 320, 80, 400, 30, "", igm);
    // The objective is written into the HUD's quick-hint field "txt_objective", which lies over
    // this panel below its title.
    sharedButton(kit, "btn_resume", "txt_resume", 60);
    sharedButton(kit, "btn_options", "txt_options", 180);
    sharedButton(kit, "btn_shop", "txt_shop", 240);
    sharedButton(kit, "btn_maimmenu_igm", "txt_mainmenu_igm", 300);
    sharedButton(kit, "btn_restart", "txt_restart", 360);
    // The pause menu also writes the main-menu text into "txt_mainmenu_IGM" and shows it with the
    // panel: a field laid exactly over the button's own label (same size, font, alignment and
    // place), so the two draw one text.
    const int labelTop = kit.movie().textFontId() != 0 ? kit.movie().labelTop(50) : (50 - 26) / 2;
    const int labelHeight = std::min(26, 50 - labelTop);
    kit.place(kit.movie().labelText(184, labelHeight, ""), "txt_mainmenu_IGM", 48, 300 + labelTop, igm);
    // Clips the pause screens show or hide without touching them (drawing nothing); the multiplayer
    // menu registers "btn_armory" and "btn_score" as its buttons.
    int x = 0;
    for (const char* name : {"btn_armory", "btn_score", "btn_maimmenu", "btn_mainmenu", "btn_objective"})
    {
        if (!kit.placed(name))
            kit.plain(name, x, 0, 20, 20, SwfColor{0, 0, 0, 0}, igm);
        x += 25;
    }

    const std::string options = "widgetOptions";
    labelledButton(kit, "btn_controls", "txt_controls_igm", 40, 260, options);
    labelledButton(kit, "btn_advanced", "txt_advanced", 280, 260, options);
    labelledButton(kit, "btn_sounds", "txt_sounds", 520, 260, options);
    labelledButton(kit, "btn_help_igm", "txt_help_igm", 760, 260, options);

    const std::string restart = "widgetRestart";
    kit.labelledButton("btn_rescheck", "txt_rescheck", 170, 260, 320, 60, restart);
    kit.labelledButton("btn_reslevel", "txt_reslevel", 530, 260, 320, 60, restart);
}

// The confirmation dialog's box ("widgetMeassagebox"): the background, the message field and the
// yes, no and OK buttons. The mission-failed labels that the quit question hides are the labels of
// that screen's buttons.
void AddHudDialogClips(HudMovieKit& kit)
{
    const std::string box = "widgetMeassagebox";
    kit.plain("confirm_message_background", 212, 100, 600, 300, SwfColor{20, 20, 20, 255}, box);
    kit.text("txt_message", 262, 120, 500, 200, "", box);
    kit.labelledButton("btn_yes", "txt_yes", 292, 420, 120, 60, box);
    kit.labelledButton("btn_ok_igm", "txt_ok_igm", 452, 420, 120, 60, box);
    kit.labelledButton("btn_no", "txt_no", 612, 420, 120, 60, box);
}

} // namespace testsupport
