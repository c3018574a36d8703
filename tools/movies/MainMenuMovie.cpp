#include "tools/movies/MainMenuMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/ManagerMovies.h"

namespace testsupport
{

namespace
{

/// Children go above the box at depth 1, in the order given.
std::vector<MenuPlace> withBox(std::uint16_t box, std::vector<MenuPlace> children)
{
    std::vector<MenuPlace> content = {MenuPlace(box, 1)};
    std::uint16_t depth = 2;
    for (MenuPlace& child : children)
    {
        child.depth = depth++;
        content.push_back(child);
    }
    return content;
}

} // namespace

MainMenuMovie::MainMenuMovie(const MainMenuMovieOptions& options) : m_options(options)
{
    if (options.textFont)
        m_builder.setTextFont(*options.textFont);
}

const std::vector<std::string>& MainMenuMovie::ButtonLabels()
{
    static const std::vector<std::string> labels = {"activated", "disabled", "pressed", "released"};
    return labels;
}

void MainMenuMovie::Widget(const std::string& name, int x, int y, int width, int height, int frames,
                           SwfColor color)
{
    for (SWidget& widget : m_widgets)
    {
        if (widget.name == name)
        {
            widget = SWidget{name, x, y, width, height, frames, color};
            m_screen = name;
            return;
        }
    }
    m_widgets.push_back(SWidget{name, x, y, width, height, frames, color});
    m_screen = name;
}

void MainMenuMovie::Button(const std::string& name, int x, int y, int width, int height,
                           const std::string& labelClip, const std::vector<MenuPlace>& children, int frames,
                           SwfColor color)
{
    addButton(name, x, y, width, height, labelClip, children, frames, color, true);
}

std::vector<MenuPlace> MainMenuMovie::Face(const std::vector<std::string>& lines, int width, int pixels,
                                           int top)
{
    std::vector<MenuPlace> face;
    if (HasTextFont())
        if (const std::uint16_t shape = m_builder.textShape(lines, width, pixels))
            face.push_back(placeAt(shape, 0, "", 0, top));
    return face;
}

void MainMenuMovie::CardButton(const std::string& name, int x, int y, int width, int height,
                               const std::string& labelClip, const std::vector<MenuPlace>& children)
{
    addButton(name, x, y, width, height, labelClip, children, 3, SwfColor{128, 128, 128, 255}, false, true);
}

void MainMenuMovie::addButton(const std::string& name, int x, int y, int width, int height,
                              const std::string& labelClip, const std::vector<MenuPlace>& children,
                              int frames, SwfColor color, bool labelInMiddle, bool centred)
{
    if (Omitted(name))
        return;
    std::vector<MenuPlace> all;
    if (!labelClip.empty() && !Omitted(labelClip))
    {
        // With a text font the label's line is centred across the box and (unless the box shows
        // more below it) stands in its middle.
        if (HasTextFont())
        {
            // A card's title keeps a few pixels clear of the card's top edge.
            const int top = labelInMiddle ? m_builder.labelTop(height) : (centred ? 4 : 0);
            MenuPlace label(m_builder.labelText(width, height - top, ""), 0, labelClip);
            label.y = top;
            all.push_back(label);
        }
        else
        {
            all.push_back(MenuPlace(m_builder.editText(width, height, ""), 0, labelClip));
        }
    }
    all.insert(all.end(), children.begin(), children.end());
    const std::uint16_t box = m_builder.solidRect(width, height, color);
    std::vector<MenuPlace> content = withBox(box, all);
    if (centred)
        for (MenuPlace& place : content)
        {
            place.x -= width / 2;
            place.y -= height / 2;
        }
    const std::uint16_t clip =
        m_builder.sprite(MenuMovieBuilder::labelledClip(content, ButtonLabels(), frames));
    Place(clip, name, x, y);
}

void MainMenuMovie::Text(const std::string& name, int x, int y, int width, int height,
                         const std::string& text)
{
    if (Omitted(name))
        return;
    Place(m_builder.editText(width, height, text), name, x, y);
}

void MainMenuMovie::InputText(const std::string& name, int x, int y, int width, int height)
{
    if (Omitted(name))
        return;
    Place(m_builder.inputText(width, height), name, x, y);
}

void MainMenuMovie::Clip(const std::string& name, int x, int y, int width, int height,
                         const std::vector<std::string>& labels, int frames, bool loop,
                         const std::vector<MenuPlace>& children, SwfColor color)
{
    if (Omitted(name))
        return;
    const std::uint16_t box = m_builder.solidRect(width, height, color);
    const std::vector<MenuPlace> content = withBox(box, children);
    std::vector<MenuFrame> timeline;
    if (labels.empty())
    {
        MenuFrame still;
        still.places = content;
        still.stop = true;
        timeline.push_back(still);
    }
    else
    {
        timeline = MenuMovieBuilder::labelledClip(content, labels, frames, loop);
    }
    Place(m_builder.sprite(timeline), name, x, y);
}

MenuPlace MainMenuMovie::Child(const std::string& name, int x, int y, int width, int height, SwfColor color)
{
    // Hit zones are touch areas only: in the movie the game runs on they draw nothing, so that
    // they do not cover their button's label.
    if (HasTextFont())
        color.a = 0;
    const std::uint16_t box = m_builder.solidRect(width, height, color);
    const std::uint16_t clip = m_builder.sprite({MenuFrame{"", {MenuPlace(box, 1)}, {}, true}});
    return placeAt(clip, 0, name, x, y);
}

bool MainMenuMovie::Place(std::uint16_t characterId, const std::string& name, int x, int y)
{
    if (Omitted(name))
        return false;
    if (HasTextFont() && !m_screen.empty())
        m_screenContent[m_screen].push_back(placeAt(characterId, 0, name, x, y));
    else
        m_content.push_back(placeAt(characterId, 0, name, x, y));
    return true;
}

std::vector<std::uint8_t> MainMenuMovie::Bytes()
{
    MenuFrame root;
    root.stop = true;
    std::uint16_t depth = 1;
    const std::uint16_t logoBox = m_builder.solidRect(10, 10, SwfColor{0, 0, 255, 255});
    const std::uint16_t logo =
        m_builder.sprite(MenuMovieBuilder::labelledClip({{logoBox, 1}}, {"show", "hide"}, 2));
    root.places.push_back(placeAt(logo, depth++, "mc_logo", 0, 0));

    // The title screen and the intros fill the screen and are screens of their own: in the movie
    // the game runs on they lie above the clips the hubs share (the information and online-service
    // buttons, the back button), which would otherwise show on the title screen, where a tap
    // anywhere only starts the game.
    std::vector<MenuPlace> covering;
    for (const std::string& name : mainMenuWidgetClips())
    {
        if (Omitted(name))
            continue;
        const bool covers =
            HasTextFont() && (name == "widgetSplash" || name == "widgetIntro" || name == "widgetIntro2");
        SWidget look{name, 0, 0, 10, 10, 3, SwfColor{0, 0, 255, 255}};
        for (const SWidget& widget : m_widgets)
            if (widget.name == name)
                look = widget;
        const std::uint16_t box = m_builder.solidRect(look.width, look.height, look.color);
        std::vector<MenuPlace> content = {{box, 1}};
        const auto own = m_screenContent.find(name);
        if (own != m_screenContent.end() && !own->second.empty())
        {
            // The screen's clips ride inside the widget clip, which moves to the origin so that
            // they keep their stage positions; the box moves to the widget's place instead.
            content.front().x = look.x;
            content.front().y = look.y;
            look.x = 0;
            look.y = 0;
            std::uint16_t childDepth = 2;
            for (MenuPlace place : own->second)
            {
                place.depth = childDepth++;
                content.push_back(place);
            }
            own->second.clear();
        }
        std::vector<MenuFrame> timeline =
            MenuMovieBuilder::labelledClip(content, {"fade_in", "fade_out"}, look.frames);
        // Widget clips start hidden and the runtime does not advance hidden clips, so a stop() on
        // the idle frame would stay pending and stop the first "fade_in" at once. The clips only
        // ever play from a label, so the idle frame needs none.
        timeline.front().stop = false;
        const std::uint16_t clip = m_builder.sprite(timeline);
        if (covers)
            covering.push_back(placeAt(clip, 0, name, look.x, look.y));
        else
            root.places.push_back(placeAt(clip, depth++, name, look.x, look.y));
    }
    // Clips of a screen whose widget clip is left out stay on the root.
    for (const auto& screen : m_screenContent)
        m_content.insert(m_content.end(), screen.second.begin(), screen.second.end());
    for (MenuPlace place : m_content)
    {
        place.depth = depth++;
        root.places.push_back(place);
    }
    for (MenuPlace place : covering)
    {
        place.depth = depth++;
        root.places.push_back(place);
    }
    m_builder.rootFrame(root);
    return m_builder.bytes();
}

std::vector<std::uint8_t> BuildMainMenuMovie(const MainMenuMovieOptions& options)
{
    MainMenuMovie movie(options);
    AddMainMenuFlowClips(movie);
    AddMainMenuOptionsClips(movie);
    AddMainMenuLanguageClips(movie);
    AddMainMenuLevelsClips(movie);
    AddMainMenuHelpClips(movie);
    AddMainMenuInfoClips(movie);
    // Online server list and friends.
    AddMainMenuServerListClips(movie);
    AddMainMenuFriendsClips(movie);
    AddMainMenuMultiplayerClips(movie);
    AddMainMenuCreateJoinClips(movie);
    AddMainMenuOnlineRoomClips(movie);
    AddMainMenuOnlineClips(movie);
    AddMainMenuAvatarClips(movie);
    return movie.Bytes();
}

} // namespace testsupport
