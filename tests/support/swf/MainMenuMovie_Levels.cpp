#include "tests/support/swf/MainMenuMovie.h"

#include <cstdio>

namespace testsupport
{

void AddMainMenuLevelsClips(MainMenuMovie& movie)
{
    movie.Widget("widgetLevels", 0, 0, 40, 40);
    for (int n = 1; n <= 12; ++n)
    {
        char button[32];
        char lock[32];
        char field[32];
        std::snprintf(button, sizeof button, "btn_level%02d", n);
        std::snprintf(lock, sizeof lock, "btn_level%02d_lock", n);
        std::snprintf(field, sizeof field, "txt_level%02d", n);
        // Parked below the screen: the screen lays the row out, and a button it has not placed yet
        // must not take touches from the row.
        movie.Button(button, 40 * n, 700, 160, 100);
        movie.Clip(lock, 40 * n, 820, 20, 20);
        movie.Text(field, 40 * n, 850, 160, 30);
    }
    movie.Button("btn_unlock", 820, 20, 160, 40, "txt_unlock_level");
    // The highlight plays from "start" for five frames and stops.
    movie.Clip("levels_highilght", 0, 0, 160, 100, {"start"}, 5);
}

} // namespace testsupport
