#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"
#include "tools/swf/ActionAssembler.h"

namespace testsupport
{

// The mission-failed screen in "widgetHUD": the clip "mission_failed" holds the banner, the failure
// text and the two buttons from its first frame on, so that the game finds the buttons' bounds when
// it makes them, before it shows the clip; the first frame hides the clip (`_visible = false`), so
// that nothing of it is seen while the level is played. The clip sits at the screen's origin: its
// children's positions are screen positions. Played from its second frame, it stops two frames on.
void AddHudMissionFailedClips(HudMovieKit& kit)
{
    MenuMovieBuilder& movie = kit.movie();
    const MissionFailedLayout& at = kMissionFailedLayout;
    const std::uint16_t banner = definePlainClip(movie, at.banner[2], at.banner[3], at.bannerColour);
    // The failure text is centred across its field: the game zooms the field about the screen's
    // centre, so the text stays centred over the banner at every size.
    const std::uint16_t text = movie.labelText(at.text[2], at.text[3], "");
    // The game makes the buttons anew each time the screen shows and sends them to their normal
    // state's frame with play; the clips, kept from the last time, may show that frame already, so
    // each state lasts two frames. Each button holds its label, which the screen writes.
    const int kStateLength = 2;
    const std::uint16_t mainMenu = defineLabelledButtonClip(
        movie, at.mainMenu[2], at.mainMenu[3], "txt_mainmenu_HUD", 4, ButtonColors(), "", kStateLength);
    const std::uint16_t retry = defineLabelledButtonClip(movie, at.retry[2], at.retry[3], "txt_retry_HUD", 4,
                                                         ButtonColors(), "", kStateLength);

    // Positions scale with the movie, as the kit's placements do.
    auto place = [&kit](std::uint16_t id, std::uint16_t depth, const char* name, const int* box)
    { return placeAt(id, depth, name, box[0] * kit.width() / 1024, box[1] * kit.height() / 600); };
    // The failure text comes in large and shrinks onto the banner; while it is larger than the
    // banner it stands over the level around it, whole, so that it reads at every size.
    std::vector<MenuFrame> frames(4);
    frames[0].places = {place(banner, 1, "", at.banner), place(text, 3, "txt_fail", at.text),
                        place(mainMenu, 4, "btn_mainmenu_HUD", at.mainMenu),
                        place(retry, 5, "btn_retry_HUD", at.retry)};
    // set_property("", _visible, false) on this clip.
    const int kVisibleProperty = 7;
    ActionAssembler hide;
    hide.push({PushItem::str(""), PushItem::i32(kVisibleProperty), PushItem::boolean(false)}).op(0x23);
    frames[0].actions = hide.bytes();
    frames[0].stop = true;
    frames[3].stop = true;
    kit.clip("mission_failed", 0, 0, frames);
}

} // namespace testsupport
