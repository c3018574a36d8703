// FlashManager: clip operations by dotted path with screen↔movie conversion, text fitting, texture
// substitution and the movie texture loader.

#include "game/ui/menus/FlashManager.h"

#include "engine/core/IDevice.h"
#include "engine/os/Printer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/matrix.h"
#include "flashrt/movie_definition.h"
#include "flashrt/rect.h"
#include "flashrt/root.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"

#include <cstdio>
#include <cstring>

// Reads and changes the clips of the current Flash movie, each found by its path through m_menuFX;
// without a movie the setters do nothing and the getters answer with a neutral value. Callers work
// in screen pixels, so positions are multiplied by m_scaleX and m_scaleY on the way in and divided
// by them on the way out. Text goes through m_menuFX, while the spacing table, the scale lookup
// and the overflow test help callers to fit it. The texture loader stands apart: it turns a bitmap
// name into a file path, and s_loadingTexture must hold the wanted name before the movie asks for
// its loading background.
std::string FlashManager::s_loadingTexture;

namespace
{

/// Movie pixels to screen pixels: rounded half up, then truncated toward zero.
int toScreen(int moviePixels, float scale)
{
    // With a scale of 1.5, 151 movie pixels give 100.67, plus 0.5 is 101.17, so 101. That undoes
    // SetPosition, which turns 101 screen pixels into 151.5 and drops the fraction.
    return static_cast<int>(static_cast<float>(moviePixels) / scale + 0.5f);
}

// Checks the type before the cast, because a path can lead to a clip of another kind. Null and a
// wrong type both come back as null, so callers need a single test.
flashrt::edit_text_character* asField(flashrt::character* ch)
{
    return ch && ch->is(flashrt::AS_EDIT_TEXT) ? static_cast<flashrt::edit_text_character*>(ch) : nullptr;
}

/// One row of the letter-spacing table: a text field and its spacing for EN, FR, DE, IT, SP, JP,
/// KR, CN and BR; 0 is no entry.
struct SSpacingRow
{
    const char* field;
    // The columns are not language indexes; kSpacingLanguages translates them. The two lists must
    // keep the same order and length.
    float spacing[9];
};

// A row needs all nine columns in place, since a value is known only by its position: -22 in the
// last column of txt_fo is the BR entry. The field text must be exactly the path that callers
// later pass to GetLetterSpacing.
const SSpacingRow kSpacingRows[] = {
    {"txt_multiplayer_main", {0, 0, 0, -80, 0, 0, 0, 0, 0}},
    {"txt_multiplayer_first", {0, 0, 0, -80, 0, 0, 0, 0, 0}},
    {"txt_newgame", {0, -60, 0, -60, 0, 0, 0, 0, 0}},
    {"txt_options", {0, 0, 0, -25, 0, 0, 0, 0, 0}},
    {"txt_advanced", {0, 0, -35, 0, 0, -86, 0, 0, 0}},
    {"txt_options_title", {0, 0, 0, 0, 0, -100, 0, 0, 0}},
    {"txt_controls", {0, -75, -68, 0, 0, 0, 0, 0, 0}},
    {"txt_language", {0, 0, -38, 0, 0, 0, 0, 0, 0}},
    {"txt_localbt", {0, -45, 0, -30, 0, -100, 0, 0, 0}},
    {"txt_continue_summary_igm", {0, 0, 0, 0, 0, -100, 0, 0, 0}},
    {"txt_rescheck", {0, 0, 0, 0, -70, -70, 0, 0, 0}},
    {"txt_mode_online", {0, -50, 0, -23, 0, 0, 0, 0, 0}},
    {"txt_tlo", {0, -60, 0, 0, 0, 0, 0, -50, -60}},
    {"txt_fo", {0, 0, 0, 0, 0, -150, 0, 0, -22}},
    {"txt_slo", {0, -60, 0, -70, 0, -100, 0, 0, -64}},
    {"txt_aa", {0, 0, 0, -60, -40, -80, 0, 0, -70}},
    {"txt_customgame", {0, 0, -77, -55, -55, 0, -110, 0, 0}},
    {"txt_leaderboard", {0, 0, -42, 0, 0, 0, 0, 0, 0}},
    {"txt_forgotpass", {0, -60, 0, 0, 0, 0, 0, 0, 0}},
    {"txt_continue_igm", {0, 0, 0, 0, 0, -90, 0, 0, 0}},
    {"txt_invitefriends", {0, 0, -75, 0, 0, 0, 0, 0, 0}},
    {"txt_resume", {0, 0, -22, 0, 0, 0, 0, 0, 0}},
    {"txt_mainmenu_igm", {0, 0, -21, 0, 0, 0, 0, 0, 0}},
    {"txt_shop", {0, 0, -23, 0, 0, 0, 0, 0, 0}},
    {"txt_reslevel", {0, 0, -71, 0, 0, -71, 0, 0, 0}},
    {"txt_helpscreen_content", {-12, -23, 0, -60, 0, 0, -60, 0, -10}},
    {"txt_mystats", {0, 0, 0, -55, 0, 0, 0, 0, 0}},
};

/// Language index of each column of the table.
const int kSpacingLanguages[9] = {0, 1, 2, 3, 4, 5, 6, 7, 10};

/// Longest texture path the loader builds, terminator included.
const int kTexturePathSize = 128;

} // namespace

