// Glyph preloading and filter colours of the movie front end.
#include "flashrt/edit_text_character.h"
#include "flashrt/effect.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/font.h"
#include "game/ui/flash/Flumex.h"

// Null and characters of other kinds are ignored; the `is` check is what makes the static cast
// below valid.
void Flumex::PreloadGlyphs(flashrt::character* ch)
{
    if (ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT))
    {
        static_cast<flashrt::edit_text_character*>(ch)->preload_glyphs();
    }
}

int Flumex::PreloadGlyphs(unsigned short* codes, int count, const char* fontName, int size, bool bold,
                          bool italic, const flashrt::filter* filt)
{
    flashrt::player* owner = m_player.get_ptr();
    if (owner == nullptr || codes == nullptr)
    {
        return 0;
    }
    // The font only carries the name and style into the preload call, and the smart pointer drops
    // this reference on return.
    flashrt::smart_ptr<flashrt::font> temporary = new (swf::MEMHINT_DEFAULT) flashrt::font(owner);
    temporary->m_bold = bold;
    temporary->m_italic = italic;
    temporary->m_name = fontName;
    return flashrt::edit_text_character::preload_glyph_codes(owner->get_context(), codes, count,
                                                             temporary.get_ptr(), size, filt);
}

void Flumex::SetColorFilter(flashrt::character* ch, int index, unsigned int color)
{
    if (ch == nullptr || index < 0 || index >= ch->get_effect().m_filters.size())
    {
        return;
    }
    // Edits a copy and hands it back through `set_effect`, so the character receives the change as
    // a whole effect. Only drop shadow and glow filters take the colour; for other kinds the
    // effect goes back unchanged.
    flashrt::effect copy = ch->get_effect();
    flashrt::filter& f = copy.m_filters[index];
    if (f.m_kind == flashrt::filter::DROP_SHADOW || f.m_kind == flashrt::filter::GLOW)
    {
        f.m_color = color;
    }
    ch->set_effect(copy);
}

void Flumex::SetColorFilter(const char* path, int index, unsigned int color)
{
    SetColorFilter(Find(path), index, color);
}
