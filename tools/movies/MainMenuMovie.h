#pragma once

#include "tools/movies/MenuMovieBuilder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport
{

/// The fill of the join table's row highlight ("mc_tjoin_selection<n>"): blue, apart from the grey
/// of the table under it.
constexpr SwfColor kJoinSelectionColor{70, 120, 210, 255};

/// Variants of the main-menu movie.
struct MainMenuMovieOptions
{
    /// Instance names left out of the movie (hostile variants: screens whose clips are missing).
    std::set<std::string> omit;
    /// The font of the movie's text fields; none when not given.
    std::optional<MenuTextFont> textFont;
};

/// The main-menu movie ("MainMenu_1024.swf", 1024 × 600 at 30 frames a second) under
/// construction. Each area of the front end adds its clips through one function in its own file
/// (below); the root holds the registration clip "mc_logo" (labels "show", "hide"), then every
/// menu widget clip of `mainMenuWidgetClips()`, then everything the areas placed, in call order.
/// Positions are screen pixels of the root (or of the parent clip, for children).
///
/// A movie with a text font (the one the game runs on) places each screen's clips inside that
/// screen's widget clip instead, after its box, so that a screen draws only while its widget is
/// shown; such widget clips sit at the origin with their box at the widget's place, so every clip
/// keeps its stage position. Without a text font every clip goes on the root, as above.
class MainMenuMovie
{
public:
    explicit MainMenuMovie(const MainMenuMovieOptions& options = MainMenuMovieOptions());

    /// The frames of a button clip: "activated", "disabled", "pressed", "released".
    static const std::vector<std::string>& ButtonLabels();

    /// The underlying builder, for characters the helpers below do not make.
    MenuMovieBuilder& Builder() { return m_builder; }
    /// True when the options leave `name` out.
    bool Omitted(const std::string& name) const { return m_options.omit.count(name) != 0; }
    /// True when the movie's text fields are set in a font of the options.
    bool HasTextFont() const { return m_options.textFont.has_value(); }
    /// The children that draw `lines` of text (`pixels` high, centred across `width`, the first
    /// line's top at `top`) on a button or clip of that width, as its face; none without a text
    /// font. For the controls the game writes no text into: arrows, icons.
    std::vector<MenuPlace> Face(const std::vector<std::string>& lines, int width, int pixels, int top);

    /// Gives the menu widget clip `name` a `width` × `height` box at (x, y) with the labels
    /// "fade_in" and "fade_out", `frames` frames each, each ending stopped. A widget clip no area
    /// defines is a 10 × 10 box at the origin with 3-frame labels.
    /// The clips placed after it belong to that widget's screen (see `Screen`).
    void Widget(const std::string& name, int x, int y, int width, int height, int frames = 3,
                SwfColor color = SwfColor{40, 40, 90, 255});
    /// The clips placed from now on belong to the screen of the widget clip `widget`; an empty
    /// name is for clips that several screens use, which stay on the root.
    void Screen(const std::string& widget) { m_screen = widget; }
    /// A button clip: a `width` × `height` box whose timeline has the `ButtonLabels` frames (each
    /// `frames` long, ending stopped), holding the label text field `labelClip` (same size, empty
    /// text) when it is not empty and the given children.
    void Button(const std::string& name, int x, int y, int width, int height,
                const std::string& labelClip = "",
                const std::vector<MenuPlace>& children = std::vector<MenuPlace>(), int frames = 3,
                SwfColor color = SwfColor{128, 128, 128, 255});
    /// A button like `Button` whose label line stays at the top of the box (centred across it),
    /// for boxes that show more than their label below it, drawn centred on its origin (the box's
    /// middle at (x, y)), as a strip's cards are: the strip places its cards by their middles.
    /// The children's positions are from the box's top-left corner.
    void CardButton(const std::string& name, int x, int y, int width, int height,
                    const std::string& labelClip, const std::vector<MenuPlace>& children);
    /// A text field of `width` × `height` holding `text`.
    void Text(const std::string& name, int x, int y, int width, int height, const std::string& text = "");
    /// An empty input field of `width` × `height` that the player types into.
    void InputText(const std::string& name, int x, int y, int width, int height);
    /// A plain clip: a `width` × `height` box, stopped on its first frame, then for each label
    /// `frames` frames ending stopped (or jumping back to the label with `loop`); the given
    /// children are placed with the box.
    void Clip(const std::string& name, int x, int y, int width, int height,
              const std::vector<std::string>& labels = std::vector<std::string>(), int frames = 3,
              bool loop = false, const std::vector<MenuPlace>& children = std::vector<MenuPlace>(),
              SwfColor color = SwfColor{90, 90, 90, 255});
    /// A named child for `Button` or `Clip`: a stopped `width` × `height` box at (x, y) of the
    /// parent (hit zones; transparent with a text font). Children are never omitted.
    MenuPlace Child(const std::string& name, int x, int y, int width, int height,
                    SwfColor color = SwfColor{60, 60, 60, 255});
    /// Places a character made with `Builder()` on the root; false when the name is omitted.
    bool Place(std::uint16_t characterId, const std::string& name, int x, int y);

    /// The finished movie (uncompressed "FWS").
    std::vector<std::uint8_t> Bytes();

private:
    void addButton(const std::string& name, int x, int y, int width, int height, const std::string& labelClip,
                   const std::vector<MenuPlace>& children, int frames, SwfColor color, bool labelInMiddle,
                   bool centred = false);

    struct SWidget
    {
        std::string name;
        int x, y, width, height, frames;
        SwfColor color;
    };

    MainMenuMovieOptions m_options;
    MenuMovieBuilder m_builder;
    std::vector<SWidget> m_widgets;
    std::vector<MenuPlace> m_content;
    /// The widget clip whose screen the next placed clips belong to; empty for the root.
    std::string m_screen;
    /// With a text font: the clips of each screen, by widget clip name.
    std::map<std::string, std::vector<MenuPlace>> m_screenContent;
};

/// The whole main-menu movie: every area's clips.
std::vector<std::uint8_t> BuildMainMenuMovie(const MainMenuMovieOptions& options = MainMenuMovieOptions());

// Each area's clips, one function per file MainMenuMovie_<Area>.cpp.

/// Splash, intros, both hubs, the confirmation dialog and the difficulty screen.
void AddMainMenuFlowClips(MainMenuMovie& movie);
/// The options hub and the controls, sound and advanced options.
void AddMainMenuOptionsClips(MainMenuMovie& movie);
/// The language selection.
void AddMainMenuLanguageClips(MainMenuMovie& movie);
/// The level selection.
void AddMainMenuLevelsClips(MainMenuMovie& movie);
/// The help screen.
void AddMainMenuHelpClips(MainMenuMovie& movie);
/// The information and credits screens.
void AddMainMenuInfoClips(MainMenuMovie& movie);
/// The online server list.
void AddMainMenuServerListClips(MainMenuMovie& movie);
/// The join-friends screen.
void AddMainMenuFriendsClips(MainMenuMovie& movie);
/// The multiplayer menu, the local-game hub and the nickname screen.
void AddMainMenuMultiplayerClips(MainMenuMovie& movie);
/// The create-game, advanced create-game and both join-game screens.
void AddMainMenuCreateJoinClips(MainMenuMovie& movie);
/// The online custom game and the connecting screen.
void AddMainMenuOnlineRoomClips(MainMenuMovie& movie);
/// The online login, the online hub and the leaderboard.
void AddMainMenuOnlineClips(MainMenuMovie& movie);
/// The signed-in player's picture on the online hub: a clip "avatar" showing an 8 × 8 grey bitmap
/// exported as "avatar".
void AddMainMenuAvatarClips(MainMenuMovie& movie);

} // namespace testsupport
