#include "tools/movies/HudMovie.h"
#include "tools/movies/MainMenuMovie.h"
#include "tools/demodata/level/MultiplayerLevel.h"
#include "tools/demodata/menus/DemoFont.h"
#include "tools/demodata/menus/LoadingMovies.h"
#include "tools/demodata/menus/MenuArchives.h"
#include "tools/qvapack/CQvaPacker.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace demodata::menus
{

namespace
{

std::string Bytes(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

/// The HUD's device font file, as the runtime looks it up ("<name>.ttf", any format FreeType
/// reads). The font writer writes a file, so it goes through a scratch file in `dataDir`.
bool HudFontFile(const std::string& dataDir, std::string& bytes)
{
    const std::string scratch = dataDir + "/.hudfont.tmp";
    bool ok = testsupport::WriteHudFont(scratch);
    if (ok)
    {
        std::ifstream in(scratch, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ok = !in.bad() && !bytes.empty();
    }
    std::remove(scratch.c_str());
    return ok;
}

} // namespace

bool WriteMenuHudArchive(const std::string& dataDir)
{
    SPixelFont pixels;
    if (!LoadMenuFont(pixels))
        return false;
    const testsupport::SwfFont font = MakeSwfFont(pixels);

    CQvaPacker packer;
    // Every text field of the menus and the HUD in the menu font, the HUD's ammunition read-out
    // among them.
    testsupport::MenuTextFont text;
    text.font = font;
    text.pixels = 16; // two screen pixels to a font pixel
    testsupport::MainMenuMovieOptions options;
    options.textFont = text;
    packer.addFile("MainMenu_1024.swf", Bytes(testsupport::BuildMainMenuMovie(options)));
    packer.addFile("HUD_1024.swf", Bytes(testsupport::BuildHudMovie(1024, 600, &text)));
    for (const auto& [name, bytes] : BuildLoadingMovies(font))
        packer.addFile(name, Bytes(bytes));
    // The campaign levels' loading pictures; the game asks for "textures/loading01.tga" (and 02)
    // and its file system serves the PowerVR file of that name.
    packer.addFile("loading01.pvr", Bytes(BuildLoadingPicture(1)));
    packer.addFile("loading02.pvr", Bytes(BuildLoadingPicture(2)));
    // The multiplayer map's.
    packer.addFile(kMultiplayerLoadingPicture, Bytes(BuildLoadingPicture(1)));
    // The other textures the interface asks for by name.
    packer.addFile("spot.pvr", Bytes(BuildSpotTexture()));
    packer.addFile("avatar.pvr", Bytes(BuildAvatarTexture()));

    // The menu font's file: the runtime draws a movie's text with the device font of the font's name
    // when it finds one, and only falls back to the glyphs embedded in the movie.
    packer.addFile(std::string(kMenuFontName) + ".ttf", MakeTrueTypeFont(pixels, kMenuFontName));

    std::string hudFont;
    if (!HudFontFile(dataDir, hudFont))
    {
        std::fprintf(stderr, "demodata: cannot make the HUD font\n");
        return false;
    }
    packer.addFile(std::string(testsupport::kHudFontName) + ".ttf", hudFont);

    std::string error;
    if (!packer.writeFile(dataDir + "/menu_hud.qva", error))
    {
        std::fprintf(stderr, "demodata: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace demodata::menus
