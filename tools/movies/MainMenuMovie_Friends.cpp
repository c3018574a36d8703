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

/// The join-friends screen: six friend rows of 50 pixels from y 110, each a touch button over the
/// row with the name field, the highlight and the in-game and not-in-game icons (both at the row's
/// right end); join, the page arrows, the page label and the title. The back button is the main
/// menu's shared "btn_back". The boxes are transparent so that the area never covers the hubs that
/// pixel tests read.
void addJoinFriends(MainMenuMovie& movie)
{
    movie.Widget("widgetInvite", 0, 0, 1024, 600, 3, SwfColor{30, 60, 50, 255});
    for (int row = 1; row <= 6; ++row)
    {
        const std::string n = std::to_string(row);
        const int y = 60 + row * 50;
        movie.Clip("mc_tfriends_selection" + n, 100, y, 800, 40, {}, 3, false, {}, kClear);
        movie.Button("btn_tfriends_selection" + n, 100, y, 800, 40, "", {}, 3, kClear);
        movie.Text("txt_tfriends_r" + n + "f1", 110, y, 600, 40);
        movie.Clip("mc_tfriends_ok" + n, 850, y + 5, 30, 30, {}, 3, false, {}, kClear);
        movie.Clip("mc_tfriends_no" + n, 850, y + 5, 30, 30, {}, 3, false, {}, kClear);
    }
    movie.Button("btn_join_friends", 800, 540, 160, 40, "txt_join3", {}, 3, buttonColor(movie));
    movie.Button("btn_arrow_join_left", 30, 250, 40, 40, "", {}, 3, buttonColor(movie));
    movie.Button("btn_arrow_join_right", 954, 250, 40, 40, "", {}, 3, buttonColor(movie));
    movie.Text("txt_pages_fiends", 400, 480, 224, 30);
    movie.Text("txt_title_invite", 300, 60, 424, 30);
}

} // namespace

void AddMainMenuFriendsClips(MainMenuMovie& movie)
{
    addJoinFriends(movie);
}

} // namespace testsupport
