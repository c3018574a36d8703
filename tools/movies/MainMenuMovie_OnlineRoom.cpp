#include "tools/movies/MainMenuMovie.h"

#include <string>

namespace testsupport
{

namespace
{

const SwfColor kClear{0, 0, 0, 0};

/// A button's box: drawn in the game's movie, where each screen's clips show only with their
/// screen; clear in the plain movie, so that the area never covers the hubs that pixel tests read.
SwfColor buttonColor(const MainMenuMovie& movie)
{
    return movie.HasTextFont() ? SwfColor{128, 128, 128, 255} : kClear;
}

/// The online custom game: the map strip of five 200 × 120 items resting on the spot at (412, 100)
/// with its arrows beside it, six 340-pixel selectors in two columns from y 280 (wide enough for the
/// longest choice, "Aide à la visée désactivée", on one line), and next, reset, create and join
/// along the bottom (reset and create wide enough for "Réinitialiser" and "Créer une partie"). Transparent,
/// so that the area never covers the hubs that pixel tests read.
void addCustomGame(MainMenuMovie& movie)
{
    movie.Widget("widgetCustomgameOnline", 0, 0, 1024, 600, 3, SwfColor{40, 30, 60, 255});
    for (const char* item : {"btn_level05mp_online", "btn_level03mp_online", "btn_level01mp_online",
                             "btn_level02mp_online", "btn_level04mp_online"})
        movie.Button(item, 412, 100, 200, 120, "", {}, 3, kClear);
    movie.Button("btn_arrow_left_online", 40, 130, 60, 60, "", {}, 3, buttonColor(movie));
    movie.Button("btn_arrow_right_online", 924, 130, 60, 60, "", {}, 3, buttonColor(movie));
    movie.Text("txt_select_map_online", 412, 60, 200, 30);
    movie.Text("txt_mapname_online", 412, 225, 200, 30);
    const struct
    {
        const char* button;
        const char* label;
        int x, y;
    } selectors[] = {
        {"btn_gametype_online", "txt_mode_online", 40, 280}, {"btn_timelimit_online", "txt_tlo", 40, 340},
        {"btn_scorelimit_online", "txt_slo", 40, 400},       {"btn_players_online", "txt_plo", 600, 280},
        {"btn_aimassist_online", "txt_aa", 600, 340},        {"btn_friendsonly_online", "txt_fo", 600, 400},
    };
    for (const auto& s : selectors)
        movie.Button(s.button, s.x, s.y, 340, 40, s.label, {}, 3, buttonColor(movie));
    movie.Clip("freefa_online", 380, 280, 40, 40, {}, 3, false, {}, kClear);
    movie.Clip("teamdm_online", 430, 280, 40, 40, {}, 3, false, {}, kClear);
    movie.Text("txt_unranked", 600, 450, 300, 30);
    movie.Button("btn_next", 160, 540, 120, 40, "txt_next", {}, 3, buttonColor(movie));
    movie.Button("btn_reset_online", 300, 540, 220, 40, "txt_reset_online", {}, 3, buttonColor(movie));
    movie.Button("btn_online_create", 560, 540, 220, 40, "txt_create_local", {}, 3, buttonColor(movie));
    movie.Text("txt_online_create", 560, 500, 220, 30);
    movie.Button("btn_online_join", 800, 540, 160, 40, "txt_join", {}, 3, buttonColor(movie));
}

/// The connecting screen: its widget and the waiting text.
void addConnecting(MainMenuMovie& movie)
{
    movie.Widget("widgetConnecting", 0, 0, 1024, 600, 3, SwfColor{20, 30, 40, 255});
    movie.Text("txt_ConnectingToServer", 300, 280, 424, 40);
}

} // namespace

void AddMainMenuOnlineRoomClips(MainMenuMovie& movie)
{
    addCustomGame(movie);
    addConnecting(movie);
}

} // namespace testsupport
