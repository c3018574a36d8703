#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <string>

namespace testsupport
{

namespace
{

/// A switch of the advanced create-game options: background (the touch area, 160 × 40 at x 600),
/// on and off clips and the caption beside it.
void addSwitch(MainMenuMovie& movie, const std::string& stem, const std::string& caption, int y)
{
    movie.Button(stem + "_switch_bg", 600, y, 160, 40);
    movie.Clip(stem + "_switchon", 690, y + 5, 60, 30, {}, 3, false, {}, SwfColor{0, 160, 0, 255});
    movie.Clip(stem + "_switchoff", 610, y + 5, 60, 30, {}, 3, false, {}, SwfColor{160, 0, 0, 255});
    movie.Text(caption, 200, y, 380, 40);
}

/// A screen title: the bar clip `bar` of 400 × 40 at (300, 10), and the text field `field` placed
/// over it with its line in the middle of the bar.
void addTitle(MainMenuMovie& movie, const std::string& bar, const std::string& field)
{
    movie.Clip(bar, 300, 10, 400, 40);
    const int top = movie.HasTextFont() ? movie.Builder().labelTop(40) : 0;
    if (movie.HasTextFont())
        movie.Place(movie.Builder().labelText(400, 40 - top, ""), field, 300, 10 + top);
    else
        movie.Text(field, 300, 10, 400, 40);
}

void addCreate(MainMenuMovie& movie)
{
    movie.Widget("widgetCreate", 0, 0, 1024, 600, 3, SwfColor{30, 40, 50, 255});
    movie.Button("btn_advanced_local", 300, 540, 160, 40, "txt_advanced_local");
    movie.Button("btn_create_local2", 800, 540, 160, 40, "txt_create_local2");
    // Clear of the points the main hub's pixel test reads: movie (160..176, 122..131),
    // (160..176, 403..413) and (912..928, 234..244).
    // The map strip: four 200 × 120 items resting on the spot at (412, 200); the strip lays them
    // out 20 pixels apart. The arrows sit beside the spot.
    // In the game's movie each item is a map card centred on its clip's position, as the strip lays
    // its items out by their centres: a picture (sky over ground) in the middle of a grey card.
    const char* const items[] = {"btn_level03mp", "btn_level01mp", "btn_level02mp", "btn_level04mp"};
    const SwfColor skies[] = {
        {90, 120, 200, 255}, {120, 160, 230, 255}, {200, 140, 90, 255}, {70, 90, 140, 255}};
    for (int i = 0; i < 4; ++i)
    {
        if (!movie.HasTextFont())
        {
            movie.Button(items[i], 412, 200, 200, 120);
            continue;
        }
        MenuMovieBuilder& builder = movie.Builder();
        MenuFrame picture;
        picture.places = {placeAt(builder.solidRect(184, 52, skies[i]), 1, "", 0, 0),
                          placeAt(builder.solidRect(184, 52, SwfColor{110, 90, 60, 255}), 2, "", 0, 52)};
        picture.stop = true;
        const std::uint16_t card = defineCentredWidgetClip(
            builder, 200, 120, ButtonColors(), {placeAt(builder.sprite({picture}), 0, "", -92, -52)});
        movie.Place(card, items[i], 512, 260);
    }
    // The arrows show which way they step the strip.
    movie.Button("btn_arrow_left", 40, 330, 60, 60, "", movie.Face({"<"}, 60, 32, 14));
    movie.Button("btn_arrow_right", 940, 330, 60, 60, "", movie.Face({">"}, 60, 32, 14));
    movie.Button("btn_gametype", 382, 400, 260, 50, "txt_mode_create");
    movie.Clip("btn_gametype2", 382, 460, 260, 40);
    movie.Text("txt_mode_create2", 382, 460, 260, 40);
    // The game type's icon beside the selector: the screen shows the one of the chosen type. It
    // is a picture, not a control (the selector changes the type): one figure for free-for-all,
    // two for a team match.
    movie.Clip("freefa", 660, 400, 40, 40, {}, 3, false, movie.Face({"o", "Y"}, 40, 14, 4));
    movie.Clip("teamdm", 660, 400, 40, 40, {}, 3, false, movie.Face({"oo", "YY"}, 40, 14, 4));
    addTitle(movie, "title_localcreate", "txt_local");
    movie.Text("txt_mapname", 412, 340, 200, 30);
    movie.Text("txt_select_map", 412, 160, 200, 30);
}

void addAdvanced(MainMenuMovie& movie)
{
    movie.Widget("widgetCustomgame", 0, 0, 1024, 600, 3, SwfColor{50, 40, 30, 255});
    movie.Text("txt_custom_game", 300, 10, 400, 40);
    movie.Button("btn_timelimit", 600, 100, 200, 40, "txt_tl");
    movie.Button("btn_scorelimit", 600, 160, 200, 40, "txt_sl");
    movie.Button("btn_players", 600, 220, 200, 40, "txt_pl");
    addSwitch(movie, "MM_friendlyfire", "txt_MM_friendlyfire", 300);
    addSwitch(movie, "MM_aimassist", "txt_MM_aimassist", 360);
}

void addJoin(MainMenuMovie& movie)
{
    movie.Widget("widgetJoin", 0, 0, 1024, 600, 3, SwfColor{40, 50, 30, 255});
    movie.Button("btn_arrow_join_l", 20, 280, 40, 40);
    movie.Button("btn_arrow_join_r", 964, 280, 40, 40);
    movie.Button("btn_refresh", 300, 540, 160, 40, "txt_refresh");
    movie.Button("btn_join", 800, 540, 160, 40, "txt_join4");
    // The table: six rows of 40 pixels from y 110 at x 200..900, four cells each, a highlight per row and the
    // touch area over all rows. The highlight is blue, so that the chosen row stands out from the grey
    // table under it; the row's text stays on top of it.
    movie.Clip("mc_tjoin", 200, 100, 700, 300);
    for (int row = 1; row <= 6; ++row)
    {
        const int y = 60 + row * 50;
        movie.Clip("mc_tjoin_selection" + std::to_string(row), 200, y, 700, 40, {}, 3, false, {},
                   kJoinSelectionColor);
        for (int column = 1; column <= 4; ++column)
            movie.Text("txt_tjoin_r" + std::to_string(row) + "f" + std::to_string(column),
                       200 + (column - 1) * 175, y, 175, 40);
    }
    // Each column's title over its column; the screen's title on its bar.
    const char* const titles[] = {"txt_title_host", "txt_title_map", "txt_title_players", "txt_title_type"};
    for (int column = 0; column < 4; ++column)
        movie.Text(titles[column], 200 + column * 175, 70, 175, 30);
    addTitle(movie, "title_localjoin", "txt_jointitle");
    movie.Text("txt_pages", 400, 480, 224, 30);
    // The searching animation, lighter than the table it turns over.
    movie.Clip("loading_animation_join", 480, 250, 64, 64, {"play"}, 4, true, {},
               SwfColor{160, 160, 200, 255});
}

} // namespace

void AddMainMenuCreateJoinClips(MainMenuMovie& movie)
{
    addCreate(movie);
    addAdvanced(movie);
    addJoin(movie);
    // The Bluetooth join's waiting text.
    movie.Screen("widgetLoggingin");
    movie.Text("txt_loggingin", 300, 280, 424, 40);
}

} // namespace testsupport
