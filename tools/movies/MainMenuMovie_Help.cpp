#include "tools/movies/MainMenuMovie.h"

namespace testsupport
{

void AddMainMenuHelpClips(MainMenuMovie& movie)
{
    movie.Widget("widgetHelp", 0, 0, 40, 40);
    movie.Text("txt_help_title", 100, 40, 824, 40);
    // The paragraphs wrap over several lines: a gap between lines keeps them apart.
    if (movie.HasTextFont())
        movie.Place(movie.Builder().paragraphText(824, 400, 8), "txt_help_content", 100, 100);
    else
        movie.Text("txt_help_content", 100, 100, 824, 400);
    movie.Button("btn_arrow_help_l", 10, 280, 60, 60);
    movie.Button("btn_arrow_help_r", 954, 280, 60, 60);
}

} // namespace testsupport
