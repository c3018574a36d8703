#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <cstdio>
#include <string>

namespace testsupport
{

namespace
{

/// A font without outlines whose every glyph advances half an em, with no descent or leading: a
/// line of text set at `fontHeight` twips measures exactly that height.
SwfFont CreditsFont()
{
    SwfFont font;
    font.name = "Credits";
    font.hasLayout = true;
    for (int code = 32; code < 127; ++code)
    {
        font.codes.push_back(static_cast<std::uint16_t>(code));
        font.advances.push_back(512);
        font.glyphs.push_back({});
    }
    return font;
}

/// The fill of a box that draws nothing (a container, a touch area): the runtime's renderer skips
/// clear fills.
const SwfColor kDrawsNothing{0, 0, 0, 0};

} // namespace

void AddMainMenuInfoClips(MainMenuMovie& movie)
{
    // Information screen.
    // Only a container: it draws nothing over the level behind the screen.
    movie.Widget("widgetInfo", 0, 0, 40, 40, 3, kDrawsNothing);
    movie.Button("btn_about", 400, 150, 220, 60, "txt_about");
    // The web-page button carries no text field: the game's movie draws its word, English over
    // French (one movie serves every language).
    std::vector<MenuPlace> news;
    if (movie.HasTextFont())
        if (const std::uint16_t text = movie.Builder().textShape({"News", "Nouvelles"}, 220, 16))
            news.push_back(placeAt(text, 0, "", 0, 12));
    movie.Button("btn_twitter", 400, 250, 220, 60, "", news);
    // The tap-code buttons have no visible function: they are touch areas that draw nothing.
    movie.Button("btn_cheat1", 0, 0, 80, 80, "", {}, 3, kDrawsNothing);
    movie.Button("btn_cheat2", 944, 0, 80, 80, "", {}, 3, kDrawsNothing);
    movie.Clip("korean_ratings", 880, 480, 60, 40);
    movie.Clip("grb_about", 800, 480, 30, 30);
    movie.Clip("grb_about1", 830, 480, 30, 30);
    movie.Clip("grb_about2", 860, 480, 30, 30);

    // Credits screen: the lines scroll through the area (200, 100)-(800, 500), so its top is 100
    // and its window 400 pixels high; without a movie text font the fields' text is 20 pixels
    // (400 twips) high.
    // Only a container: it draws nothing over the level behind the screen.
    movie.Widget("widgetCredits", 0, 0, 40, 40, 3, kDrawsNothing);
    movie.Clip("text_fields_credits", 200, 100, 600, 400);
    // The drag surface lies under the lines, so that they are drawn over it.
    movie.Button("btn_slider", 200, 100, 600, 400);
    std::uint16_t fieldId = 0;
    if (movie.HasTextFont())
    {
        // A movie with a text font shows the lines in it: the measuring font has no outlines.
        fieldId = movie.Builder().editText(600, 40, "");
    }
    else
    {
        const std::uint16_t font = movie.Builder().font(CreditsFont());
        SwfEditText field;
        field.bounds[1] = 600 * 20;
        field.bounds[3] = 40 * 20;
        field.hasFont = true;
        field.fontId = font;
        field.fontHeight = 400;
        field.readOnly = true;
        fieldId = movie.Builder().editText(field);
    }
    // The six line fields ride in one clip at the origin (so that their positions stay those of
    // the screen) under a mask of the area: a line entering at the bottom or leaving at the top
    // shows only its part inside the frame.
    MenuFrame lines;
    lines.stop = true;
    MenuPlace mask(movie.Builder().solidRect(600, 400, SwfColor{255, 255, 255, 255}), 1);
    mask.x = 200;
    mask.y = 100;
    mask.clipDepth = 7;
    lines.places.push_back(mask);
    for (int k = 1; k <= 6; ++k)
    {
        const std::string name = "txt_field" + std::to_string(k);
        if (!movie.Omitted(name))
            lines.places.push_back(
                placeAt(fieldId, static_cast<std::uint16_t>(1 + k), name, 250, 100 + 40 * (k - 1)));
    }
    movie.Place(movie.Builder().sprite({lines}), "", 0, 0);
    movie.Button("btn_cheat3", 944, 100, 80, 80, "", {}, 3, kDrawsNothing);
    movie.Clip("grb_credits", 800, 520, 30, 30);
    movie.Clip("grb_credits1", 830, 520, 30, 30);
    movie.Clip("grb_credits2", 860, 520, 30, 30);
}

} // namespace testsupport
