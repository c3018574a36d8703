#include "tests/support/swf/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuLanguageClips(MainMenuMovie& movie)
{
    movie.Widget("widgetLanguages", 0, 0, 1024, 600, 3, SwfColor{30, 50, 50, 255});
    movie.Text("txt_title_language", 362, 40, 300, 40);
    movie.Button("btn_moregames", 900, 20, 60, 40);
    // Three rows of 200 × 40 buttons; the second and third rows start out of line, so that the
    // screen's layout has something to straighten.
    const struct
    {
        const char* clip;
        int x;
        int y;
    } buttons[] = {
        {"btn_en", 100, 150}, {"btn_fr", 400, 150}, {"btn_de", 700, 150}, {"btn_it", 130, 250},
        {"btn_sp", 430, 260}, {"btn_jp", 720, 270}, {"btn_br", 100, 350}, {"btn_ch", 400, 365},
        {"btn_kr", 650, 380}, {"btn_sc", 100, 450}, {"btn_tw", 400, 450}, {"btn_ru", 700, 450},
    };
    for (const auto& b : buttons)
        movie.Button(b.clip, b.x, b.y, 200, 40);
    // The highlight laid over the chosen button: eight frames from "start", then it stops.
    movie.Clip("language_highlight", 0, 0, 200, 40, {"start"}, 8, false, {}, SwfColor{255, 200, 0, 255});
}

} // namespace testsupport
