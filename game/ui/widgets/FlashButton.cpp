/*
 * Drives a button clip and its text label from a single state value. A state change shows the
 * matching frame and then writes the label again; a release plays its animation, and Update
 * returns the button to normal once that stops, so Update has to keep running. Touches are tested
 * against stored bounds, which the position and bounds setters keep up to date. Visibility and
 * enabling go through the same state, so the later of two such calls decides what is shown.
 */
#include "game/ui/widgets/FlashButton.h"

#include "flashrt/edit_text_character.h"
#include "flashrt/rt_string.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/TouchRect.h"

#include <string>

namespace
{

/// Event id of the HUD's sprint button, whose hint clip travels with it.
constexpr int kSprintEventId = 15;

/// The current string pack's entry `id`, copied without upper-casing into `buffer` (cut at a
/// character boundary when it does not fit).
template <std::size_t N>
const char* CopyString(char (&buffer)[N], int id)
{
    // The pack is looked up on each call, so the text comes from whichever pack is current;
    // without a pack the result is an empty string.
    const CStrings* strings = UI_GetCurrentStrings();
    GXCharToChar(buffer, N, strings != nullptr ? strings->GetString(id) : "", false);
    return buffer;
}

} // namespace

FlashButton::FlashButton(const char* clip, int eventId, const char* labelClip, int labelId,
                         bool labelLetterSpacing, bool koreanShrink)
    : m_button(clip, false), m_label(labelClip, labelLetterSpacing), m_labelId(labelId),
      m_koreanShrink(koreanShrink)
{
    m_state = STATE_NORMAL;
    m_eventId = eventId;
    // The state was set directly above, so this call shows its first frame and fills the label.
    // The bounds are read afterwards, from the clip as that frame shows it.
    FlashButton::OnStateChange(STATE_DISABLED);
    m_kind = KIND_BUTTON;
    if (!m_button.GetBounds(m_bounds))
        m_bounds = vitrel::core::rect<int>();
}

FlashButton::~FlashButton() = default;

bool FlashButton::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_bounds, x, y);
}

void FlashButton::Update()
{
    // The release animation runs to its end before the button takes touches as normal again.
    if (m_state == STATE_RELEASE_ANIM && !AnimationPlaying())
        SetState(STATE_NORMAL);
}

void FlashButton::SetPos(int x, int y)
{
    // The size is kept and (x, y) becomes the upper left corner: bounds of (10, 20) to (60, 50)
    // moved to (100, 200) end at (150, 230).
    const int w = m_bounds.LowerRightCorner.X - m_bounds.UpperLeftCorner.X;
    const int h = m_bounds.LowerRightCorner.Y - m_bounds.UpperLeftCorner.Y;
    m_bounds = vitrel::core::rect<int>(x, y, x + w, y + h);
    m_button.SetPosition(x, y);
    if (m_eventId == kSprintEventId)
        FlashManager::GetInstance()->SetPosition("hint_sprint", x, y);
}

void FlashButton::SetPos(int x, int y, bool refresh)
{
    // A virtual call, so an override such as the one in FireButton moves its own extra clips too.
    SetPos(x, y);
    if (m_eventId == kSprintEventId)
        FlashManager::GetInstance()->SetPosition("hint_sprint", x, y);
    if (refresh)
    {
        // Replaces the computed rectangle with the clip's real one, which differs when the clip's
        // origin is not its upper left corner. If the clip gives no bounds, the computed ones
        // stay.
        vitrel::core::rect<int> r;
        if (m_button.GetBounds(r))
            m_bounds = r;
    }
}

vitrel::core::position2d<int> FlashButton::GetPos() const
{
    int x = 0;
    int y = 0;
    // A clip without a position gives (0, 0), which looks like a real place; the overload with
    // references returns false instead.
    if (!m_button.GetPosition(x, y))
        return vitrel::core::position2d<int>(0, 0);
    return vitrel::core::position2d<int>(x, y);
}

