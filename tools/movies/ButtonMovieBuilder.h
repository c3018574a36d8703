#pragma once

#include "tools/movies/MenuMovieBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// Colours of a widget clip's state frames; each state frame lays its colour over the whole clip,
/// so the colour on screen tells the frame shown.
struct ButtonColors
{
    SwfColor base{128, 128, 128, 255};
    SwfColor activated{0, 200, 0, 255};
    SwfColor disabled{60, 60, 60, 255};
    SwfColor pressed{220, 0, 0, 255};
    SwfColor released{0, 0, 220, 255};
};

/// Defines a widget sprite of `width` × `height` pixels (origin at its top-left corner): an idle
/// first frame holding the base rectangle and, with `labelField`, an edit-text field named "txt";
/// then one-frame "activated", "disabled" and "pressed" frames and a "released" animation of
/// `releasedLength` frames, each stopped at its end. With a `stateLength` above 1 the three state
/// frames last that many frames each (stopped on the last): a button sent to the state it already
/// shows and played runs on to the state's end instead of into the next state. `children` (drawn
/// labels) are placed on the idle first frame from depth 10 up, above every state's rectangle, and
/// stay through every state. Returns the sprite's id.
std::uint16_t defineWidgetClip(MenuMovieBuilder& movie, int width, int height, bool labelField,
                               int releasedLength = 4, const ButtonColors& colors = ButtonColors(),
                               int stateLength = 1,
                               const std::vector<MenuPlace>& children = std::vector<MenuPlace>());

/// Defines a widget sprite like `defineWidgetClip` (no label field, one-frame "released") whose
/// rectangles are centred on its origin, as a strip's rows are: the strip lays its items out by
/// their positions and a row's touch rectangle is centred on its clip's position. `children` (the
/// row's own texts) are placed on the idle first frame above every state's rectangle, from depth
/// 10 up in list order, and stay through every state.
std::uint16_t defineCentredWidgetClip(MenuMovieBuilder& movie, int width, int height,
                                      const ButtonColors& colors = ButtonColors(),
                                      const std::vector<MenuPlace>& children = std::vector<MenuPlace>());

/// Defines a button clip like `defineWidgetClip` whose label is the edit-text child `labelName`,
/// 8 pixels in from each side, its lines centred across the box and (with a text font) its first
/// line in the box's middle. Every state frame places a new instance of the
/// label, so a label hidden while the button was out of use shows again with the button's next
/// state, as the button's owner then writes its text into that new instance. A label that no owner
/// writes holds `text` from its definition, which every new instance shows again.
/// `stateLength` as for `defineWidgetClip`.
std::uint16_t defineLabelledButtonClip(MenuMovieBuilder& movie, int width, int height,
                                       const std::string& labelName, int releasedLength = 4,
                                       const ButtonColors& colors = ButtonColors(),
                                       const std::string& text = std::string(), int stateLength = 1);

/// Defines a plain rectangle sprite (hints, hit zones, hint clips) of one frame.
std::uint16_t definePlainClip(MenuMovieBuilder& movie, int width, int height, SwfColor color);

/// A placement of `id` named `name` at (x, y) pixels.
MenuPlace placeAt(std::uint16_t id, std::uint16_t depth, const std::string& name, int x, int y);

} // namespace testsupport
