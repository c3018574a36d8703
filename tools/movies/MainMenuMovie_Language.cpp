#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

namespace testsupport
{

void AddMainMenuLanguageClips(MainMenuMovie& movie)
{
    movie.Widget("widgetLanguages", 0, 0, 1024, 600, 3, SwfColor{30, 50, 50, 255});
    movie.Text("txt_title_language", 362, 40, 300, 40);
    movie.Button("btn_moregames", 900, 20, 60, 40);
    // Three rows of 200 × 40 buttons; the second and third rows start out of line, so that the
    // screen's layout has something to straighten.
    // No label comes from the string pack: each button shows its language's own name, in Latin
    // letters where the menu font has no other script. A change of language empties every text
    // field of the movie, so each state frame places a new field that holds the name.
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
    const SwfColor grey{128, 128, 128, 255};
    const ButtonColors colors{grey, grey, grey, grey, grey};
    for (const auto& b : buttons)
    {
        if (!movie.HasTextFont())
        {
            movie.Button(b.clip, b.x, b.y, 200, 40);
            continue;
        }
        const std::string field = std::string("txt_name_") + (b.clip + 4);
        movie.Place(defineLabelledButtonClip(movie.Builder(), 200, 40, field, 3, colors, b.name), b.clip, b.x,
                    b.y);
    }
    // The highlight laid over the chosen button: eight frames from "start", then it stops.
    movie.Clip("language_highlight", 0, 0, 200, 40, {"start"}, 8, false, {}, SwfColor{255, 200, 0, 255});
}

} // namespace testsupport
