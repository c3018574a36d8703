#include "tests/support/swf/MainMenuMovie.h"

#include "tests/support/swf/ButtonMovieBuilder.h"

#include <array>

namespace testsupport
{

void AddMainMenuLanguageClips(MainMenuMovie& movie)
{
    movie.Widget("widgetLanguages", 0, 0, 1024, 600, 3, SwfColor{30, 50, 50, 255});
    movie.Text("txt_title_language", 362, 40, 300, 40);
    movie.Button("btn_moregames", 900, 20, 60, 40);
    // Three rows of 200 × 40 buttons; the second and third rows start out of line, so that the
    // screen's layout has something to straighten.
    // The buttons carry no label from the string pack: in the movie the game runs on, each shows
    // its language's own name (in Latin letters where the menu font has no other script).
    const struct
    {
        const char* clip;
        int x;
        int y;
        const char* name;
    } buttons[] = {
        {"btn_en", 100, 150, "English"},   {"btn_fr", 400, 150, "Français"}, {"btn_de", 700, 150, "Deutsch"},
        {"btn_it", 130, 250, "Italiano"},  {"btn_sp", 430, 260, "Español"},  {"btn_jp", 720, 270, "Nihongo"},
        {"btn_br", 100, 350, "Português"}, {"btn_ch", 400, 365, "Zhongwen"}, {"btn_kr", 650, 380, "Hangugeo"},
        {"btn_sc", 100, 450, "Jiantizi"},  {"btn_tw", 400, 450, "Fantizi"},  {"btn_ru", 700, 450, "Russkiy"},
    };
    for (const auto& b : buttons)
    {
        std::vector<MenuPlace> name;
        if (movie.HasTextFont())
            name.push_back(placeAt(movie.Builder().editText(180, 40, b.name), 0, "", 10, 0));
        movie.Button(b.clip, b.x, b.y, 200, 40, "", name);
    }
    // The highlight laid over the chosen button: eight frames from "start", then it stops. The
    // game's movie draws it as a frame round the button, so the chosen name stays readable.
    std::vector<MenuPlace> frame;
    SwfColor fill{255, 200, 0, 255};
    if (movie.HasTextFont())
    {
        const SwfColor gold{255, 200, 0, 255};
        for (const auto& r : {std::array<int, 4>{0, 0, 200, 4}, std::array<int, 4>{0, 36, 200, 4},
                              std::array<int, 4>{0, 0, 4, 40}, std::array<int, 4>{196, 0, 4, 40}})
            frame.push_back(placeAt(movie.Builder().solidRect(r[2], r[3], gold), 0, "", r[0], r[1]));
        fill.a = 0;
    }
    movie.Clip("language_highlight", 0, 0, 200, 40, {"start"}, 8, false, frame, fill);
}

} // namespace testsupport
