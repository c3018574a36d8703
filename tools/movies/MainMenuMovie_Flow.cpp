#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

namespace testsupport
{

namespace
{

/// The main-menu buttons that every front-end screen hides before showing its own, placed where no
/// screen of this area puts a button. The multiplayer screens' own buttons come with their area.
const char* const kOtherGlobalButtons[] = {"btn_exit"};

void addSplashAndIntros(MainMenuMovie& movie)
{
    movie.Widget("widgetSplash", 0, 0, 1024, 600, 3, SwfColor{10, 10, 10, 255});
    // The intro animations run for six frames before the hub may follow.
    movie.Widget("widgetIntro", 0, 0, 1024, 600, 6, SwfColor{20, 20, 60, 255});
    movie.Widget("widgetIntro2", 0, 0, 1024, 600, 6, SwfColor{20, 60, 20, 255});
    // The menus' decorations and the rating marks, which the screens show and hide themselves.
    // The movie the game runs on (with a text font) keeps them as thin places along the top edge,
    // where no screen puts a button, and draws nothing for them: a decoration left shown neither
    // covers a button nor shows as a stray bar.
    movie.Screen("");
    const bool bars = movie.HasTextFont();
    SwfColor decoration{90, 90, 90, 255};
    if (bars)
        decoration.a = 0;
    for (const char* name : {"grb", "grb_splash1", "grb_splash2", "grb_splash3"})
        movie.Clip(name, 900, bars ? 2 : 20, 40, bars ? 4 : 20, {}, 3, false, {}, decoration);
    movie.Clip("mc_circle", 400, bars ? 2 : 200, 100, bars ? 4 : 100, {}, 3, false, {}, decoration);
    movie.Clip("mc_lines", 520, bars ? 2 : 200, 100, bars ? 4 : 100, {}, 3, false, {}, decoration);
    movie.Clip("mc_eagle", 640, bars ? 2 : 200, 100, bars ? 4 : 100, {}, 3, false, {}, decoration);
    movie.Screen("widgetSplash");
    // The invitation to touch stands centred under the middle of the screen.
    if (movie.HasTextFont())
        movie.Place(movie.Builder().labelText(400, 40, ""), "txt_touch", 312, 520);
    else
        movie.Text("txt_touch", 412, 520, 200, 30);
}

void addHubs(MainMenuMovie& movie)
{
    movie.Widget("widgetMM", 0, 0, 1024, 600, 3, SwfColor{30, 30, 30, 255});
    movie.Widget("widgetMMfirst", 0, 0, 1024, 600, 3, SwfColor{30, 40, 30, 255});

    // Both hubs show the information and online-service buttons.
    movie.Screen("");
    // The game's movie gives the information button room for its label in either language.
    movie.Button("btn_info", 20, 20, movie.HasTextFont() ? 70 : 40, 40, "txt_i");
    // The online-service button has no label text: the game's movie draws a small globe on it.
    std::vector<MenuPlace> globe;
    if (movie.HasTextFont())
    {
        MenuMovieBuilder& b = movie.Builder();
        const SwfColor ink{235, 235, 220, 255};
        const struct
        {
            int x, y, w, h;
        } strokes[] = {{8, 8, 24, 2},  {8, 30, 24, 2}, {8, 8, 2, 24},
                       {30, 8, 2, 24}, {8, 19, 24, 2}, {19, 8, 2, 24}};
        for (const auto& s : strokes)
            globe.push_back(placeAt(b.solidRect(s.w, s.h, ink), 0, "", s.x, s.y));
    }
    movie.Button("btn_qvlive", movie.HasTextFont() ? 100 : 80, 20, 40, 40, "", globe);
    // Hit zones of odd sizes, offset from and larger than their buttons: the touch rectangle is
    // their size centred on the zone, and the halving truncates.
    movie.Screen("widgetMM");
    movie.Button("btn_lok_levels", 100, 150, 200, 40, "txt_levels",
                 {movie.Child("levels_hitzone", 3, 1, 241, 53)});
    movie.Button("btn_lok_options", 100, 210, 200, 40, "txt_options",
                 {movie.Child("options_hitzone", 3, 1, 241, 53)});
    movie.Button("btn_lok_newgame", 100, 270, 200, 40, "txt_newgame",
                 {movie.Child("newgame_hitzone", 3, 1, 241, 53)});
    movie.Button("btn_lok_multiplayer", 100, 330, 200, 40, "txt_multiplayer_main",
                 {movie.Child("multiplayer_hitzone", 3, 1, 241, 53)});
    movie.Button("btn_lok_continue", 100, 390, 200, 40, "txt_continue",
                 {movie.Child("continue_hitzone", 3, 1, 241, 53)});

    movie.Screen("widgetMMfirst");
    movie.Button("btn_lok_options_first", 600, 150, 200, 40, "txt_options_first");
    movie.Button("btn_lok_newgame_first", 600, 210, 200, 40, "txt_newgame_first");
    movie.Button("btn_lok_multiplayer_first", 600, 270, 200, 40, "txt_multiplayer_first");
    // The first-time multiplayer zone is centred on this clip, not on the button. It is a place
    // only: the game's movie draws nothing for it and lays it on the button, so that the zone is
    // the button's drawn box; the plain movie keeps it below the button, offset.
    SwfColor anchor{90, 90, 90, 255};
    if (movie.HasTextFont())
    {
        anchor.a = 0;
        movie.Clip("btn_multiplayer_first", 600, 270, 10, 10, {}, 3, false,
                   {movie.Child("multiplayer_first_hitzone", 0, 0, 200, 40)}, anchor);
    }
    else
    {
        movie.Clip("btn_multiplayer_first", 600, 330, 10, 10, {}, 3, false,
                   {movie.Child("multiplayer_first_hitzone", 5, 3, 201, 41)}, anchor);
    }

    movie.Screen("");
    for (const char* name : kOtherGlobalButtons)
        movie.Button(name, 980, 300, 30, 20);
    movie.Button("btn_back", 20, 540, 120, 40, "txt_back");
}

void addConfirmation(MainMenuMovie& movie)
{
    movie.Widget("widgetMessage", 212, 150, 600, 420, 3, SwfColor{50, 50, 80, 255});
    // An odd box height, so that centring drops half a pixel for even text heights.
    movie.Clip("messagebox_bg", 262, 170, 500, 201, {}, 3, false, {}, SwfColor{70, 70, 110, 255});
    // Messages run over a few lines: a gap between lines keeps them apart.
    if (movie.HasTextFont())
        movie.Place(movie.Builder().paragraphText(420, 60, 6), "txt_message", 300, 200);
    else
        movie.Text("txt_message", 300, 200, 420, 60);
    // A question's Yes and No stand on the row of a message's OK, in the lower part of the box,
    // with as much of the box below them as between them and the message.
    movie.Button("btn_mm_yes", 300, 440, 150, 40, "txt_mm_yes");
    movie.Button("btn_mm_no", 574, 440, 150, 40, "txt_mm_no");
    movie.Button("btn_mm_later", 437, 500, 150, 40);
    movie.Button("btn_mm_ok", 437, 440, 150, 40, "txt_mm_ok");
}

void addDifficulty(MainMenuMovie& movie)
{
    movie.Widget("widgetDifficulty", 0, 0, 1024, 600, 3, SwfColor{40, 30, 30, 255});
    movie.Button("btn_easy", 412, 150, 200, 40, "txt_easy", {}, 3, SwfColor{0, 200, 0, 255});
    movie.Button("btn_medium", 412, 210, 200, 40, "txt_medium", {}, 3, SwfColor{200, 200, 0, 255});
    movie.Button("btn_hard", 412, 270, 200, 40, "txt_hard", {}, 3, SwfColor{200, 100, 0, 255});
    movie.Button("btn_hardcore", 412, 330, 200, 40, "txt_hardcore", {}, 3, SwfColor{200, 0, 0, 255});
    // The title stands in the middle of its bar.
    const int titleTop = movie.HasTextFont() ? movie.Builder().labelTop(40) : 0;
    MenuPlace title(movie.HasTextFont() ? movie.Builder().labelText(300, 40 - titleTop, "")
                                        : movie.Builder().editText(300, 40, ""),
                    0, "txt_difficulty_title");
    title.y = titleTop;
    movie.Clip("btn_difficulty_title", 362, 60, 300, 40, {}, 3, false, {title});
}

} // namespace

void AddMainMenuFlowClips(MainMenuMovie& movie)
{
    addSplashAndIntros(movie);
    addHubs(movie);
    addConfirmation(movie);
    addDifficulty(movie);
}

} // namespace testsupport
