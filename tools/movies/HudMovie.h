#pragma once

#include "tools/movies/MenuMovieBuilder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{

/// The ink of the HUD's drawn pictures: the menu font's colour, so pictures and drawn words look alike.
constexpr SwfColor kHudIconInk{235, 235, 220, 255};

/// The in-game movie ("HUD_1024.swf") while it is assembled. Each area of the game adds its clips
/// through one function (below) that places them into the content of a menu widget clip: the
/// HUD's own clips go into "widgetHUD", an in-game menu's into its widget ("widgetIGM", …).
/// Positions are given in pixels of a 1024 × 600 movie and scaled to the movie's size; sizes are
/// not scaled. Depths are handed out per widget in placement order.
class HudMovieKit
{
public:
    /// The widget that holds the HUD's own clips.
    static constexpr const char* HUD = "widgetHUD";
    /// The movie's root timeline, above every widget: a clip placed here stays on screen whichever
    /// widgets are shown (a field that the HUD and an in-game menu both write).
    static constexpr const char* ROOT = "";

    HudMovieKit(int width, int height);

    MenuMovieBuilder& movie() { return m_movie; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    /// Places the defined character `id` as `name` at (x, y) in the content of `widget`.
    void place(std::uint16_t id, const std::string& name, int x, int y, const std::string& widget = HUD);
    /// A button clip of w × h pixels with the state frames "activated", "disabled", "pressed"
    /// (`stateLength` frames each, stopped on the last) and a "released" animation of
    /// `releasedLength` frames ending stopped; with `labelField`, an edit-text child "txt". A
    /// button whose widget plays its state labels instead of stopping on them needs a
    /// `stateLength` of 2, or a played state runs on into the next one. Returns the sprite's id.
    std::uint16_t button(const std::string& name, int x, int y, int w = 60, int h = 60,
                         const std::string& widget = HUD, int releasedLength = 4, bool labelField = false,
                         int stateLength = 1);
    /// A w × h button clip (as `button`) with its label, the edit text `label`, inside its box.
    std::uint16_t labelledButton(const std::string& name, const std::string& label, int x, int y, int w,
                                 int h, const std::string& widget = HUD);
    /// A button clip as `button` (no label field) whose label is drawn in it: `lines` of text drawn as a
    /// shape (`MenuMovieBuilder::textShape`) `pixels` high, centred across the box with their top at
    /// `labelY`, over every state. The HUD writes no text into these buttons, so the label is the movie's
    /// own; the movie is the same in every language, so a label gives its English and its French word, one a
    /// line. `stateLength` as for `button`.
    std::uint16_t drawnLabelButton(const std::string& name, const std::vector<std::string>& lines, int x,
                                   int y, int w, int h, int labelY, int pixels = 8,
                                   const std::string& widget = HUD, int stateLength = 1);
    /// A one-frame rectangle clip of one colour with `lines` of text drawn on it, as
    /// `drawnLabelButton` draws them.
    std::uint16_t drawnLabelPlain(const std::string& name, const std::vector<std::string>& lines, int x,
                                  int y, int w, int h, SwfColor color, int labelY, int pixels = 8,
                                  const std::string& widget = HUD);
    /// A picture drawn from `rows`, one character a square cell of `cell` pixels: '#' is ink, any other
    /// character is blank. Each run of ink along a row is one rectangle of `ink`. Returns a one-frame
    /// sprite with the picture's top-left corner at its origin.
    std::uint16_t icon(const std::vector<std::string>& rows, int cell, SwfColor ink = kHudIconInk);
    /// A button clip as `button` (no label field) with a picture (`icon`) drawn in it over every state:
    /// the picture, then `lines` of text drawn as `drawnLabelButton` draws them, `pixels` high, the
    /// two together centred in the box. The HUD writes no text into these buttons; a picture reads the
    /// same in every language, and words under it give their English and their French, one a line.
    std::uint16_t iconButton(const std::string& name, const std::vector<std::string>& rows, int cell,
                             const std::vector<std::string>& lines, int x, int y, int w, int h,
                             int pixels = 8, const std::string& widget = HUD);
    /// A one-frame rectangle clip of one colour.
    std::uint16_t plain(const std::string& name, int x, int y, int w, int h,
                        SwfColor color = SwfColor{200, 200, 200, 255}, const std::string& widget = HUD);
    /// An edit-text field of w × h pixels holding `text`.
    std::uint16_t text(const std::string& name, int x, int y, int w, int h, const std::string& text,
                       const std::string& widget = HUD);
    /// A clip of the given frames (see `MenuMovieBuilder::labelledClip` for menu-style clips).
    std::uint16_t clip(const std::string& name, int x, int y, const std::vector<MenuFrame>& frames,
                       const std::string& widget = HUD);
    /// A w × h clip with an idle stopped first frame and, per label, `length` frames ending
    /// stopped (or looping back to the label with `loop`).
    std::uint16_t labelled(const std::string& name, int x, int y, int w, int h,
                           const std::vector<std::string>& labels, int length = 3, bool loop = false,
                           const std::string& widget = HUD);

    /// A mask of w × h pixels at (x, y) in the content of `widget`: the next `count` clips placed into
    /// that widget show only inside it.
    void mask(int x, int y, int w, int h, int count, const std::string& widget = HUD);

    /// The placements made so far into `widget`'s content.
    const std::vector<MenuPlace>& content(const std::string& widget) const;
    /// Whether any widget's content already holds a clip named `name`. The game finds a clip by
    /// its name alone, so a clip that two areas share must be placed once.
    bool placed(const std::string& name) const;

    /// Assembles the movie: the registration clip "HUD_dummy" ("show", "hide"), then every widget
    /// clip of the in-game movie's widget table (labels "fade_in" and "fade_out", three frames
    /// each, ending stopped; an idle first frame holding its content) on the root timeline.
    std::vector<std::uint8_t> bytes();

private:
    MenuMovieBuilder m_movie;
    int m_width;
    int m_height;
    std::map<std::string, std::vector<MenuPlace>> m_content;
};

/// The device font of the ammunition read-out ("ammo_txt", red) and its height in pixels.
constexpr const char* kHudFontName = "HudDigits";
constexpr int kHudFontPixels = 6;
/// Writes that font's file at `path`: a bitmap font of 6-pixel cells, 4 pixels apart, where '1'
/// fills its cell and '0', '2', '/' and '4' are blank. "12/24" lights the first cell only, "11/24"
/// the first two. False when the file cannot be written.
bool WriteHudFont(const std::string& path);

/// The blood screen's artwork: dark red (160, 0, 0) at alpha `kBloodEdgeAlpha` in bands
/// `kBloodEdgeX` pixels wide along the left and right edges and `kBloodEdgeY` high along the top
/// and bottom, and at alpha `kBloodMiddleAlpha` over the rest of the view.
constexpr int kBloodEdgeX = 60;
constexpr int kBloodEdgeY = 40;
constexpr std::uint8_t kBloodEdgeAlpha = 210;
constexpr std::uint8_t kBloodMiddleAlpha = 110;
/// The player's hurt screen: the blood screen, the three hurt flashes and the hit-direction marker.
void AddHudHurtClips(HudMovieKit& kit);
/// The HUD's own controls: movement stick, fire, pause, zoom, skip, sprint, melee, scope and the
/// state's small clips.
void AddHudStateClips(HudMovieKit& kit);
/// Ammunition, armour, achievements, coins, banners, subtitles, hints and notices.
void AddHudReadoutClips(HudMovieKit& kit);
/// The gameplay touch widgets (slow motion, stance, look control) and the weapon carousel.
void AddHudWidgetClips(HudMovieKit& kit);
/// The crosshair and its hit indicators.
void AddHudCrosshairClips(HudMovieKit& kit);
/// The radar around the movement stick.
void AddHudRadarClips(HudMovieKit& kit);
/// The minigame clips (quick-tap buttons, minigame area).
void AddHudMinigameClips(HudMovieKit& kit);
/// The pause panel, the in-game options hub and the restart menu.
void AddHudPauseClips(HudMovieKit& kit);
/// The confirmation dialog's box.
void AddHudDialogClips(HudMovieKit& kit);

/// The multiplayer in-game menu (its buttons, the "tdm" scoreboard in both layouts, the online
/// texts) and the kill feed's weapon icons.
void AddHudMpMenuClips(HudMovieKit& kit);
/// The invite-friends screen: friend rows, status icons, invite, page arrows and labels.
void AddHudFriendsClips(HudMovieKit& kit);
/// The in-game option screens (sounds, advanced, controls, layout editor, help) and the back button
/// they share in "widgetIGM".
void AddIgmOptionsClips(HudMovieKit& kit);

/// The in-game shop: its hub, the money panel, the ammunition page and the purchase lists.
void AddHudShopClips(HudMovieKit& kit);
/// The shop's unlocks hub and its five unlock lists (rows, arrows, titles, zones).
void AddHudUnlocksClips(HudMovieKit& kit);
/// The multiplayer loadout screen: strip, slots, locks, prices, texts, money and Continue.
void AddHudLoadoutClips(HudMovieKit& kit);

/// The summary screen: its statistics, achievement buttons and page anchors, in "widgetSummary".
void AddHudSummaryClips(HudMovieKit& kit);

/// The interrogation's word fields, ticks, counter and time bar.
void AddHudWordsClips(HudMovieKit& kit);

/// Where the mission-failed screen's clips lie on a 1024 × 600 screen, each as x, y, width and
/// height in pixels (origin top left), and the banner's colour.
struct MissionFailedLayout
{
    int banner[4];
    int text[4];
    int mainMenu[4];
    int retry[4];
    SwfColor bannerColour;
};
constexpr MissionFailedLayout kMissionFailedLayout{
    {212, 200, 600, 260}, {312, 230, 400, 40}, {262, 360, 200, 60}, {562, 360, 200, 60}, {90, 20, 20, 255}};
/// The mission-failed screen: the clip "mission_failed" (hidden by its first frame)
/// with the banner, the failure text "txt_fail" and the buttons "btn_mainmenu_HUD" and
/// "btn_retry_HUD", in "widgetHUD".
void AddHudMissionFailedClips(HudMovieKit& kit);

/// The whole in-game movie of `width` × `height` pixels at 30 frames a second, with every area's
/// clips; its text fields in `textFont` when one is given.
std::vector<std::uint8_t> BuildHudMovie(int width = 1024, int height = 600,
                                        const MenuTextFont* textFont = nullptr);

} // namespace testsupport