// Turns the rows into one map per language, so that a lookup needs only the language and the
// field. Zeros are not stored, which lets GetLetterSpacing report a missing entry instead of a
// spacing of 0. For example, the last column of txt_fo becomes m_maps[10]["txt_fo"] = -22, because
// column 8 stands for language 10.
FlashManager::LetterSpacingData::LetterSpacingData()
{
    for (const SSpacingRow& row : kSpacingRows)
        for (int column = 0; column < 9; ++column)
            if (row.spacing[column] != 0.0f)
                m_maps[kSpacingLanguages[column]][row.field] = row.spacing[column];
}

// Null means either no movie or no such clip. A result that is not null therefore also proves that
// m_menuFX is set, and GetAlpha relies on this.
flashrt::character* FlashManager::FindElement(const char* path) const
{
    return m_menuFX ? m_menuFX->Find(path) : nullptr;
}

// Does not check that the clip is a text field; callers pass the result through asField before
// using it as one.
flashrt::character* FlashManager::FindEditTextChar(const char* path)
{
    return FindElement(path);
}

// Returns a reference, so a valid array is needed even without a movie. That array is static and
// shared by all such calls.
flashrt::array<flashrt::character*>& FlashManager::FindCharacters(flashrt::character* start,
                                                                  const char* pattern, int flags) const
{
    static flashrt::array<flashrt::character*> s_none;
    if (!m_menuFX)
    {
        // The caller gets a reference it can write to, so the shared array is emptied again before
        // each use.
        s_none.resize(0);
        return s_none;
    }
    return m_menuFX->FindCharacters(start, pattern, flags);
}

// With all false, the path names one clip and m_menuFX does the work. With all true, the path is a
// search pattern applied from the movie's root, and each character found gets the same visibility.
void FlashManager::SetVisible(const char* path, bool visible, bool all) const
{
    if (!m_menuFX)
        return;
    if (!all)
    {
        m_menuFX->SetVisible(path, visible);
        return;
    }
    flashrt::character* root = m_menuFX->GetFlashRoot();
    if (!root)
        return;
    flashrt::array<flashrt::character*>& found = m_menuFX->FindCharacters(root, path, 0);
    for (int i = 0; i < found.size(); ++i)
        found[i]->set_visible(visible);
}

bool FlashManager::IsVisible(const char* path) const
{
    return m_menuFX && m_menuFX->IsVisible(path);
}

void FlashManager::SetEnabled(const char* path, bool enabled) const
{
    if (m_menuFX)
        m_menuFX->SetEnabled(path, enabled);
}

void FlashManager::SetText(const char* path, const char* text, bool html) const
{
    if (m_menuFX)
        m_menuFX->SetText(path, text, html);
}

// Only these four languages have a scale of their own in m_textScale. The fixed list also keeps
// any other language value, a negative one included, from being used as an index.
float FlashManager::GetTextScale(int language) const
{
    if (language == 5 || language == 6 || language == 9 || language == 11)
        return m_textScale[language];
    return 1.0f;
}

