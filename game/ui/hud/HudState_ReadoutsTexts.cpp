// Subtitles, the objective hint, the text-hint panel, the target label and the multiplayer feed.
#include "game/ui/hud/HudState.h"

#include "game/actors/RemotePlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameText.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/InteractableText.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <cstring>
#include <string>

namespace Menus
{
// (alpha, red, green, blue) = (204, 255, 255, 255), (204, 255, 51, 0), (204, 51, 255, 0).
const unsigned HudState::PLAYER_NAME_COLORS[3] = {0xCCFFFFFFu, 0xCCFF3300u, 0xCC33FF00u};

namespace
{
constexpr int kTextHintPanel = 14;
// While this button is on screen, ShowDialog raises the subtitles by 50 to clear it.
constexpr int kSprintButton = 15;
constexpr int kRemotePlayerComponent = 34;
constexpr int kTargetLabelMs = 1500;
/// Longest nickname a player slot holds.
constexpr std::size_t kNicknameBytes = 20;

// Extra gap above the bottom edge of the Asian and the other subtitle fields; raised for the
// 1024 × 600 screen by the first subtitle.
signed char nSubtitleAddOffset = 47;
signed char nSubtitleAddOffsetNonAsian = 33;
// The subtitle fields' x positions as first found in the movie.
int s_SubtitlesAsianTextX = 0;
// Zero stands for "not read yet" in both variables: the first subtitle stores the x it finds and
// later ones reuse it.
int s_SubtitlesTextX = 0;

bool IsAsianLanguage(int language)
{
    // Relies on the enum keeping these languages in one unbroken run; Korean must lie inside it
    // for ShowDialog to reach its Korean branch.
    return language >= ELANG_JP && language <= ELANG_TW;
}

/// `text` with every space doubled.
std::string DoubleSpaces(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p)
    {
        out += *p;
        if (*p == ' ')
            out += ' ';
    }
    return out;
}
} // namespace

void HudState::ShowDialog(const char* text)
{
    // Null becomes an empty text, and the dialogue plate is still shown.
    if (text == nullptr)
        text = "";
    FlashManager* flash = FlashManager::GetInstance();
    if (UI_Is1024x600Res())
    {
        // Nothing here sets the offsets back, so they stay raised for later subtitles. They are
        // signed char, which makes 127 the highest value they can hold.
        nSubtitleAddOffset = 110;
        nSubtitleAddOffsetNonAsian = 63;
    }
    m_dialoguePlate.SetVisible(true);
    FlashEventableObject* sprint = GetButton(kSprintButton);
    const int gap = sprint == nullptr || sprint->GetState() == FlashEventableObject::STATE_HIDDEN ? 0 : 50;
    const int lineHeight = static_cast<int>(CLevel::consts.cinematicLineHeight);
    const int screenHeight = UI_GetScreenHeight();
    const int language = GetGameLanguage();
    FlashCharacter& latin = m_clips[CLIP_DIALOGUE];
    FlashCharacter& asian = m_clips[CLIP_DIALOGUE_ASIAN];
    int x = 0;
    int y = 0;
    if (IsAsianLanguage(language))
    {
        latin.SetVisible(false);
        latin.SetText("", false);
        asian.SetVisible(true);
        asian.SetText(text, false);
        // Measured after SetText, because the height has to be that of the new text.
        const int h = flash->GetTextHeight("txt_dialogue_asian");
        const int extra = UI_Is1280x800Res() ? 20 : 5;
        flash->GetPosition("txt_dialogue_asian", x, y);
        if (s_SubtitlesAsianTextX == 0)
            s_SubtitlesAsianTextX = x;
        // Subtracting the text height keeps the lower edge in place while longer texts grow
        // upwards. With a screen height of 768, a line height of 60, offset 47, gap 50, text
        // height 40 and extra 5, the field goes to y = 566.
        flash->SetPosition("txt_dialogue_asian", s_SubtitlesAsianTextX,
                           screenHeight - lineHeight - nSubtitleAddOffset - gap - h - extra);
        // Only Korean text that is not empty goes on to place the extra clip. An empty text does
        // not hide that clip; HideDialog does.
        if (text[0] == '\0' || language != ELANG_KR)
            return;
        flash->GetPosition("txt_dialogue_asian", x, y);
        vitrel::core::rect<int> bounds;
        flash->GetBounds(bounds, "subtitles_korean");
        const int height = bounds.LowerRightCorner.Y - bounds.UpperLeftCorner.Y;
        // Centres the clip's x on the screen and derives y from the field just moved: with the
        // field at 566 and a clip 200 high, y is 566 + 14 - 7 = 573.
        flash->SetPosition("subtitles_korean", UI_GetScreenWidth() / 2,
                           static_cast<int>(static_cast<double>(y) + height * 0.07 - 7));
        m_clips[CLIP_SUBTITLES_KOREAN].SetVisible(true);
        return;
    }
    latin.SetVisible(true);
    latin.SetText(text, false);
    asian.SetVisible(false);
    asian.SetText("", false);
    const int h = flash->GetTextHeight("txt_dialogue");
    flash->GetPosition("txt_dialogue", x, y);
    if (s_SubtitlesTextX == 0)
        s_SubtitlesTextX = x;
    flash->SetPosition("txt_dialogue", s_SubtitlesTextX,
                       screenHeight - lineHeight - nSubtitleAddOffsetNonAsian - gap - h);
}

void HudState::HideDialog()
{
    m_dialoguePlate.SetVisible(false);
    // Both fields are cleared whatever the language, so a language change between showing and
    // hiding leaves no text behind.
    for (int clip : {CLIP_DIALOGUE, CLIP_DIALOGUE_ASIAN})
    {
        m_clips[clip].SetVisible(false);
        m_clips[clip].SetText("", false);
    }
    m_clips[CLIP_SUBTITLES_KOREAN].SetVisible(false);
}

