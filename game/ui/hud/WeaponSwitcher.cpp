/*
 * Keeps a strip of weapon icons, each with a resting x, and moves them together by setting every
 * clip to its resting x plus one shared offset. A touch goes through ProcessTouch, ProcessMove and
 * ProcessRelease; the release picks an index, InterpolateTo turns the distance to the box centre
 * into a scroll offset, and Update plays that offset over time. Only when the settle ends is the
 * weapon manager asked to switch. Init must come before UpdateInstantly, which needs the manager
 * and the centre line.
 */
#include "game/ui/hud/WeaponSwitcher.h"

#include "game/combat/CBulletTime.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/IShopServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/TouchRect.h"

#include <cstdlib>
#include <string>

namespace Menus
{
namespace
{
/// The frame's game step in ms: bullet-time scaled while a level has bullet time, else the
/// application's frame step.
int GameTimeStep()
{
    return CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetTimeDelta() : UI_GetFrameStep();
}

/// The controls layout editor is open: it keeps the carousel hidden.
bool LayoutEditorOpen()
{
    IShopServices* shop = IShopServices::Get();
    return shop != nullptr && shop->IsCustomizingControls();
}
} // namespace

WeaponSwitcher::WeaponSwitcher(const char* referenceClip, const char* backgroundClip, const char* arrowsClip)
    : m_background(backgroundClip, false), m_arrows(arrowsClip, false), m_reloadHint("hint_reload", false)
{
    // The reference clip only gives the box; no handle on it is kept.
    const FlashCharacter reference(referenceClip, false);
    if (!reference.GetBounds(m_bounds))
        m_bounds = vitrel::core::rect<int>();
    m_eventId = EVENT_ID;
    m_kind = KIND_WEAPON_SWITCHER;
    // Normal without replaying the state: the clips stay as the movie has them until a strip is
    // built.
    m_state = STATE_NORMAL;
}

int WeaponSwitcher::GetCentreX() const
{
    return m_bounds.UpperLeftCorner.X + Width() / 2;
}

int WeaponSwitcher::CurrentX(int i) const
{
    const SWeapon& weapon = m_weapons[static_cast<size_t>(i)];
    int x = 0;
    int y = 0;
    // The position on screen includes any drag or partly played settle, which the resting x does
    // not.
    if (!weapon.icon.GetPosition(x, y))
        return weapon.x;
    return x;
}

void WeaponSwitcher::Move(int dx, int /*dy*/)
{
    // The resting x is left alone, so dx is measured from rest and repeated calls replace each
    // other instead of adding up.
    for (SWeapon& weapon : m_weapons)
        weapon.icon.SetPosition(weapon.x + dx, m_centreY);
}

bool WeaponSwitcher::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_bounds, x, y);
}

void WeaponSwitcher::Init(CWeaponManager* manager)
{
    m_weaponManager = manager;
    m_centreY = m_bounds.UpperLeftCorner.Y + (m_bounds.LowerRightCorner.Y - m_bounds.UpperLeftCorner.Y) / 2;
}

void WeaponSwitcher::UpdateInstantly()
{
    // The old icons are hidden while the strip still holds their handles; after the clear they
    // could not be reached from here.
    for (SWeapon& weapon : m_weapons)
        weapon.icon.SetVisible(false);
    m_weapons.clear();
    if (m_weaponManager != nullptr)
    {
        m_index = m_weaponManager->GetCurrentWeaponIndex();
        const std::vector<int> ids = m_weaponManager->GetWeaponIDs();
        const int w = Width();
        const int left = m_bounds.UpperLeftCorner.X;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            SWeapon weapon;
            const std::string name = m_weaponManager->GetWeaponFlashIconFromID(ids[i]);
            weapon.icon = name.c_str();
            // The current weapon lands in the middle. With a box from 100 to 180 and index 1, the
            // icons stand at 60, 140 and 220.
            weapon.x = left + w / 2 + w * static_cast<int>(i) - m_index * w;
            weapon.y = m_centreY;
            weapon.weaponId = ids[i];
            weapon.icon.SetPosition(weapon.x, m_centreY);
            m_weapons.push_back(weapon);
        }
    }
    // Replays the state so that the new icons get its visibility and frame.
    ResetState();
}

