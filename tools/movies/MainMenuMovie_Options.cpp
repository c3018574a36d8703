#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <string>
#include <vector>

namespace testsupport
{

namespace
{

/// A screen's title field, 300 × 40 at (362, 40): its line centred across the field and standing
/// in its middle (a plain field without a text font).
void addTitle(MainMenuMovie& movie, const std::string& name)
{
    if (!movie.HasTextFont())
    {
        movie.Text(name, 362, 40, 300, 40);
        return;
    }
    const int top = movie.Builder().labelTop(40);
    movie.Place(movie.Builder().labelText(300, 40 - top, ""), name, 362, 40 + top);
}

/// The options hub: five buttons down the left with hit zones larger than the buttons, and the
/// title clip holding its text field.
void addOptionsHub(MainMenuMovie& movie)
{
    movie.Widget("widgetOptions", 0, 0, 1024, 600, 4, SwfColor{30, 30, 50, 255});
    // The title stands in the middle of its bar.
    const int titleTop = movie.HasTextFont() ? movie.Builder().labelTop(40) : 0;
    MenuPlace title(movie.HasTextFont() ? movie.Builder().labelText(300, 40 - titleTop, "")
                                        : movie.Builder().editText(300, 40, ""),
                    0, "txt_options_title");
    title.y = titleTop;
    movie.Clip("btn_lok_options_title", 362, 40, 300, 40, {}, 3, false, {title});
    // Zones 241 × 53 from (-21, -7) of their 200 × 40 buttons: the touch rectangle reaches 20 px
    // left and 6 px above the button and is centred on the zone.
    const struct
    {
        const char* button;
        const char* label;
        const char* zone;
        int y;
    } buttons[] = {
        {"btn_lok_mm_language", "txt_language", "language_hitzone", 120},
        {"btn_lok_mm_controls", "txt_controls", "controls_hitzone", 190},
        {"btn_lok_mm_sounds", "txt_sound", "sounds_hitzone", 260},
        {"btn_lok_mm_advanced", "txt_advanced", "advanced_hitzone", 330},
        {"btn_lok_mm_help", "txt_help", "help_hitzone", 400},
    };
    for (const auto& b : buttons)
        movie.Button(b.button, 100, b.y, 200, 40, b.label, {movie.Child(b.zone, -21, -7, 241, 53)});
}

/// A switch: its on and off clips, the background that is its touch area (with the button frames)
/// and the caption field, on one row at `y`.
void addSwitch(MainMenuMovie& movie, const std::string& stem, const std::string& caption, int y)
{
    movie.Button(stem + "_switch_bg", 600, y, 160, 40);
    movie.Clip(stem + "_switchon", 690, y + 5, 60, 30, {}, 3, false, {}, SwfColor{0, 160, 0, 255});
    movie.Clip(stem + "_switchoff", 610, y + 5, 60, 30, {}, 3, false, {}, SwfColor{160, 0, 0, 255});
    movie.Text(caption, 200, y, 380, 40);
}

/// A slider: a 400 × 20 track from x = 300 at `y`, a 20 × 20 knob and a caption above the track.
/// The slider puts the knob's origin on the track's middle line, from its left end to its right
/// end, so the knob is drawn centred on its origin: it rides on the bar and stops on its ends.
void addSlider(MainMenuMovie& movie, const std::string& stem, const std::string& caption, int y)
{
    movie.Clip(stem + "_bg", 300, y, 400, 20, {}, 3, false, {}, SwfColor{80, 80, 80, 255});
    const SwfColor knob{220, 220, 220, 255};
    if (!movie.Omitted(stem))
        movie.Place(
            defineCentredWidgetClip(movie.Builder(), 20, 20, ButtonColors{knob, knob, knob, knob, knob}),
            stem, 300, y + 10);
    movie.Text(caption, 300, y - 30, 400, 28);
}

void addControls(MainMenuMovie& movie)
{
    movie.Widget("widgetControls", 0, 0, 1024, 600, 3, SwfColor{30, 50, 30, 255});
    addTitle(movie, "txt_title_controls");
    addSwitch(movie, "MM_invert", "txt_MM_invert", 100);
    addSwitch(movie, "MM_gyroscope", "txt_MM_gyroscope", 160);
    addSwitch(movie, "MM_lefthanded", "txt_MM_lefthanded", 220);
    addSlider(movie, "btn_MM_sensitivity_slider", "txt_MM_sensitivity", 330);
}

void addSounds(MainMenuMovie& movie)
{
    movie.Widget("widgetSounds", 0, 0, 1024, 600, 3, SwfColor{50, 30, 30, 255});
    movie.Screen("");
    // The sound screen shows "widgetIGM", the pause panel's clip in the in-game movie; here it
    // only has to exist, and draws nothing.
    movie.Clip("widgetIGM", 0, 0, 10, 10, {}, 3, false, {}, SwfColor{0, 0, 0, 0});
    movie.Screen("widgetSounds");
    addTitle(movie, "txt_title_sounds");
    addSlider(movie, "btn_MM_mastervol_slider", "txt_MM_mastervol", 150);
    addSlider(movie, "btn_MM_sfxvol_slider", "txt_MM_sfxvol", 230);
    addSlider(movie, "btn_MM_musicvol_slider", "txt_MM_musicvol", 310);
    addSlider(movie, "btn_MM_voicevol_slider", "txt_MM_voicevol", 390);
    // The music player's button carries no text field: the game's movie draws its label, English
    // over French (one movie serves every language).
    std::vector<MenuPlace> label;
    if (const std::uint16_t text = movie.Builder().textShape({"Music player", "Lecteur audio"}, 180, 16))
        label.push_back(placeAt(text, 0, "", 0, 7));
    movie.Button("mm_media_player_btn", 824, 530, 180, 50, "", label);
}

void addAdvanced(MainMenuMovie& movie)
{
    movie.Widget("widgetAdvanced", 0, 0, 1024, 600, 3, SwfColor{50, 50, 30, 255});
    addTitle(movie, "txt_title_advanced");
    addSwitch(movie, "MM_orientation", "txt_MM_orientation", 100);
    addSwitch(movie, "MM_autolevel", "txt_MM_autolevel", 160);
    addSwitch(movie, "MM_assist_advanced", "txt_MM_aimassist_advanced", 220);
}

} // namespace

void AddMainMenuOptionsClips(MainMenuMovie& movie)
{
    addOptionsHub(movie);
    addControls(movie);
    addSounds(movie);
    addAdvanced(movie);
}

} // namespace testsupport
