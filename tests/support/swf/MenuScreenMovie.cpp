/*
 * Builds a fixed menu movie in two stages: it first defines shapes and the sprites around them,
 * then places those sprites by name on one stopped root frame. The root refers to characters by
 * the ids returned at definition, which is why definitions come first. One id can be placed
 * several times, and each placement is an instance with its own name and position.
 */
#include "tests/support/swf/MenuScreenMovie.h"

#include "tools/movies/MenuMovieBuilder.h"

namespace testsupport
{

namespace
{
// Adds a position to the placement's constructor arguments, so that a placement can be written
// inline in the lists below.
MenuPlace placeAt(std::uint16_t id, std::uint16_t depth, const std::string& name, int x, int y)
{
    MenuPlace place(id, depth, name);
    place.x = x;
    place.y = y;
    return place;
}
} // namespace

std::vector<std::uint8_t> BuildMenuScreenMovie(const std::string& stateClip)
{
    MenuMovieBuilder movie;
    const SwfColor grey{128, 128, 128, 255};
    const std::vector<std::string> buttonLabels = {"activated", "disabled", "pressed", "released"};

    // The last member is the stop flag, as root.stop is for the root frame. This sprite has no
    // places, so the state clip exists by name but draws nothing.
    const std::uint16_t empty = movie.sprite({MenuFrame{"", {}, {}, true}});
    const std::uint16_t box20 = movie.solidRect(20, 20, grey);
    const std::uint16_t widget =
        movie.sprite(MenuMovieBuilder::labelledClip({{box20, 1}}, {"fade_in", "fade_out"}));

    const std::uint16_t zoneBox = movie.solidRect(80, 50, grey);
    // The box is wrapped in a sprite so that the instance is a movie clip with a timeline; a bare
    // SWF shape has none.
    const std::uint16_t zone = movie.sprite({MenuFrame{"", {{zoneBox, 1}}, {}, true}});
    const std::uint16_t box40x20 = movie.solidRect(40, 20, grey);
    // The hit zone is a child of the button, so its position is relative to it. With the button at
    // (300, 200), the zone covers (310, 205) to (390, 255) on the root, well beyond the 40 × 20
    // box.
    const std::uint16_t level01 = movie.sprite(MenuMovieBuilder::labelledClip(
        {{box40x20, 1}, placeAt(zone, 2, "level01_hitzone", 10, 5)}, buttonLabels));
    const std::uint16_t box50x30 = movie.solidRect(50, 30, grey);
    const std::uint16_t plain = movie.sprite(MenuMovieBuilder::labelledClip({{box50x30, 1}}, buttonLabels));
    const std::uint16_t box30 = movie.solidRect(30, 30, grey);
    const std::uint16_t noZone = movie.sprite(MenuMovieBuilder::labelledClip({{box30, 1}}, buttonLabels));
    const std::uint16_t knobBox = movie.solidRect(20, 40, grey);
    const std::uint16_t knob = movie.sprite({MenuFrame{"", {{knobBox, 1}}, {}, true}});
    const std::uint16_t trackBox = movie.solidRect(300, 10, grey);
    const std::uint16_t track = movie.sprite({MenuFrame{"", {{trackBox, 1}}, {}, true}});
    const std::uint16_t bigBox = movie.solidRect(60, 40, grey);
    const std::uint16_t big = movie.sprite({MenuFrame{"", {{bigBox, 1}}, {}, true}});
    const std::uint16_t text = movie.editText(100, 20, "status");
    const std::uint16_t deco = movie.sprite({MenuFrame{"", {{box20, 1}}, {}, true}});

    MenuFrame root;
    root.stop = true;
    // Depths run from 1 to 14 without repeats, because an SWF depth holds one instance at a time.
    // The knob covers y 300 to 340 and so straddles the track at y 310 to 320; tests that depend
    // on these positions break if they move.
    root.places = {
        placeAt(empty, 1, stateClip, 0, 0),           placeAt(widget, 2, "widgetHUD", 10, 10),
        placeAt(widget, 3, "widgetIGM", 40, 10),      placeAt(widget, 4, "widgetMeassagebox", 70, 10),
        placeAt(level01, 5, "btn_level01", 300, 200), placeAt(plain, 6, "btn_plain", 600, 100),
        placeAt(noZone, 7, "btn_nozone", 700, 300),   placeAt(knob, 8, "knob", 100, 300),
        placeAt(track, 9, "track", 50, 310),          placeAt(big, 10, "zone_big", 50, 60),
        placeAt(text, 11, "txt_status", 0, 0),        placeAt(deco, 12, "mc_deco", 900, 500),
        placeAt(plain, 13, "btn_back", 10, 550),      placeAt(plain, 14, "btn_lok_options_first", 500, 500)};
    movie.rootFrame(root);
    return movie.bytes();
}

} // namespace testsupport