void WeaponSwitcher::UpdatePositions()
{
    for (int i = 0; i < static_cast<int>(m_weapons.size()); ++i)
        m_weapons[static_cast<size_t>(i)].x = CurrentX(i);
}

void WeaponSwitcher::InterpolateTo(int index)
{
    // Only an icon of the strip can be settled on; anything else (an empty strip's −1 included)
    // leaves the strip as it is.
    if (index < 0 || index >= static_cast<int>(m_weapons.size()))
        return;
    m_index = index;
    // Measured from the icon's place on screen, which then becomes its resting x, so the settle
    // starts without a jump. With the centre at 140 and the chosen icon dragged from 220 to 190,
    // the offset is -50 and the icon ends at 140. An offset of 0 leaves Update nothing to do, so
    // no switch is requested.
    m_scrollOffset = GetCentreX() - CurrentX(index);
    UpdatePositions();
}

void WeaponSwitcher::InterpolateAfterRelease()
{
    InterpolateTo(FindIndexAfterRelease());
}

void WeaponSwitcher::SwitchTo(int weaponId)
{
    for (int i = 0; i < static_cast<int>(m_weapons.size()); ++i)
    {
        if (m_weapons[static_cast<size_t>(i)].weaponId == weaponId)
        {
            InterpolateTo(i);
            return;
        }
    }
}

int WeaponSwitcher::FindIndexAfterRelease() const
{
    const int count = static_cast<int>(m_weapons.size());
    if (count == 0)
        return -1;
    const int left = m_bounds.UpperLeftCorner.X;
    // The two end tests catch a strip dragged clear of the box, where no icon would be found
    // inside.
    if (CurrentX(0) > left)
        return 0;
    if (CurrentX(count - 1) < left)
        return count - 1;
    // With icons on both edges, such as 100 and 180 for that box, the lower index wins.
    for (int i = 0; i < count; ++i)
        if (IsPointIn(CurrentX(i), m_centreY))
            return i;
    // Icons stand one box width apart, so one lies in the box; a box of no height or a strip
    // moved off its line lands here: the selection stays.
    return m_index >= 0 && m_index < count ? m_index : 0;
}

void WeaponSwitcher::Update()
{
    if (m_scrollOffset == 0 || m_index < 0)
        return;
    // Game time is used, so the settle slows down together with bullet time.
    m_scrollTime += GameTimeStep();
    const double progress = static_cast<double>(m_scrollTime) / static_cast<double>(SETTLE_MS);
    if (progress >= 1.0)
    {
        // The last step uses the whole offset, not the progress, which may be above 1 after a long
        // frame. The resting positions are taken after it, so the next drag starts from the
        // settled strip.
        Move(m_scrollOffset, 0);
        m_scrollOffset = 0;
        m_scrollTime = 0;
        UpdatePositions();
        m_dragging = false;
        // A selection outside the strip asks for nothing.
        if (m_weaponManager != nullptr && m_index < static_cast<int>(m_weapons.size()))
            m_weaponManager->RequestSwitchWeapon(m_weapons[static_cast<size_t>(m_index)].weaponId);
        return;
    }
    // Halfway, at 75 of 150 ms, an offset of -50 puts the icons 25 px left of their resting
    // places.
    Move(static_cast<int>(progress * static_cast<double>(m_scrollOffset)), 0);
}

void WeaponSwitcher::ProcessTouch(int /*x*/, int /*y*/)
{
    if (m_weapons.empty())
        return;
    m_reloadHint.SetVisible(false);
    m_touched = true;
    m_tapCandidate = true;
}

