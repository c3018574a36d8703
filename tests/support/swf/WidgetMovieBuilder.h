#pragma once

#include "tools/movies/MenuMovieBuilder.h"

#include <string>
#include <vector>

namespace testsupport
{

/// Builds movies of touch widgets on one root frame: state clips with the widget frame labels,
/// slider knobs and tracks, switch clips, strips of item clips and text fields, each placed by
/// instance name at a pixel position. Clips marked centred draw around their origin, so their
/// position is their centre.
class WidgetMovieBuilder
{
public:
    /// The state labels of widget clips, in their timeline order.
    static const std::vector<std::string>& StateLabels();
    /// Frames per label in the state clips built here.
    static constexpr int kLabelLength = 3;
    /// The (0-based) first frame of a state label in a clip built here; -1 for an unknown label.
    static int LabelFrame(const std::string& label);

    WidgetMovieBuilder(int widthPixels = 1024, int heightPixels = 600);

    /// A clip of `width` × `height` pixels with the state labels, placed at (x, y): its top-left
    /// corner, or its centre when `centred`.
    void StateClip(const std::string& name, int x, int y, int width, int height, bool centred);
    /// A plain clip of `width` × `height` pixels (one frame), top-left at (x, y), or centred there.
    void PlainClip(const std::string& name, int x, int y, int width, int height, bool centred);
    /// A text field of `width` × `height` pixels, top-left at (x, y).
    void TextField(const std::string& name, int x, int y, int width, int height, const std::string& text);
    /// A slider: a track of `trackWidth` × `trackHeight` with its top-left at (x, y), and a centred
    /// knob of `knobWidth` × `trackHeight` resting on the track's left end.
    void Slider(const std::string& knob, const std::string& track, int x, int y, int trackWidth,
                int trackHeight, int knobWidth);
    /// A captioned switch on one stem: "mc_<stem>_switchon", "mc_<stem>_switchoff" (state clips
    /// centred on (x, y)), "<stem>_switch_bg" (a state clip of `width` × `height` centred there)
    /// and the text field "txt_<stem>" beside it.
    void Switch(const std::string& stem, int x, int y, int width, int height);
    /// Item clips of `width` × `height`, all centred on (x, y) (the menu lays them out).
    void Strip(const std::vector<std::string>& items, int x, int y, int width, int height);

    MenuMovieBuilder& Movie() { return m_movie; }
    /// The whole movie.
    std::vector<std::uint8_t> Bytes();

private:
    void Content(int width, int height, bool centred, std::vector<MenuPlace>& places);
    void Place(std::uint16_t id, const std::string& name, int x, int y);

    MenuMovieBuilder m_movie;
    MenuFrame m_root;
    std::uint16_t m_depth = 1;
    int m_colour = 0;
};

} // namespace testsupport
