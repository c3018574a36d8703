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

/// The login form: the two fields (their backgrounds are the touch buttons, each with a lighter
/// selected form), their titles, the remember-me switch and its tick, the login and the two
/// portal buttons. Everything a player touches is drawn, so the form reads as one.
void addLogin(MainMenuMovie& movie)
{
    const SwfColor field{70, 70, 110, 255};
    const SwfColor selected{100, 100, 160, 255};
    movie.Widget("widgetLogin", 0, 0, 1024, 600, 3, SwfColor{40, 40, 70, 255});
    // A field hides its background while selected and shows the "_sel" box instead, so the text
    // stands apart from both, drawn over them: it stays on screen while the player types.
    movie.Button("username_login_bg", 300, 120, 400, 50, "", {}, 3, field);
    movie.Clip("username_login_bg_sel", 300, 120, 400, 50, {}, 3, false, {}, selected);
    // The typed text stands in the middle of its box, clear of the left edge.
    movie.InputText("txt_username_login", 310, 137, 380, 30);
    movie.Button("password_login_bg", 300, 200, 400, 50, "", {}, 3, field);
    movie.Clip("password_login_bg_sel", 300, 200, 400, 50, {}, 3, false, {}, selected);
    movie.InputText("txt_password_login", 310, 217, 380, 30);
    movie.Text("txt_username_login_title", 300, 90, 200, 25);
    movie.Text("txt_password_login_title", 300, 170, 200, 25);
    // The tick stands in its own box left of the label's button, clear of the label's first letter.
    movie.Button("remember_me_bg", 350, 280, 220, 50, "txt_remember_me");
    movie.Clip("remember_me_ok", 300, 285, 40, 40, {}, 3, false, {}, SwfColor{0, 160, 0, 255});
    movie.Button("btn_login", 600, 280, 150, 50, "txt_login");
    movie.Button("btn_forgotpass", 300, 360, 200, 50, "txt_forgotpass");
    movie.Button("btn_register", 600, 360, 200, 50, "txt_register");
}

/// The online hub: the five buttons on the right, the record's texts on the left, the fifteen
/// rank icons, the experience bar (frames 0 to 99) and the title.
void addOnlineMenu(MainMenuMovie& movie)
{
    movie.Widget("widgetOnline", 0, 0, 1024, 600, 3, SwfColor{30, 40, 60, 255});
    const char* buttons[][2] = {{"btn_leaderboard", "txt_leaderboard"},
                                {"btn_freefa", "txt_freefa"},
                                {"btn_teamdm", "txt_teamdm"},
                                {"btn_customgame", "txt_customgame"},
                                {"btn_friends", "txt_friends"}};
    for (int i = 0; i < 5; ++i)
        movie.Button(buttons[i][0], 700, 100 + 70 * i, 250, 50, buttons[i][1], {}, 3, buttonColor(movie));
    const char* texts[] = {"txt_player_name", "txt_level",        "txt_xp",           "txt_xp_data",
                           "txt_matches",     "txt_matches_data", "txt_kills",        "txt_kills_data",
                           "txt_deaths",      "txt_deaths_data",  "txt_kdratio",      "txt_kdratio_data",
                           "txt_rang",        "txt_position",     "txt_position_data"};
    for (int i = 0; i < 15; ++i)
        movie.Text(texts[i], 100 + 200 * (i % 2), 80 + 25 * (i / 2), 190, 22);
    for (int icon = 1; icon <= 15; ++icon)
        movie.Clip((icon < 10 ? "rang_icon_0" : "rang_icon_") + std::to_string(icon), 40, 80, 40, 40, {}, 3,
                   false, {}, kClear);
    movie.Clip("xp_fill", 100, 300, 400, 10, {"bar"}, 99, false, {}, kClear);
    movie.Text("txt_online_title", 300, 20, 424, 30);
}

/// The leaderboard: the title and its frame, the column headers, the table's 10 × 8 cells, the
/// row selectors and the board switch.
void addLeaderBoard(MainMenuMovie& movie)
{
    movie.Screen("widgetLeaderboard");
    movie.Text("txt_leaderboard_title", 300, 10, 400, 30);
    movie.Clip("title_leaderboard_title", 290, 5, 420, 40, {}, 3, false, {}, kClear);
    const char* headers[] = {"txt_title_pos",    "txt_title_name", "txt_title_level",   "txt_title_kills",
                             "txt_title_deaths", "txt_title_kd",   "txt_title_matches", "txt_title_xp"};
    for (int column = 0; column < 8; ++column)
        movie.Text(headers[column], 100 * column + 100, 50, 95, 20);
    for (int row = 1; row <= 10; ++row)
    {
        movie.Clip("mc_selection" + std::to_string(row), 90, 50 + 40 * row, 820, 36, {}, 3, false, {},
                   kClear);
        for (int column = 1; column <= 8; ++column)
            movie.Text("txt_tlb_r" + std::to_string(row) + "f" + std::to_string(column), 100 * column,
                       50 + 40 * row, 95, 30);
    }
    movie.Button("btn_mystats", 800, 520, 200, 60, "txt_mystats", {}, 3, buttonColor(movie));
}

} // namespace

void AddMainMenuOnlineClips(MainMenuMovie& movie)
{
    addLogin(movie);
    addOnlineMenu(movie);
    addLeaderBoard(movie);
}

} // namespace testsupport
