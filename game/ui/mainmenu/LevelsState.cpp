#include "game/ui/mainmenu/LevelsState.h"

#include "engine/os/Printer.h"
#include "flashrt/character.h"
#include "game/combat/CBulletTime.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
const int kLevelsWidget = 3;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kDeviceMenuEvent = 443;
const int kUnlockEvent = 247;
const int kBackLabelString = 86;
const int kUnlockLabelString = 800;
// String id of level 0's name; level i has kFirstLevelNameString + i.
const int kFirstLevelNameString = 25;
// The level whose long name gets a layout correction.
const int kCorrectedNameLevel = 4;
// Nearest-slot search starts farther than any slot can be.
const int kNoSlotDistance = 9999;

const char* const kHighlightClip = "levels_highilght";

bool IsUnlocked(int level)
{
    return Menus::SavedState().IsLevelUnlocked(level);
}

bool IsLevelEvent(int id)
{
    return id >= Menus::LevelsState::FIRST_LEVEL_EVENT &&
           id < Menus::LevelsState::FIRST_LEVEL_EVENT + Menus::LevelsState::LEVEL_COUNT;
}
} // namespace

namespace Menus
{
LevelsState::LevelsState() : MenuState("LevelsMenu")
{
    m_spacing = UI_GetScreenWidth() * 3 / 7;
    m_dragThreshold = 4;
    m_dragged = false;
    m_targetSlot = 0;
    m_pressId = -1;
    m_chosenLevel = -1;
    m_widgetIds.push_back(kLevelsWidget);
    for (int n = 1; n <= LEVEL_COUNT; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, n <= 9 ? "btn_level0%d" : "btn_level%d", n);
        m_buttonNames.emplace_back(name);
        std::snprintf(name, sizeof name, n <= 9 ? "btn_level0%d_lock" : "btn_level%d_lock", n);
        m_lockNames.emplace_back(name);
    }
    m_lastEvent.m_phase = -1;
    InitButtons();
}

void LevelsState::InitButtons()
{
    for (int i = 0; i < LEVEL_COUNT; ++i)
    {
        m_levelButtons[i] = new FlashButton(m_buttonNames[static_cast<std::size_t>(i)].c_str(),
                                            FIRST_LEVEL_EVENT + i, nullptr, -1, false, false);
        m_widgets.push_back(m_levelButtons[i]);
    }
    m_back = new FlashButton("btn_back", kBackEvent, "txt_back", kBackLabelString, false, false);
    m_widgets.push_back(m_back);
    m_unlock =
        new FlashButton("btn_unlock", kUnlockEvent, "txt_unlock_level", kUnlockLabelString, false, false);
    m_widgets.push_back(m_unlock);
    m_dragSurface = new RotateJoystick();
    m_widgets.push_back(m_dragSurface);
}

void LevelsState::GotFocus()
{
    MenuState::GotFocus();
    // A visit starts on the first level; the focus coming back from the screen's own dialog keeps
    // the level the row was settled on, so that the strip does not jump under the player's finger.
    if (!m_dialogOpen)
    {
        m_scroll = 0;
        m_targetSlot = 0;
    }
    m_dialogOpen = false;
    m_lastEvent = SEventInfo();
    m_lastEvent.m_phase = -1;
    m_dragged = false;
    m_pressX = 0;
    m_releaseX = 0;
    m_pressId = -1;

    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("mc_logo", false, false);

    const float scale = GetGameLanguage() == ELANG_JP ? 0.88f : 1.0f;
    for (int i = 0; i < LEVEL_COUNT; ++i)
    {
        char field[32];
        std::snprintf(field, sizeof field, "txt_level%02d", i + 1);
        char text[kMenuTextSize];
        CopyWidgetString(text, sizeof text, kFirstLevelNameString + i, false);
        if (i == kCorrectedNameLevel)
            manager->SetTextWithCorrection(field, text, false, -28.0f, 0.88f);
        else
            manager->SetTextScaled(field, text, false, scale);
    }

    manager->SetVisible(kHighlightClip, false, false);
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
    UpdateLockedLevels();
    m_unlock->SetState(FlashEventableObject::STATE_HIDDEN);
    SavedState().SetMainMenuClipVisible(false);
}

