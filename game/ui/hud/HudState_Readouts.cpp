// Ammunition, armour, coin and achievement pop-ups and the banners of the HUD.
#include "game/ui/hud/HudState.h"

#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/AchievementsData.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <cstdio>
#include <string>

namespace Menus
{
namespace
{
// Event id of the widget that governs the ammunition and armour readouts: while it is hidden or
// missing, they are hidden too.
constexpr int kWeaponSwitcher = 3;
// The armour type for which DrawArmors leaves every clip hidden; types 0 to 2 have a vest clip of
// their own.
constexpr int kNoArmour = 4;
constexpr int kCoinsShowMs = 3000;
// The achievement that opens the pop-up stays for this long; those that follow it from the queue
// get the shorter time below.
constexpr int kFirstAchievementMs = 5000;
constexpr int kNextAchievementMs = 4000;
constexpr int kCheckpointShowMs = 4000;
// This id and the two below index the current string pack, so they must change along with the
// pack's numbering.
constexpr int kCountdownDefaultString = 168;
constexpr int kWaitingString = 169;
constexpr int kCheckpointString = 614;
/// The frame where the waiting banner's closing animation starts.
constexpr int kWaitingCloseFrame = 32;

/// The current string pack's text of `id`; "" without a pack.
const char* PackText(int id)
{
    const CStrings* strings = UI_GetCurrentStrings();
    return strings != nullptr ? strings->GetString(id) : "";
}

/// The pack's text of `id` converted for display into a fixed buffer (cut at a character
/// boundary when it does not fit).
std::string DisplayText(int id)
{
    char buffer[512];
    GXCharToChar(buffer, sizeof buffer, PackText(id), false);
    return buffer;
}

// A missing widget counts as hidden, which spares the callers a null test of their own.
bool WidgetHidden(FlashEventableObject* widget)
{
    return widget == nullptr || widget->GetState() == FlashEventableObject::STATE_HIDDEN;
}

void PlayAtOrigin(const char* label)
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play(label, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

CArmorManager* Armour()
{
    IShopServices* shop = IShopServices::Get();
    return shop != nullptr ? shop->GetArmorManager() : nullptr;
}
} // namespace

void HudState::DrawBulletsAndGrenades()
{
    if (WidgetHidden(GetButton(kWeaponSwitcher)))
    {
        m_ammoTxt.SetVisible(false);
        m_explosiveAmmoTxt.SetVisible(false);
        return;
    }
    CLevel* level = CLevel::GetLevel();
    CWeaponManager* weapons = level != nullptr ? level->GetWeaponManager() : nullptr;
    // Without a level or weapon manager both numbers fall back to 0 and the readout shows "0/0".
    const int loaded = weapons != nullptr ? weapons->GetLoadedAmmo() : 0;
    const int reserve = weapons != nullptr ? weapons->GetNotLoadedAmmo() : 0;
    // Each number fits its 32-byte buffer; the joined text is cut to 31 characters.
    char loadedAmmoString[32];
    char notLoadedAmmoString[32];
    char bullets[32];
    FormatNumber(loadedAmmoString, loaded, 31, false);
    FormatNumber(notLoadedAmmoString, reserve, 31, false);
    // A negative result means that formatting failed and the buffer cannot be relied on, so it is
    // emptied. A cut text returns a positive length and is kept.
    if (std::snprintf(bullets, sizeof bullets, "%s/%s", loadedAmmoString, notLoadedAmmoString) < 0)
        bullets[0] = '\0';

    bool explosive = false;
    CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeaponComponent() : nullptr;
    IShopServices* shop = IShopServices::Get();
    CBulletsManager* special = shop != nullptr ? shop->GetBulletsManager() : nullptr;
    if (weapon != nullptr && special != nullptr)
        explosive = special->HasExplosiveBullets(weapon->GetBulletCategory());
    // The same text goes to one of two clips; choosing both references from one flag guarantees
    // that the other clip is hidden.
    FlashCharacter& shown = explosive ? m_explosiveAmmoTxt : m_ammoTxt;
    FlashCharacter& hidden = explosive ? m_ammoTxt : m_explosiveAmmoTxt;
    shown.SetText(bullets, false);
    shown.SetVisible(true);
    hidden.SetVisible(false);
}

void HudState::DrawArmors()
{
    // Hiding everything first means that each early return below leaves no clip over from the
    // previous frame.
    for (FlashCharacter* clip : {&m_vest1, &m_vest2, &m_vest3, &m_vestNum, &m_vestPercentage, &m_noVest})
        clip->SetVisible(false);
    CArmorManager* armour = Armour();
    if (armour == nullptr)
        return;
    const bool destroyed = armour->IsArmorDestroyed();
    // Once the armour is destroyed the last type is kept, so its vest and count are still drawn
    // next to the no-vest clip.
    if (!destroyed)
        m_armorTypeShown = armour->GetActiveArmorType();
    if (WidgetHidden(GetButton(kWeaponSwitcher)) || m_armorTypeShown == kNoArmour)
        return;
    if (m_armorTypeShown == 0)
        m_vest1.SetVisible(true);
    else if (m_armorTypeShown == 1)
        m_vest2.SetVisible(true);
    else if (m_armorTypeShown == 2)
        m_vest3.SetVisible(true);

    char number[32];
    FormatNumber(number, armour->GetArmorCount(m_armorTypeShown), 31, true);
    m_vestNum.SetText(number, false);
    m_vestNum.SetVisible(true);
    if (destroyed)
    {
        m_noVest.SetVisible(true);
        return;
    }
    const int resistance = static_cast<int>(CArmorManager::GetArmorResistance(m_armorTypeShown));
    // The amount loses its fraction before the multiplication and the division truncates again:
    // 45.9 of 60 gives 45 * 100 / 60 = 75. The resistance is the divisor, so it must be at least 1
    // after its own cast.
    const int percent = static_cast<int>(armour->GetArmorAmount()) * 100 / resistance;
    FormatNumber(number, percent, 31, true);
    std::string text = number;
    // French puts a space before the percent sign, as in "75 %".
    if (GetGameLanguage() == ELANG_FR)
        text += ' ';
    text += '%';
    m_vestPercentage.SetText(text.c_str(), false);
    m_vestPercentage.SetVisible(true);
}

void HudState::OnArmorEquipped(int armourType)
{
    // Lasts only until the next DrawArmors, which takes the active type from the manager, unless
    // the armour is destroyed; then this value stays in use.
    m_armorTypeShown = armourType;
}

void HudState::OnArmorHit()
{
    m_widgetVestsUsed.GotoFrame("fade_in", true);
}

// Coins earned while the pop-up is showing are added together: 50 and then 30 two seconds later
// show 80, and the full 3000 ms start again.
void HudState::OnCoinsEarned(int amount)
{
    m_coinTimeLeft = kCoinsShowMs;
    m_coinsEarnedTotal += amount;
    char number[32];
    FormatNumber(number, m_coinsEarnedTotal, 31, true);
    m_txtCoinsEarned.SetText(number, false);
    m_widgetCoinsEarned.SetVisible(true);
    m_widgetCoinsEarned.GotoFrame("fade_in", true);
}

void HudState::UpdateCoinsEarnedIndicator(int dt)
{
    if (m_coinTimeLeft <= 0)
        return;
    m_coinTimeLeft -= dt;
    if (m_coinTimeLeft <= 0)
    {
        m_coinTimeLeft = 0;
        // The sum is cleared only when the pop-up expires, so the next coins start a new count
        // from zero.
        m_coinsEarnedTotal = 0;
        m_widgetCoinsEarned.SetVisible(false);
    }
}

void HudState::OnAchievementEarned(int id)
{
    // Ids index achievementsData, and this is where the range is enforced; the methods that read
    // the queue rely on it.
    if (id < 0 || id >= ::ACHIEVEMENT_COUNT)
        return;
    m_achievementQueue.push_back(id);
    // Only an entry that finds the queue empty opens the pop-up. Later ones wait for
    // UpdateAchievementsIndicator, and an id that is earned twice is queued twice.
    if (m_achievementQueue.size() != 1)
        return;
    m_txtAchievementName.SetVisible(true);
    m_txtAchievementDescription.SetVisible(true);
    m_achievementsAnimation.SetVisible(true);
    m_widgetAchievements.GotoFrame("fade_in", true);
    m_achievementTimeLeft = kFirstAchievementMs;
    SetAchievementIndicatorValues();
}

// The queue must not be empty, since front() on an empty vector is undefined; the callers test for
// that first.
void HudState::WriteAchievementTexts()
{
    const int id = m_achievementQueue.front();
    m_txtAchievementName.SetText(DisplayText(achievementsData[id].nameId).c_str(), false);
    m_txtAchievementDescription.SetText(DisplayText(achievementsData[id].descriptionId).c_str(), false);
}

void HudState::SetAchievementIndicatorValues()
{
    PlayAtOrigin(ACHIEVEMENT_EARNED_SOUND);
    if (m_achievementQueue.empty())
        return;
    for (FlashCharacter* icon : m_achievementIcons)
        icon->SetVisible(false);
    const int id = m_achievementQueue.front();
    // An id beyond the icon list still gets its name and description, just without an icon.
    if (id < static_cast<int>(m_achievementIcons.size()))
        m_achievementIcons[id]->SetVisible(true);
    WriteAchievementTexts();
}

void HudState::UpdateAchievementsIndicator(int dt)
{
    if (m_achievementTimeLeft <= 0)
        return;
    m_achievementTimeLeft -= dt;
    // The texts are written again on every update while the timer runs, not only when the entry
    // changes.
    if (!m_achievementQueue.empty())
        WriteAchievementTexts();
    if (m_achievementTimeLeft > 0)
        return;
    // The entry that has run out is at the front and must go before the next one is read. With 4
    // and 7 queued, 4 is removed after 5000 ms, 7 shows for 4000 ms, and the then empty queue
    // starts the fade-out.
    if (!m_achievementQueue.empty())
        m_achievementQueue.erase(m_achievementQueue.begin());
    if (!m_achievementQueue.empty())
    {
        m_achievementTimeLeft = kNextAchievementMs;
        SetAchievementIndicatorValues();
    }
    else
    {
        // With no time left, the test at the top ends later calls early, so the fade-out and its
        // sound start only once.
        m_achievementTimeLeft = 0;
        m_widgetAchievements.GotoFrame("fade_out", true);
        PlayAtOrigin(ACHIEVEMENT_CLOSE_SOUND);
    }
}

// Calling this while the banner is up restarts both its animation and its 4000 ms.
void HudState::ShowCheckpoint()
{
    FlashCharacter& text = m_clips[CLIP_CHECKPOINT_TEXT];
    text.SetText(DisplayText(kCheckpointString).c_str(), false);
    m_clips[CLIP_CHECKPOINT_WIDGET].SetVisible(true);
    m_clips[CLIP_CHECKPOINT_ANIMATION].SetVisible(true);
    text.SetVisible(true);
    m_clips[CLIP_CHECKPOINT_WIDGET].GotoFrame(1, true);
    m_checkpointTimeLeft = kCheckpointShowMs;
}

void HudState::UpdateHideCheckpoint(int dt)
{
    if (m_checkpointTimeLeft <= 0)
        return;
    m_checkpointTimeLeft -= dt;
    if (m_checkpointTimeLeft <= 0)
    {
        m_clips[CLIP_CHECKPOINT_WIDGET].SetVisible(false);
        m_clips[CLIP_CHECKPOINT_ANIMATION].SetVisible(false);
        m_clips[CLIP_CHECKPOINT_TEXT].SetVisible(false);
        m_checkpointTimeLeft = 0;
    }
}

void HudState::Show321(bool show, const char* text)
{
    if (show)
    {
        // Declared outside the inner block because `text` may point into it, and it has to stay
        // alive until SetText has returned.
        char countdown[64];
        if (text == nullptr)
        {
            // The default text is cut at a character boundary to fit its 64 bytes.
            GXCharToChar(countdown, sizeof countdown, PackText(kCountdownDefaultString), false);
            text = countdown;
        }
        m_clips[CLIP_COUNTDOWN_TEXT].SetText(text, false);
        m_clips[CLIP_COUNTDOWN_WIDGET].GotoFrame(1, true);
    }
    // Hiding leaves the text and the frame untouched, so `text` is ignored when `show` is false.
    m_clips[CLIP_COUNTDOWN_WIDGET].SetVisible(show);
    m_clips[CLIP_COUNTDOWN_ANIMATION].SetVisible(show);
    m_clips[CLIP_COUNTDOWN_TEXT].SetVisible(show);
}

void HudState::ShowWaitingText(bool show, bool immediately)
{
    FlashCharacter& text = m_clips[CLIP_WAITING_TEXT];
    FlashCharacter& widget = m_clips[CLIP_WAITING_WIDGET];
    FlashCharacter& animation = m_clips[CLIP_WAITING_ANIMATION];
    if (show)
    {
        // A repeated request is ignored, so the opening animation does not start over while the
        // banner is up.
        if (m_waitingBannerShown)
            return;
        text.SetText(DisplayText(kWaitingString).c_str(), false);
        widget.SetVisible(true);
        animation.SetVisible(true);
        text.SetVisible(true);
        widget.GotoFrame(1, true);
        m_waitingBannerShown = true;
        return;
    }
    // An immediate hide removes the clips at once. Otherwise the movie plays on from its closing
    // frame, and only if the banner was up; the clips are not hidden here in that case.
    if (immediately)
    {
        widget.SetVisible(false);
        text.SetVisible(false);
        animation.SetVisible(false);
    }
    else if (m_waitingBannerShown)
        widget.GotoFrame(kWaitingCloseFrame, true);
    m_waitingBannerShown = false;
}

void HudState::ShowConnectivityProblem(bool show)
{
    // Each call with `show` set restarts the animation from frame 1, even if it is already
    // visible.
    m_noConnectionAnim.SetVisible(show);
    if (show)
        m_noConnectionAnim.GotoFrame(1, true);
}
} // namespace Menus
