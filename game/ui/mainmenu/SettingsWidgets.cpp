/*
 * Converts between saved settings, held as fractions, and the whole numbers that sliders display.
 * The show functions read the saved state and refresh the widgets; the drag functions move a
 * slider, read back its value and store it at once, with volumes also sent to the sound service.
 * Nothing is cached here, so the saved state is the only source for the next show.
 */
#include "game/ui/mainmenu/SettingsWidgets.h"

#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashSliderCopSt.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

namespace
{

/// The lowest sensitivity stored, and the lowest value its slider shows.
constexpr float kMinSensitivity = 0.05f;
// Equals 100 × kMinSensitivity; change the two together, or the slider would show a minimum
// different from the one stored.
constexpr int kMinSensitivityValue = 5;

void ShowSliderValue(FlashSliderCopSt* slider, int value)
{
    // The value goes in first; the text and knob are then refreshed to match it.
    slider->SetValue(value);
    slider->UpdateSliderText();
    slider->UpdateSliderPosition();
}

void ShowSwitch(FlashSwitchButtonCopSt* button, bool on)
{
    button->On(on);
    button->PrepSwitcher();
}

} // namespace

namespace Menus
{

void ShowSavedVolumes(FlashSliderCopSt* master, FlashSliderCopSt* sfx, FlashSliderCopSt* music,
                      FlashSliderCopSt* voice)
{
    IShopServices& saved = SavedState();
    const struct
    {
        FlashSliderCopSt* slider;
        float volume;
    } sliders[] = {
        {master, saved.GetMasterVolume()},
        {sfx, saved.GetSfxVolume()},
        {music, saved.GetMusicVolume()},
        {voice, saved.GetVFXVolume()},
    };
    for (const auto& s : sliders)
        ShowSliderValue(s.slider, static_cast<int>(100.0f * s.volume));
}

void DragVolume(FlashSliderCopSt* slider, int x, int y, void (IShopServices::*store)(float),
                void (ISoundServices::*apply)(float, float))
{
    // Must come before IntValue, which reads the value that the touch position gives. A slider at
    // 37 then stores about 0.37.
    slider->SetPos(x, y);
    const float volume = static_cast<float>(slider->IntValue()) * 0.01f;
    (SavedState().*store)(volume);
    if (ISoundServices* sound = ISoundServices::Get())
        (sound->*apply)(volume, 0.0f);
}

void ShowSavedControls(FlashSwitchButtonCopSt* invert, FlashSwitchButtonCopSt* gyroscope,
                       FlashSwitchButtonCopSt* leftHanded, FlashSliderCopSt* sensitivity)
{
    IShopServices& saved = SavedState();
    ShowSwitch(invert, saved.IsInvertLook());
    // Without the hardware the saved gyroscope setting is neither read nor changed.
    if (UI_HasGyroscope())
        ShowSwitch(gyroscope, saved.IsGyroscopeOn());
    else
        gyroscope->SetVisible(false, true);
    ShowSwitch(leftHanded, saved.IsLeftHanded());

    int value = static_cast<int>(100.0f * saved.GetSensitivity());
    // Raises only the displayed number: a saved 0.03 gives 3 and shows 5, while the saved value
    // stays 0.03 until the slider is dragged.
    if (value < kMinSensitivityValue)
        value = kMinSensitivityValue;
    ShowSliderValue(sensitivity, value);
}

void DragSensitivity(FlashSliderCopSt* slider, int x, int y)
{
    slider->SetPos(x, y);
    float sensitivity = static_cast<float>(slider->IntValue()) * 0.01f;
    // A slider dragged to 2 gives 0.02 and is stored as 0.05; the knob is not moved back here.
    if (sensitivity < kMinSensitivity)
        sensitivity = kMinSensitivity;
    SavedState().SetSensitivity(sensitivity);
}

} // namespace Menus
