// FlashManager: the customisable HUD buttons in their fixed slots, their initial and custom
// positions, left-hand mirroring and the movement stick's side.

#include "game/ui/menus/FlashManager.h"

#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/hud/StanceButton.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashJoystick.h"

namespace
{

/// Number of fixed slots: fire, slow motion, stance, sprint, melee, zoom in, zoom out.
const std::size_t kFixedSlots = 7;
/// Slots of the zoom buttons, which follow the slow-motion button.
const std::size_t kZoomInSlot = 5;
const std::size_t kZoomOutSlot = 6;

/// The fixed slot of a button's event id, or -1.
int slotOfEventId(int id)
{
    // The results are indexes into m_setList. Slots 0 to 4 also index kInitialPositionClips, and 5
    // and 6 must agree with kZoomInSlot and kZoomOutSlot, so a change here has to be made in those
    // places too.
    switch (id)
    {
    case 1:
        return 0;
    case 12:
        return 1;
    case 13:
        return 2;
    case 15:
        return 3;
    case 11:
        return 4;
    case 16:
        return 5;
    case 17:
        return 6;
    default:
        return -1;
    }
}

/// The clip whose position is a slot's initial position (slots 0 to 4).
const char* const kInitialPositionClips[5] = {"btn_primary", "btn_slomo", "btn_crouch", "btn_sprint",
                                              "btn_melee"};

} // namespace

// Files a button either in the slot of its event id, replacing the one there, or behind the fixed
// slots when append is set. A null button or an id without a slot is ignored unless it is
// appended. The list only refers to the buttons and does not own them.
void FlashManager::AddSavedBtnToSetList(FlashEventableObject* button, bool append)
{
    // The seven slots must exist before one is written by index or anything is appended; otherwise
    // an appended button would land in a fixed slot. A shorter list is replaced by empty slots,
    // not extended.
    if (m_setList.size() < kFixedSlots)
        m_setList.assign(kFixedSlots, nullptr);
    if (append)
    {
        m_setList.push_back(button);
        return;
    }
    const int slot = button ? slotOfEventId(button->GetEventId()) : -1;
    if (slot >= 0)
        m_setList[static_cast<std::size_t>(slot)] = button;
}

// Drops the appended buttons and keeps the fixed slots. A list that is already shorter stays as it
// is.
void FlashManager::ResizeTheSetList()
{
    if (m_setList.size() > kFixedSlots)
        m_setList.resize(kFixedSlots);
}

// Records where the clip stands at the time of the call, in screen pixels, for
// ResetButtonPositions. A clip that has been moved before is therefore recorded at its new place.
void FlashManager::SetButtonInitialPos(int id)
{
    // The first call creates both lists together with every slot marked as not known, so a reset
    // skips the slots that were never recorded.
    if (m_btnInitialPos.size() != kFixedSlots)
    {
        m_btnInitialPos.assign(kFixedSlots, vitrel::core::position2d<int>(0, 0));
        m_btnInitialKnown.assign(kFixedSlots, false);
    }
    const int slot = slotOfEventId(id);
    // The zoom slots 5 and 6 have no clip in the table; they take the place of the slow-motion
    // button.
    if (slot < 0 || slot > 4)
        return;
    // A clip missing from the movie records (0, 0) as not known, and resetting leaves that button
    // where it is; a clip that really stands at (0, 0) is put back there.
    int x = 0;
    int y = 0;
    const bool known = GetPosition(kInitialPositionClips[slot], x, y);
    if (!known)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "FlashManager: no clip \"%s\" gives button %d its place",
                                  kInitialPositionClips[slot], id);
        x = y = 0;
    }
    m_btnInitialPos[static_cast<std::size_t>(slot)] = vitrel::core::position2d<int>(x, y);
    m_btnInitialKnown[static_cast<std::size_t>(slot)] = known;
}

// The three button classes are asked for by their concrete type to reach their SetPos with a third
// argument. The first cast that succeeds decides, so a more derived class must be tested before
// its base. Null is accepted, which lets callers pass empty zoom slots unchecked.
void FlashManager::MoveButton(FlashEventableObject* button, int x, int y)
{
    if (!button)
        return;
    if (auto* slomo = dynamic_cast<SlomoButton*>(button))
        slomo->SetPos(x, y, true);
    else if (auto* stance = dynamic_cast<StanceButton*>(button))
        stance->SetPos(x, y, true);
    else if (auto* flashButton = dynamic_cast<FlashButton*>(button))
        flashButton->SetPos(x, y, true);
    else
        button->SetPos(x, y);
}

