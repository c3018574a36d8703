/*
 * Gathers clip placements in per-widget lists and turns them into one movie with a single stopped
 * root frame. The adder methods define a character in the shared movie and then call place(),
 * which only files the placement under a widget name. bytes() later wraps each list in a sprite
 * and puts these sprites on the root, so all clips must be added before it runs. BuildHudMovie
 * runs that sequence from an empty kit to the finished bytes.
 */
#include "tests/support/swf/HudMovie.h"

#include "tests/support/swf/ButtonMovieBuilder.h"
#include "tests/support/swf/ManagerMovies.h"

namespace testsupport
{

HudMovieKit::HudMovieKit(int width, int height) : m_movie(width, height), m_width(width), m_height(height) {}

// Positions are given on a 1024 × 600 layout and scaled to the movie's size; clip sizes are not
// scaled. The integer division drops fractions: at a width of 800, x = 50 becomes 50 * 800 / 1024
// = 39.
void HudMovieKit::place(std::uint16_t id, const std::string& name, int x, int y, const std::string& widget)
{
    std::vector<MenuPlace>& places = m_content[widget];
    // Depths count from 1 within each widget, so they stay unique there and a clip added later is
    // drawn over the earlier ones.
    MenuPlace placement(id, static_cast<std::uint16_t>(places.size() + 1), name);
    placement.x = x * m_width / 1024;
    placement.y = y * m_height / 600;
    places.push_back(placement);
}

std::uint16_t HudMovieKit::button(const std::string& name, int x, int y, int w, int h,
                                  const std::string& widget, int releasedLength, bool labelField)
{
    const std::uint16_t id = defineWidgetClip(m_movie, w, h, labelField, releasedLength);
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
    const std::uint16_t shape = m_movie.solidRect(w, h, SwfColor{180, 180, 180, 255});
    return clip(name, x, y, MenuMovieBuilder::labelledClip({{shape, 1}}, labels, length, loop), widget);
}

const std::vector<MenuPlace>& HudMovieKit::content(const std::string& widget) const
{
    // One shared empty list answers for a widget without clips, so the returned reference stays
    // valid and the lookup adds no entry to m_content.
    static const std::vector<MenuPlace> s_none;
    const auto found = m_content.find(widget);
    return found == m_content.end() ? s_none : found->second;
}

// Defines its sprites in m_movie itself, so a second call would define them and hand over the root
// frame again. Lists under names that hudWidgetClips() does not return are left out.
std::vector<std::uint8_t> HudMovieKit::bytes()
{
    const std::uint16_t square = m_movie.solidRect(10, 10, SwfColor{0, 0, 255, 255});
    const std::uint16_t registration =
        m_movie.sprite(MenuMovieBuilder::labelledClip({{square, 1}}, {"show", "hide"}, 2));
    MenuFrame frame;
    frame.stop = true;
    // HUD_dummy takes depth 1 and the widgets follow from 2, in the order of hudWidgetClips().
    std::uint16_t depth = 1;
    frame.places.emplace_back(registration, depth++, "HUD_dummy");
    for (const std::string& name : hudWidgetClips())
    {
        const std::vector<MenuPlace>& places = content(name);
        // A widget without clips gets the small square instead, so its named clip and both fade
        // labels exist all the same.
        const std::uint16_t widget = m_movie.sprite(MenuMovieBuilder::labelledClip(
            places.empty() ? std::vector<MenuPlace>{{square, 1}} : places, {"fade_in", "fade_out"}, 3));
        frame.places.emplace_back(widget, depth++, name);
    }
    m_movie.rootFrame(frame);
    return m_movie.bytes();
}

std::vector<std::uint8_t> BuildHudMovie(int width, int height)
{
    HudMovieKit kit(width, height);
    AddHudStateClips(kit);
    AddHudReadoutClips(kit);
    AddHudWidgetClips(kit);
    AddHudCrosshairClips(kit);
    AddHudRadarClips(kit);
    AddHudMinigameClips(kit);
    AddHudWordsClips(kit);
    return kit.bytes();
}

} // namespace testsupport