void WeaponSwitcher::ProcessMove(int dx, int /*dy*/)
{
    if (m_weapons.empty())
        return;
    // Once the finger has gone further than a tap allows, coming back does not make the touch a
    // tap again.
    if (m_tapCandidate && std::abs(dx) > TAP_DISTANCE)
        m_tapCandidate = false;
    if (m_dragging && std::abs(dx) <= DRAG_DEAD_ZONE)
        return;
    m_dragging = true;
    // dx is the whole distance from the press point, as Move expects, not the step since the last
    // call.
    Move(dx, 0);
}

void WeaponSwitcher::ProcessRelease(int dx, int /*dy*/)
{
    if (m_weapons.empty())
        return;
    // A tap also runs through the selection below, so a strip nudged by a few pixels settles back.
    if (m_tapCandidate && m_weaponManager != nullptr)
        m_weaponManager->RequestReloadWeapon();
    m_tapCandidate = false;
    m_touched = false;

    const int count = static_cast<int>(m_weapons.size());
    const int distance = std::abs(dx);
    int index = m_index;
    // A medium swipe moves one weapon, since the neighbour's centre may not have reached the box
    // yet. With a width of 80, distances of 11 to 39 px step by one, while 40 px or more takes the
    // icon now in the box and can pass several weapons.
    if (distance <= TAP_DISTANCE || distance >= Width() / 2)
        index = FindIndexAfterRelease();
    else if (dx > 0 && m_index > 0)
        index = m_index - 1;
    else if (dx < 0 && m_index < count - 1)
        index = m_index + 1;
    // A selection that was never on the strip (no current weapon) falls back to the icon in
    // the box.
    if (index < 0 || index >= count)
        index = FindIndexAfterRelease();

    // The strip is not empty here, so the index is valid after the fallback above.
    if (m_weapons[static_cast<size_t>(index)].weaponId != SNIPER_RIFLE_ID)
    {
        FlashManager* manager = FlashManager::GetInstance();
        if (HudState* hud = manager != nullptr ? manager->GetHud() : nullptr)
            hud->EnableSniperMode(false);
    }
    InterpolateTo(index);
}

void WeaponSwitcher::OnStateChange(eState /*previous*/)
{
    // m_state has already changed; only its effect on the clips is skipped. Disabled and hidden
    // still go through, so the carousel can be hidden while the editor is open.
    if (LayoutEditorOpen() &&
        (m_state == STATE_NORMAL || m_state == STATE_PRESSED || m_state == STATE_RELEASED))
        return;
    switch (m_state)
    {
    case STATE_NORMAL:
        Show();
        m_background.GotoFrame("activated", false);
        m_arrows.GotoFrame("activated", false);
        for (SWeapon& weapon : m_weapons)
            weapon.icon.GotoFrame("activated", false);
        break;
    case STATE_DISABLED:
    case STATE_HIDDEN:
        Hide();
        break;
    case STATE_PRESSED:
        m_background.GotoFrame("pressed", false);
        m_arrows.GotoFrame("pressed", false);
        // Only the selected icon shows the press. The index is checked because it can be -1 or
        // left over from an earlier strip.
        if (m_index >= 0 && m_index < static_cast<int>(m_weapons.size()))
            m_weapons[static_cast<size_t>(m_index)].icon.GotoFrame("pressed", false);
        break;
    case STATE_RELEASED:
        SetState(STATE_NORMAL);
        break;
    default:
        break;
    }
}

void WeaponSwitcher::Show()
{
    m_background.SetVisible(true);
    m_arrows.SetVisible(m_weapons.size() > 1);
    for (SWeapon& weapon : m_weapons)
        weapon.icon.SetVisible(true);
}

void WeaponSwitcher::Hide()
{
    m_background.SetVisible(false);
    m_arrows.SetVisible(false);
    for (SWeapon& weapon : m_weapons)
        weapon.icon.SetVisible(false);
}

bool WeaponSwitcher::IsWeaponLoaded(int weaponId) const
{
    // Looks at the strip as last built, not at the weapon manager's present list.
    for (const SWeapon& weapon : m_weapons)
        if (weapon.weaponId == weaponId)
            return true;
    return false;
}

} // namespace Menus
