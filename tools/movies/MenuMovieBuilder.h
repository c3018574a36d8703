#pragma once

#include "tools/swf/SwfFontWriter.h"
#include "tools/swf/SwfShapeWriter.h"
#include "tools/swf/SwfTextWriter.h"
#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

/// One placement on a frame: a defined character at a depth, optionally named, moved (pixels),
/// masking the depths up to `clipDepth`, or drawn with a blend mode (SWF numbering; placed with
/// PlaceObject3 when not 0).
struct MenuPlace
{
    MenuPlace() = default;
    MenuPlace(std::uint16_t characterId, std::uint16_t placeDepth, std::string instanceName = std::string())
        : id(characterId), depth(placeDepth), name(std::move(instanceName))
    {
    }

    std::uint16_t id = 0;
    std::uint16_t depth = 1;
    std::string name;
    int x = 0;
    int y = 0;
    std::uint16_t clipDepth = 0;
    std::uint8_t blendMode = 0;
};

/// One frame of a timeline: an optional label, placements, action bytes (without the end byte)
/// and a `stop()` after them.
struct MenuFrame
{
    std::string label;
    std::vector<MenuPlace> places;
    std::vector<std::uint8_t> actions;
    bool stop = false;
};

/// The font that font-less text fields of a movie take when the movie is given one: an embedded
/// font, its height in pixels and the text colour.
struct MenuTextFont
{
    SwfFont font;
    int pixels = 18;
    SwfColor color = SwfColor{235, 235, 220, 255};
};

/// Builds menu movies for UI tests: shapes, bitmaps, edit texts and nested sprites with labelled
/// animations, placed by instance name on the root timeline. Ids are handed out in definition
/// order from 1; a character must be defined before a sprite or frame places it.
class MenuMovieBuilder
{
public:
    MenuMovieBuilder(int widthPixels = 1024, int heightPixels = 600, int framesPerSecond = 30);

    /// A rectangle of `width` × `height` pixels filled with one colour (DefineShape3).
    std::uint16_t solidRect(int width, int height, SwfColor color);
    /// A rectangle filled with a clipped bitmap of straight RGBA pixels (DefineBitsLossless2 and a
    /// DefineShape3 whose bitmap matrix maps one pixel to one texel).
    std::uint16_t bitmapRect(int bitmapWidth, int bitmapHeight, const std::vector<std::uint8_t>& rgba);
    /// An edit-text field of `width` × `height` pixels holding `text` (read-only; no font unless
    /// `setTextFont` gave one).
    std::uint16_t editText(int width, int height, const std::string& text);
    /// The same field with the text font of `setTextFont` at `pixels` high instead of its own size.
    std::uint16_t editText(int width, int height, const std::string& text, int pixels);
    /// A label field of `width` × `height` pixels holding `text`: like `editText`, with every line
    /// centred across the field (DefineEditText's layout, centre alignment, no margins).
    std::uint16_t labelText(int width, int height, const std::string& text);
    /// The same label field with the text font of `setTextFont` at `pixels` high.
    std::uint16_t labelText(int width, int height, const std::string& text, int pixels);
    /// A text field for paragraphs: like `editText`, with `leadingPixels` of space between its
    /// lines, so that letters reaching below the line stay clear of the next one.
    std::uint16_t paragraphText(int width, int height, int leadingPixels);
    /// A field the player types into: like `editText` with no text, but an input field (not
    /// read-only), so that it takes the keyboard focus and shows its cursor.
    std::uint16_t inputText(int width, int height);
    /// Where a one-line label field's top goes in a box `boxHeight` pixels high so that the line
    /// of the text font stands in the box's middle; 0 without a text font or in a box lower than
    /// the line.
    int labelTop(int boxHeight) const;
    /// Text drawn as a shape (DefineShape3) from the outlines of the text font of `setTextFont`,
    /// `pixels` high in its colour, one line per entry, each centred on x = `width` ÷ 2, the first
    /// line's top at y = 0. Being no text field, it keeps its text whatever the game does to text
    /// fields and fonts (emptying every field when a movie is unloaded). Characters the font lacks
    /// are left out. Returns 0 without a text font.
    std::uint16_t textShape(const std::vector<std::string>& lines, int width, int pixels);
    /// Defines `font` under the next id and makes every later field of the form above use it,
    /// word-wrapped on several lines. Call before the first such field.
    void setTextFont(const MenuTextFont& font);
    /// The id of the font `setTextFont` defined (0 when none) and its height in pixels.
    std::uint16_t textFontId() const { return m_textFontId; }
    int textPixels() const { return m_textPixels; }
    /// A font (DefineFont2) under the next id; `font.id` is replaced by it.
    std::uint16_t font(SwfFont font);
    /// An edit-text field as described (fonts must be defined first).
    std::uint16_t editText(const SwfEditText& field);
    /// A sprite of the given frames (at least one).
    std::uint16_t sprite(const std::vector<MenuFrame>& frames);
    /// Exports the defined character `id` under `name` (ExportAssets); an exported bitmap is one
    /// the player may replace with a texture of that name.
    void exportAsset(std::uint16_t id, const std::string& name);

    /// Frames of a menu clip: an idle first frame with `stop()` holding `content`, then for each
    /// label a frame with that label followed by `length` − 1 more frames, the last with `stop()`
    /// (or, with `loop`, jumping back to the label for ever).
    static std::vector<MenuFrame> labelledClip(const std::vector<MenuPlace>& content,
                                               const std::vector<std::string>& labels, int length = 3,
                                               bool loop = false);

    /// Action bytes of `fscommand(command, arguments)`.
    static std::vector<std::uint8_t> fscommand(const std::string& command, const std::string& arguments);
    /// Action bytes that add one to the root variable `name` (made 1 when undefined).
    static std::vector<std::uint8_t> increment(const std::string& name);

    /// Appends a frame of the root timeline.
    void rootFrame(const MenuFrame& frame);
    /// The whole movie (uncompressed "FWS").
    std::vector<std::uint8_t> bytes() const;

private:
    /// A text field of the builder's font and colour, read-only unless `input`; `centred` centres
    /// its lines.
    std::uint16_t defineTextField(int width, int height, const std::string& text, int pixels, bool centred,
                                  int leadingPixels = 0, bool input = false);
    void writeFrames(SwfWriter& w, const std::vector<MenuFrame>& frames) const;

    SwfHeader m_header;
    SwfWriter m_definitions;
    std::vector<MenuFrame> m_rootFrames;
    std::uint16_t m_nextId = 1;
    std::uint16_t m_textFontId = 0;
    SwfFont m_textFont;
    int m_textPixels = 0;
    SwfColor m_textColor;
};

} // namespace testsupport
