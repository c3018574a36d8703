#include "tools/movies/HudMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <string>

namespace testsupport
{

namespace
{

const char* const kSoundsWidget = "widgetSounds";
const char* const kAdvancedWidget = "widgetAdvanced";
const char* const kControlsWidget = "widgetControls";
const char* const kEditorWidget = "widgetCustomizecontrols";
const char* const kHelpWidget = "wigdetHelpscreen";

/// A switch row at `y`: the background that is its touch area (160 × 40 at x 600, with the button
/// frames), its on and off clips inside it and the caption field left of it. The background is the
/// switch's track: its frames keep to greys, so that only the knob's colour and side (green on the
/// right, red on the left) say whether the switch is on.
void addSwitch(HudMovieKit& kit, const std::string& on, const std::string& off, const std::string& background,
               const std::string& caption, int y, const char* widget)
{
    ButtonColors track;
    track.activated = SwfColor{128, 128, 128, 255};
    track.disabled = SwfColor{60, 60, 60, 255};
    track.pressed = SwfColor{170, 170, 170, 255};
    track.released = SwfColor{128, 128, 128, 255};
    kit.place(defineWidgetClip(kit.movie(), 160, 40, false, 4, track), background, 600, y, widget);
    kit.plain(on, 690, y + 5, 60, 30, SwfColor{0, 160, 0, 255}, widget);
    kit.plain(off, 610, y + 5, 60, 30, SwfColor{160, 0, 0, 255}, widget);
    kit.text(caption, 200, y, 380, 40, "", widget);
}

/// A slider: a 400 × 20 track from x = 300 at `y`, a 20 × 20 knob and a caption above the track.
/// The slider puts the knob's origin on the track's middle line, from its left end to its right
/// end, so the knob is drawn centred on its origin: it rides on the bar and stops on its ends.
void addSlider(HudMovieKit& kit, const std::string& knob, const std::string& caption, int y,
               const char* widget)
{
    kit.plain(knob + "_bg", 300, y, 400, 20, SwfColor{80, 80, 80, 255}, widget);
    kit.place(defineCentredWidgetClip(kit.movie(), 20, 20), knob, 300, y + 10, widget);
    kit.text(caption, 300, y - 30, 400, 28, "", widget);
}

/// A screen's title, centred across the screen (a 300 × 40 field at x 362 whose lines are centred).
void title(HudMovieKit& kit, const char* name, const char* widget)
{
    kit.place(kit.movie().labelText(300, 40, ""), name, 362, 40, widget);
}

} // namespace

// The back button every in-game sub-screen shares sits bottom left in "widgetIGM". The screens'
// rows run down from y = 100; sliders span x 300..700; switches stand at x 600..760.
void AddIgmOptionsClips(HudMovieKit& kit)
{
    kit.labelledButton("btn_igmback", "txt_back", 20, 540, 120, 40, "widgetIGM");

    // Each option screen stands on a panel of its own under its rows, clear of the back button,
    // so that its captions read over the level behind. The panel has no name: the menus hide every
    // named clip of the movie when a screen opens and show only the clips they know, so a named
    // panel would stay hidden; unnamed, it shows and hides with its screen's widget.
    const SwfColor panel{20, 24, 44, 225};
    for (const char* widget : {kSoundsWidget, kAdvancedWidget, kControlsWidget, kHelpWidget})
        kit.plain("", 140, 30, 744, 484, panel, widget);

    title(kit, "txt_title_sounds", kSoundsWidget);
    addSlider(kit, "btn_mastervol_slider", "txt_mastervol", 150, kSoundsWidget);
    addSlider(kit, "btn_sfxvol_slider", "txt_sfxvol", 230, kSoundsWidget);
    addSlider(kit, "btn_musicvol_slider", "txt_musicvol", 310, kSoundsWidget);
    addSlider(kit, "btn_voicevol_slider", "txt_voicevol", 390, kSoundsWidget);

    title(kit, "txt_title_advanced", kAdvancedWidget);
    addSwitch(kit, "mc_orientation_switchon", "mc_orientation_switchoff", "orientation_switch_bg",
              "txt_orientation", 100, kAdvancedWidget);
    addSwitch(kit, "mc_autolevel_switchon", "mc_autolevel_switchoff", "autolevel_switch_bg", "txt_autolevel",
              160, kAdvancedWidget);
    addSwitch(kit, "mc_aimassist_igm_switchon", "mc_aimassist_igm_switchoff", "aimassist_igm_switch_bg",
              "txt_aimassist_igm", 220, kAdvancedWidget);
    addSwitch(kit, "mc_killcam_igm_switchon", "mc_killcam_igm_switchoff", "killcam_igm_switch_bg",
              "txt_killcam_igm", 280, kAdvancedWidget);
    kit.text("txt_selectdifficulty_title_igm", 200, 360, 380, 40, "", kAdvancedWidget);
    kit.labelledButton("btn_difficulty_select", "txt_difficulty_select", 600, 360, 200, 40, kAdvancedWidget);

    title(kit, "txt_title_controls", kControlsWidget);
    // The screen also hides "txt_mainmenu_HUD": the mission-failed screen's label, found by name.
    addSwitch(kit, "mc_invert_switchon", "mc_invert_switchoff", "invert_switch_bg", "txt_invert", 100,
              kControlsWidget);
    addSwitch(kit, "mc_lefthanded_igm_switchon", "mc_lefthanded_igm_switchoff", "lefthanded_igm_switch_bg",
              "txt_lefthanded_igm", 160, kControlsWidget);
    addSwitch(kit, "mc_gyroscope_switchon", "mc_gyroscope_switchoff", "gyroscope_switch_bg", "txt_gyroscope",
              220, kControlsWidget);
    addSlider(kit, "btn_sensitivity_slider", "txt_sensitivity", 330, kControlsWidget);
    kit.labelledButton("btn_customcontrols", "txt_customcontrols", 600, 460, 200, 40, kControlsWidget);

    // The editor's own two buttons; the buttons it moves are the HUD's clips.
    kit.labelledButton("btn_controlsback", "txt_controlsback", 160, 20, 120, 40, kEditorWidget);
    kit.labelledButton("btn_controlsreset", "txt_reset", 300, 20, 120, 40, kEditorWidget);

    title(kit, "txt_helpscreen_title", kHelpWidget);
    kit.text("txt_helpscreen_smalltitle", 200, 100, 600, 40, "", kHelpWidget);
    // The paragraphs wrap over several lines: a gap between lines keeps them apart.
    kit.place(kit.movie().paragraphText(600, 300, 8), "txt_helpscreen_content", 200, 160, kHelpWidget);
    // The arrows show which way they turn the pages.
    kit.drawnLabelButton("btn_arrow_helpscreen_l", {"<"}, 60, 280, 60, 60, 14, 32, kHelpWidget);
    kit.drawnLabelButton("btn_arrow_helpscreen_r", {">"}, 900, 280, 60, 60, 14, 32, kHelpWidget);
    kit.plain("mc_lines", 200, 470, 600, 4, SwfColor{200, 200, 200, 255}, kHelpWidget);
    kit.plain("mc_eagle", 40, 40, 60, 60, SwfColor{200, 160, 0, 255}, kHelpWidget);
    kit.plain("mc_circle", 920, 40, 60, 60, SwfColor{0, 160, 200, 255}, kHelpWidget);
}

} // namespace testsupport