// The scale comes from the game language at the time of the call, so text that is already set does
// not follow a later language change.
void FlashManager::SetText(const char* path, const char* text, bool html, bool scaled) const
{
    if (!scaled)
    {
        SetText(path, text, html);
        return;
    }
    if (m_menuFX)
        m_menuFX->SetText(path, text, html, GetTextScale(GetGameLanguage()));
}

void FlashManager::SetTextScaled(const char* path, const char* text, bool html, float scale) const
{
    if (m_menuFX)
        m_menuFX->SetText(path, text, html, scale);
}

void FlashManager::SetTextWithSpacing(const char* path, const char* text, bool html, float spacing) const
{
    if (m_menuFX)
        m_menuFX->SetTextWithSpacing(path, text, html, spacing);
}

void FlashManager::SetTextWithCorrection(const char* path, const char* text, bool html, float spacing,
                                         float scale)
{
    if (m_menuFX)
        m_menuFX->SetTextWithCorrection(path, text, html, spacing, scale);
}

// True means the request was carried out; removing the focus from a field that exists succeeds
// whatever the field answers. False means no text field at this path, or a field that refused the
// focus.
bool FlashManager::SetTextFocus(const char* path, bool focus)
{
    flashrt::edit_text_character* field = asField(FindEditTextChar(path));
    if (!field)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "flash: no text field %s to focus",
                                  path ? path : "(null)");
        return false;
    }
    // A field puts its cursor at the end of its text when it gains the focus; one that has it
    // gives it up first, so that the cursor follows the text set since.
    field->on_event(flashrt::event_id(flashrt::event_id::KILLFOCUS));
    // The field has already lost the focus above, so there is nothing left to do when the caller
    // wants it gone.
    if (!focus)
        return true;
    if (!field->on_event(flashrt::event_id(flashrt::event_id::SETFOCUS)))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "flash: text field %s takes no focus (read-only)",
                                  path);
        return false;
    }
    return true;
}

int FlashManager::GetTextWidth(const char* path) const
{
    // The halving is integer division: a measured 101 gives 50.
    return m_menuFX ? m_menuFX->GetTextWidth(path) / 2 : 0;
}

int FlashManager::GetTextHeight(const char* path) const
{
    return m_menuFX ? m_menuFX->GetTextHeight(path) / 2 : 0;
}

bool FlashManager::GotoFrame(const char* path, const char* label, bool play) const
{
    return m_menuFX && m_menuFX->GotoFrame(path, label, play);
}

// True says only that a movie was there to receive the request, not that the clip or the frame
// exists. The overload with a label passes on the answer of m_menuFX instead.
bool FlashManager::GotoFrame(const char* path, int frame, bool play) const
{
    if (!m_menuFX)
        return false;
    m_menuFX->GotoFrame(path, frame, play);
    return true;
}

void FlashManager::SetAlpha(const char* path, float alpha)
{
    if (m_menuFX)
        m_menuFX->SetAlpha(path, alpha);
}

float FlashManager::GetAlpha(const char* path)
{
    flashrt::character* clip = FindElement(path);
    // A missing clip reads as 0, the same value as a fully transparent one, so the result cannot
    // tell the two apart.
    return clip ? m_menuFX->GetAlpha(clip) : 0.0f;
}

void FlashManager::SetColorTransform(const char* path, unsigned int multiply, unsigned int add) const
{
    if (m_menuFX)
        m_menuFX->SetColorTransform(path, multiply, add);
}

// Takes screen pixels and drops the fraction after scaling: x = 101 with m_scaleX = 1.5 becomes
// movie pixel 151.
void FlashManager::SetPosition(const char* path, int x, int y) const
{
    if (m_menuFX)
        m_menuFX->SetPosition(path, static_cast<int>(static_cast<float>(x) * m_scaleX),
                              static_cast<int>(static_cast<float>(y) * m_scaleY));
}

// The caller must set x and y beforehand: when the clip is missing, the values passed in are
// themselves converted and handed back, with false as the result. SetButtonInitialPos passes
// zeros, which stay zero.
bool FlashManager::GetPosition(const char* path, int& x, int& y) const
{
    flashrt::character* clip = FindElement(path);
    if (clip)
    {
        const flashrt::matrix& m = clip->get_matrix();
        // Flash matrices hold their translation in twips, 20 to a pixel. A stored 2010 becomes
        // 100.5 and is cut to movie pixel 100, which a scale of 0.5 then turns into screen pixel
        // 200.
        x = static_cast<int>(m.m_[0][2] / 20.0f);
        y = static_cast<int>(m.m_[1][2] / 20.0f);
    }
    x = toScreen(x, m_scaleX);
    y = toScreen(y, m_scaleY);
    return clip != nullptr;
}

