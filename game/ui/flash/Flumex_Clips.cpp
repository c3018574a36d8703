// Clip lookup by dotted instance path and the small operations that change a clip. Lookups reuse
// the front end's queue, level list and character list, so they allocate nothing once those have
// grown; every call searches anew.
#include "flashrt/cxform.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/matrix.h"
#include "flashrt/rect.h"
#include "flashrt/sprite_instance.h"
#include "game/ui/flash/Flumex.h"

#include <cmath>
#include <cstring>

namespace
{

flashrt::sprite_instance* asSprite(flashrt::character* ch)
{
    // The type test guards the static_cast. Null is accepted, so the result of Find can be passed
    // in unchecked.
    return ch != nullptr && ch->is(flashrt::AS_SPRITE) ? static_cast<flashrt::sprite_instance*>(ch) : nullptr;
}

flashrt::edit_text_character* asField(flashrt::character* ch)
{
    return ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT) ? static_cast<flashrt::edit_text_character*>(ch)
                                                          : nullptr;
}

/// Whether the component [begin, end) equals the whole name.
bool componentMatches(const flashrt::rt_string& name, const char* begin, const char* end)
{
    // The component is a slice of the path without its own terminator, so lengths are compared
    // first: "menu" does not match "menuBar". An empty component equals an empty name.
    const std::size_t length = static_cast<std::size_t>(end - begin);
    return static_cast<std::size_t>(name.length()) == length && std::memcmp(name.c_str(), begin, length) == 0;
}

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

const flashrt::rt_stringi& enabledMember()
{
    // Built on the first call and then reused, so SetEnabled does not construct the name each
    // time.
    static const flashrt::rt_stringi name("enabled");
    return name;
}

} // namespace

flashrt::character* Flumex::Find(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // The context character's subtree wins over the rest of the movie, so the same path can give
    // different clips as the context changes.
    if (flashrt::character* found = Find(path, GetContextCharacter()))
        return found;
    flashrt::character* movie = GetFlashRoot();
    if (flashrt::character* found = Find(path, movie))
        return found;
    if (movie == nullptr)
        return nullptr;
    // Last resort for paths that the name search misses: the runtime resolves the target itself.
    // It can answer with an object that is no character, hence the type test.
    flashrt::as_object* target = movie->find_target(path);
    return target != nullptr && target->is(flashrt::AS_CHARACTER) ? static_cast<flashrt::character*>(target)
                                                                  : nullptr;
}

// Searches breadth first, so the shallowest match wins, and within a level the order of the queue
// decides. A path may skip levels: a character that does not match hands its path on unchanged.
// For "panel.title", the children of "panel" search for "title", and a "title" several levels
// below it is still found. The start itself is compared with the first component too.
flashrt::character* Flumex::Find(const char* path, flashrt::character* start)
{
    if (path == nullptr || start == nullptr)
        return nullptr;
    m_queue.resize(0);
    m_levelStarts.resize(0);
    m_levelStarts.push_back(0);
    m_queue.push_back(SearchEntry{start, path});
    int levelBegin = 0;
    for (;;)
    {
        const int levelEnd = m_queue.size();
        // The last level added no children, so the tree is exhausted.
        if (levelEnd == levelBegin)
            return nullptr;
        for (int i = levelBegin; i < levelEnd; ++i)
        {
            // Entries are copied out: pushing children may move the queue.
            const SearchEntry entry = m_queue[i];
            const char* componentEnd = std::strchr(entry.rest, '.');
            const bool last = componentEnd == nullptr;
            if (last)
                componentEnd = entry.rest + std::strlen(entry.rest);
            const char* childRest = entry.rest;
            if (componentMatches(entry.character->get_name(), entry.rest, componentEnd))
            {
                if (last)
                    return entry.character;
                // Steps over the dot. The rest points into the caller's string, so nothing is
                // copied; entries left in the queue afterwards are discarded by the next search
                // before use.
                childRest = componentEnd + 1;
            }
            // Only sprites have a display list; a branch ends at any other kind of character.
            if (flashrt::sprite_instance* sprite = asSprite(entry.character))
            {
                flashrt::display_list& children = sprite->get_display_list();
                for (int c = 0; c < children.size(); ++c)
                    if (flashrt::character* child = children.get_character(c))
                        m_queue.push_back(SearchEntry{child, childRest});
            }
        }
        levelBegin = levelEnd;
        // A start with three children gives level starts 0, 1 and 4.
        m_levelStarts.push_back(levelBegin);
    }
}

