/*
 * Turns slider drags into volume changes that are heard while the finger moves. Phases 0 and 1 set
 * the volume continuously and mark a slider as held; phase 2 sets it a last time, ends the hold
 * and plays a sound to judge the result by. While m_bSliderHeld is set the back button is
 * disabled, so the flag and the button's state have to change together. SetInterrupted ends a hold
 * from outside the normal event flow.
 */
#include "game/ui/ingame/IgmOptionsSound.h"

#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/SettingsWidgets.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSliderCopSt.h"

namespace
{

constexpr int kSoundsWidget = 10;

constexpr int kEventMaster = 27;
constexpr int kEventSfx = 28;
constexpr int kEventVoice = 29;
constexpr int kEventMusic = 30;
constexpr int kEventBack = 20;
constexpr int kEventDeviceBack = 442;

constexpr int kTitleStringId = 130;

/// The music loop previewed while the music slider is held, and how long it takes to fade out.
const char* const kMusicPreview = "m_audio_menu";
constexpr int kMusicPreviewFadeMs = 60;
/// The voice line replayed when the voice slider is let go, at the new volume.
const char* const kVoiceSample = "vfx_level1_Vazeri_14";

bool IsPlaying(const char* label)
{
    // Without a sound service nothing counts as playing.
    ISoundServices* sound = ISoundServices::Get();
    return sound && sound->IsPlaying(label);
}

/// A release beyond the screen of the current resolution, or at a negative coordinate.
bool IsOffScreen(int x, int y)
{
    // Negative coordinates are refused at every resolution, the upper limits only at the
    // resolutions named below. The limit itself still counts as on the screen: at 800x480 an x of
    // 800 is accepted and 801 is not.
    if (x < 0 || y < 0)
        return true;
    if (UI_Is800x480Res() && x > 800)
        return true;
    if (UI_Is854x480Res() && x > 854)
        return true;
    if (UI_Is960x640Res() && x > 960)
        return true;
    if ((UI_Is1024x768Res() || UI_Is1024x600Res()) && x > 1024)
        return true;
    return UI_Is1280x800Res() && (x > 1280 || y > 752);
}

} // namespace

namespace Menus
{

IgmOptionsSound::IgmOptionsSound() : MenuState("IgmOptionsSound")
{
    m_widgetIds.push_back(kSoundsWidget);
    m_pMaster = new FlashSliderCopSt("btn_mastervol_slider", "btn_mastervol_slider_bg", "txt_mastervol",
                                     kEventMaster, 0, 112);
    m_pSfx =
        new FlashSliderCopSt("btn_sfxvol_slider", "btn_sfxvol_slider_bg", "txt_sfxvol", kEventSfx, 0, 113);
    m_pMusic = new FlashSliderCopSt("btn_musicvol_slider", "btn_musicvol_slider_bg", "txt_musicvol",
                                    kEventMusic, 0, 114);
    m_pVoice = new FlashSliderCopSt("btn_voicevol_slider", "btn_voicevol_slider_bg", "txt_voicevol",
                                    kEventVoice, 0, 1303);
    m_pBack = new FlashButton("btn_igmback", kEventBack, "txt_back", 764, false, false);
    m_widgets.push_back(m_pMaster);
    m_widgets.push_back(m_pSfx);
    m_widgets.push_back(m_pMusic);
    m_widgets.push_back(m_pVoice);
    m_widgets.push_back(m_pBack);
}

void IgmOptionsSound::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", true, false);
    manager->SetVisible("btn_maimmenu_igm", false, false);
    SetMenuText("txt_title_sounds", kTitleStringId, false);
    manager->SetVisible("txt_title_sounds", true, false);

    // The sliders take the saved volumes before the handler is set, so the first drag starts from
    // what is stored.
    ShowSavedVolumes(m_pMaster, m_pSfx, m_pMusic, m_pVoice);
    m_bSliderHeld = false;
    manager->GetEvManager()->SetHandler(this);
}

void IgmOptionsSound::SetMasterVolume(int x, int y)
{
    // DragVolume receives the setter of the saved settings along with that of the sound service,
    // so one drag serves both. The three methods below differ only in the slider and the setter
    // pair.
    DragVolume(m_pMaster, x, y, &IShopServices::SetMasterVolume, &ISoundServices::SetMasterVolume);
}