void FlashManager::ResetButtonPositions()
{
    if (m_btnInitialPos.size() != kFixedSlots)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "FlashManager: no initial button positions recorded; the buttons stay");
        return;
    }
    // The slot comes from the event id and not from the place in the list, so an appended button
    // with id 13 also goes to the recorded place of slot 2.
    for (FlashEventableObject* button : m_setList)
    {
        if (!button)
            continue;
        const int id = button->GetEventId();
        const int slot = slotOfEventId(id);
        if (slot < 0 || slot > 4)
            continue;
        const vitrel::core::position2d<int>& position = m_btnInitialPos[static_cast<std::size_t>(slot)];
        // A place never recorded (its clip is missing) would throw the button into the corner.
        if (!m_btnInitialKnown[static_cast<std::size_t>(slot)])
            continue;
        MoveButton(button, position.X, position.Y);
        // The zoom buttons have no recorded place and are skipped by the loop on their own, so
        // they move here along with id 12. The size test protects the two fixed indexes.
        if (id == 12 && m_setList.size() >= kFixedSlots)
        {
            MoveButton(m_setList[kZoomInSlot], position.X, position.Y);
            MoveButton(m_setList[kZoomOutSlot], position.X, position.Y);
        }
    }
}

// Moves each listed button that has this id, appended ones included. The zoom ids 16 and 17 are
// refused, because these buttons move only with the slow-motion button.
void FlashManager::SetCustomButtonPosition(int x, int y, int id)
{
    if (id != 1 && id != 11 && id != 12 && id != 13 && id != 15)
        return;
    for (FlashEventableObject* button : m_setList)
    {
        if (!button || button->GetEventId() != id)
            continue;
        MoveButton(button, x, y);
        if (id == 12 && m_setList.size() >= kFixedSlots)
        {
            MoveButton(m_setList[kZoomInSlot], x, y);
            MoveButton(m_setList[kZoomOutSlot], x, y);
        }
    }
}

// Gives one entry per slot whatever the list holds, because readers know a button only by its
// index. An empty slot gives (0, 0).
std::vector<vitrel::core::position2d<int>> FlashManager::FixedSlotPositions() const
{
    std::vector<vitrel::core::position2d<int>> positions;
    for (std::size_t slot = 0; slot < kFixedSlots; ++slot)
    {
        FlashEventableObject* button = slot < m_setList.size() ? m_setList[slot] : nullptr;
        positions.push_back(button ? button->GetPos() : vitrel::core::position2d<int>(0, 0));
    }
    return positions;
}

// Replaces the level's whole list. Without a level the positions are not kept, though the buttons
// on screen stay where they were moved.
void FlashManager::StoreInterfaceList(const std::vector<vitrel::core::position2d<int>>& positions)
{
    if (CLevel* level = CLevel::GetLevel())
        level->GetInterfacePositions() = positions;
    else
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "FlashManager: no level to take the button layout");
}

// Flips from where the buttons stand now, not from their initial places: on a screen 800 wide, x =
// 100 becomes 700, and a second run would bring it back to 100. ActivateLeftHandMode therefore
// resets first.
void FlashManager::SetBtnMirrorPositions()
{
    if (!GetHud())
        return;
    const int width = UI_GetScreenWidth();
    std::vector<vitrel::core::position2d<int>> mirrored;
    for (std::size_t slot = 0; slot < kFixedSlots; ++slot)
    {
        FlashEventableObject* button = slot < m_setList.size() ? m_setList[slot] : nullptr;
        // An empty slot keeps its place in the list.
        if (!button)
        {
            mirrored.emplace_back(0, 0);
            continue;
        }
        const vitrel::core::position2d<int> position = button->GetPos();
        const int x = width - position.X;
        SetCustomButtonPosition(x, position.Y, button->GetEventId());
        mirrored.emplace_back(x, position.Y);
    }
    StoreInterfaceList(mirrored);
}

// The reset comes first so that mirroring starts from the recorded places, and saving comes last
// so that it follows the new layout. The stick has no recorded place and is flipped on each call,
// so call this only when the setting really changes. UI_IsLeftHanded() must already give the new
// value, since the stick reads it instead of the argument.
void FlashManager::ActivateLeftHandMode(bool on)
{
    ResetButtonPositions();
    if (on)
        SetBtnMirrorPositions();
    else
        StoreInterfaceList(FixedSlotPositions());
    SetJoystickPosition(false);
    UI_SaveInterfaceData();
}

// With followSetting true the stick is flipped only in left-hand mode, which expects it to stand
// at its right-handed place; with false it is flipped in either case. On a screen 800 wide, x =
// 120 becomes 680.
void FlashManager::SetJoystickPosition(bool followSetting)
{
    Menus::HudState* hud = GetHud();
    FlashEventableObject* stick = hud ? hud->GetButton(0) : nullptr;
    if (!stick)
        return;
    const int width = UI_GetScreenWidth();
    const bool leftHanded = UI_IsLeftHanded();
    const vitrel::core::position2d<int> position = stick->GetPos();
    int x = position.X;
    if (!followSetting || leftHanded)
        x = width - x;
    if (auto* joystick = dynamic_cast<FlashJoystick*>(stick))
    {
        joystick->SetPosition(x, position.Y, true);
        // The border follows the setting and not the flip: the full screen width for left-handed
        // play, 0 otherwise.
        joystick->SetLeftBoarder(leftHanded ? width : 0);
    }
    else
    {
        stick->SetPos(x, position.Y);
    }
}
