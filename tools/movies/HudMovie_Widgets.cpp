#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport
{

namespace
{

/// A state clip drawn around its origin, so that placing it at a point centres it there: an idle
/// first frame, then "activated", "disabled", "pressed" and "released", one stopped frame each.
std::uint16_t centredStateClip(HudMovieKit& kit, const std::string& name, int w, int h, SwfColor color)
{
    const std::uint16_t shape = kit.movie().solidRect(w, h, color);
    MenuPlace content(shape, 1);
    content.x = -w / 2;
    content.y = -h / 2;
    return kit.clip(
        name, 0, 0,
        MenuMovieBuilder::labelledClip({content}, {"activated", "disabled", "pressed", "released"}, 1));
}

/// A weapon's picture as `centredStateClip` shapes its clip: drawn in ink, centred on the origin,
/// the same through every state.
std::uint16_t centredPictureClip(HudMovieKit& kit, const std::string& name,
                                 const std::vector<std::string>& rows, int cell)
{
    std::size_t columns = 0;
    for (const std::string& row : rows)
        columns = std::max(columns, row.size());
    MenuPlace content(kit.icon(rows, cell), 1);
    content.x = -static_cast<int>(columns) * cell / 2;
    content.y = -static_cast<int>(rows.size()) * cell / 2;
    return kit.clip(
        name, 0, 0,
        MenuMovieBuilder::labelledClip({content}, {"activated", "disabled", "pressed", "released"}, 1));
}

// The demo's own weapons' pictures, facing right.
const std::vector<std::string> kPistolPicture = {
    "################", "################", "################", "..#####.#..#....", "..#####..##.....",
    "..#####.........", ".#####..........", ".#####..........", ".#####..........",
};
const std::vector<std::string> kRiflePicture = {
    "...........###................", "####......#############.......", "##############################",
    "#####################.........", "#####.....####..##............", "####......####...##...........",
    "..........####...##...........",
};

} // namespace

// The slow-motion button right of the stance button, above the carousel row; the carousel's box at
// the bottom centre. The look control has no clip.
void AddHudWidgetClips(HudMovieKit& kit)
{
    // Slow motion: the button, its icon (the multiplayer one too), a 120-frame charge fill, a
    // four-frame full-charge flash that ends stopped, the drag arrows and three hints.
    // "btn_slomo" only marks the button's home: the layout's reset puts the slow-motion button
    // (and the zoom buttons with it) back where it stands. The game moves all eight clips of the
    // button to one point (a custom layout, a restarted level), so every one of them has its
    // origin at the button's top-left corner and draws its part at its offset from there.
    const int sx = 820;
    const int sy = 380;
    // The button plays its state labels ("activated" when it shows again after a pause or a tap,
    // "pressed" under the finger) rather than stopping on them: each state lasts two frames and
    // stops on its last, so a played state keeps its own colour instead of running on into the
    // next state's ("disabled" after "activated").
    const int kPlayedStateLength = 2;
    kit.plain("btn_slomo", sx, sy, 60, 60, SwfColor{0, 0, 0, 0});
    kit.button("btn_jump", sx, sy, 60, 60, HudMovieKit::HUD, 4, false, kPlayedStateLength);
    kit.drawnLabelButton("slomo_icon", {"Slow-mo", "Ralenti"}, sx, sy, 60, 60, 21, 8, HudMovieKit::HUD,
                         kPlayedStateLength);
    // In a match the button's face is the multiplayer icon: there a drag dives the player.
    kit.drawnLabelButton("btn_jumpicon", {"Dive", "Plongeon"}, sx, sy, 60, 60, 21, 8, HudMovieKit::HUD,
                         kPlayedStateLength);
    const std::uint16_t bar = kit.movie().solidRect(60, 8, SwfColor{255, 200, 0, 255});
    std::vector<MenuFrame> fill(120);
    fill[0].places.push_back(placeAt(bar, 1, "", 0, 65));
    kit.clip("slomo_anim_fill", sx, sy, fill);
    const std::uint16_t glow = kit.movie().solidRect(60, 60, SwfColor{255, 255, 255, 160});
    std::vector<MenuFrame> flash(4);
    flash[0].places.emplace_back(glow, 1);
    flash.back().stop = true;
    kit.clip("slomo_filled", sx, sy, flash);
    // The drag arrows: a ring round the button, leaving the icon and its label clear.
    {
        const SwfColor ring{0, 160, 255, 120};
        MenuFrame frame;
        frame.places = {placeAt(kit.movie().solidRect(80, 8, ring), 1, "", -10, -10),
                        placeAt(kit.movie().solidRect(80, 8, ring), 2, "", -10, 62),
                        placeAt(kit.movie().solidRect(8, 64, ring), 3, "", -10, -2),
                        placeAt(kit.movie().solidRect(8, 64, ring), 4, "", 62, -2)};
        kit.clip("arrowsslomo", sx, sy, {frame});
    }
    // Shown while the button acts as the interact button: a face over the button itself, so that
    // the button the player touches to open a door reads "Use".
    {
        MenuFrame face;
        face.places.emplace_back(kit.movie().solidRect(60, 60, SwfColor{20, 110, 60, 255}), 1);
        if (const std::uint16_t words = kit.movie().textShape({"Use", "Utiliser"}, 60, 8))
            face.places.push_back(placeAt(words, 2, "", 0, 21));
        kit.clip("hint_slomo", sx, sy, {face});
    }
    // The drag hints above the button.
    {
        MenuFrame drag;
        drag.places.push_back(
            placeAt(kit.movie().solidRect(100, 20, SwfColor{200, 200, 200, 255}), 1, "", -20, -50));
        kit.clip("hint_slomo_drag", sx, sy, {drag});
        MenuFrame arrows;
        arrows.places.push_back(
            placeAt(kit.movie().solidRect(100, 20, SwfColor{200, 200, 200, 255}), 1, "", -20, -70));
        kit.clip("hint_arrows2", sx, sy, {arrows});
    }

    // Stance: the standing and the crouching clip in one place.
    kit.drawnLabelButton("btn_stand", {"Crouch", "Accroupi"}, 620, 520, 60, 60, 21);
    kit.drawnLabelButton("btn_crouch", {"Stand", "Debout"}, 620, 520, 60, 60, 21);

    // Weapon carousel: "btn_beretta" is only measured (its bounds are the box), the background and
    // the arrows stop on the state labels, the reload hint sits above the box.
    kit.plain("btn_beretta", 420, 520, 120, 60, SwfColor{40, 40, 40, 255});
    // A tap on the box reloads: its label under the icons and the arrows.
    kit.drawnLabelButton("btn_weapon_bg", {"Reload / Recharger"}, 420, 520, 120, 60, 51);
    // The carousel's arrows: a pointer at each end, beside the box; the clip draws no box of its own.
    {
        const std::vector<std::string> left = {".....#", "....##", "...###", "..####", ".#####", "######",
                                               ".#####", "..####", "...###", "....##", ".....#"};
        std::vector<std::string> right;
        for (const std::string& row : left)
            right.emplace_back(row.rbegin(), row.rend());
        ButtonColors clear;
        for (SwfColor* colour :
             {&clear.base, &clear.activated, &clear.disabled, &clear.pressed, &clear.released})
            colour->a = 0;
        const std::vector<MenuPlace> pointers = {placeAt(kit.icon(left, 2), 10, "", 3, 9),
                                                 placeAt(kit.icon(right, 2), 11, "", 160 - 3 - 12, 9)};
        kit.place(defineWidgetClip(kit.movie(), 160, 40, false, 4, clear, 1, pointers), "arrows", 400, 530);
    }
    kit.drawnLabelPlain("hint_reload", {"Tap to reload", "Touchez : recharger"}, 410, 484, 140, 30,
                        SwfColor{40, 40, 40, 255}, 6);
    // The weapons' icons, named by the weapon templates' flash icon; the carousel places them one
    // box width apart and slides them through the box, which alone shows them.
    kit.mask(420, 520, 120, 60, 8);
    const struct
    {
        const char* name;
        SwfColor color;
    } icons[] = {{"icon_pistol", {200, 60, 60, 255}},  {"icon_shotgun", {60, 200, 60, 255}},
                 {"icon_smg", {60, 60, 200, 255}},     {"icon_rifle", {200, 200, 60, 255}},
                 {"icon_sniper", {60, 200, 200, 255}}, {"icon_rocket", {200, 60, 200, 255}}};
    for (const auto& icon : icons)
        centredStateClip(kit, icon.name, 100, 40, icon.color);
    // The demo's weapons name their icons "pistol" and "rifle": pictures, not coloured boxes.
    centredPictureClip(kit, "pistol", kPistolPicture, 3);
    centredPictureClip(kit, "rifle", kRiflePicture, 3);
}

} // namespace testsupport
