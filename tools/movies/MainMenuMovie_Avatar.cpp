#include "tools/movies/MainMenuMovie.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

void AddMainMenuAvatarClips(MainMenuMovie& movie)
{
    // The movie's own picture: 8 × 8 grey pixels, exported as "avatar" so that the signed-in
    // player's picture can take its place.
    std::vector<std::uint8_t> grey;
    for (int i = 0; i < 8 * 8; ++i)
        grey.insert(grey.end(), {128, 128, 128, 255});
    MenuMovieBuilder& builder = movie.Builder();
    // The signed-in player's picture belongs to the online hub, under its rank icon: placed there,
    // it shows and hides with that screen instead of staying on every screen of the menu.
    movie.Screen("widgetOnline");
    const std::uint16_t picture = builder.bitmapRect(8, 8, grey);
    // The bitmap is the character defined just before the shape that shows it.
    builder.exportAsset(static_cast<std::uint16_t>(picture - 1), "avatar");
    const std::uint16_t clip = builder.sprite({MenuFrame{"", {MenuPlace(picture, 1)}, {}, true}});
    movie.Place(clip, "avatar", 56, 130);
    movie.Screen("");
}

} // namespace testsupport
