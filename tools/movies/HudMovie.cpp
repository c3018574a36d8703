/*
 * Collects the clips of a HUD under the widget they belong to and turns them into one movie. The
 * clip methods define their characters in the movie at once, but record the placements in
 * m_content, keyed by widget name. At the end bytes() makes a sprite of each widget's list, places
 * those sprites in a single root frame and lays the root's own clips above them. Clips must
 * therefore all be added before bytes() is called, and the order of adding them is their drawing
 * order within a widget.
 */
#include "tools/movies/HudMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/ManagerMovies.h"

#include <algorithm>
#include <fstream>

namespace testsupport
{

HudMovieKit::HudMovieKit(int width, int height) : m_movie(width, height), m_width(width), m_height(height) {}

// Positions are given on a 1024 × 600 layout and scaled to the movie's size, rounding toward zero:
// x 300 in a movie 512 wide becomes 150. The clip's own width and height are not scaled, so
// callers pass those in movie pixels.
void HudMovieKit::place(std::uint16_t id, const std::string& name, int x, int y, const std::string& widget)
{
    // The first placement under a name creates that widget's list.
    std::vector<MenuPlace>& places = m_content[widget];
    // Depths run 1, 2, 3 without gaps in call order, so later clips cover earlier ones. The reach
    // of mask() depends on this.
    MenuPlace placement(id, static_cast<std::uint16_t>(places.size() + 1), name);
    placement.x = x * m_width / 1024;
    placement.y = y * m_height / 600;
    places.push_back(placement);
}

std::uint16_t HudMovieKit::button(const std::string& name, int x, int y, int w, int h,
                                  const std::string& widget, int releasedLength, bool labelField,
                                  int stateLength)
{
    const std::uint16_t id =
        defineWidgetClip(m_movie, w, h, labelField, releasedLength, ButtonColors(), stateLength);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::labelledButton(const std::string& name, const std::string& label, int x, int y,
                                          int w, int h, const std::string& widget)
{
    const std::uint16_t id = defineLabelledButtonClip(m_movie, w, h, label);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::drawnLabelButton(const std::string& name, const std::vector<std::string>& lines,
                                            int x, int y, int w, int h, int labelY, int pixels,
                                            const std::string& widget, int stateLength)
{
    // An id of 0 from textShape means there is no text to place, and the button is then built
    // without a label. The depth 10 given here is replaced by defineWidgetClip, which numbers the
    // children itself.
    std::vector<MenuPlace> children;
    if (const std::uint16_t text = m_movie.textShape(lines, w, pixels))
        children.push_back(placeAt(text, 10, "", 0, labelY));
    const std::uint16_t id = defineWidgetClip(m_movie, w, h, false, 4, ButtonColors(), stateLength, children);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::drawnLabelPlain(const std::string& name, const std::vector<std::string>& lines,
                                           int x, int y, int w, int h, SwfColor color, int labelY, int pixels,
                                           const std::string& widget)
{
    MenuFrame frame;
    // The rectangle lies at depth 1 so that the text at depth 2 is drawn over it.
    frame.places.emplace_back(m_movie.solidRect(w, h, color), 1);
    if (const std::uint16_t text = m_movie.textShape(lines, w, pixels))
        frame.places.push_back(placeAt(text, 2, "", 0, labelY));
    return clip(name, x, y, {frame}, widget);
}

// Draws '#' cells as ink and leaves every other character blank. With a cell of 3, the row "##.##"
// becomes two placements of one 6 × 3 rectangle, at x 0 and x 9. The sprite is only defined, not
// placed: the caller does that with the returned id.
std::uint16_t HudMovieKit::icon(const std::vector<std::string>& rows, int cell, SwfColor ink)
{
    // One rectangle per run of ink; runs of one length share their shape.
    std::map<int, std::uint16_t> shapes;
    // Rows may differ in length, since each is scanned to its own end.
    MenuFrame frame;
    std::uint16_t depth = 1;
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        const std::string& line = rows[row];
        for (std::size_t start = 0; start < line.size();)
        {
            if (line[start] != '#')
            {
                ++start;
                continue;
            }
            std::size_t end = start;
            while (end < line.size() && line[end] == '#')
                ++end;
            const int length = static_cast<int>(end - start);
            // Looked up first so that a rectangle is defined in the movie only for a length not
            // met before in this icon.
            auto found = shapes.find(length);
            if (found == shapes.end())
                found = shapes.emplace(length, m_movie.solidRect(length * cell, cell, ink)).first;
            frame.places.push_back(placeAt(found->second, depth++, "", static_cast<int>(start) * cell,
                                           static_cast<int>(row) * cell));
            // Continues after the run; `end` is past `start` here, so the scan moves forward each
            // time.
            start = end;
        }
    }
    return m_movie.sprite({frame});
}

// Stacks the icon above its text lines and centres the pair vertically in the button. With h 60,
// an icon 20 high and one line of 16 pixels, the text takes 18 and the gap 4, so the icon starts
// at (60 - 20 - 4 - 18) / 2 = 9 and the text at 33.
std::uint16_t HudMovieKit::iconButton(const std::string& name, const std::vector<std::string>& rows, int cell,
                                      const std::vector<std::string>& lines, int x, int y, int w, int h,
                                      int pixels, const std::string& widget)
{
    // The widest row sets the icon's width, so shorter rows keep their left alignment.
    std::size_t columns = 0;
    for (const std::string& row : rows)
        columns = std::max(columns, row.size());
    const int iconW = static_cast<int>(columns) * cell;
    const int iconH = static_cast<int>(rows.size()) * cell;
    // A drawn line is its height and an eighth of it apart.
    const int textH = static_cast<int>(lines.size()) * (pixels * 20 + pixels * 20 / 8) / 20;
    // Without lines both the gap and the text height are 0, which centres the icon alone.
    const int gap = lines.empty() ? 0 : 4;
    const int top = (h - iconH - gap - textH) / 2;

    std::vector<MenuPlace> children;
    // The icon goes in first and the text second; defineWidgetClip numbers children in list order,
    // so a new child's place in the list matters more than the depth written here.
    children.push_back(placeAt(icon(rows, cell), 10, "", (w - iconW) / 2, top));
    if (!lines.empty())
        if (const std::uint16_t text = m_movie.textShape(lines, w, pixels))
            children.push_back(placeAt(text, 11, "", 0, top + iconH + gap));
    const std::uint16_t id = defineWidgetClip(m_movie, w, h, false, 4, ButtonColors(), 1, children);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::plain(const std::string& name, int x, int y, int w, int h, SwfColor color,
                                 const std::string& widget)
{
    const std::uint16_t id = definePlainClip(m_movie, w, h, color);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::text(const std::string& name, int x, int y, int w, int h, const std::string& text,
                                const std::string& widget)
{
    const std::uint16_t id = m_movie.editText(w, h, text);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::clip(const std::string& name, int x, int y, const std::vector<MenuFrame>& frames,
                                const std::string& widget)
{
    const std::uint16_t id = m_movie.sprite(frames);
    place(id, name, x, y, widget);
    return id;
}

std::uint16_t HudMovieKit::labelled(const std::string& name, int x, int y, int w, int h,
                                    const std::vector<std::string>& labels, int length, bool loop,
                                    const std::string& widget)
{
    // One grey rectangle serves all the labels, so the states differ by frame label and not by
    // picture.
    const std::uint16_t shape = m_movie.solidRect(w, h, SwfColor{180, 180, 180, 255});
    return clip(name, x, y, MenuMovieBuilder::labelledClip({{shape, 1}}, labels, length, loop), widget);
}

// Masks the next `count` clips placed in the same widget, so it must be called just before them. A
// mask placed third has depth 3; with a count of 2 its clip depth is 5, and it limits the clips at
// depths 4 and 5.
void HudMovieKit::mask(int x, int y, int w, int h, int count, const std::string& widget)
{
    place(m_movie.solidRect(w, h, SwfColor{255, 255, 255, 255}), "", x, y, widget);
    // place() has just appended the mask, so the last entry of the list is the mask itself.
    MenuPlace& placement = m_content[widget].back();
    placement.clipDepth = static_cast<std::uint16_t>(placement.depth + count);
}

// An unknown widget yields a shared empty list instead of creating an entry. The reference points
// into m_content, so placing another clip in the same widget may invalidate it.
const std::vector<MenuPlace>& HudMovieKit::content(const std::string& widget) const
{
    static const std::vector<MenuPlace> s_none;
    const auto found = m_content.find(widget);
    return found == m_content.end() ? s_none : found->second;
}

// Searches every widget's list, including the root's, for an exact instance name. Names inside
// nested sprites are not looked at.
bool HudMovieKit::placed(const std::string& name) const
{
    for (const auto& widget : m_content)
        for (const MenuPlace& place : widget.second)
            if (place.name == name)
                return true;
    return false;
}

// Defines further characters and adds the root frame before serialising, so it is the closing
// step, to be called once. Clips recorded under a name that is neither in hudWidgetClips() nor
// ROOT are not written.
std::vector<std::uint8_t> HudMovieKit::bytes()
{
    // The registration clip and the widgets with no clips of their own hold a square that gives them
    // bounds and draws nothing: it would otherwise stay on screen in the top-left corner.
    const std::uint16_t square = m_movie.solidRect(10, 10, SwfColor{0, 0, 255, 0});
    const std::uint16_t registration =
        m_movie.sprite(MenuMovieBuilder::labelledClip({{square, 1}}, {"show", "hide"}, 2));
    MenuFrame frame;
    frame.stop = true;
    std::uint16_t depth = 1;
    // The registration clip takes depth 1, and the widgets follow from 2 in the order of
    // hudWidgetClips(), later ones on top.
    frame.places.emplace_back(registration, depth++, "HUD_dummy");
    for (const std::string& name : hudWidgetClips())
    {
        const std::vector<MenuPlace>& places = content(name);
        const std::vector<MenuPlace> shown = places.empty() ? std::vector<MenuPlace>{{square, 1}} : places;
        std::uint16_t widget = 0;
        if (name == "widgetIGM")
        {
            // The in-game menus' panel: the screens show it by its clip alone, so it has no fade
            // labels and keeps playing its one frame; a stopped widget clip whose widget is hidden
            // would be hidden by the manager on the next frame.
            MenuFrame panel;
            panel.places = shown;
            widget = m_movie.sprite({panel});
        }
        else
        {
            // The widget's clips are shown under both fade labels, with a length of 3 for each.
            widget = m_movie.sprite(MenuMovieBuilder::labelledClip(shown, {"fade_in", "fade_out"}, 3));
        }
        frame.places.emplace_back(widget, depth++, name);
    }
    // The root's own clips, above the widgets, keeping their order (and their masks' reach).
    const std::uint16_t rootBase = static_cast<std::uint16_t>(depth - 1);
    // Copied so that the shift leaves the stored list as it was. If there were 20 widgets they
    // would end at depth 21, making rootBase 21 and moving the first root clip from depth 1 to 22.
    for (MenuPlace place : content(ROOT))
    {
        place.depth = static_cast<std::uint16_t>(place.depth + rootBase);
        // A mask's end moves with its start: depth 3 reaching 5 becomes 24 reaching 26. Zero marks
        // a clip that is no mask and must stay zero, or the shift would turn it into one.
        if (place.clipDepth != 0)
            place.clipDepth = static_cast<std::uint16_t>(place.clipDepth + rootBase);
        frame.places.push_back(place);
    }
    m_movie.rootFrame(frame);
    return m_movie.bytes();
}

// Writes a small bitmap font in the BDF text format. Each glyph is a 4 × 6 cell whose six rows are
// alike: F0 sets all four pixels and 00 none, so '1' is a solid block and the other glyphs are
// blank but still advance by 4.
bool WriteHudFont(const std::string& path)
{
    std::ofstream out(path);
    out << "STARTFONT 2.1\nFONT -test-digits-medium-r-normal--6-60-75-75-c-40-iso10646-1\nSIZE 6 75 75\n"
           "FONTBOUNDINGBOX 4 6 0 0\nSTARTPROPERTIES 5\nFONT_ASCENT 6\nFONT_DESCENT 0\nPIXEL_SIZE 6\n"
           "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 5\n";
    // The header's CHARS 5 states the number of entries here, so adding a glyph means changing
    // that number too.
    const struct
    {
        const char* name;
        int code;
        const char* row;
    } glyphs[] = {{"zero", '0', "00"},
                  {"one", '1', "F0"},
                  {"two", '2', "00"},
                  {"slash", '/', "00"},
                  {"four", '4', "00"}};
    for (const auto& g : glyphs)
    {
        out << "STARTCHAR " << g.name << "\nENCODING " << g.code
            << "\nSWIDTH 667 0\nDWIDTH 4 0\nBBX 4 6 0 0\n"
            << "BITMAP\n";
        // Six rows, to match the height given in BBX.
        for (int row = 0; row < 6; ++row)
            out << g.row << "\n";
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
    // A path that cannot be opened leaves the stream in a failed state; the writes then do nothing
    // and the result is false.
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> BuildHudMovie(int width, int height, const MenuTextFont* textFont)
{
    HudMovieKit kit(width, height);
    // Set before any clip is added, because clips read the font while they are being defined:
    // defineLabelledButtonClip, for one, picks its label position by whether a font exists. A null
    // pointer leaves the movie without this font.
    if (textFont)
        kit.movie().setTextFont(*textFont);
    // Where several of these calls place clips in the same widget, a later call draws above an
    // earlier one, so their order is also a stacking order.
    AddHudHurtClips(kit);
    AddHudStateClips(kit);
    AddHudReadoutClips(kit);
    AddHudWidgetClips(kit);
    AddHudCrosshairClips(kit);
    AddHudRadarClips(kit);
    AddHudMinigameClips(kit);
    AddHudMpMenuClips(kit);
    AddHudFriendsClips(kit);
    AddHudPauseClips(kit);
    AddHudDialogClips(kit);
    AddIgmOptionsClips(kit);
    AddHudShopClips(kit);
    AddHudWordsClips(kit);
    AddHudUnlocksClips(kit);
    AddHudLoadoutClips(kit);
    AddHudSummaryClips(kit);
    AddHudMissionFailedClips(kit);
    return kit.bytes();
}

} // namespace testsupport
