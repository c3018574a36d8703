/*
 * Assembles a SWF movie in memory from shapes, text, sprites and frames measured in pixels.
 * Defining methods take ids from one counter, append their tags to one shared stream and return
 * the id to place; root frames are only collected until `bytes` writes the definitions, then the
 * frames. A character must therefore be defined before a sprite that places it, while root frames
 * may be added at any time. Text takes the font set at the moment of the call, so the font has to
 * be set first.
 */
#include "tools/movies/MenuMovieBuilder.h"

#include "tools/swf/ActionAssembler.h"
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfTextWriter.h"

namespace testsupport
{

namespace
{

// Traces the outline from the top left corner right, down, left and up, back to its start, so that
// it encloses the fill. Lengths are in twips, 20 to a pixel: 10 × 10 pixels gives edges of 200.
SwfShape rectangleShape(int width, int height, const SwfFillStyle& fill)
{
    const std::int32_t w = width * 20;
    const std::int32_t h = height * 20;
    SwfShape shape;
    shape.bounds[1] = w;
    shape.bounds[3] = h;
    shape.fills.push_back(fill);
    shape.records.push_back(SwfShapeRecord::move(0, 0));
    // Fill numbers count from 1, with 0 for none: the one fill goes to the right of each edge,
    // which is the inside on this clockwise path.
    shape.records.push_back(SwfShapeRecord::styles(0, 1, 0));
    shape.records.push_back(SwfShapeRecord::straight(w, 0));
    shape.records.push_back(SwfShapeRecord::straight(0, h));
    shape.records.push_back(SwfShapeRecord::straight(-w, 0));
    shape.records.push_back(SwfShapeRecord::straight(0, -h));
    return shape;
}

} // namespace

MenuMovieBuilder::MenuMovieBuilder(int widthPixels, int heightPixels, int framesPerSecond)
{
    m_header.frameXMax = widthPixels * 20;
    m_header.frameYMax = heightPixels * 20;
    // The rate is 8.8 fixed point: 30 frames a second become 30 << 8 = 7680.
    m_header.frameRate = static_cast<std::uint16_t>(framesPerSecond << 8);
}

std::uint16_t MenuMovieBuilder::solidRect(int width, int height, SwfColor color)
{
    SwfFillStyle fill;
    fill.type = 0x00;
    fill.color = color;
    const std::uint16_t id = m_nextId++;
    writeDefineShape(m_definitions, 32, id, rectangleShape(width, height, fill));
    return id;
}

// Uses up two ids, one for the bitmap and one for the rectangle filled with it; the rectangle's,
// the one to place, is returned.
std::uint16_t MenuMovieBuilder::bitmapRect(int bitmapWidth, int bitmapHeight,
                                           const std::vector<std::uint8_t>& rgba)
{
    const std::uint16_t bitmapId = m_nextId++;
    writeLosslessFromRgba(m_definitions, 36, bitmapId, static_cast<std::uint16_t>(bitmapWidth),
                          static_cast<std::uint16_t>(bitmapHeight), rgba);
    SwfFillStyle fill;
    fill.type = 0x41; // clipped bitmap
    fill.bitmapId = bitmapId;
    // Bitmap space is in twips: 20 units to a texel maps one pixel to one texel.
    fill.matrix.hasScale = true;
    fill.matrix.scaleX = 20 << 16;
    fill.matrix.scaleY = 20 << 16;
    const std::uint16_t id = m_nextId++;
    writeDefineShape(m_definitions, 32, id, rectangleShape(bitmapWidth, bitmapHeight, fill));
    return id;
}

std::uint16_t MenuMovieBuilder::editText(int width, int height, const std::string& text)
{
    return editText(width, height, text, m_textPixels);
}

std::uint16_t MenuMovieBuilder::editText(int width, int height, const std::string& text, int pixels)
{
    return defineTextField(width, height, text, pixels, false);
}

std::uint16_t MenuMovieBuilder::labelText(int width, int height, const std::string& text)
{
    return defineTextField(width, height, text, m_textPixels, true);
}

std::uint16_t MenuMovieBuilder::labelText(int width, int height, const std::string& text, int pixels)
{
    return defineTextField(width, height, text, pixels, true);
}

std::uint16_t MenuMovieBuilder::paragraphText(int width, int height, int leadingPixels)
{
    return defineTextField(width, height, "", m_textPixels, false, leadingPixels);
}

std::uint16_t MenuMovieBuilder::inputText(int width, int height)
{
    return defineTextField(width, height, "", m_textPixels, false, 0, true);
}

// The field methods that take a width and height end here. Without a text font `pixels` has no
// effect, and the field carries no font, colour or wrapping.
std::uint16_t MenuMovieBuilder::defineTextField(int width, int height, const std::string& text, int pixels,
                                                bool centred, int leadingPixels, bool input)
{
    SwfEditText field;
    field.bounds[1] = width * 20;
    field.bounds[3] = height * 20;
    field.hasText = true;
    field.readOnly = !input;
    field.initialText = text;
    if (centred)
    {
        field.hasLayout = true;
        field.align = 2; // centre
    }
    if (leadingPixels != 0)
    {
        field.hasLayout = true;
        field.leading = static_cast<std::int16_t>(leadingPixels * 20);
    }
    if (m_textFontId != 0)
    {
        field.hasFont = true;
        field.fontId = m_textFontId;
        field.fontHeight = static_cast<std::uint16_t>(pixels * 20);
        field.hasColor = true;
        field.color = m_textColor;
        field.wordWrap = true;
        field.multiline = true;
    }
    const std::uint16_t id = m_nextId++;
    writeDefineEditText(m_definitions, id, field);
    return id;
}

// Gives the offset that centres one line in a box: for 16-pixel text in a 40-pixel box, (40 - 16)
// / 2 = 12. A caller moves the field down by this and shortens it by as much, here to 28.
int MenuMovieBuilder::labelTop(int boxHeight) const
{
    // A line's ink starts at the field's top and is about the font's height tall.
    if (m_textFontId == 0 || boxHeight <= m_textPixels)
        return 0;
    return (boxHeight - m_textPixels) / 2;
}

void MenuMovieBuilder::setTextFont(const MenuTextFont& font)
{
    // The font is written to the movie for text fields, and a copy stays here because textShape
    // needs its outlines and code table. Id 0 stands for no font.
    m_textFontId = this->font(font.font);
    m_textFont = font.font;
    m_textPixels = font.pixels;
    m_textColor = font.color;
}

// Draws text as a filled shape, each line centred. Returns 0 without a text font, which callers
// must check before placing it. Characters the font lacks are left out and take no width; a line
// wider than `width` sticks out equally on both sides.
std::uint16_t MenuMovieBuilder::textShape(const std::vector<std::string>& lines, int width, int pixels)
{
    if (m_textFontId == 0)
        return 0;
    // Font units: 1024 to the em, which is the text's height.
    const auto twips = [pixels](std::int32_t units) { return units * pixels * 20 / 1024; };
    // Lines stand the text height plus an eighth apart: 16 pixels give 320 + 40 = 360 twips.
    const std::int32_t lineTwips = pixels * 20 + pixels * 20 / 8;
    SwfShape shape;
    shape.bounds[1] = width * 20;
    shape.bounds[3] = static_cast<std::int32_t>(lines.size()) * lineTwips;
    SwfFillStyle fill;
    fill.type = 0x00;
    fill.color = m_textColor;
    shape.fills.push_back(fill);
    bool styled = false;
    std::int32_t baseline = twips(m_textFont.ascent);
    for (const std::string& line : lines)
    {
        // The line's glyphs and its width, UTF-8 decoded one code point at a time.
        std::vector<std::size_t> glyphs;
        std::int32_t lineWidth = 0;
        for (std::size_t i = 0; i < line.size();)
        {
            unsigned code = static_cast<unsigned char>(line[i]);
            // The first byte tells how many more belong to the character, and the mask drops its
            // length bits. For "é", bytes C3 A9: one extra, C3 & 1F = 3, then 3 << 6 | 29 = E9,
            // all in hexadecimal.
            int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            code &= extra == 0 ? 0x7Fu : (0x3Fu >> extra);
            for (++i; extra > 0 && i < line.size(); --extra, ++i)
                code = (code << 6) | (static_cast<unsigned char>(line[i]) & 0x3Fu);
            for (std::size_t g = 0; g < m_textFont.codes.size() && g < m_textFont.glyphs.size(); ++g)
                if (m_textFont.codes[g] == code)
                {
                    glyphs.push_back(g);
                    // Must add the same rounded advances as the pen does below, or the line would
                    // be off centre.
                    lineWidth += twips(g < m_textFont.advances.size() ? m_textFont.advances[g] : 0);
                    break;
                }
        }
        std::int32_t x = (width * 20 - lineWidth) / 2;
        for (std::size_t g : glyphs)
        {
            // The glyph's outline moved to the pen and scaled; one fill for the whole shape.
            for (const SwfShapeRecord& record : m_textFont.glyphs[g])
            {
                if (record.kind != SwfShapeRecord::StyleChange)
                {
                    // Edges are relative to the point before, so they are only scaled; a move is
                    // absolute and also gets the pen and baseline added.
                    SwfShapeRecord edge = record;
                    edge.dx = twips(record.dx);
                    edge.dy = twips(record.dy);
                    edge.ax = twips(record.ax);
                    edge.ay = twips(record.ay);
                    shape.records.push_back(edge);
                }
                else if (record.moveTo)
                {
                    shape.records.push_back(
                        SwfShapeRecord::move(x + twips(record.moveX), baseline + twips(record.moveY)));
                    // The fill is chosen once, after the first move, and holds for the later
                    // contours; the glyphs' own style choices are not copied.
                    if (!styled)
                        shape.records.push_back(SwfShapeRecord::styles(0, 1, 0));
                    styled = true;
                }
            }
            x += twips(g < m_textFont.advances.size() ? m_textFont.advances[g] : 0);
        }
        baseline += lineTwips;
    }
    const std::uint16_t id = m_nextId++;
    writeDefineShape(m_definitions, 32, id, shape);
    return id;
}

std::uint16_t MenuMovieBuilder::font(SwfFont font)
{
    const std::uint16_t id = m_nextId++;
    font.id = id;
    writeDefineFont2(m_definitions, 48, font);
    return id;
}

std::uint16_t MenuMovieBuilder::editText(const SwfEditText& field)
{
    // The field is written as given; the builder's text font, size and colour are not applied.
    const std::uint16_t id = m_nextId++;
    writeDefineEditText(m_definitions, id, field);
    return id;
}

std::uint16_t MenuMovieBuilder::sprite(const std::vector<MenuFrame>& frames)
{
    SwfWriter tags;
    writeFrames(tags, frames);
    writeEnd(tags);
    const std::uint16_t id = m_nextId++;
    writeDefineSprite(m_definitions, id, static_cast<std::uint16_t>(frames.size()), tags.bytes());
    return id;
}

void MenuMovieBuilder::exportAsset(std::uint16_t id, const std::string& name)
{
    writeExportAssets(m_definitions, {{id, name}});
}

// Frame 0 holds the content, which stays through the later frames as nothing there removes it.
// With two labels and length 3 there are 7 frames: labels on 1 and 4, ends on 3 and 6. `length`
// must be at least 1, or the labelled frame would not exist.
std::vector<MenuFrame> MenuMovieBuilder::labelledClip(const std::vector<MenuPlace>& content,
                                                      const std::vector<std::string>& labels, int length,
                                                      bool loop)
{
    std::vector<MenuFrame> frames(1);
    frames[0].places = content;
    frames[0].stop = true;
    for (const std::string& label : labels)
    {
        const int first = static_cast<int>(frames.size());
        for (int i = 0; i < length; ++i)
            frames.emplace_back();
        frames[static_cast<std::size_t>(first)].label = label;
        MenuFrame& last = frames.back();
        if (loop)
        {
            ActionAssembler a;
            a.gotoLabel(label);
            // Going to a label leaves the clip stopped there, so play has to follow.
            a.op(0x06); // play
            last.actions = a.bytes();
        }
        else
        {
            last.stop = true;
        }
    }
    return frames;
}

std::vector<std::uint8_t> MenuMovieBuilder::fscommand(const std::string& command,
                                                      const std::string& arguments)
{
    ActionAssembler a;
    // The player hands a URL with this prefix to its host program instead of loading it; the
    // arguments travel as the target.
    a.getUrl("FSCommand:" + command, arguments);
    return a.bytes();
}

std::vector<std::uint8_t> MenuMovieBuilder::increment(const std::string& name)
{
    // name = name + 1, with an undefined value counting as 0 (Number(undefined) is NaN, so the
    // value is or-ed with 0 first).
    ActionAssembler a;
    // The name goes on twice: reading the variable takes the upper one, and the lower waits for
    // the final set.
    a.push({PushItem::str(name), PushItem::str(name)});
    a.op(0x1C); // get variable
    a.push({PushItem::i32(0)});
    // This also turns a text value into a number: "4" would otherwise join with 1 to "41".
    a.op(0x61); // bit or
    a.push({PushItem::i32(1)});
    a.op(0x47); // add2
    a.op(0x1D); // set variable
    return a.bytes();
}

void MenuMovieBuilder::rootFrame(const MenuFrame& frame)
{
    m_rootFrames.push_back(frame);
}

void MenuMovieBuilder::writeFrames(SwfWriter& w, const std::vector<MenuFrame>& frames) const
{
    for (const MenuFrame& frame : frames)
    {
        if (!frame.label.empty())
            writeFrameLabel(w, frame.label);
        for (const MenuPlace& p : frame.places)
        {
            SwfPlaceRecord r;
            // A blend mode needs PlaceObject3, tag 70; other places use PlaceObject2, tag 26.
            r.tagType = p.blendMode != 0 ? 70 : 26;
            r.depth = p.depth;
            r.hasCharacter = true;
            r.characterId = p.id;
            r.hasName = !p.name.empty();
            r.name = p.name;
            r.hasMatrix = p.x != 0 || p.y != 0;
            r.matrix.translateX = p.x * 20;
            r.matrix.translateY = p.y * 20;
            r.hasClipDepth = p.clipDepth != 0;
            r.clipDepth = p.clipDepth;
            r.hasBlendMode = p.blendMode != 0;
            r.blendMode = p.blendMode;
            writePlaceObject2(w, r);
        }
        // Stop, 0x07, is added after the frame's own actions and so has the last word. The closing
        // 0x00 is added here too, so `actions` must come without one.
        std::vector<std::uint8_t> actions = frame.actions;
        if (frame.stop)
            actions.push_back(0x07);
        if (!actions.empty())
        {
            actions.push_back(0x00);
            writeDoAction(w, actions);
        }
        writeShowFrame(w);
    }
}

std::vector<std::uint8_t> MenuMovieBuilder::bytes() const
{
    SwfWriter tags;
    tags.writeBytes(m_definitions.bytes().data(), m_definitions.size());
    writeFrames(tags, m_rootFrames);
    writeEnd(tags);
    SwfHeader header = m_header;
    // The header names at least one frame, even when no root frame was added.
    header.frameCount = static_cast<std::uint16_t>(m_rootFrames.empty() ? 1 : m_rootFrames.size());
    return SwfWriter::makeMovie(header, tags.bytes(), false);
}

} // namespace testsupport
