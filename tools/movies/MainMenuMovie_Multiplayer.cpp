#include "tools/movies/MainMenuMovie.h"

namespace testsupport
{

// The multiplayer menu, the local-game hub and the nickname screen. Each screen's buttons form one
// column in the middle of the screen; the back button is the flow area's.
void AddMainMenuMultiplayerClips(MainMenuMovie& movie)
{
    movie.Widget("widgetMulti", 0, 0, 1024, 600, 3, SwfColor{30, 40, 60, 255});
    movie.Text("txt_multiplayer_main_title", 300, 40, 424, 40);
    movie.Clip("btn_lok_multiplayer_title", 300, 90, 424, 10);
    movie.Button("btn_lok_online", 400, 140, 224, 50, "txt_online");
    movie.Button("btn_lok_localwifi", 400, 220, 224, 50, "txt_localwifi");
    movie.Button("btn_lok_localbt", 400, 300, 224, 50, "txt_localbt");

    movie.Widget("widgetLocal", 0, 0, 1024, 600, 3, SwfColor{30, 60, 40, 255});
    // The title stands in the middle of its bar, inside it, so that the bar frames the whole line.
    const int titleTop = movie.HasTextFont() ? movie.Builder().labelTop(40) : 0;
    MenuPlace title(movie.HasTextFont() ? movie.Builder().labelText(424, 40 - titleTop, "")
                                        : movie.Builder().editText(424, 40, ""),
                    0, "txt_local_title");
    title.y = titleTop;
    movie.Clip("btn_lok_local_title", 300, 40, 424, 40, {}, 3, false, {title});
    movie.Button("btn_lok_creategame", 650, 140, 224, 50, "txt_creategame");
    movie.Button("btn_lok_joingame", 650, 220, 224, 50, "txt_joingame");
    movie.Button("btn_lok_changename", 650, 300, 224, 50, "txt_changename");

    movie.Widget("widgetChangeNick", 0, 0, 1024, 600, 3, SwfColor{60, 40, 30, 255});
    // The field: its box is the touch button, the nickname shows inside it and the selected form
    // is a bar under it; the explanation line sits above.
    movie.Text("txt_changenick_support", 262, 390, 500, 30);
    movie.Button("changenickname_bg", 420, 440, 300, 50, "txt_changenickname", {}, 3,
                 SwfColor{70, 70, 110, 255});
    // Selected, the field's box is hidden and this lighter box of the same size takes its place;
    // the nickname and its cursor are drawn over both.
    movie.Clip("changenickname_bg_sel", 420, 440, 300, 50, {}, 3, false, {}, SwfColor{100, 100, 160, 255});
    movie.InputText("txt_changenick", 428, 457, 284, 30);
}

} // namespace testsupport