void IgmOptionsSound::SetSfxVolume(int x, int y)
{
    DragVolume(m_pSfx, x, y, &IShopServices::SetSfxVolume, &ISoundServices::SetSFXVolume);
}

void IgmOptionsSound::SetMusicVolume(int x, int y)
{
    DragVolume(m_pMusic, x, y, &IShopServices::SetMusicVolume, &ISoundServices::SetMusicVolume);
}

void IgmOptionsSound::SetVfxVolume(int x, int y)
{
    DragVolume(m_pVoice, x, y, &IShopServices::SetVFXVolume, &ISoundServices::SetVFXVolume);
}

void IgmOptionsSound::HandleEvent(const SEventInfo& event)
{
    const int id = event.m_eventId;
    if (event.m_phase == 0 || event.m_phase == 1)
    {
        // Presses on other widgets, such as the back button, must not start a hold, or the release
        // that follows would be taken for the end of a drag.
        if (!event.m_pWidget || event.m_pWidget->GetKind() != FlashEventableObject::KIND_SLIDER_COPST)
            return;
        switch (id)
        {
        case kEventMaster:
            SetMasterVolume(event.m_x, event.m_y);
            break;
        case kEventSfx:
            SetSfxVolume(event.m_x, event.m_y);
            break;
        case kEventMusic:
            // Drag events keep arriving while the slider is held; the check keeps the loop running
            // instead of starting it again on each of them.
            if (!IsPlaying(kMusicPreview))
                PlayMenuSound(kMusicPreview);
            SetMusicVolume(event.m_x, event.m_y);
            break;
        case kEventVoice:
            SetVfxVolume(event.m_x, event.m_y);
            break;
        default:
            break;
        }
        // Done once per hold, on its first event. With the back button disabled, a finger that
        // slides across it does not leave the menu.
        if (!m_bSliderHeld)
        {
            m_pBack->SetEnable(false);
            m_bSliderHeld = true;
        }
        return;
    }
    if (event.m_phase != 2 || IsOffScreen(event.m_x, event.m_y))
        return;
    // A release that ends a hold returns before the back check below, so one touch cannot both set
    // a volume and close the menu.
    if (m_bSliderHeld)
    {
        m_pBack->SetEnable(true);
        m_bSliderHeld = false;
        switch (id)
        {
        case kEventMaster:
            PlayMenuSound("sfx_menu_confirm");
            // The volume is set again here because the release can lie at a different point from
            // the last drag event.
            SetMasterVolume(event.m_x, event.m_y);
            break;
        case kEventSfx:
            PlayMenuSound("sfx_menu_confirm");
            SetSfxVolume(event.m_x, event.m_y);
            break;
        case kEventVoice:
            // The sample starts again from its beginning at the new volume.
            if (IsPlaying(kVoiceSample))
                StopMenuSound(kVoiceSample);
            PlayMenuSound(kVoiceSample);
            SetVfxVolume(event.m_x, event.m_y);
            break;
        case kEventMusic:
            // The preview exists only for the length of the hold, so it fades out here; the other
            // sliders answer with a short sound instead.
            if (ISoundServices* sound = ISoundServices::Get())
                sound->Stop(kMusicPreview, kMusicPreviewFadeMs);
            SetMusicVolume(event.m_x, event.m_y);
            break;
        default:
            break;
        }
        return;
    }
    if (id == kEventBack || id == kEventDeviceBack)
    {
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        FlashManager::GetInstance()->PopMenu(false);
    }
}

void IgmOptionsSound::SetInterrupted(bool interrupted)
{
    // An interruption can swallow the release that would have ended the hold, so the back button
    // is enabled again here. When the interruption ends, the call with false silences the preview
    // loop and the voice sample.
    if (interrupted)
    {
        m_pBack->SetEnable(true);
        m_bSliderHeld = false;
        return;
    }
    StopMenuSound(kMusicPreview);
    StopMenuSound(kVoiceSample);
}

void IgmOptionsSound::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    // The widgets are dropped and the handler cleared, so that later events are not sent to this
    // menu.
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