bool FlashButton::GetPos(int& x, int& y) const
{
    return m_button.GetPosition(x, y);
}

bool FlashButton::ShowStateFrame(bool play)
{
    // Indexed by m_state, so the order has to follow the enum from STATE_NORMAL to STATE_PRESSED.
    // The released states give false and are left to the caller.
    static const char* const kLabels[] = {"activated", "disabled", "pressed"};
    if (m_state >= STATE_NORMAL && m_state <= STATE_PRESSED)
    {
        m_button.SetVisible(true);
        m_button.GotoFrame(kLabels[m_state], play);
        return true;
    }
    if (m_state == STATE_HIDDEN)
    {
        m_button.SetVisible(false);
        return true;
    }
    return false;
}

void FlashButton::OnStateChange(eState /*previous*/)
{
    if (!ShowStateFrame(true) && m_state == STATE_RELEASED)
    {
        m_button.SetVisible(true);
        m_button.GotoFrame("released", true);
        // STATE_RELEASE_ANIM has no frame of its own here, so entering it leaves the "released"
        // animation playing until Update sees it stop.
        SetState(STATE_RELEASE_ANIM);
    }
    LocalizeButton();
}

void FlashButton::SetBounds(vitrel::core::rect<int>* r, int x, int y)
{
    TouchRect::Recentre(r, x, y);
}

void FlashButton::SetBounds(int x, int y, int w, int h, bool move)
{
    // Here (x, y) is the centre of the touch area, unlike in SetPos, where it is the upper left
    // corner.
    m_bounds = TouchRect::Centred(x, y, w, h);
    if (move)
        m_button.SetPosition(x, y);
}

void FlashButton::LocalizeButton()
{
    // A label id of -1 means the button has no text of its own to write.
    if (m_labelId == -1 || !m_label.initialized())
        return;
    char text[1024];
    CopyString(text, m_labelId);
    // The frame just shown may hold a new instance of the label field.
    m_label.invalidate();
    const int language = GetGameLanguage();
    // Languages 11 and 5 ask for shrinking on every button, language 6 only where the
    // constructor's flag was set, and the others not at all.
    bool shrink = false;
    if (language == 11 || language == 5)
        shrink = true;
    else if (language == 6)
        shrink = m_koreanShrink;
    m_label.SetText(text, false, shrink);
}

void FlashButton::SetVisible(bool v)
{
    SetState(v ? STATE_NORMAL : STATE_HIDDEN);
}

void FlashButton::SetEnable(bool e)
{
    // Enabling sets the normal state, so it also brings back a hidden button. SetVisible, in turn,
    // does not touch the clip's enabled flag.
    SetState(e ? STATE_NORMAL : STATE_DISABLED);
    m_button.SetEnabled(e);
}

bool FlashButton::IsButtonPressed(void* button)
{
    // The cast from void* adjusts no address, so the pointer has to have been a
    // FlashEventableObject pointer when it was converted.
    return button != nullptr && static_cast<FlashEventableObject*>(button)->GetState() == STATE_PRESSED;
}

bool FlashButton::AnimationPlaying()
{
    return m_button.IsPlaying();
}

void FlashButton::SetText(int stringId)
{
    if (!m_label.initialized())
    {
        // A button made without a label clip finds its field by name: "btn_a" leads to
        // "btn_a.txt".
        const std::string path = std::string(m_button.GetName()) + ".txt";
        m_label = path.c_str();
    }
    // Remembering the id makes later state changes write this same string again through
    // LocalizeButton.
    m_labelId = stringId;
    char text[512];
    CopyString(text, stringId);
    m_label.SetText(text, true);
}

void FlashButton::FillCache()
{
    if (m_labelId == -1 || !m_label.initialized())
        return;
    char text[512];
    CopyString(text, m_labelId);
    // The entry is keyed by the button clip's name, not the label's, in a pool that is shared
    // between buttons.
    flashrt::edit_text_character::m_SharedCachePool.set(flashrt::rt_string(m_button.GetName()),
                                                        flashrt::rt_string(text));
}
