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

/// The online server list: a six-row table of 50-pixel rows from y 110 (four cells and a highlight
/// per row, the touch area over all of them), the column titles, page arrows, join and refresh.
/// The boxes are transparent so that the area never covers the hubs that pixel tests read.
void addServerList(MainMenuMovie& movie)
{
    movie.Widget("widgetOnlinematches", 0, 0, 1024, 600, 3, SwfColor{30, 50, 60, 255});
    movie.Button("btn_online_join1", 800, 540, 160, 40, "txt_join2", {}, 3, buttonColor(movie));
    movie.Button("btn_online_refresh", 300, 540, 160, 40, "txt_refresh2", {}, 3, buttonColor(movie));
    movie.Button("btn_arrow_online_left", 20, 280, 40, 40, "", {}, 3, buttonColor(movie));
    movie.Button("btn_arrow_online_right", 964, 280, 40, 40, "", {}, 3, buttonColor(movie));
    movie.Clip("mc_tonline", 100, 100, 800, 320, {}, 3, false, {}, kClear);
    for (int row = 1; row <= 6; ++row)
    {
        const int y = 60 + row * 50;
        movie.Clip("mc_tonline_selection" + std::to_string(row), 100, y, 800, 40, {}, 3, false, {}, kClear);
        for (int column = 1; column <= 4; ++column)
            movie.Text("txt_tonline_r" + std::to_string(row) + "f" + std::to_string(column),
                       100 + (column - 1) * 200, y, 200, 40);
    }
    // Each column's title over its column.
    const char* const titles[] = {"txt_title_host_online", "txt_title_map_online", "txt_title_players_online",
                                  "txt_title_type_online"};
    for (int column = 0; column < 4; ++column)
        movie.Text(titles[column], 100 + column * 200, 70, 200, 30);
    movie.Text("txt_pages_online", 400, 480, 224, 30);
}

} // namespace

void AddMainMenuServerListClips(MainMenuMovie& movie)
{
    addServerList(movie);
}

} // namespace testsupport
