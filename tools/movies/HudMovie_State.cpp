#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"

#include <cstdlib>

namespace testsupport
{

namespace
{

// The buttons' pictures, one character a cell ('#' ink). The game writes no text into these
// buttons and one movie serves every language, so a picture carries what the button does.

// Fire: a crosshair.
const std::vector<std::string> kFireIcon = {
    "........#........", "........#........", "......#####......", "....##..#..##....", "...##...#...##...",
    "...#.........#...", "..#...........#..", "..#...........#..", "#####.......#####", "..#...........#..",
    "..#...........#..", "...#.........#...", "...##...#...##...", "....##..#..##....", "......#####......",
    "........#........", "........#........",
};

// Pause: two bars.
const std::vector<std::string> kPauseIcon = {
    "###..###", "###..###", "###..###", "###..###", "###..###",
    "###..###", "###..###", "###..###", "###..###", "###..###",
};

// Zoom in and out: a magnifier with a plus or a minus in its lens.
const std::vector<std::string> kZoomInIcon = {
    "...#####......", "..##...##.....", ".#.......#....", "##...#...##...", "#....#....#...",
    "#..#####..#...", "#....#....#...", "##...#...##...", ".#.......#....", "..##...####...",
    "...#####.###..", "..........###.", "...........###", "............##",
};
const std::vector<std::string> kZoomOutIcon = {
    "...#####......", "..##...##.....", ".#.......#....", "##.......##...", "#.........#...",
    "#..#####..#...", "#.........#...", "##.......##...", ".#.......#....", "..##...####...",
    "...#####.###..", "..........###.", "...........###", "............##",
};

// Skip: two arrowheads and a bar.
const std::vector<std::string> kSkipIcon = {
    "#.....#......##", "##....##.....##", "###...###....##", "####..####...##",
    "#####.#####..##", "############.##", "#####.#####..##", "####..####...##",
    "###...###....##", "##....##.....##", "#.....#......##",
};

// Sprint: an arrow with speed lines.
const std::vector<std::string> kSprintIcon = {
    "............#....", "#######.....##...", "............###..", ".....###########.", "####.############",
    ".....###########.", "............###..", "#######.....##...", "............#....",
};

// Melee: a knife.
const std::vector<std::string> kMeleeIcon = {
    ".....##...........", ".....###########..", "##################",
    "################..", ".....########.....", ".....##...........",
};

/// The sniper scope's picture, `cells` square: black outside its round view, with a thin cross
/// through the view whose middle is left open.
std::vector<std::string> ScopeRows(int cells)
{
    std::vector<std::string> rows(static_cast<std::size_t>(cells),
                                  std::string(static_cast<std::size_t>(cells), '.'));
    const int middle = cells / 2;
    const int radius = cells / 2 - 1;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
        {
            const int dx = 2 * x + 1 - cells;
            const int dy = 2 * y + 1 - cells;
            const bool outside = dx * dx + dy * dy > 4 * radius * radius;
            const bool cross =
                (x == middle || y == middle) && std::abs(x - middle) + std::abs(y - middle) > cells / 10;
            if (outside || cross)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
        }
    return rows;
}

/// A filled disc `cells` across.
std::vector<std::string> DiscRows(int cells)
{
    std::vector<std::string> rows(static_cast<std::size_t>(cells),
                                  std::string(static_cast<std::size_t>(cells), '.'));
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
        {
            const int dx = 2 * x + 1 - cells;
            const int dy = 2 * y + 1 - cells;
            if (dx * dx + dy * dy <= cells * cells)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
        }
    return rows;
}

/// A round part of the movement stick: a disc `pixels` across drawn centred on the clip's origin, as
/// the stick places its base and its knob by their centres, the same through every state.
void StickDisc(HudMovieKit& kit, const std::string& name, int x, int y, int pixels, SwfColor colour)
{
    MenuPlace content(kit.icon(DiscRows(pixels / 2), 2, colour), 1);
    content.x = -pixels / 2;
    content.y = -pixels / 2;
    const std::uint16_t id = kit.movie().sprite(
        MenuMovieBuilder::labelledClip({content}, {"activated", "disabled", "pressed", "released"}, 1));
    kit.place(id, name, x, y);
}

} // namespace

// The HUD state's own controls. The fire, sprint and melee buttons stand where the layout tests
// of the manager expect them; the skip button's clip is smaller than the touch square the HUD
// gives it, so a touch beside the clip tells the two apart.
void AddHudStateClips(HudMovieKit& kit)
{
    // The movement stick at rest in the bottom-left corner: a dark base and a light knob.
    StickDisc(kit, "btn_joystick_bg", 105, 505, 90, SwfColor{60, 60, 60, 170});
    StickDisc(kit, "btn_joystick_stick", 105, 505, 40, SwfColor{200, 200, 200, 220});
    kit.plain("hint_pad", 60, 420, 90, 30);
    kit.plain("hint_arrows1", 60, 560, 90, 20);
    kit.iconButton("btn_primary", kFireIcon, 3, {}, 900, 500, 80, 80);
    kit.plain("hint_primary", 900, 470, 80, 20);
    kit.iconButton("btn_igm", kPauseIcon, 3, {}, 970, 10, 44, 44);
    kit.iconButton("btn_zoomin", kZoomInIcon, 3, {}, 720, 240, 60, 60);
    kit.iconButton("btn_zoomout", kZoomOutIcon, 3, {}, 720, 240, 60, 60);
    kit.iconButton("btn_skip", kSkipIcon, 2, {}, 970, 546, 40, 40);
    kit.iconButton("btn_sprint", kSprintIcon, 2, {"Sprint", "Courir"}, 700, 450, 60, 60);
    // The sprint button's held highlight: a frame round the button, leaving its picture in sight.
    {
        const SwfColor yellow{255, 255, 0, 255};
        MenuFrame frame;
        frame.places = {placeAt(kit.movie().solidRect(68, 4, yellow), 1, "", 0, 0),
                        placeAt(kit.movie().solidRect(68, 4, yellow), 2, "", 0, 64),
                        placeAt(kit.movie().solidRect(4, 60, yellow), 3, "", 0, 4),
                        placeAt(kit.movie().solidRect(4, 60, yellow), 4, "", 64, 4)};
        kit.clip("sprint_border", 696, 446, {frame});
    }
    kit.iconButton("btn_melee", kMeleeIcon, 2, {"Melee", "Mêlée"}, 950, 200, 60, 60);
    // The sniper scope over the middle of the screen while zoomed in.
    {
        const std::uint16_t view = kit.icon(ScopeRows(100), 2, SwfColor{0, 0, 0, 255});
        MenuFrame frame;
        frame.places.emplace_back(view, 1);
        kit.clip("scope", 412, 200, {frame});
    }
    kit.text("txt_fps_igm", 10, 10, 200, 40, "debug");
}

} // namespace testsupport
