#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <cstdio>
#include <string>

namespace testsupport
{

void AddMainMenuLevelsClips(MainMenuMovie& movie)
{
    // Only a container: it draws nothing over the level behind the row.
    movie.Widget("widgetLevels", 0, 0, 40, 40, 3, SwfColor{0, 0, 0, 0});
    for (int n = 1; n <= 12; ++n)
    {
        char button[32];
        char lock[32];
        char field[32];
        std::snprintf(button, sizeof button, "btn_level%02d", n);
        std::snprintf(lock, sizeof lock, "btn_level%02d_lock", n);
        std::snprintf(field, sizeof field, "txt_level%02d", n);
        // Parked below the screen: the screen lays the row out, and a button it has not placed yet
        // must not take touches from the row. The level's name, its picture (sky over ground) and
        // its lock are the button's own, so they move and shrink with it.
        MenuMovieBuilder& builder = movie.Builder();
        MenuFrame picture;
        picture.places = {placeAt(builder.solidRect(144, 26, SwfColor{100, 150, 230, 255}), 1, "", 0, 0),
                          placeAt(builder.solidRect(144, 26, SwfColor{110, 90, 60, 255}), 2, "", 0, 26)};
        picture.stop = true;
        MenuPlace scene(builder.sprite({picture}), 0, std::string(button) + "_picture");
        scene.x = 8;
        scene.y = 40;
        MenuPlace padlock(builder.solidRect(24, 24, SwfColor{200, 170, 0, 255}), 0, lock);
        padlock.x = 128;
        padlock.y = 70;
        movie.CardButton(button, 40 * n, 700, 160, 100, field, {scene, padlock});
    }
    movie.Button("btn_unlock", 820, 20, 160, 40, "txt_unlock_level");
    // The highlight plays from "start" for five frames and stops. The screen moves it to the chosen
    // card's position, which is the card's middle, so it is drawn centred on its origin as the
    // cards are.
    if (!movie.Omitted("levels_highilght"))
    {
        MenuMovieBuilder& builder = movie.Builder();
        MenuPlace glow(builder.solidRect(160, 100, SwfColor{90, 90, 90, 255}), 1);
        glow.x = -80;
        glow.y = -50;
        movie.Place(builder.sprite(MenuMovieBuilder::labelledClip({glow}, {"start"}, 5)), "levels_highilght",
                    0, 0);
    }
}

} // namespace testsupport