void LevelsState::LostFocus()
{
    MenuState::LostFocus();
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void LevelsState::UpdateLockedLevels()
{
    FlashManager* manager = FlashManager::GetInstance();
    for (int i = 0; i < LEVEL_COUNT; ++i)
        manager->SetVisible(m_lockNames[static_cast<std::size_t>(i)].c_str(), !IsUnlocked(i), false);
}

void LevelsState::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase < 0)
        return;
    if (event.m_phase == 0 || event.m_phase == 1)
    {
        if (event.m_phase == 0 || event.m_bFirstPress)
        {
            m_pressX = event.m_x;
            m_pressId = event.m_eventId;
        }
        // The first event after the focus or after a release only anchors the finger; the back
        // button never drags the row.
        if (m_lastEvent.m_phase != 2 && m_lastEvent.m_phase != -1 && m_lastEvent.m_eventId != kBackEvent &&
            event.m_eventId != kBackEvent)
        {
            const int dx = m_lastEvent.m_x - event.m_x;
            m_scroll += dx;
            if (std::abs(dx) > m_dragThreshold)
                m_dragged = true;
        }
        m_lastEvent = event;
        return;
    }
    if (event.m_phase != 2)
        return;

    const int id = event.m_eventId;
    if (id == kDeviceMenuEvent)
        return;
    if (id != kBackEvent && id != kDeviceBackEvent)
    {
        m_releaseX = event.m_x;
        UpdateLevelIndexAfterRelease();
        m_lastEvent = event;
    }

    if (id == DRAG_EVENT || IsLevelEvent(id))
    {
        int slot = 0;
        int offset = 0;
        GetClosestLevelButton(slot, offset);
        // Only a tap on the button settled in the middle counts.
        if (!m_dragged && id != DRAG_EVENT && std::abs(offset - m_scroll) < m_dragThreshold &&
            id - FIRST_LEVEL_EVENT == slot)
        {
            m_chosenLevel = id - FIRST_LEVEL_EVENT;
            // A level the data set lacks, or one still locked, answers with a dialog that says
            // why instead of ignoring the tap.
            const SLevelInfo* info = GetLevelInfoSP(m_chosenLevel);
            if (!info || !DataHasFile(info->fileName))
            {
                PlayMenuSound("sfx_menu_confirm");
                m_dialogOpen = MainMenuConfirm::Open(MainMenuConfirm::KIND_LEVEL_MISSING);
            }
            else if (!IsUnlocked(m_chosenLevel))
            {
                PlayMenuSound("sfx_menu_confirm");
                m_dialogOpen = MainMenuConfirm::Open(MainMenuConfirm::KIND_LEVEL_LOCKED);
            }
            else
            {
                m_back->SetState(FlashEventableObject::STATE_HIDDEN);
                FlashManager* manager = FlashManager::GetInstance();
                manager->SetVisible(kHighlightClip, true, false);
                int x = 0;
                int y = 0;
                m_levelButtons[m_chosenLevel]->GetPos(x, y);
                manager->SetPosition(kHighlightClip, x, y);
                manager->GotoFrame(kHighlightClip, "start", true);
                m_highlightPlaying = true;
            }
        }
        m_dragged = false;
    }
    else if (id == kBackEvent)
    {
        if (m_pressId == kBackEvent)
        {
            PlayMenuSound("sfx_menu_back");
            FlashManager::GetInstance()->PopMenu(false);
        }
    }
    else if (id == kDeviceBackEvent)
    {
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
    }
}

void LevelsState::UpdateLevelIndexAfterRelease()
{
    const int d = std::abs(m_pressX - m_releaseX);
    if (d <= m_dragThreshold)
        return;
    const int n = d / m_spacing + 1;
    if (m_releaseX < m_pressX)
        m_targetSlot = std::min(m_targetSlot + n, LEVEL_COUNT - 1);
    else
        m_targetSlot = std::max(m_targetSlot - n, 0);
}

