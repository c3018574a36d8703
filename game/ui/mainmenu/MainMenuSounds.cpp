/*
 * Lets the player drag four volume sliders and open the music box. Slider events of phases 0 and 1
 * go to that slider's setter, and the first of them sets m_bSliderHeld and disables the two
 * buttons. A phase 2 event ends the drag if a slider is held and otherwise presses a button. The
 * volumes change in memory during the drag, and leaving with back writes them to the settings
 * file.
 */
#include "game/ui/mainmenu/MainMenuSounds.h"

#include "game/objects/ISoundServices.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/mainmenu/SettingsWidgets.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSliderCopSt.h"

namespace
{

constexpr int kSoundsWidget = 16;

constexpr int kEventMaster = 270;
constexpr int kEventSfx = 271;
constexpr int kEventMusic = 272;
constexpr int kEventVoice = 273;
constexpr int kEventMusicBox = 274;
constexpr int kEventBack = 227;
constexpr int kEventDeviceBack = 442;

constexpr int kTitleStringId = 130;
/// The voice line replayed when the voice slider is let go, at the new volume.
const char* const kVoiceSample = "vfx_level1_Vazeri_14";

} // namespace

namespace Menus
{

MainMenuSounds::MainMenuSounds() : MenuState("MainMenuSounds")
{
    m_widgetIds.push_back(kSoundsWidget);
    m_pMaster = new FlashSliderCopSt("btn_MM_mastervol_slider", "btn_MM_mastervol_slider_bg",
                                     "txt_MM_mastervol", kEventMaster, 0, 112);
    m_pSfx = new FlashSliderCopSt("btn_MM_sfxvol_slider", "btn_MM_sfxvol_slider_bg", "txt_MM_sfxvol",
                                  kEventSfx, 0, 113);
    m_pMusic = new FlashSliderCopSt("btn_MM_musicvol_slider", "btn_MM_musicvol_slider_bg", "txt_MM_musicvol",
                                    kEventMusic, 0, 114);
    m_pVoice = new FlashSliderCopSt("btn_MM_voicevol_slider", "btn_MM_voicevol_slider_bg", "txt_MM_voicevol",
                                    kEventVoice, 0, 1303);
    m_pMusicBox = new FlashButton("mm_media_player_btn", kEventMusicBox, nullptr, -1, false, false);
    m_pBack = new FlashButton("btn_back", kEventBack, "txt_back", 86, false, false);
    m_widgets.push_back(m_pMaster);
    m_widgets.push_back(m_pSfx);
    m_widgets.push_back(m_pMusic);
    m_widgets.push_back(m_pVoice);
    m_widgets.push_back(m_pMusicBox);
    m_widgets.push_back(m_pBack);
}

void MainMenuSounds::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", true, false);
    SetMenuText("txt_title_sounds", kTitleStringId, false);
    manager->SetVisible("txt_title_sounds", true, false);

    ShowSavedVolumes(m_pMaster, m_pSfx, m_pMusic, m_pVoice);
    // A hold whose end never reached this screen is forgotten here. Left set, it would make the
    // next button press count as the end of a drag and do nothing else.
    m_bSliderHeld = false;
    manager->GetEvManager()->SetHandler(this);
}

void MainMenuSounds::SetMasterVolume(int x, int y)
{
    // The first member pointer stores the value in the settings and the second applies it to the
    // sound manager. The four setters differ only in the slider and this pair, which must belong
    // together.
    DragVolume(m_pMaster, x, y, &IShopServices::SetMasterVolume, &ISoundServices::SetMasterVolume);
}

void MainMenuSounds::SetSfxVolume(int x, int y)
{
    DragVolume(m_pSfx, x, y, &IShopServices::SetSfxVolume, &ISoundServices::SetSFXVolume);
}

void MainMenuSounds::SetMusicVolume(int x, int y)
{
    DragVolume(m_pMusic, x, y, &IShopServices::SetMusicVolume, &ISoundServices::SetMusicVolume);
}