flashrt::array<flashrt::character*>& Flumex::FindCharacters(flashrt::character* start, const char* pattern,
                                                            int flags)
{
    m_characters.resize(0);
    if (start != nullptr)
        CollectCharacters(start, pattern, flags);
    return m_characters;
}

// Walks depth first, parent before children, and appends without clearing; FindCharacters does the
// clearing. Flag 1 leaves out hidden characters and flag 2 disabled sprites, both with everything
// below them. Flag 4 leaves out unnamed characters but still visits their children.
void Flumex::CollectCharacters(flashrt::character* start, const char* pattern, int flags)
{
    if (start == nullptr)
        return;
    flashrt::sprite_instance* sprite = asSprite(start);
    if ((flags & 1) != 0 && !start->get_visible())
        return;
    if ((flags & 2) != 0 && sprite != nullptr && !sprite->is_enabled())
        return;
    const flashrt::rt_string& name = start->get_name();
    // The pattern matches anywhere in the name, unlike in Find: "item" accepts "item1" and
    // "menuitem".
    if (pattern == nullptr || std::strstr(name.c_str(), pattern) != nullptr)
        if ((flags & 4) == 0 || name.length() > 0)
            m_characters.push_back(start);
    if (sprite != nullptr)
    {
        flashrt::display_list& children = sprite->get_display_list();
        for (int c = 0; c < children.size(); ++c)
            CollectCharacters(children.get_character(c), pattern, flags);
    }
}

void Flumex::SetText(flashrt::character* field, const char* text, bool html)
{
    if (flashrt::edit_text_character* f = asField(field))
        f->set_text_value(flashrt::rt_string(text != nullptr ? text : ""), html);
}

void Flumex::SetText(const char* path, const char* text, bool html)
{
    SetText(Find(path), text, html);
}

void Flumex::SetText(const char* path, const char* text, bool html, float scale)
{
    flashrt::edit_text_character* field = asField(Find(path));
    if (field == nullptr)
        return;
    field->Resize(scale);
    SetText(field, text, html);
}

void Flumex::SetTextWithSpacing(const char* path, const char* text, bool html, float spacing)
{
    flashrt::edit_text_character* field = asField(Find(path));
    if (field == nullptr)
        return;
    // The spacing stays on the field afterwards; no SetText overload here puts it back.
    field->m_letter_spacing = spacing;
    SetText(field, text, html);
}

void Flumex::SetTextWithCorrection(const char* path, const char* text, bool html, float spacing, float scale)
{
    flashrt::edit_text_character* field = asField(Find(path));
    if (field == nullptr)
        return;
    // Corrections only tighten or shrink. Spacing -1 with scale 0.9 applies both; spacing 0 with
    // scale 0.995 applies neither and leaves the field's present values.
    if (spacing < 0.0f)
        field->m_letter_spacing = spacing;
    if (scale < 0.99f)
        field->Resize(scale);
    SetText(field, text, html);
}

int Flumex::GetTextWidth(const char* path)
{
    flashrt::edit_text_character* field = asField(Find(path));
    // Bounds are in twips, 20 to a pixel, and the fraction is cut: 1230 twips give 61. A path that
    // leads to no text field gives 0.
    return field != nullptr
               ? static_cast<int>((field->m_text_bound.m_x_max - field->m_text_bound.m_x_min) * 0.05f)
               : 0;
}

int Flumex::GetTextHeight(const char* path)
{
    flashrt::edit_text_character* field = asField(Find(path));
    return field != nullptr
               ? static_cast<int>((field->m_text_bound.m_y_max - field->m_text_bound.m_y_min) * 0.05f)
               : 0;
}

void Flumex::SetVisible(const char* path, bool visible)
{
    if (flashrt::character* ch = Find(path))
        ch->set_visible(visible);
}

bool Flumex::IsVisible(const char* path)
{
    return Find(path) != nullptr;
}

// Builds a new matrix from the target position and the scale and rotation read out of the current
// one. Skew is not carried over.
void Flumex::SetPosition(flashrt::character* ch, int x, int y)
{
    if (ch == nullptr)
        return;
    flashrt::matrix m;
    // Twips again: x 100 is stored as 2000. The position is written first, so this relies on
    // set_scale_rotation leaving the translation column alone.
    m.m_[0][2] = finiteOrZero(static_cast<float>(x) * 20.0f);
    m.m_[1][2] = finiteOrZero(static_cast<float>(y) * 20.0f);
    const flashrt::matrix& current = ch->get_matrix();
    const float a = current.m_[0][0];
    const float b = current.m_[1][0];
    const float c = current.m_[0][1];
    const float d = current.m_[1][1];
    float xScale = std::sqrt(a * a + b * b);
    // Square roots lose the sign, and a negative determinant means the clip is mirrored. With a
    // -1, d 1 and b and c 0 it is -1, so x scale becomes -1 and the mirroring is kept.
    if (a * d - c * b < 0.0f)
        xScale = -xScale;
    const float yScale = std::sqrt(c * c + d * d);
    m.set_scale_rotation(xScale, yScale, current.get_rotation());
    ch->set_matrix(m);
}

