#include "tools/movies/HudMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <algorithm>
#include <string>

namespace testsupport
{

namespace
{
/// The top of the pause screen's main-menu button, below the side bar's column.
constexpr int kMainMenuY = 440;

/// A 180 × 60 button with its label inside it.
void labelledButton(HudMovieKit& kit, const std::string& name, const std::string& label, int x, int y,
                    const std::string& widget)
{
    kit.labelledButton(name, label, x, y, 180, 60, widget);
}

/// One of the buttons of the pause column: a 200 × 50 button at x 40 with its label inside it, in
/// `widget`. The game finds a clip by its name alone, so a name another area placed already is not
/// placed again.
void sharedButton(HudMovieKit& kit, const std::string& name, const std::string& label, int y,
                  const std::string& widget = "widgetIGM")
{
    if (!kit.placed(name))
        kit.labelledButton(name, label, 40, y, 200, 50, widget);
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
    // The column is the side bar that the pause menu and every shop screen share: resume, (the
    // multiplayer armory), options, shop, then restart (or invite friends in multiplayer). Restart
    // belongs to the single-player buttons' widget, which the pause menu and the single-player
    // shop show, so that it goes with those screens and stays off the dialog and the summary that
    // show the panel without them.
    sharedButton(kit, "btn_resume", "txt_resume", 60);
    sharedButton(kit, "btn_options", "txt_options", 180);
    // The shop button: the shop hub disables it (the player is in the shop already) while the
    // other shop screens leave it normal, to go back to the hub; its disabled look is the look its
    // normal state settles on, so that it reads the same on every shop page.
    if (!kit.placed("btn_shop"))
    {
        ButtonColors shopColors;
        shopColors.disabled = shopColors.activated;
        kit.place(defineLabelledButtonClip(kit.movie(), 200, 50, "txt_shop", 4, shopColors), "btn_shop", 40,
                  240, igm);
    }
    sharedButton(kit, "btn_restart", "txt_restart", 300, "widgetButtonssp");
    // Leaving for the main menu is the pause screen's own button, not the side bar's (the shop
    // hides it): it stands apart below the column, so the column reads the same on every screen.
    sharedButton(kit, "btn_maimmenu_igm", "txt_mainmenu_igm", kMainMenuY);
    // The pause menu also writes the main-menu text into "txt_mainmenu_IGM" and shows it with the
    // panel: a field laid exactly over the button's own label (same size, font, alignment and
    // place), so the two draw one text.
    const int labelTop = kit.movie().textFontId() != 0 ? kit.movie().labelTop(50) : (50 - 26) / 2;
    const int labelHeight = std::min(26, 50 - labelTop);
    kit.place(kit.movie().labelText(184, labelHeight, ""), "txt_mainmenu_IGM", 48, kMainMenuY + labelTop,
              igm);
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
    // The buttons stand inside the box along its bottom, below the message; the game centres the
    // message on the whole box, which leaves it room above them for a few lines.
    kit.plain("confirm_message_background", 212, 100, 600, 320, SwfColor{20, 20, 20, 255}, box);
    kit.text("txt_message", 262, 120, 500, 200, "", box);
    kit.labelledButton("btn_yes", "txt_yes", 292, 340, 120, 60, box);
    kit.labelledButton("btn_ok_igm", "txt_ok_igm", 452, 340, 120, 60, box);
    kit.labelledButton("btn_no", "txt_no", 612, 340, 120, 60, box);
}

} // namespace testsupport
