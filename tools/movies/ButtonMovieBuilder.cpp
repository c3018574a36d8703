/*
 * Assembles widget sprites for test movies out of rectangles, text fields and child clips. Each
 * builder first defines the characters it needs in the movie, then lists frames that place them by
 * id, and returns the id of the finished sprite for the caller to place. The widget builders start
 * with a stopped idle frame and add labelled state frames after it. What a frame places stays on
 * display in later frames, so depths decide which colour is seen and keep labels on top.
 */
#include "tools/movies/ButtonMovieBuilder.h"

#include <algorithm>

namespace testsupport
{

std::uint16_t defineWidgetClip(MenuMovieBuilder& movie, int width, int height, bool labelField,
                               int releasedLength, const ButtonColors& colors, int stateLength,
                               const std::vector<MenuPlace>& children)
{
    const std::uint16_t base = movie.solidRect(width, height, colors.base);
    const std::uint16_t activated = movie.solidRect(width, height, colors.activated);
    const std::uint16_t disabled = movie.solidRect(width, height, colors.disabled);
    const std::uint16_t pressed = movie.solidRect(width, height, colors.pressed);
    const std::uint16_t released = movie.solidRect(width, height, colors.released);
    // Stays 0 without a label field and is then never placed.
    std::uint16_t field = 0;
    if (labelField)
        field = movie.editText(width / 2, height / 2, "label");

    std::vector<MenuFrame> frames(1);
    frames[0].places.emplace_back(base, 1);
    if (labelField)
        frames[0].places.emplace_back(field, 20, "txt");
    std::uint16_t depth = 10;
    // Taken by copy because the depth is overwritten: the children get 10, 11 and so on in list
    // order, whatever depth the caller set. With a label field, at most ten children fit below
    // depth 20, which the field occupies.
    for (MenuPlace child : children)
    {
        child.depth = depth++;
        frames[0].places.push_back(child);
    }
    frames[0].stop = true;

    // Each state lays its colour at a depth above the earlier states' and below the label, so a
    // forward jump shows the state's own colour on top and a backward one rebuilds from the start.
    const struct
    {
        const char* label;
        std::uint16_t id;
        std::uint16_t depth;
        // Raised to at least 1 in the table, since a state of no frames would put frames[first]
        // past the end of the list.
        int length;
    } states[] = {{"activated", activated, 2, stateLength < 1 ? 1 : stateLength},
                  {"disabled", disabled, 3, stateLength < 1 ? 1 : stateLength},
                  {"pressed", pressed, 4, stateLength < 1 ? 1 : stateLength},
                  {"released", released, 5, releasedLength < 1 ? 1 : releasedLength}};
    for (const auto& state : states)
    {
        // With `stateLength` 1 and `releasedLength` 4, the states start at indices 1, 2, 3 and 4,
        // and "released" runs through index 7, making eight frames.
        const std::size_t first = frames.size();
        frames.resize(first + static_cast<std::size_t>(state.length));
        frames[first].label = state.label;
        frames[first].places.emplace_back(state.id, state.depth);
        // Only the state's last frame stops, so a longer state plays through before it rests.
        // Without the stop it would run on into the next state.
        frames.back().stop = true;
    }
    return movie.sprite(frames);
}

std::uint16_t defineLabelledButtonClip(MenuMovieBuilder& movie, int width, int height,
                                       const std::string& labelName, int releasedLength,
                                       const ButtonColors& colors, const std::string& text, int stateLength)
{
    // The label's line stands in the middle of the box, centred across it; a field lower than
    // two lines keeps to the box.
    const int fieldY = movie.textFontId() != 0 ? movie.labelTop(height) : (height - 26) / 2;
    // Limits the field to the box's bottom edge. Without a text font, a height of 40 gives y 7 and
    // the full 26 pixels; a height of 20 gives y -3 and 23 pixels, ending exactly at 20.
    const int fieldHeight = std::max(1, std::min(26, height - fieldY));
    // One field definition per placement: a placement of the character already at the depth
    // would only move it, and the point is a new instance.
    const auto label = [&]()
    { return placeAt(movie.labelText(width - 16, fieldHeight, text), 20, labelName, 8, fieldY); };
    std::vector<MenuFrame> frames(1);
    frames[0].places.emplace_back(movie.solidRect(width, height, colors.base), 1);
    // The field starts at x 8 and is 16 narrower than the box, so a width of 100 leaves it between
    // 8 and 92.
    frames[0].places.push_back(label());
    frames[0].stop = true;
    const struct
    {
        const char* name;
        SwfColor color;
        std::uint16_t depth;
        int length;
    } states[] = {{"activated", colors.activated, 2, stateLength < 1 ? 1 : stateLength},
                  {"disabled", colors.disabled, 3, stateLength < 1 ? 1 : stateLength},
                  {"pressed", colors.pressed, 4, stateLength < 1 ? 1 : stateLength},
                  {"released", colors.released, 5, releasedLength < 1 ? 1 : releasedLength}};
    for (const auto& state : states)
    {
        const std::size_t first = frames.size();
        frames.resize(first + static_cast<std::size_t>(state.length));
        frames[first].label = state.name;
        frames[first].places.emplace_back(movie.solidRect(width, height, state.color), state.depth);
        // Calling the lambda again defines another field, so the clip ends up with five: one for
        // the idle frame and one for each state.
        frames[first].places.push_back(label());
        frames.back().stop = true;
    }
    return movie.sprite(frames);
}

std::uint16_t defineCentredWidgetClip(MenuMovieBuilder& movie, int width, int height,
                                      const ButtonColors& colors, const std::vector<MenuPlace>& children)
{
    const struct
    {
        const char* label;
        SwfColor color;
    } states[] = {{"activated", colors.activated},
                  {"disabled", colors.disabled},
                  {"pressed", colors.pressed},
                  {"released", colors.released}};
    std::vector<MenuFrame> frames(1);
    // Shifts the rectangle by half its size to centre it on the origin. The halves are whole
    // pixels: a width of 101 starts at -50 and ends at 51.
    frames[0].places.push_back(
        placeAt(movie.solidRect(width, height, colors.base), 1, "", -width / 2, -height / 2));
    std::uint16_t childDepth = 10;
    // Children keep their own x and y, which count from the centred origin rather than from a
    // corner; only their depth is replaced.
    for (MenuPlace child : children)
    {
        child.depth = childDepth++;
        frames[0].places.push_back(child);
    }
    frames[0].stop = true;
    // The states take depths 2 to 5, above the base at 1 and below the children from 10 up.
    std::uint16_t depth = 2;
    for (const auto& state : states)
    {
        MenuFrame frame;
        frame.label = state.label;
        frame.places.push_back(
            placeAt(movie.solidRect(width, height, state.color), depth++, "", -width / 2, -height / 2));
        // Each state is a single frame, so each one stops on itself.
        frame.stop = true;
        frames.push_back(frame);
    }
    return movie.sprite(frames);
}

std::uint16_t definePlainClip(MenuMovieBuilder& movie, int width, int height, SwfColor color)
{
    const std::uint16_t shape = movie.solidRect(width, height, color);
    MenuFrame frame;
    frame.places.emplace_back(shape, 1);
    frame.stop = true;
    return movie.sprite({frame});
}

MenuPlace placeAt(std::uint16_t id, std::uint16_t depth, const std::string& name, int x, int y)
{
    // The constructor call sets no position, so x and y are filled in afterwards.
    MenuPlace place(id, depth, name);
    place.x = x;
    place.y = y;
    return place;
}

} // namespace testsupport
