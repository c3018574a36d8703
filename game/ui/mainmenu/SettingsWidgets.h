#pragma once

// What the main-menu and in-game options screens share: showing the saved volumes and control
// settings on their widgets, and storing a dragged slider's value.

class IShopServices;
class ISoundServices;
class FlashSliderCopSt;
class FlashSwitchButtonCopSt;

namespace Menus
{

/// Sets the four volume sliders (master, effects, music, voice) to the saved volumes, each shown as
/// 100 × volume truncated (0.999 shows 99), with their texts and knob positions.
void ShowSavedVolumes(FlashSliderCopSt* master, FlashSliderCopSt* sfx, FlashSliderCopSt* music,
                      FlashSliderCopSt* voice);

/// Drags `slider` to the touch, stores value × 0.01 (no lower bound) with `store` and applies it at
/// once, without a fade, with `apply` (nothing applied when no sound is installed).
void DragVolume(FlashSliderCopSt* slider, int x, int y, void (IShopServices::*store)(float),
                void (ISoundServices::*apply)(float, float));

/// Sets the invert, gyroscope and left-handed switches and the sensitivity slider to the saved
/// settings. Without a gyroscope its switch is hidden; the slider shows at least 5.
void ShowSavedControls(FlashSwitchButtonCopSt* invert, FlashSwitchButtonCopSt* gyroscope,
                       FlashSwitchButtonCopSt* leftHanded, FlashSliderCopSt* sensitivity);

/// Drags the sensitivity slider to the touch and stores value × 0.01, at least 0.05.
void DragSensitivity(FlashSliderCopSt* slider, int x, int y);

} // namespace Menus