// Follows the same steps as GetPosition for the four edges, twips to movie pixels to screen
// pixels. Here too r must be set beforehand, since its old values are converted when the clip is
// missing.
bool FlashManager::GetBounds(vitrel::core::rect<int>& r, const char* path) const
{
    flashrt::character* clip = FindElement(path);
    if (clip)
    {
        flashrt::rect bound;
        clip->get_bound(&bound);
        r.UpperLeftCorner.X = static_cast<int>(bound.m_x_min / 20.0f);
        r.UpperLeftCorner.Y = static_cast<int>(bound.m_y_min / 20.0f);
        r.LowerRightCorner.X = static_cast<int>(bound.m_x_max / 20.0f);
        r.LowerRightCorner.Y = static_cast<int>(bound.m_y_max / 20.0f);
    }
    r.UpperLeftCorner.X = toScreen(r.UpperLeftCorner.X, m_scaleX);
    r.UpperLeftCorner.Y = toScreen(r.UpperLeftCorner.Y, m_scaleY);
    r.LowerRightCorner.X = toScreen(r.LowerRightCorner.X, m_scaleX);
    r.LowerRightCorner.Y = toScreen(r.LowerRightCorner.Y, m_scaleY);
    return clip != nullptr;
}

// Builds a new matrix instead of changing the current one, so the scales are absolute and repeated
// calls do not add up. The angle is fixed at 0 and the last argument has no effect.
void FlashManager::SetScaleAndRotation(const char* path, float xScale, float yScale, float /*unused*/)
{
    flashrt::character* clip = FindElement(path);
    if (!clip)
        return;
    flashrt::matrix m;
    // The new matrix takes over the clip's translation; without these two lines, scaling would
    // also move the clip to its parent's origin.
    m.m_[0][2] = clip->get_matrix().m_[0][2];
    m.m_[1][2] = clip->get_matrix().m_[1][2];
    m.set_scale_rotation(xScale, yScale, 0.0f);
    clip->set_matrix(m);
}

// Leaves spacing untouched when it returns false, so a caller can put its default there first. The
// constructor fills no entries for languages 8, 9 and 11, so a lookup there finds none of the
// table's values.
bool FlashManager::GetLetterSpacing(const char* path, float& spacing) const
{
    const int language = GetGameLanguage();
    // The language is used directly as an index into m_maps, so it must be checked before the
    // access.
    if (language < 0 || language > 11 || !path)
        return false;
    const auto& map = m_letterSpacing.m_maps[language];
    auto it = map.find(path);
    if (it == map.end())
        return false;
    spacing = it->second;
    return true;
}

// Shortens the text at index, adds the ending and writes the result to the field. The text
// "Settings" with index 5 and ending "..." becomes "Setti...". An index at or past the end, or an
// empty text, leaves the text as it is and adds no ending. The index counts bytes, not letters.
void FlashManager::CorrectTextFieldSpillOut(const char* path, std::string text, std::string ending, int index)
{
    const int length = static_cast<int>(text.size());
    // A negative index cuts from the start, as index 0 does.
    const int from = index < 0 ? 0 : index;
    if (from < length)
    {
        // The second limit leaves at least one character standing before the ending. For eight
        // characters and index 5, min(3, 7) removes three; for a text of one character the limit
        // is 0 and nothing is removed.
        const int count = std::min(length - from, length - 1);
        text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
        text += ending;
    }
    SetText(path, text.c_str(), false);
}

// Takes the text as broken over several lines once its bound is higher than one and a half times
// the field's text height. For a text height of 240 the limit is 360: a bound of 360 still passes
// and 361 needs correction. A path without a text field needs none.
bool FlashManager::NeedSpillOutCorrection(const char* path)
{
    flashrt::edit_text_character* field = asField(FindEditTextChar(path));
    if (!field)
        return false;
    const float height = field->m_text_bound.m_y_max - field->m_text_bound.m_y_min;
    return height > 1.5f * field->get_text_height();
}

