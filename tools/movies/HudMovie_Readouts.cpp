#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"
#include "tools/swf/ActionAssembler.h"

#include <cstdio>
#include <string>

namespace testsupport
{
namespace
{
std::string Numbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

const char* const kPickupIcons[] = {"berreta_ammo",       "usp_ammo",
                                    "deagle_ammo",        "taurus_ammo",
                                    "mac10_ammo",         "mp5k_ammo",
                                    "mp5sd_ammo",         "steyr_ammo",
                                    "remington_ammo",     "benelli_ammo",
                                    "m4a1_ammo",          "ak47_ammo",
                                    "armsel_ammo",        "beretta_akimbo_ammo",
                                    "g36_ammo",           "aksu47_ammo",
                                    "deagle_akimbo_ammo", "mp5k_akimbo_ammo",
                                    "mp7_ammo",           "usp_akimbo_ammo",
                                    "rpg_ammo",           "sniper_ammo",
                                    "steyr_akimbo_ammo",  "taurus_akimbo_ammo"};

const char* const kAchievementIcons[] = {
    "usehead", "headhunter", "sharpshooter", "lead",       "quickdeath", "sonic",       "vandalism",
    "akimbo",  "turf",       "survivor",     "tough",      "badcop",     "locknload",   "bling",
    "mailman", "loco",       "noescape",     "vigelante",  "familyguy",  "hardtarget",  "devil",
    "recruit", "trigger",    "serialkiller", "gangwars",   "urbanchaos", "streetblood", "relentless",
    "lucky",   "curious",    "excited",      "persistent", "addict",     "taste",       "underdog",
    "topdog",  "lord",       "marksman"};

// The tutorial hints that the HUD's own controls and gameplay widgets do not place already.
const char* const kHints[] = {"hint_up",    "hint_down",    "hint_left", "hint_right", "hint_sprint",
                              "success_up", "success_left", "hint_look", "hint_crouch"};
/// Sets the child "p"'s visibility.
std::vector<std::uint8_t> showPanel(bool show)
{
    ActionAssembler a;
    a.push({PushItem::str("p"), PushItem::i32(7), PushItem::boolean(show)}).op(0x23);
    return a.bytes();
}

/// A pick-up line's animation for slot `slot`: its panel "p" holds the line's text
/// ("pickedammo_txt<slot>") and the 24 ammunition icons ("<icon><slot>"), so that all of them show
/// from the "start" label and are gone again by the frame the notifier parks the clip on (60) and
/// the frames around it: a parked line shows nothing even while its clip and its icons are visible.
/// The "start" frame makes the line, its panel and its text visible.
std::vector<MenuFrame> pickupLine(HudMovieKit& kit, int slot)
{
    MenuMovieBuilder& movie = kit.movie();
    MenuFrame content;
    content.places.emplace_back(movie.solidRect(200, 36, SwfColor{30, 30, 30, 220}), 1);
    content.places.push_back(
        placeAt(movie.editText(140, 28, ""), 2, Numbered("pickedammo_txt%d", slot), 50, 4));
    const std::uint16_t brass = definePlainClip(movie, 40, 28, SwfColor{200, 160, 60, 255});
    std::uint16_t depth = 3;
    for (const char* icon : kPickupIcons)
        content.places.push_back(placeAt(brass, depth++, std::string(icon) + std::to_string(slot), 4, 4));
    const std::uint16_t panel = movie.sprite({content});

    std::vector<MenuFrame> frames(63);
    frames[0].places.emplace_back(panel, 1, "p");
    frames[0].actions = showPanel(false);
    frames[0].stop = true;
    frames[1].label = "start";
    // Starting a line shows the line itself, its panel and its text: the HUD hides every named
    // clip of its movie when it is built, and the notifier only shows the line's icon.
    ActionAssembler start;
    start.push({PushItem::str(""), PushItem::i32(7), PushItem::boolean(true)}).op(0x23);
    start.push({PushItem::str("p"), PushItem::i32(7), PushItem::boolean(true)}).op(0x23);
    start
        .push({PushItem::str("p/" + Numbered("pickedammo_txt%d", slot)), PushItem::i32(7),
               PushItem::boolean(true)})
        .op(0x23);
    frames[1].actions = start.bytes();
    for (int i = 58; i <= 62; ++i)
        frames[static_cast<std::size_t>(i)].actions = showPanel(false);
    frames[62].stop = true;
    return frames;
}
/// A pop-up's animation clip: nothing on its idle first frame (the HUD shows the clip long before
/// anything pops up), its grey panel from each label on.
std::uint16_t popup(HudMovieKit& kit, const std::string& name, int x, int y, int w, int h,
                    const std::vector<std::string>& labels, int length = 3)
{
    const std::uint16_t panel = kit.movie().solidRect(w, h, SwfColor{180, 180, 180, 255});
    std::vector<MenuFrame> frames = MenuMovieBuilder::labelledClip({}, labels, length);
    std::uint16_t depth = 1;
    for (MenuFrame& frame : frames)
        if (!frame.label.empty())
            frame.places.emplace_back(panel, depth++);
    return kit.clip(name, x, y, frames);
}

/// The waiting banner "widgetMessagewait": its panel "p" holds the grey box, the animation clip
/// "widget_waiting" and the text "txt_waiting". Frame 1 ("open") shows the panel and the banner
/// opens until frame 31; its closing animation runs from frame 32 and ends with the panel hidden,
/// so a banner the game closes takes its text and animation along while all three stay visible.
std::vector<MenuFrame> waitingBanner(HudMovieKit& kit)
{
    MenuMovieBuilder& movie = kit.movie();
    MenuFrame content;
    content.places.emplace_back(movie.solidRect(300, 60, SwfColor{180, 180, 180, 255}), 1);
    content.places.push_back(
        placeAt(movie.sprite(MenuMovieBuilder::labelledClip({}, {"play"})), 2, "widget_waiting", 0, 0));
    content.places.push_back(placeAt(movie.editText(280, 40, ""), 3, "txt_waiting", 10, 10));
    const std::uint16_t panel = movie.sprite({content});

    constexpr int kOpenFrame = 1;
    constexpr int kCloseFrame = 32;
    constexpr int kLastFrame = 40;
    std::vector<MenuFrame> frames(kLastFrame + 1);
    frames[0].places.emplace_back(panel, 1, "p");
    frames[0].stop = true;
    frames[kOpenFrame].label = "open";
    frames[kOpenFrame].actions = showPanel(true);
    frames[kCloseFrame - 1].stop = true;
    frames[kCloseFrame].label = "close";
    frames[kCloseFrame].actions = showPanel(false);
    frames[kLastFrame].stop = true;
    return frames;
}

/// The achievement notice "widgetAchievements": its panel "p" holds the notice's dark box
/// "achievements_animation" (drawn from its first frame: the HUD shows the clip but never plays
/// it), the name and description fields over it and the 38 icons ("achievement_<icon>") on its
/// left. "fade_in" shows the panel; "fade_out" ends with it hidden, so the notice goes when the HUD
/// closes it although the HUD never hides its texts.
std::vector<MenuFrame> achievementNotice(HudMovieKit& kit)
{
    MenuMovieBuilder& movie = kit.movie();
    MenuFrame box;
    box.places.emplace_back(movie.solidRect(400, 80, SwfColor{30, 30, 40, 255}), 1);
    box.stop = true;
    MenuFrame content;
    content.places.push_back(placeAt(movie.sprite({box}), 1, "achievements_animation", 0, 0));
    content.places.push_back(placeAt(movie.editText(300, 30, ""), 2, "txt_achievement_name", 88, 5));
    content.places.push_back(placeAt(movie.editText(300, 30, ""), 3, "txt_achievement_description", 88, 40));
    const std::uint16_t iconFace = definePlainClip(movie, 60, 60, SwfColor{200, 200, 200, 255});
    std::uint16_t depth = 4;
    for (const char* icon : kAchievementIcons)
        content.places.push_back(placeAt(iconFace, depth++, std::string("achievement_") + icon, 8, 10));
    const std::uint16_t panel = movie.sprite({content});

    std::vector<MenuFrame> frames = MenuMovieBuilder::labelledClip({}, {"fade_in", "fade_out"}, 3);
    frames[0].places.emplace_back(panel, 1, "p");
    frames[1].actions = showPanel(true);
    frames.back().actions = showPanel(false);
    return frames;
}

/// A pop-up's widget clip: only a container the HUD shows and hides, so it draws nothing itself
/// (a transparent box keeps its bounds).
void container(HudMovieKit& kit, const std::string& name, int x, int y, int w, int h)
{
    const std::uint16_t box = kit.movie().solidRect(w, h, SwfColor{0, 0, 0, 0});
    kit.clip(name, x, y, MenuMovieBuilder::labelledClip({{box, 1}}, {"fade_in", "fade_out"}, 3));
}

} // namespace

void AddHudReadoutClips(HudMovieKit& kit)
{
    // Ammunition and armour, above the weapon carousel.
    // The ammunition count is drawn with the device font kHudFontName, looked up by the runtime
    // as a font file; its small size keeps the first digits on a 64-pixel test screen. A movie
    // with a text font of its own draws the count in that font, at its size, so that it can be
    // read on a full screen.
    SwfFont device;
    device.name = kHudFontName;
    const std::uint16_t font = kit.movie().font(device);
    const bool ownFont = kit.movie().textFontId() != 0;
    SwfEditText ammo;
    ammo.bounds[1] = 120 * 20;
    ammo.bounds[3] = 30 * 20;
    ammo.hasText = true;
    ammo.readOnly = true;
    ammo.hasFont = true;
    ammo.fontId = ownFont ? kit.movie().textFontId() : font;
    ammo.fontHeight = static_cast<std::uint16_t>((ownFont ? kit.movie().textPixels() : kHudFontPixels) * 20);
    ammo.hasColor = true;
    ammo.color = SwfColor{255, 0, 0, 255};
    ammo.initialText = "0/0";
    // No plate of its own under the count: the HUD hides the count with its controls (on the
    // mission-failed screen) and the layout editor moves it, and a loose plate would stay behind
    // as an empty box.
    kit.place(kit.movie().editText(ammo), "ammo_txt", 880, 470);
    kit.text("explosive_ammo_txt", 880, 470, 120, 30, "0/0");
    // The connection warning: the HUD writes no text into it, so it says what it means in both
    // languages on its own, over a dark red plate that blinks.
    {
        MenuMovieBuilder& movie = kit.movie();
        std::vector<MenuPlace> warning;
        warning.emplace_back(movie.solidRect(300, 44, SwfColor{120, 0, 0, 220}), 1);
        if (const std::uint16_t words =
                movie.textShape({"Connection problem", "Probleme de connexion"}, 300, 8))
            warning.push_back(placeAt(words, 2, "", 0, 8));
        kit.clip("noconnection_anim", 362, 70, MenuMovieBuilder::labelledClip(warning, {"blink"}, 4, true));
    }
    kit.plain("vest1", 20, 20, 30, 30);
    kit.plain("vest2", 20, 20, 30, 30);
    kit.plain("vest3", 20, 20, 30, 30);
    kit.plain("no_vest", 20, 20, 30, 30);
    kit.text("vest_num", 55, 20, 40, 20, "");
    kit.text("vest_percentage", 55, 40, 60, 20, "");
    container(kit, "widgetVestsused", 10, 10, 120, 60);
    popup(kit, "vestsused_animation", 10, 10, 120, 60, {"play"});

    // Achievement pop-up with its 38 icons.
    kit.clip("widgetAchievements", 312, 60, achievementNotice(kit));

    // Earned coins.
    // The coin and the count are the container's children: the HUD shows the coin and the count
    // once and then shows and hides only the container, which takes them along.
    {
        const std::vector<std::string> coinRows = {"...####...", ".########.", ".########.", "##########",
                                                   "##########", "##########", "##########", ".########.",
                                                   ".########.", "...####..."};
        MenuFrame coinFrame;
        coinFrame.places.emplace_back(kit.icon(coinRows, 4, SwfColor{220, 180, 0, 255}), 1);
        const std::uint16_t coin = kit.movie().sprite({coinFrame});
        const std::uint16_t count = kit.movie().editText(120, 30, "");
        MenuPlace box(kit.movie().solidRect(180, 50, SwfColor{0, 0, 0, 0}), 1);
        MenuPlace coinPlace(coin, 2, "coins_earned");
        coinPlace.x = 6;
        coinPlace.y = 5;
        MenuPlace countPlace(count, 3, "txt_coins_earned");
        countPlace.x = 56;
        countPlace.y = 10;
        kit.clip("widgetCoinsearned", 824, 100,
                 MenuMovieBuilder::labelledClip({box, coinPlace, countPlace}, {"fade_in", "fade_out"}, 3));
    }
    popup(kit, "coinsearned_animation", 824, 100, 180, 50, {"play"});

    // Floating player names of a match: the HUD centres a label's box over the player, so its text
    // is centred in the box.
    for (int i = 1; i <= 12; ++i)
        kit.place(kit.movie().labelText(160, 20, ""), Numbered("txt_mp_playername%d", i), 0, 0);

    // Banners: the checkpoint, the waiting banner (its closing animation starts on frame 32) and
    // the countdown.
    kit.labelled("widgetCheckpoint", 362, 200, 300, 60, {"open"}, 10);
    kit.labelled("text_checkpoint_animation", 362, 200, 300, 60, {"play"});
    kit.text("txt_checkpoint_anim", 372, 210, 280, 40, "");
    kit.clip("widgetMessagewait", 362, 260, waitingBanner(kit));
    // The countdown: a dark box with its digit (or its last word) large and centred in its upper
    // half, clear of the crosshair at the screen's centre.
    {
        MenuMovieBuilder& movie = kit.movie();
        kit.clip("widgetMessagestart", 412, 230,
                 MenuMovieBuilder::labelledClip({{movie.solidRect(200, 90, SwfColor{20, 20, 30, 200}), 1}},
                                                {"open"}, 10));
        kit.clip("text_countdown_animation", 412, 230,
                 MenuMovieBuilder::labelledClip({{movie.solidRect(200, 4, SwfColor{235, 235, 220, 255}), 1}},
                                                {"play"}));
        kit.place(movie.labelText(200, 48, "", 32), "txt_startcount", 412, 236);
    }

    // Subtitles over their background, between the move stick's ring (up to x 150) and the sprint
    // button (from x 700), whose row they share once the game lifts them over the bottom band.
    kit.plain("txt_bgspot_down", 0, 500, 1024, 100, SwfColor{0, 0, 0, 128});
    kit.text("txt_dialogue", 170, 480, 520, 40, "");
    kit.text("txt_dialogue_asian", 170, 470, 520, 50, "");
    kit.plain("subtitles_korean", 112, 520, 800, 60, SwfColor{0, 0, 0, 160});

    // The objective's quick hint. Its text field "txt_objective" is also the pause panel's
    // objective: the game finds it by name alone, so there is one field, on the root timeline where
    // it shows both in play (inside this band) and over the pause panel while the HUD is hidden.
    kit.labelled("objective_anim", 312, 125, 576, 110, {"play"});
    // An objective may wrap onto a second line: a gap between lines keeps them apart.
    kit.place(kit.movie().paragraphText(560, 100, 8), "txt_objective", 320, 130, HudMovieKit::ROOT);

    // The text-hint panel (widget 14).
    kit.labelled("txt_bgspot", 312, 100, 400, 80, {"open"}, 4);
    kit.text("txt_hint_title", 322, 102, 380, 20, "");
    kit.text("txt_hint", 322, 125, 380, 40, "");
    kit.text("txt_warning", 322, 125, 380, 40, "");

    // Tutorial hints.
    for (const char* hint : kHints)
        kit.plain(hint, 462, 250, 100, 100, SwfColor{255, 255, 0, 200});

    // Pick-up lines: an animation parked on frame 60 whose panel holds the slot's text and icons.
    for (int slot = 1; slot <= 3; ++slot)
        kit.clip(Numbered("ammo_anim%d", slot), 720, 300 + 40 * slot, pickupLine(kit, slot));

    // Multiplayer feed: match events (a player joining or leaving) at the top, left of the kill
    // feed and clear of the controls along the bottom; experience and the kill feed.
    kit.text("txt_mpnotify", 312, 62, 380, 24, "");
    kit.text("txt_xp", 312, 140, 400, 24, "");
    // The kill feed's group holds its bar and both names, so that hiding the group when the feed
    // runs out takes the names with it; the notifier moves the names and the icon along the bar.
    {
        MenuMovieBuilder& movie = kit.movie();
        MenuFrame feed;
        feed.places.emplace_back(movie.solidRect(300, 30, SwfColor{0, 0, 0, 100}), 1);
        feed.places.push_back(placeAt(movie.editText(120, 24, ""), 2, "txt_player1", 4, 2));
        feed.places.push_back(placeAt(movie.editText(120, 24, ""), 3, "txt_player2", 170, 2));
        kit.clip("mp_notify", 700, 60, {feed});
    }
    kit.plain("mp_headshot", 830, 62, 30, 24);
}

} // namespace testsupport
