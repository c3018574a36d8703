#include "tools/demodata/menus/LoadingMovies.h"

#include "tools/pvr/PvrWriter.h"
#include "tools/movies/MenuMovieBuilder.h"
#include "tools/swf/SwfTextWriter.h"

namespace demodata::menus
{

const char* const kLoadingPictureExport = "loading_bg.tga";

namespace
{

using testsupport::MenuFrame;
using testsupport::MenuMovieBuilder;
using testsupport::MenuPlace;
using testsupport::SwfColor;

constexpr int kWidth = 1024;
constexpr int kHeight = 600;

const SwfColor kTextColour{235, 235, 220, 255};
const SwfColor kAccent{220, 60, 40, 255};

enum class EAlign : std::uint8_t
{
    Left = 0,
    Centre = 2
};

/// Places definitions on the root's one frame, one depth each.
class RootFrame
{
public:
    explicit RootFrame(MenuMovieBuilder& movie) : m_movie(movie) {}

    void place(std::uint16_t id, const std::string& name, int x, int y)
    {
        MenuPlace p(id, m_depth++, name);
        p.x = x;
        p.y = y;
        m_frame.places.push_back(p);
    }
    void finish()
    {
        m_frame.stop = true;
        m_movie.rootFrame(m_frame);
    }

private:
    MenuMovieBuilder& m_movie;
    MenuFrame m_frame;
    std::uint16_t m_depth = 1;
};

/// A read-only text field of `width` × `height` pixels in the menu font at `pixels` high.
std::uint16_t Field(MenuMovieBuilder& movie, std::uint16_t font, int width, int height, int pixels,
                    EAlign align, const std::string& text, SwfColor colour = kTextColour)
{
    testsupport::SwfEditText field;
    field.bounds[1] = width * 20;
    field.bounds[3] = height * 20;
    field.hasText = !text.empty();
    field.initialText = text;
    field.readOnly = true;
    field.noSelect = true;
    field.wordWrap = true;
    field.multiline = true;
    field.hasFont = true;
    field.fontId = font;
    field.fontHeight = static_cast<std::uint16_t>(pixels * 20);
    field.hasColor = true;
    field.color = colour;
    field.hasLayout = true;
    field.align = static_cast<std::uint8_t>(align);
    return movie.editText(field);
}

/// A clip of eight frames that lights one more of eight dots on a ring each frame, then starts
/// over: the busy indicator.
std::uint16_t Spinner(MenuMovieBuilder& movie)
{
    const std::uint16_t dot = movie.solidRect(8, 8, kAccent);
    static const int kRing[8][2] = {{16, 0}, {28, 4}, {32, 16}, {28, 28}, {16, 32}, {4, 28}, {0, 16}, {4, 4}};
    std::vector<MenuFrame> frames(8);
    for (int i = 0; i < 8; ++i)
    {
        MenuPlace p(dot, static_cast<std::uint16_t>(i + 1));
        p.x = kRing[i][0];
        p.y = kRing[i][1];
        frames[static_cast<std::size_t>(i)].places.push_back(p);
    }
    return movie.sprite(frames);
}

/// A movie of the brand over a plain background with the busy indicator.
std::vector<std::uint8_t> BrandMovie(const testsupport::SwfFont& font, SwfColor background)
{
    MenuMovieBuilder movie(kWidth, kHeight, 30);
    const std::uint16_t fontId = movie.font(font);
    RootFrame root(movie);
    root.place(movie.solidRect(kWidth, kHeight, background), "bg", 0, 0);
    root.place(movie.solidRect(kWidth, 6, kAccent), "bar", 0, 360);
    root.place(Field(movie, fontId, kWidth, 80, 64, EAlign::Centre, "QUILLORI"), "txt_brand", 0, 250);
    root.place(Spinner(movie), "circle", 968, 530);
    root.finish();
    return movie.bytes();
}

/// The level loading movie: the level's picture, its texts, the continue prompt, the busy
/// indicator and, for matches, the match texts in "mp_texts".
std::vector<std::uint8_t> LevelLoadingMovie(const testsupport::SwfFont& font)
{
    MenuMovieBuilder movie(kWidth, kHeight, 30);
    const std::uint16_t fontId = movie.font(font);

    // The picture: a placeholder bitmap the game swaps for the level's loading texture.
    std::vector<std::uint8_t> placeholder(
        static_cast<std::size_t>(kLoadingPictureWidth) * kLoadingPictureHeight * 4, 0x50);
    const std::uint16_t picture = movie.bitmapRect(kLoadingPictureWidth, kLoadingPictureHeight, placeholder);
    // bitmapRect defines the bitmap just before its shape.
    movie.exportAsset(static_cast<std::uint16_t>(picture - 1), kLoadingPictureExport);

    std::vector<MenuPlace> matchTexts;
    const struct
    {
        const char* name;
        int x, y, width;
    } kMatchFields[] = {{"txt_mphostname", 0, 0, 600},     {"txt_mpgametype", 0, 30, 600},
                        {"txt_mptimelimit", 0, 60, 300},   {"txt_mptimelimit_data", 300, 60, 300},
                        {"txt_mpscorelimit", 0, 90, 300},  {"txt_mpscorelimit_data", 300, 90, 300},
                        {"txt_mpplayersnum", 0, 120, 300}, {"txt_mpplayersnum_data", 300, 120, 300},
                        {"txt_mpadvanced", 0, 150, 600},   {"txt_mpnoreward", 0, 180, 600}};
    std::uint16_t depth = 1;
    for (const auto& f : kMatchFields)
    {
        MenuPlace p(Field(movie, fontId, f.width, 28, 16, EAlign::Left, ""), depth++, f.name);
        p.x = f.x;
        p.y = f.y;
        matchTexts.push_back(p);
    }
    MenuFrame matchFrame;
    matchFrame.places = matchTexts;
    matchFrame.stop = true;
    const std::uint16_t mpTexts = movie.sprite({matchFrame});

    RootFrame root(movie);
    root.place(movie.solidRect(kWidth, kHeight, SwfColor{18, 22, 30, 255}), "bg", 0, 0);
    root.place(picture, "picture", (kWidth - kLoadingPictureWidth) / 2, 40);
    root.place(Field(movie, fontId, 900, 48, 40, EAlign::Centre, ""), "txt_title", 62, 190);
    root.place(Field(movie, fontId, 900, 60, 16, EAlign::Centre, ""), "txt_situation", 62, 250);
    root.place(Field(movie, fontId, 900, 60, 16, EAlign::Centre, ""), "txt_objective", 62, 320);
    root.place(mpTexts, "mp_texts", 212, 250);
    root.place(movie.solidRect(kWidth, 6, kAccent), "splatter_anim", 0, 470);
    root.place(Field(movie, fontId, 900, 32, 24, EAlign::Centre, ""), "txt_continue", 62, 500);
    root.place(Field(movie, fontId, 300, 28, 16, EAlign::Left, ""), "txt", 700, 536);
    root.place(Spinner(movie), "circle", 968, 530);
    root.finish();
    return movie.bytes();
}

} // namespace

std::map<std::string, std::vector<std::uint8_t>> BuildLoadingMovies(const testsupport::SwfFont& font)
{
    std::map<std::string, std::vector<std::uint8_t>> movies;
    const std::vector<std::uint8_t> menuLoading = BrandMovie(font, SwfColor{16, 20, 28, 255});
    movies["mm_loading_1024.swf"] = menuLoading;
    movies["mm_loading_android.swf"] = menuLoading;
    movies["ingame_loading_1024.swf"] = BrandMovie(font, SwfColor{28, 20, 16, 255});
    movies["loading_1024.swf"] = LevelLoadingMovie(font);
    return movies;
}

std::vector<std::uint8_t> BuildLoadingPicture(int level)
{
    // A dusk sky over a dark skyline: rows fade from orange to deep blue, with blocks of
    // buildings along the bottom third. The second level's sky is a night, a third as bright,
    // over a skyline of other heights.
    const bool night = level == 2;
    vitrel::test::SPvrWriter pvr;
    pvr.Width = kLoadingPictureWidth;
    pvr.Height = kLoadingPictureHeight;
    pvr.Flags = 18 | 0x8000; // RGBA 8888 with alpha
    pvr.BitCount = 32;
    for (int y = 0; y < kLoadingPictureHeight; ++y)
        for (int x = 0; x < kLoadingPictureWidth; ++x)
        {
            const int t = y * 255 / (kLoadingPictureHeight - 1);
            std::uint8_t r = static_cast<std::uint8_t>(230 - t * 200 / 255);
            std::uint8_t g = static_cast<std::uint8_t>(120 - t * 90 / 255);
            std::uint8_t b = static_cast<std::uint8_t>(60 + t * 60 / 255);
            if (night)
            {
                r = static_cast<std::uint8_t>(r / 3);
                g = static_cast<std::uint8_t>(g / 3);
            }
            // Building heights step every 16 columns.
            const int skyline = kLoadingPictureHeight - 24 - ((x / 16) * (night ? 23 : 37) % 40);
            if (y >= skyline)
                r = g = b = 20;
            pvr.Face.insert(pvr.Face.end(), {r, g, b, 255});
        }
    return pvr.write();
}

} // namespace demodata::menus