void FlashManager::SubstituteTexture(const char* pattern,
                                     boost::intrusive_ptr<vitrel::video::ITexture> texture)
{
    flashrt::root* root = m_menuFX ? m_menuFX->GetRoot() : nullptr;
    flashrt::movie_definition* definition = root ? root->get_movie_definition() : nullptr;
    // A null texture is handed on too: the matching bitmaps then show nothing.
    if (!definition || !pattern)
        return;
    for (int i = 0; i < definition->get_bitmap_info_count(); ++i)
    {
        flashrt::bitmap_info* bitmap = definition->get_bitmap_info(i);
        // The pattern may stand anywhere in the name and case counts, so "menu" picks both
        // "menu_bg" and "old_menu" but not "Menu". An empty pattern matches each bitmap that is
        // not null.
        if (!bitmap || !std::strstr(bitmap->get_name().c_str(), pattern))
            continue;
        // The bitmap's own size is handed on, not the texture's, so a replacement of another
        // resolution keeps the size that the movie was laid out for.
        bitmap->set_texture(texture.get(), bitmap->get_width(), bitmap->get_height());
    }
}

// Builds the path from the base name and the device class, loads the texture and reports its size.
// On each failure it returns null and leaves width and height untouched, so the caller must not
// read them then.
vitrel::video::ITexture* FlashManager::TextureLoaderCallback(const char* name, int& width, int& height)
{
    if (!name)
        return nullptr;
    // The movie carries a fixed placeholder name for its loading background, and the real picture
    // is chosen at run time through s_loadingTexture. The replacement passes through the same path
    // building as any other name.
    if (std::strcmp(name, "loading_bg.tga") == 0)
        name = s_loadingTexture.c_str();

    // The base name ends at the first '.', so no ".." can follow a name out of the textures
    // folder; a '/' only reaches a folder inside it.
    const char* dot = std::strchr(name, '.');
    const std::string base =
        dot ? std::string(name, static_cast<std::size_t>(dot - name)) : std::string(name);

    // Both the GPU class and one of the two screen sizes, 800x480 or 854x480, must match to select
    // the smaller textures.
    const bool low = UI_GetPhoneGPU() == 1 && (UI_GetScreenHeight() == 480 &&
                                               (UI_GetScreenWidth() == 800 || UI_GetScreenWidth() == 854));
    // The low variant wins over the special main-menu one: "MainMenu.tga" becomes
    // "./textures/MainMenu_low.tga" on a low device and "./textures/MainMenu_mst.tga" elsewhere.
    // Other names keep only their base, as in "./textures/icons.tga".
    const char* format = "./textures/%s.tga";
    if (low)
        format = "./textures/%s_low.tga";
    else if (std::strcmp(name, "MainMenu.tga") == 0)
        format = "./textures/%s_mst.tga";
    char path[kTexturePathSize];
    // snprintf returns the length that the whole path would need, so 128 or more means it was cut.
    // With the plain format, 15 characters are fixed and the base name may have at most 112; a cut
    // path could name a different file, so it is refused.
    const int written = std::snprintf(path, sizeof path, format, base.c_str());
    if (written < 0 || written >= kTexturePathSize)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "FlashManager: texture name of %d bytes is too long for its path",
                                  static_cast<int>(std::strlen(name)));
        return nullptr;
    }

    vitrel::IDevice* device = UI_GetDevice();
    vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    vitrel::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures)
        return nullptr;

    // Option 16 is off only while this texture loads, and its old value is put back afterwards. An
    // early return added between the two calls would leave it off for later loads.
    const bool option16 = driver->getOption(16);
    driver->setOption(16, false);
    boost::intrusive_ptr<vitrel::video::ITexture> texture = textures->getTexture(path, nullptr);
    if (texture)
    {
        // A low texture reports twice its real size, so 256 by 128 is announced as 512 by 256. The
        // movie thus keeps its layout when the _low file has half the width and height.
        const int shift = low ? 1 : 0;
        width = static_cast<int>(texture->getWidth()) << shift;
        height = static_cast<int>(texture->getHeight()) << shift;
    }
    driver->setOption(16, option16);
    // The texture manager keeps its own reference.
    return texture.get();
}