void LevelsState::GetClosestLevelButton(int& slot, int& slotOffset) const
{
    int nearest = kNoSlotDistance;
    slot = -1;
    for (int i = 0; i < LEVEL_COUNT; ++i)
    {
        const int distance = std::abs(i * m_spacing - m_scroll);
        if (distance < nearest)
        {
            nearest = distance;
            slot = i;
        }
    }
    slotOffset = slot * m_spacing;
}

void LevelsState::Update()
{
    // Without a bullet-time object (no main-menu level behind the menus) the frame's own step
    // times the settling, as it does for the other widgets.
    const int dt = CBulletTime::Singleton ? CBulletTime::Singleton->GetTimeDelta() : UI_GetFrameStep();
    if (m_lastEvent.m_phase == 2)
    {
        // Settling: fast while far, at least a pixel a frame, never past the slot.
        const int target = m_targetSlot * m_spacing;
        const int distance = std::abs(target - m_scroll);
        const int step =
            static_cast<int>(4.5f * static_cast<float>(distance) * static_cast<float>(dt) / 1000.0f + 1.0f);
        if (m_scroll < target)
            m_scroll = std::min(m_scroll + step, target);
        else if (m_scroll > target)
            m_scroll = std::max(m_scroll - step, target);
    }

    MenuState::Update();

    if (!m_highlightPlaying)
    {
        UpdateButtonPositions();
        return;
    }
    flashrt::character* highlight = FlashManager::GetInstance()->FindElement(kHighlightClip);
    if (highlight && highlight->get_play_state() == flashrt::character::STOP)
    {
        m_highlightPlaying = false;
        // The level start replaces the whole front end: nothing of this screen is touched after.
        if (m_chosenLevel >= 0)
            StartLevel(m_chosenLevel);
    }
}

void LevelsState::UpdateButtonPositions()
{
    int middle = 0;
    int offset = 0;
    GetClosestLevelButton(middle, offset);
    const int half = UI_GetScreenWidth() / 2;
    for (int i = middle - 2; i <= middle + 2; ++i)
        if (i >= 0 && i < LEVEL_COUNT)
            SetButtonPosition(i, half + i * m_spacing - m_scroll);
    TakeBounds();
}

void LevelsState::SetButtonPosition(int slot, int x)
{
    if (slot < 0 || slot >= LEVEL_COUNT)
        return;
    const int half = UI_GetScreenWidth() / 2;
    const int b = std::abs(x - half);
    float scale =
        half > 0 ? (static_cast<float>(half - b) + 0.5f * static_cast<float>(b)) / static_cast<float>(half)
                 : 0.5f;
    if (scale < 0.5f)
        scale = 0.5f;
    FlashCharacter& clip = m_levelButtons[slot]->GetButtonClip();
    clip.SetPosition(x, UI_GetScreenHeight() / 2);
    clip.SetScaleAndRotation(scale, scale, 0.0f);
}

void LevelsState::StartLevel(int level)
{
    const SLevelInfo* info = GetLevelInfoSP(level);
    if (!info)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "Levels menu: there is no campaign level %d to start",
                                  level);
        return;
    }
    if (!info->fileName || info->fileName[0] == '\0' || !IsUnlocked(level))
        return;
    LostFocus();
    PlayMenuSound("sfx_menu_confirm_level");
    // The checkpoint goes first, so the level starts from its beginning; the shell then points the
    // progress at the level, saves it, dresses the player in the best armour and replaces every
    // screen and game state by the level's loading.
    LEVEL_DeleteSaveGame();
    LEVEL_StartSinglePlayerLevel(level, info->fileName);
}

void LevelsState::SetInterrupted(bool interrupted)
{
    if (interrupted)
        return;
    // The suspension swallowed the finger's release: the cut drag settles on the target slot. The
    // drag flag stays until the next release, which it keeps from choosing a level.
    m_lastEvent.m_phase = 2;
}
} // namespace Menus
