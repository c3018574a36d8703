#include "game/ui/flash/SwfHostServices.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/rt_file.h"
#include "game/objects/GameText.h"
#include "game/ui/GetConfigValue.h"

#include <cstdio>
#include <cstring>

namespace
{

// The movies' display fonts that the Asian and Cyrillic languages draw with a font of their own.
const char* const kLatinDisplayFonts[] = {"Lane A", "Uptown", "Blue Highway", "Data Control", "Downcome"};

bool isOneOf(const char* name, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return true;
    return false;
}

/// The font that serves `name` in `language`, or `name` itself.
const char* substituteFont(const char* name, int language)
{
    const bool display = isOneOf(name, kLatinDisplayFonts, 5);
    switch (language)
    {
    case ELANG_JP:
        return display ? "NewRodinPro-B" : name;
    case ELANG_KR:
        return display ? "NanumGothic" : name;
    case ELANG_CN:
    case ELANG_SC:
        return display ? "wqy-zenhei" : name;
    case ELANG_TW:
        return display || std::strcmp(name, "Daniel") == 0 ? "wqy-zenhei" : name;
    case ELANG_RU:
        if (std::strcmp(name, "Lane A") == 0)
            return "arial";
        return display || std::strcmp(name, "Daniel") == 0 ? "calibri" : name;
    default:
        return name;
    }
}

/// Copies `name` into `out` (`size` bytes) with every '/', '\\' and each character of ".." turned
/// into '_': a movie's font name then never names a file outside the working folder.
void sanitiseFontName(const char* name, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (const char* p = name; *p != '\0' && n + 1 < size; ++p)
    {
        char c = *p;
        if (c == '/' || c == '\\' || (c == '.' && (p[1] == '.' || (p != name && p[-1] == '.'))))
            c = '_';
        out[n++] = c;
    }
    out[n] = '\0';
}

} // namespace

flashrt::rt_file* file_opener(const char* path)
{
    return new (swf::MEMHINT_DEFAULT) flashrt::rt_file(path, "rb");
}

bool get_fontfile(const char* name, bool bold, bool italic, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return true;
    const char* font = substituteFont(name != nullptr ? name : "", GetGameLanguage());
    char safe[256];
    sanitiseFontName(font, safe, sizeof(safe));
    const char* suffix = bold ? (italic ? "BI" : "B") : (italic ? "I" : "");
    const flashrt::rt_string folder = GetConfigValue("WorkingFolder", "./");
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s/%s%s.ttf", folder.c_str(), safe, suffix);
    return true;
}

bool sprite_can_handle_mouse_event_callback(flashrt::character* ch)
{
    if (ch == nullptr)
        return false;
    if (std::strstr(ch->get_name().c_str(), "btn") != nullptr)
        return ch->is(flashrt::AS_SPRITE) ? ch->is_enabled() : true;
    return ch->has_mouse_handler();
}

void log_callback(bool /*error*/, const char* /*message*/) {}