void Flumex::SetPosition(const char* path, int x, int y)
{
    SetPosition(Find(path), x, y);
}

void Flumex::SetColorTransform(flashrt::character* ch, unsigned int multiply, unsigned int add)
{
    if (ch == nullptr)
        return;
    flashrt::cxform cx;
    // Channels in the order red, green, blue, alpha: bits 16, 8, 0 and 24 of the packed colours.
    static const int kShift[4] = {16, 8, 0, 24};
    // Multipliers become 0 to 1 and offsets stay 0 to 255, so an offset can only brighten.
    // Multiply 0xFF804020 gives red 128/255, green 64/255, blue 32/255 and alpha 1.
    for (int i = 0; i < 4; ++i)
    {
        cx.m_[i][0] = static_cast<float>((multiply >> kShift[i]) & 0xFFu) / 255.0f;
        cx.m_[i][1] = static_cast<float>((add >> kShift[i]) & 0xFFu);
    }
    ch->set_cxform(cx);
}

void Flumex::SetColorTransform(const char* path, unsigned int multiply, unsigned int add)
{
    SetColorTransform(Find(path), multiply, add);
}

void Flumex::SetAlpha(const char* path, float alpha)
{
    flashrt::character* ch = Find(path);
    if (ch == nullptr)
        return;
    // Starts from identity, not from the clip's current transform, so a tint set earlier is lost.
    // Alpha is a multiplier with 1 as unchanged; it is not clamped, and NaN or infinity becomes 0.
    flashrt::cxform cx = flashrt::cxform::identity;
    cx.m_[3][0] = finiteOrZero(alpha);
    ch->set_cxform(cx);
}

float Flumex::GetAlpha(flashrt::character* ch) const
{
    // The clip's own multiplier, without its parents'. Null gives 0, the same as a fully
    // transparent clip.
    return ch != nullptr ? ch->get_cxform().m_[3][0] : 0.0f;
}

void Flumex::GotoFrame(flashrt::character* ch, int frame, bool play)
{
    flashrt::sprite_instance* sprite = asSprite(ch);
    if (sprite == nullptr)
        return;
    sprite->goto_frame(frame);
    // Set after the jump, so the caller's choice is the state that remains.
    sprite->set_play_state(play ? flashrt::character::PLAY : flashrt::character::STOP);
}

void Flumex::GotoFrame(const char* path, int frame, bool play)
{
    GotoFrame(Find(path), frame, play);
}

bool Flumex::GotoFrame(flashrt::character* ch, const char* label, bool play)
{
    flashrt::sprite_instance* sprite = asSprite(ch);
    // With an unknown label the play state is left as it was, and the caller learns of it through
    // the result.
    if (sprite == nullptr || label == nullptr || !sprite->goto_labeled_frame(flashrt::rt_stringi(label)))
        return false;
    sprite->set_play_state(play ? flashrt::character::PLAY : flashrt::character::STOP);
    return true;
}

bool Flumex::GotoFrame(const char* path, const char* label, bool play)
{
    return GotoFrame(Find(path), label, play);
}

bool Flumex::PlayAnim(flashrt::character* ch, const char* label, int /*unused*/)
{
    return GotoFrame(ch, label, true);
}

// Plays a state animation only when the state changes, then writes the script member in either
// case. False means that the character is no sprite or that no matching label was found; in the
// latter case the member is still set.
bool Flumex::SetEnabled(flashrt::character* ch, bool enabled)
{
    flashrt::sprite_instance* sprite = asSprite(ch);
    if (sprite == nullptr)
        return false;
    bool played = true;
    // Compared before the member is written below, while the sprite still reports its old state.
    if (sprite->is_enabled() != enabled)
    {
        // "focus_out" is tried only if the sprite has no "activated" label.
        if (enabled)
            played = PlayAnim(sprite, "activated", 0) || PlayAnim(sprite, "focus_out", 0);
        else
            played = PlayAnim(sprite, "disabled", 0);
    }
    sprite->set_member(enabledMember(), flashrt::as_value(enabled));
    return played;
}

bool Flumex::SetEnabled(const char* path, bool enabled)
{
    return SetEnabled(Find(path), enabled);
}
