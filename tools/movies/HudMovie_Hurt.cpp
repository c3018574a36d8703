#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"
#include "tools/swf/ActionAssembler.h"

#include <cmath>
#include <string>

namespace testsupport
{

namespace
{

const char* const kDirectionLabels[16] = {"0deg",   "22deg",  "45deg",  "67deg",  "90deg",  "112deg",
                                          "135deg", "157deg", "180deg", "202deg", "225deg", "247deg",
                                          "270deg", "292deg", "315deg", "337deg"};

/// Frame actions that hide the clip the first time its frame runs (the game shows it when the
/// player is hurt), and never again: a later jump back to the frame keeps the game's visibility.
std::vector<std::uint8_t> hiddenAtFirst()
{
    ActionAssembler a;
    a.push({PushItem::str("seen")}).op(0x1C); // get_variable
    a.branchIfTrue("done");
    a.push({PushItem::str(""), PushItem::i32(7), PushItem::boolean(false)}).op(0x23); // _visible
    a.push({PushItem::str("seen"), PushItem::i32(1)}).op(0x1D);                       // set_variable
    a.label("done");
    return a.bytes();
}

/// The hit-direction marker: a red square "m" that each direction label moves onto a circle of
/// 200 pixels around the screen centre (angles clockwise from the right, so "270deg" is straight
/// above: a hit from ahead), then plays a few frames and stops. The first frame is idle and empty
/// of motion; the game hides the clip once it stops playing.
void hurtDirection(HudMovieKit& kit)
{
    const int kRadius = 200;
    const int kLength = 12;
    const std::uint16_t marker = kit.movie().solidRect(24, 24, SwfColor{220, 0, 0, 255});
    std::vector<MenuFrame> frames(1);
    frames[0].places.emplace_back(marker, 1, "m");
    frames[0].places.back().x = -12;
    frames[0].places.back().y = -kRadius - 12;
    frames[0].actions = hiddenAtFirst();
    frames[0].stop = true;
    for (int i = 0; i < 16; ++i)
    {
        const double angle = i * 22.5 * 3.14159265358979 / 180.0;
        const int x = static_cast<int>(std::lround(kRadius * std::cos(angle))) - 12;
        const int y = static_cast<int>(std::lround(kRadius * std::sin(angle))) - 12;
        const std::size_t first = frames.size();
        frames.resize(first + kLength);
        frames[first].label = kDirectionLabels[i];
        ActionAssembler move;
        move.push({PushItem::str("m"), PushItem::i32(0), PushItem::i32(x)}).op(0x23);
        move.push({PushItem::str("m"), PushItem::i32(1), PushItem::i32(y)}).op(0x23);
        frames[first].actions = move.bytes();
        frames.back().stop = true;
    }
    kit.clip("hurt_direction", kit.width() / 2, kit.height() / 2, frames);
}

} // namespace

void AddHudHurtClips(HudMovieKit& kit)
{
    // The blood screen: dark red, dense along the edges and thin over the middle of the view, so
    // that even at its full strength (no health left) the room stays in sight. The game sets its
    // alpha from the player's health, so it is drawn first, under every control.
    MenuFrame blood;
    {
        const int w = kit.width();
        const int h = kit.height();
        const SwfColor edge{160, 0, 0, kBloodEdgeAlpha};
        const SwfColor middle{160, 0, 0, kBloodMiddleAlpha};
        MenuMovieBuilder& movie = kit.movie();
        blood.places = {
            placeAt(movie.solidRect(kBloodEdgeX, h, edge), 1, "", 0, 0),
            placeAt(movie.solidRect(kBloodEdgeX, h, edge), 2, "", w - kBloodEdgeX, 0),
            placeAt(movie.solidRect(w - 2 * kBloodEdgeX, kBloodEdgeY, edge), 3, "", kBloodEdgeX, 0),
            placeAt(movie.solidRect(w - 2 * kBloodEdgeX, kBloodEdgeY, edge), 4, "", kBloodEdgeX,
                    h - kBloodEdgeY),
            placeAt(movie.solidRect(w - 2 * kBloodEdgeX, h - 2 * kBloodEdgeY, middle), 5, "", kBloodEdgeX,
                    kBloodEdgeY)};
    }
    blood.actions = hiddenAtFirst();
    blood.stop = true;
    kit.clip("bloodscreen", 0, 0, {blood});
    // The three hurt flashes: red bands along the left, top and right edges, each a short
    // animation from its first frame that ends stopped.
    struct Band
    {
        const char* name;
        int x, y, w, h;
    };
    const Band bands[3] = {
        {"hurtanim1", 0, 0, 60, 600}, {"hurtanim2", 0, 0, 1024, 40}, {"hurtanim3", 964, 0, 60, 600}};
    for (const Band& band : bands)
    {
        const std::uint16_t shape = kit.movie().solidRect(band.w, band.h, SwfColor{200, 0, 0, 160});
        std::vector<MenuFrame> frames(20);
        frames[0].places.emplace_back(shape, 1);
        frames[0].actions = hiddenAtFirst();
        frames.back().stop = true;
        kit.clip(band.name, band.x, band.y, frames);
    }
    hurtDirection(kit);
}

} // namespace testsupport