void HudState::ShowQuickHint(const char* text)
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetText("txt_objective", text != nullptr ? text : "", false);
    flash->SetVisible("objective_anim", true, false);
    // Starting from frame 0 each time lets a new hint replay the animation even if an older one is
    // still visible.
    flash->GotoFrame("objective_anim", 0, true);
}

void HudState::HideQuickHint()
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetVisible("objective_anim", false, false);
    flash->SetText("txt_objective", "", false);
}

void HudState::ShowTextHint(const char* text, bool asWarning, bool unused)
{
    // The hint is copied into a fixed buffer (cut at a character boundary); Korean text reads
    // better with its spaces doubled.
    char copy[1024];
    // The spaces are doubled before the cut, so the added ones count towards the 1024 bytes. The
    // temporary string lives until the call ends, which keeps its pointer valid.
    if (GetGameLanguage() == ELANG_KR)
        GXCharToChar(copy, sizeof copy, DoubleSpaces(text != nullptr ? text : "").c_str(), false);
    else
        GXCharToChar(copy, sizeof copy, text != nullptr ? text : "", false);
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play("sfx_hint_panel", vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
    // The cast gives null both for a missing widget and for one of another type. The panel sound
    // has already been played by then.
    auto* panel = dynamic_cast<InteractableText*>(GetButton(kTextHintPanel));
    if (panel == nullptr)
        return;
    panel->SetText(copy, asWarning, unused);
    // A hidden panel receives the new text but stays hidden.
    if (panel->GetState() != FlashEventableObject::STATE_HIDDEN)
        panel->SetState(FlashEventableObject::STATE_NORMAL);
}

void HudState::UpdateMpTargetVisibility(bool show)
{
    MpManager* mp = MpManager::Singleton;
    CLevel* level = CLevel::GetLevel();
    CWeaponManager* weapons = level != nullptr ? level->GetWeaponManager() : nullptr;
    if (weapons != nullptr && mp != nullptr)
    {
        // The object under the crosshair takes precedence over the locked one. While either
        // belongs to a player, the label's 1500 ms are renewed on every call.
        CGameObject* object = weapons->crosshairTarget.object != nullptr ? weapons->crosshairTarget.object
                                                                         : weapons->lockedTarget.object;
        if (MpPlayer* player = mp->GetMpPlayer(object))
        {
            m_targetPlayer = player;
            m_targetLabelTimeLeft = kTargetLabelMs;
        }
    }
    FlashCharacter& label = m_clips[CLIP_PLAYER_NAME_TARGET];
    if (!show || m_targetLabelTimeLeft <= 0 || m_targetPlayer == nullptr ||
        m_targetPlayer->m_object == nullptr || level == nullptr)
    {
        // Forgetting the player means that the label returns only after someone is targeted again.
        m_targetPlayer = nullptr;
        label.SetVisible(false);
        return;
    }
    CGameObject* target = m_targetPlayer->m_object;
    float height = 0.0f;
    // Without a remote player component the height stays 0 and the label is anchored 10 units
    // above the object's position; a height of 180 puts it 190 above.
    if (auto* remote = dynamic_cast<RemotePlayerComponent*>(target->GetComponent(kRemotePlayerComponent)))
        height = remote->GetHeight();
    const vitrel::core::vector3d<float> anchor =
        target->GetPosition() + vitrel::core::vector3d<float>(0.0f, 0.0f, height + 10.0f);
    int x = 0;
    int y = 0;
    // A point that cannot be projected only hides the label. The player and the remaining time are
    // kept, and since the countdown is at the end of the method, time does not pass meanwhile.
    if (!level->GetScreenCoordinatesFrom3DPosition(anchor, x, y))
    {
        label.SetVisible(false);
        return;
    }
    int colour = 0;
    if (mp != nullptr && mp->IsTeamGame())
    {
        const MpPlayer* local = mp->GetLocalMpPlayer();
        // Index 0 is used outside team games, 2 for the local player's own team and 1 for others,
        // including when there is no local player.
        colour = local != nullptr && local->m_team == m_targetPlayer->m_team ? 2 : 1;
    }
    vitrel::core::rect<int> bounds;
    label.GetBounds(bounds);
    // Centres the label on the projected point: at x = 400 a label 80 wide starts at 360, with its
    // y 20 above the point.
    label.SetPosition(x - (bounds.LowerRightCorner.X - bounds.UpperLeftCorner.X) / 2, y - 20);
    // A peer's nickname is plain text of at most 20 bytes, whatever the slot holds.
    char name[kNicknameBytes + 1] = "";
    // strncat appends at most 20 bytes plus a terminator, which is why the buffer holds 21 and
    // must start out empty. Without a nickname the label text stays empty.
    if (const char* nickname =
            mp != nullptr ? mp->MP_GetPlayerNameForIndex(m_targetPlayer->m_index) : nullptr)
        std::strncat(name, nickname, kNicknameBytes);
    // A nickname is shown as the player wrote it: no pack text, so no display conversion.
    label.SetText(name, false);
    label.SetColorTransform(PLAYER_NAME_COLORS[colour], 0);
    label.SetVisible(true);
    // The value is 1.5 while the player is targeted, then falls with the time left: below 1 after
    // 500 ms, and 0.4 with 400 ms to go.
    label.SetAlpha(static_cast<float>(m_targetLabelTimeLeft) / 1000.0f);
    m_targetLabelTimeLeft -= UI_GetFrameStep();
}

} // namespace Menus
