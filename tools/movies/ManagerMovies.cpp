/*
 * Builds two SWF movies, one for the main menu and one for the in-game screens, and hands out the
 * name lists from which their clips are placed. Both come from one routine, which defines a few
 * shared characters in a MenuMovieBuilder, collects their placements in a single stopped root
 * frame and returns the builder's bytes. The lists drive that frame: a name added to one gets a
 * clip and shifts the depths of what follows it.
 */
#include "tools/movies/ManagerMovies.h"

#include "tools/movies/MenuMovieBuilder.h"

namespace testsupport
{

const std::vector<std::string>& mainMenuWidgetClips()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The order counts: buildManagerMovie gives depth 2 to the first name and depth 31 to the
    // thirtieth.
    static const std::vector<std::string> clips = {"widgetIntro",         "widgetMM",
                                                   "widgetOptions",       "widgetLevels",
                                                   "widgetMulti",         "widgetLogin",
                                                   "widgetOnline",        "widgetLocal",
                                                   "widgetCreate",        "widgetJoin",
                                                   "widgetLeaderboard",   "widgetSplash",
                                                   "widgetCustomgame",    "widgetCustomgameOnline",
                                                   "widgetControls",      "widgetSounds",
                                                   "widgetOnlinematches", "widgetInvite",
                                                   "widgetLanguages",     "widgetAdvanced",
                                                   "widgetMessage",       "widgetCredits",
                                                   "widgetConnecting",    "widgetLoggingin",
                                                   "widgetInfo",          "widgetDifficulty",
                                                   "widgetChangeNick",    "widgetIntro2",
                                                   "widgetMMfirst",       "widgetHelp"};
    return clips;
}

const std::vector<std::string>& hudWidgetClips()
{
    // These strings become instance names letter for letter, unusual spellings such as
    // "widetExplosiveammunition" included, so whatever looks a clip up must spell it the same way.
    // "widgetHUD" is also compared by name in buildManagerMovie, which gives it the green panel.
    static const std::vector<std::string> clips = {"widgetHUD",
                                                   "widgetIGM",
                                                   "widgetMeassagebox",
                                                   "widgetOptions",
                                                   "widgetRestart",
                                                   "widgetLobbydm",
                                                   "widgetControls",
                                                   "widgetCustomizecontrols",
                                                   "widgetSounds",
                                                   "widgetAdvanced",
                                                   "widgetShop",
                                                   "widgetShopinfo",
                                                   "widgetProtection",
                                                   "widgetSpecials",
                                                   "widgetAmmunition",
                                                   "widgetWeaponSelect",
                                                   "widgetFriendsigm",
                                                   "widgetButtonssp",
                                                   "widgetButtonsmp",
                                                   "widgetUnlocks",
                                                   "widgetUnlockspistols",
                                                   "widgetUnlocksshotguns",
                                                   "widgetUnlockssmgs",
                                                   "widgetUnlocksassaults",
                                                   "widgetUnlocksskills",
                                                   "widgetAmmocategory",
                                                   "widetExplosiveammunition",
                                                   "widgetSummary",
                                                   "wigdetHelpscreen",
                                                   "widgetExtendetmags"};
    return clips;
}

const std::vector<ManagerButtonClip>& hudButtonClips()
{
    // In list order these take depths 34 to 38, so a later button covers an earlier one where they
    // overlap.
    static const std::vector<ManagerButtonClip> clips = {{"btn_primary", 900, 500},
                                                         {"btn_slomo", 800, 300},
                                                         {"btn_crouch", 850, 400},
                                                         {"btn_sprint", 700, 450},
                                                         {"btn_melee", 950, 200}};
    return clips;
}

namespace
{

// Defines the widget sprite once and places it many times; each placement is an instance with its
// own playhead, so one widget can fade while another rests. Depths run from 1 without gaps:
// registration clip, widgets, text field, spinner, then the buttons and objective field if `hud`
// is set.
std::vector<std::uint8_t> buildManagerMovie(int width, int height, const char* registrationClip,
                                            const std::vector<std::string>& widgetClips, bool hud)
{
    MenuMovieBuilder movie(width, height);
    const std::uint16_t square = movie.solidRect(10, 10, SwfColor{0, 0, 255, 255});
    // The half is an integer: a movie 1025 pixels wide gets a 512-pixel panel.
    const std::uint16_t green = movie.solidRect(width / 2, height, SwfColor{0, 255, 0, 255});
    // One resting frame and three frames for each of the two labels make seven.
    const std::uint16_t widget =
        movie.sprite(MenuMovieBuilder::labelledClip({{square, 1, "mc_square"}}, {"fade_in", "fade_out"}, 3));
    const std::uint16_t hudWidget =
        movie.sprite(MenuMovieBuilder::labelledClip({{green, 1, "mc_panel"}}, {"fade_in", "fade_out"}, 3));
    const std::uint16_t registration =
        movie.sprite(MenuMovieBuilder::labelledClip({{square, 1}}, {"show", "hide"}, 2));
    // Five frames: a resting one, then four under "spin", the last of which jumps back to the
    // label. The clip stays on the first until something sends it to "spin".
    const std::uint16_t spinner =
        movie.sprite(MenuMovieBuilder::labelledClip({{square, 1}}, {"spin"}, 4, true));
    const std::uint16_t button = movie.sprite({MenuFrame{"", {{square, 1}}, {}, true}});
    const std::uint16_t field = movie.editText(200, 20, "Hello");

    MenuFrame frame;
    frame.stop = true;
    std::uint16_t depth = 1;
    frame.places.emplace_back(registration, depth++, registrationClip);
    for (const std::string& name : widgetClips)
        frame.places.emplace_back(hud && name == "widgetHUD" ? hudWidget : widget, depth++, name);
    frame.places.emplace_back(field, depth++, "txt_field");
    frame.places.emplace_back(spinner, depth++, "mc_spinner");
    if (hud)
    {
        for (const ManagerButtonClip& clip : hudButtonClips())
        {
            MenuPlace place(button, depth++, clip.name);
            // Multiplying before dividing matters, as 900 / 1024 alone would be 0. At 800 × 480,
            // btn_primary goes from (900, 500) to 900 * 800 / 1024 = 703 and 500 * 480 / 600 =
            // 400.
            place.x = clip.x * width / 1024;
            place.y = clip.y * height / 600;
            frame.places.push_back(place);
        }
        // The field can be defined this late because the builder writes definitions ahead of the
        // root frames whatever the order of calls. It takes the next depth, 39.
        frame.places.emplace_back(movie.editText(300, 20, "Reach the roof"), depth++, "txt_objective");
    }
    movie.rootFrame(frame);
    return movie.bytes();
}

} // namespace

std::vector<std::uint8_t> buildMainMenuMovie(int width, int height)
{
    return buildManagerMovie(width, height, "mc_logo", mainMenuWidgetClips(), false);
}

std::vector<std::uint8_t> buildHudMovie(int width, int height)
{
    return buildManagerMovie(width, height, "HUD_dummy", hudWidgetClips(), true);
}

} // namespace testsupport
