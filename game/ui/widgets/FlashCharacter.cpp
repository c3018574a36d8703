/*
 * Keeps a handle on one movie clip and looks the clip up when it is first needed. The operations
 * that change or measure the clip go through Resolve, which reuses the weakly held clip while it
 * still matches the path and otherwise searches again; when it yields null they do nothing or
 * return a default. GetCharacter and GetVisible read only the cached clip, so they depend on an
 * earlier call that resolved it. Coordinates pass through two conversions: matrices and bounds
 * hold twips, 20 to a movie pixel, and the manager's scale factors relate movie pixels to screen
 * pixels.
 */
#include "game/ui/widgets/FlashCharacter.h"

#include "flashrt/character.h"
#include "flashrt/cxform.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/matrix.h"
#include "flashrt/rect.h"
#include "game/objects/GameText.h"
#include "game/ui/flash/Flumex.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// The type test guards the static cast. Null is accepted too, so the result of Resolve can be
// passed in unchecked.
flashrt::edit_text_character* AsField(flashrt::character* ch)
{
    return ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT) ? static_cast<flashrt::edit_text_character*>(ch)
                                                          : nullptr;
}

/// Movie pixels to screen pixels: divided by the scale factor, rounded half up.
int ToScreen(int moviePixels, float scale)
{
    // For example, 101 movie pixels at scale 2 give 50.5, plus 0.5 is 51.
    return static_cast<int>(static_cast<float>(moviePixels) / scale + 0.5f);
}

/// The scale factors (movie size over screen size); 1 without a manager.
float ScaleX(const FlashManager* manager)
{
    return manager != nullptr ? manager->GetScaleX() : 1.0f;
}

float ScaleY(const FlashManager* manager)
{
    return manager != nullptr ? manager->GetScaleY() : 1.0f;
}

/// The language's shrink factor for a shrinking label: the manager's text scale for JP, KR, TW
/// and RU, 1 for the others.
float ShrinkFactor(const FlashManager* manager)
{
    const int language = GetGameLanguage();
    if (manager != nullptr && (language == 5 || language == 6 || language == 9 || language == 11))
        return manager->GetTextScale(language);
    return 1.0f;
}

} // namespace

FlashCharacter::FlashCharacter() = default;

FlashCharacter::FlashCharacter(const char* path, bool letterSpacing)
{
    *this = path;
    // Must follow the assignment from the path, which resets the flag to false.
    m_letterSpacing = letterSpacing;
}

// With the height at 0, the copy takes the height from the field anew on its first three-argument
// SetText.
FlashCharacter::FlashCharacter(const FlashCharacter& other)
    : m_path(other.m_path), m_manager(other.m_manager), m_flumex(other.m_flumex),
      m_character(other.m_character), m_letterSpacing(other.m_letterSpacing), m_fontHeight(0.0f)
{
}

FlashCharacter& FlashCharacter::operator=(const FlashCharacter& other)
{
    if (this == &other)
        return *this;
    m_path = other.m_path;
    m_manager = other.m_manager;
    m_flumex = other.m_flumex;
    // Goes through the raw pointer, so a clip that is already destroyed is copied as null and
    // looked up again on the next use.
    m_character = other.m_character.get_ptr();
    m_letterSpacing = other.m_letterSpacing;
    m_fontHeight = other.m_fontHeight;
    return *this;
}

FlashCharacter& FlashCharacter::operator=(const char* path)
{
    if (path != nullptr)
    {
        m_path = flashrt::rt_string(path);
        // Binding needs the manager and its menu to exist already; only the clip lookup is put
        // off.
        m_manager = FlashManager::GetInstance();
        MyMenuFX* fx = m_manager->GetMenuFX();
        m_flumex = fx;
    }
    else
    {
        m_path = flashrt::rt_string("");
        m_manager = nullptr;
        // This null is what initialized() tests, so Resolve returns null for an unbound handle.
        m_flumex = nullptr;
    }
    // The cached clip and the remembered height belong to the former path, so neither may survive
    // a rebind.
    m_character = nullptr;
    m_letterSpacing = false;
    m_fontHeight = 0.0f;
    return *this;
}

FlashCharacter::~FlashCharacter() = default;

const char* FlashCharacter::GetName() const
{
    return m_path.c_str();
}

void FlashCharacter::invalidate()
{
    m_character = nullptr;
}

flashrt::character* FlashCharacter::Resolve() const
{
    if (!initialized())
        return nullptr;
    // The weak reference reads null once the runtime destroyed the clip.
    if (flashrt::character* ch = m_character.get_ptr())
    {
        // get_parent clears a parent link whose target is gone.
        const bool placed = ch->get_depth() != 0 || (ch->get_parent() == nullptr && ch->get_id() == -1);
        // The lengths are compared first so that memcmp stays within both strings. A cached clip
        // that is no longer placed, or now carries another name, falls through to the fresh
        // lookup.
        const flashrt::rt_string& name = ch->get_name();
        if (placed && name.length() == m_path.length() &&
            std::memcmp(name.c_str(), m_path.c_str(), static_cast<std::size_t>(m_path.length())) == 0)
            return ch;
    }
    // A failed lookup stores null, so a path that names nothing is searched again on every call.
    m_character = m_flumex->Find(m_path.c_str());
    return m_character.get_ptr();
}

bool FlashCharacter::validate()
{
    return Resolve() != nullptr;
}

flashrt::character* FlashCharacter::GetCharacter()
{
    return m_character.get_ptr();
}

void FlashCharacter::SetVisible(bool visible)
{
    if (flashrt::character* ch = Resolve())
        ch->set_visible(visible);
}