void MainMenuSounds::SetVfxVolume(int x, int y)
{
    DragVolume(m_pVoice, x, y, &IShopServices::SetVFXVolume, &ISoundServices::SetVFXVolume);
}

void MainMenuSounds::ReplayButtons()
{
    // A drag switches these two off with SetEnable(false), and the step through disabled to normal
    // is what brings them back here.
    for (FlashButton* button : {m_pBack, m_pMusicBox})
    {
        button->SetState(FlashEventableObject::STATE_DISABLED);
        button->SetState(FlashEventableObject::STATE_NORMAL);
    }
}

void MainMenuSounds::HandleEvent(const SEventInfo& event)
{
    const int id = event.m_eventId;
    const bool onSlider = id == kEventMaster || id == kEventSfx || id == kEventMusic || id == kEventVoice;
    if ((event.m_phase == 0 || event.m_phase == 1) && onSlider)
    {
        if (id == kEventMaster)
            SetMasterVolume(event.m_x, event.m_y);
        else if (id == kEventSfx)
            SetSfxVolume(event.m_x, event.m_y);
        else if (id == kEventMusic)
            SetMusicVolume(event.m_x, event.m_y);
        else
            SetVfxVolume(event.m_x, event.m_y);
        // A drag sends many events, but the buttons need disabling only at the first.
        if (!m_bSliderHeld)
        {
            m_pBack->SetEnable(false);
            m_pMusicBox->SetEnable(false);
            m_bSliderHeld = true;
        }
        return;
    }
    if (event.m_phase != 2)
        return;
    // Tested before the button ids, so whatever id the lifting finger reports, it ends the drag: a
    // lift over back does not close the screen.
    if (m_bSliderHeld)
    {
        ReplayButtons();
        m_bSliderHeld = false;
        switch (id)
        {
        case kEventMaster:
            PlayMenuSound("sfx_menu_confirm");
            // The place where the finger lifts is applied too, so the volume matches the end of
            // the drag and not the last move before it.
            SetMasterVolume(event.m_x, event.m_y);
            break;
        case kEventSfx:
            PlayMenuSound("sfx_menu_confirm");
            SetSfxVolume(event.m_x, event.m_y);
            break;
        case kEventMusic:
            SetMusicVolume(event.m_x, event.m_y);
            break;
        case kEventVoice:
            // A sample still playing from an earlier drag is stopped first, so that it is heard
            // from its beginning. Without a sound manager there is nothing to stop.
            if (ISoundServices* sound = ISoundServices::Get(); sound && sound->IsPlaying(kVoiceSample))
                StopMenuSound(kVoiceSample);
            PlayMenuSound(kVoiceSample);
            SetVfxVolume(event.m_x, event.m_y);
            break;
        default:
            break;
        }
        return;
    }
    switch (id)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_menu_back");
        // The settings are saved after the pop through a free function, so no member of this
        // screen is used once it has left the stack.
        FlashManager::GetInstance()->PopMenu(false);
        // A failed write keeps the previous file; the settings stay in memory either way.
        SavedState().SaveSettings();
        return;
    case kEventMusicBox:
    {
        FlashManager* manager = FlashManager::GetInstance();
        manager->PushMenu("MainMenuMusicBox", false);
        // A movie without the music box leaves this screen on top: the player is told.
        if (manager->GetCurrentMenuName() != "MainMenuMusicBox")
            MainMenuConfirm::Open(MainMenuConfirm::KIND_NO_MUSIC_BOX);
        return;
    }
    default:
        return;
    }
}

void MainMenuSounds::SetInterrupted(bool interrupted)
{
    if (!interrupted)
        return;
    // The lift of the finger may never arrive after a suspension, so the drag is ended here in the
    // same way. The volume keeps the value of the last move.
    ReplayButtons();
    m_bSliderHeld = false;
}

void MainMenuSounds::LostFocus()
{
    // Nothing is saved here, so opening the music box over this screen does not write the settings
    // file.
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
