#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

void AddMainMenuHelpClips(MainMenuMovie& movie)
{
    // Only a container: it draws nothing over the level behind the screen.
    movie.Widget("widgetHelp", 0, 0, 40, 40, 3, SwfColor{0, 0, 0, 0});
    movie.Text("txt_help_title", 100, 40, 824, 40);
    // The paragraphs wrap over several lines: a gap between lines keeps them apart.
    if (movie.HasTextFont())
        movie.Place(movie.Builder().paragraphText(824, 400, 8), "txt_help_content", 100, 100);
    else
        movie.Text("txt_help_content", 100, 100, 824, 400);
    // The arrows show which way they turn the pages.
    movie.Button("btn_arrow_help_l", 10, 280, 60, 60, "", movie.Face({"<"}, 60, 32, 14));
    movie.Button("btn_arrow_help_r", 954, 280, 60, 60, "", movie.Face({">"}, 60, 32, 14));
}

} // namespace testsupport