bool FlashCharacter::GetVisible()
{
    // Only a clip an earlier call resolved is read; a handle never resolved reads as not visible.
    flashrt::character* ch = m_character.get_ptr();
    return ch != nullptr && ch->get_visible();
}

void FlashCharacter::SetEnabled(bool enabled)
{
    if (flashrt::character* ch = Resolve())
        m_flumex->SetEnabled(ch, enabled);
}

bool FlashCharacter::GotoFrame(const char* label, bool play)
{
    flashrt::character* ch = Resolve();
    return ch != nullptr && m_flumex->GotoFrame(ch, label, play);
}

// Returns true as soon as the clip resolves, whereas the label overload passes on the result of
// the runtime.
bool FlashCharacter::GotoFrame(int frame, bool play)
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return false;
    m_flumex->GotoFrame(ch, frame, play);
    return true;
}

bool FlashCharacter::IsPlaying()
{
    flashrt::character* ch = Resolve();
    return ch != nullptr && ch->get_play_state() != flashrt::character::STOP;
}

void FlashCharacter::SetPosition(int x, int y)
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return;
    // Screen to movie pixels: x = 100 with a factor of 1.5 is passed on as 150.
    m_flumex->SetPosition(ch, static_cast<int>(static_cast<float>(x) * ScaleX(m_manager)),
                          static_cast<int>(static_cast<float>(y) * ScaleY(m_manager)));
}

bool FlashCharacter::GetPosition(int& x, int& y) const
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return false;
    const flashrt::matrix& m = ch->get_matrix();
    // The reverse of SetPosition: a translation of 3000 twips is 150 movie pixels, and at a factor
    // of 1.5 that is 100 on screen. On failure x and y keep their old values.
    x = ToScreen(static_cast<int>(m.m_[0][2] / 20.0f), ScaleX(m_manager));
    y = ToScreen(static_cast<int>(m.m_[1][2] / 20.0f), ScaleY(m_manager));
    return true;
}

bool FlashCharacter::GetBounds(vitrel::core::rect<int>& r) const
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return false;
    flashrt::rect b;
    ch->get_bound(&b);
    const float sx = ScaleX(m_manager);
    const float sy = ScaleY(m_manager);
    // Each edge is converted and rounded on its own. The rectangle is written only when the clip
    // resolves.
    r.UpperLeftCorner.X = ToScreen(static_cast<int>(b.m_x_min / 20.0f), sx);
    r.LowerRightCorner.X = ToScreen(static_cast<int>(b.m_x_max / 20.0f), sx);
    r.UpperLeftCorner.Y = ToScreen(static_cast<int>(b.m_y_min / 20.0f), sy);
    r.LowerRightCorner.Y = ToScreen(static_cast<int>(b.m_y_max / 20.0f), sy);
    return true;
}

void FlashCharacter::SetAlpha(float alpha)
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return;
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // replaced by 0 just like the infinities.
    if (!(std::fabs(alpha) <= std::numeric_limits<float>::max()))
        alpha = 0.0f;
    // Starts from the current transform so that only the alpha multiplier changes and the colour
    // terms stay.
    flashrt::cxform cx = ch->get_cxform();
    cx.m_[3][0] = alpha;
    // Written into the clip's custom record (created when missing); marks the world colour dirty.
    ch->set_cxform(cx);
}

void FlashCharacter::SetColorTransform(unsigned int multiply, unsigned int add)
{
    if (flashrt::character* ch = Resolve())
        m_flumex->SetColorTransform(ch, multiply, add);
}

void FlashCharacter::SetScaleAndRotation(float sx, float sy, float angle)
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return;
    flashrt::matrix m = ch->get_matrix();
    m.set_scale_rotation(sx, sy, angle);
    ch->set_matrix(m);
}

void FlashCharacter::ApplyLetterSpacing(flashrt::character* ch)
{
    float spacing = 0.0f;
    // The spacing changes only when the handle asks for it and the manager has a value for this
    // path.
    if (!m_letterSpacing || m_manager == nullptr || !m_manager->GetLetterSpacing(m_path.c_str(), spacing))
        return;
    if (flashrt::edit_text_character* field = AsField(ch))
        field->m_letter_spacing = spacing;
}

void FlashCharacter::SetText(const char* text, bool html)
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return;
    // Comes before the text is set, so the field already holds its spacing when the new text
    // arrives.
    ApplyLetterSpacing(ch);
    m_flumex->SetText(ch, text, html);
}

void FlashCharacter::SetText(const char* text, bool html, bool shrink)
{
    flashrt::character* ch = Resolve();
    if (ch == nullptr)
        return;
    ApplyLetterSpacing(ch);
    if (flashrt::edit_text_character* field = AsField(ch))
    {
        // The first call settles the height for this handle. If it came with shrink false, the
        // unshrunk height is remembered and a later call with shrink true does not resize.
        if (m_fontHeight > 0.0f)
        {
            // Restores the remembered height, so repeated calls never shrink twice.
            field->m_text_height = m_fontHeight;
        }
        else
        {
            if (shrink)
            {
                const float factor = ShrinkFactor(m_manager);
                field->Resize(factor);
            }
            m_fontHeight = field->m_text_height;
        }
    }
    m_flumex->SetText(ch, text, html);
}

int FlashCharacter::GetTextWidth() const
{
    flashrt::edit_text_character* field = AsField(Resolve());
    if (field == nullptr)
        return 0;
    // A text bound 4000 twips wide is 200 movie pixels, and the result is half of that, 100. It is
    // not converted to screen pixels. A clip that is not a text field gives 0.
    const int width = static_cast<int>((field->m_text_bound.m_x_max - field->m_text_bound.m_x_min) / 20.0f);
    return width / 2;
}
