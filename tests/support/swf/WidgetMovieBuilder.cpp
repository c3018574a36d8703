/*
 * Assembles a movie from named widget clips that all sit on one stopped root frame. Each public
 * builder method defines its characters in m_movie and records a placement in m_root through
 * Place(), which hands out the next depth. Call order therefore sets the stacking: later clips
 * cover earlier ones. Bytes() joins the two parts in a copy.
 */
#include "tests/support/swf/WidgetMovieBuilder.h"

#include <algorithm>

namespace testsupport
{

const std::vector<std::string>& WidgetMovieBuilder::StateLabels()
{
    // The order matters: StateClip lays out its frames from this list and LabelFrame computes from
    // the index in it.
    static const std::vector<std::string> labels = {"activated", "disabled", "pressed", "released"};
    return labels;
}

// For example, "pressed" has index 2, so it starts at frame 1 + 2 * 3 = 7.
int WidgetMovieBuilder::LabelFrame(const std::string& label)
{
    const std::vector<std::string>& labels = StateLabels();
    const auto it = std::find(labels.begin(), labels.end(), label);
    if (it == labels.end())
        return -1;
    // Frame 0 is the idle frame; each label then runs for kLabelLength frames.
    return 1 + static_cast<int>(it - labels.begin()) * kLabelLength;
}

WidgetMovieBuilder::WidgetMovieBuilder(int widthPixels, int heightPixels) : m_movie(widthPixels, heightPixels)
{
    m_root.stop = true;
}

// Appends one coloured box at depth 1 of the clip being built. The red part of the colour steps
// 60, 100, 140, 180, 220 and then wraps to 80; it stays below 240, so it fits the byte.
void WidgetMovieBuilder::Content(int width, int height, bool centred, std::vector<MenuPlace>& places)
{
    // Neighbouring clips get different colours so that pictures of the movie stay readable.
    const std::uint8_t shade = static_cast<std::uint8_t>(60 + (m_colour++ * 40) % 180);
    const std::uint16_t box = m_movie.solidRect(width, height, SwfColor{shade, 80, 200, 255});
    MenuPlace place(box, 1, "shape");
    if (centred)
    {
        // Shifts the box, not the clip, so the clip's origin is the centre. An odd size is
        // rounded: a width of 25 starts at -12.
        place.x = -width / 2;
        place.y = -height / 2;
    }
    places.push_back(place);
}

void WidgetMovieBuilder::Place(std::uint16_t id, const std::string& name, int x, int y)
{
    MenuPlace place(id, m_depth++, name);
    place.x = x;
    place.y = y;
    m_root.places.push_back(place);
}

void WidgetMovieBuilder::StateClip(const std::string& name, int x, int y, int width, int height, bool centred)
{
    std::vector<MenuPlace> content;
    Content(width, height, centred, content);
    Place(m_movie.sprite(MenuMovieBuilder::labelledClip(content, StateLabels(), kLabelLength)), name, x, y);
}

void WidgetMovieBuilder::PlainClip(const std::string& name, int x, int y, int width, int height, bool centred)
{
    MenuFrame frame;
    frame.stop = true;
    Content(width, height, centred, frame.places);
    Place(m_movie.sprite({frame}), name, x, y);
}

void WidgetMovieBuilder::TextField(const std::string& name, int x, int y, int width, int height,
                                   const std::string& text)
{
    Place(m_movie.editText(width, height, text), name, x, y);
}

void WidgetMovieBuilder::Slider(const std::string& knob, const std::string& track, int x, int y,
                                int trackWidth, int trackHeight, int knobWidth)
{
    // The track goes first so that the knob gets the higher depth. For a 300 × 10 track at (50,
    // 310), the knob's centre is (50, 315).
    PlainClip(track, x, y, trackWidth, trackHeight, false);
    StateClip(knob, x, y + trackHeight / 2, knobWidth, trackHeight, true);
}

void WidgetMovieBuilder::Switch(const std::string& stem, int x, int y, int width, int height)
{
    // The background comes first, so the half-size on and off clips are drawn over it.
    StateClip(stem + "_switch_bg", x, y, width, height, true);
    StateClip("mc_" + stem + "_switchon", x, y, width / 2, height / 2, true);
    StateClip("mc_" + stem + "_switchoff", x, y, width / 2, height / 2, true);
    // x is the centre, so the caption starts half a width past the background: at x = 500 and
    // width 80, the background ends at 540 and the text starts at 580.
    TextField("txt_" + stem, x + width, y - height / 2, 300, height, "");
}

void WidgetMovieBuilder::Strip(const std::vector<std::string>& items, int x, int y, int width, int height)
{
    for (const std::string& item : items)
        PlainClip(item, x, y, width, height, true);
}

std::vector<std::uint8_t> WidgetMovieBuilder::Bytes()
{
    // The root frame goes into a copy, so m_movie stays without one and clips can still be added,
    // or Bytes() called again, afterwards.
    MenuMovieBuilder movie = m_movie;
    movie.rootFrame(m_root);
    return movie.bytes();
}

} // namespace testsupport
