#include "tools/movies/HudMovie.h"

#include <string>

namespace testsupport
{

namespace
{
constexpr const char* kFriends = "widgetFriendsigm";
} // namespace

// The invite-friends screen in "widgetFriendsigm": six friend rows of 50 pixels from y 110, each a
// touch button over the row with the name field, the highlight and the three status icons (all at
// the row's right end); invite with its label inside it, the page arrows either side of the rows, the two
// page labels, the title and the back button's label field. The back button itself is the in-game
// sub-screens' "btn_igmback".
void AddHudFriendsClips(HudMovieKit& kit)
{
    kit.plain("mc_tigmfriends", 300, 100, 500, 320, SwfColor{20, 40, 20, 180}, kFriends);
    for (int row = 1; row <= 6; ++row)
    {
        const std::string n = std::to_string(row);
        const int y = 60 + row * 50;
        kit.plain("mc_tigmfriends_sel" + n, 300, y, 500, 40, SwfColor{80, 80, 0, 150}, kFriends);
        kit.button("btn_tigmfriends_sel" + n, 300, y, 500, 40, kFriends);
        kit.text("txt_tigmfriends_r" + n + "f1", 310, y, 400, 40, "", kFriends);
        kit.plain("mc_tigmfriends_ok" + n, 760, y + 5, 30, 30, SwfColor{0, 200, 0, 255}, kFriends);
        kit.plain("mc_tigmfriends_no" + n, 760, y + 5, 30, 30, SwfColor{200, 0, 0, 255}, kFriends);
        kit.plain("mc_tigmfriends_un" + n, 760, y + 5, 30, 30, SwfColor{200, 200, 0, 255}, kFriends);
    }
    kit.labelledButton("btn_igm_invite", "txt_igm_invite", 850, 540, 150, 40, kFriends);
    kit.button("btn_arrow_igmfriends_l", 250, 250, 40, 40, kFriends);
    kit.button("btn_arrow_igmfriends_r", 810, 250, 40, 40, kFriends);
    kit.text("txt_pages_igmfiends", 400, 440, 224, 30, "", kFriends);
    kit.text("txt_pages_invitedfiends", 400, 470, 224, 30, "", kFriends);
    kit.text("txt_igm_invite_title", 400, 60, 300, 30, "", kFriends);
    kit.text("btn_back", 160, 540, 120, 30, "", kFriends);
}

} // namespace testsupport
