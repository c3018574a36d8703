#pragma once

#include "engine/core/vector3d.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <memory>
#include <vector>

class CGameObject;
class FlashEventableObject;
class FlashJoystick;
class SlomoButton;
class RotateJoystick;
class UIHint;
class HudRadar;
class MPNotifier;
class PickableNotifier;
class CrosshairManager;
class MpPlayer;

namespace Menus
{
class WeaponSwitcher;

/// The in-game HUD screen, registered as "Hud": every gameplay touch control as a widget with a
/// fixed event id, the embedded HUD objects (UI hints, radar, multiplayer feed, pick-up notifier,
/// crosshair) and the clip handles of the read-outs. Created once per in-game movie by the Flash
/// manager; main thread only.
class HudState : public MenuState
{
public:
    /// Event ids of the HUD's widgets (`SEventInfo::m_eventId`), and the device keys.
    enum
    {
        ID_MOVE_STICK = 0,
        ID_FIRE = 1,
        ID_PAUSE = 2,
        ID_WEAPON_SWITCHER = 3,
        ID_LOOK = 5,
        ID_MINIGAME_AREA = 6,
        ID_SKIP = 10,
        ID_MELEE = 11,
        ID_SLOW_MOTION = 12,
        ID_STANCE = 13,
        ID_TEXT_HINT = 14,
        ID_SPRINT = 15,
        ID_ZOOM_IN = 16,
        ID_ZOOM_OUT = 17,
        ID_QUICK_TAP_LEFT = 18,
        ID_QUICK_TAP_RIGHT = 19,
        ID_KEY_BACK = 442,
        ID_KEY_MENU = 443
    };
    /// The number of achievement icon handles (one per achievement).
    static constexpr int ACHIEVEMENT_ICONS = 38;
    /// The number of handles in the banner/label array (twelve player-name labels, then the
    /// banners, the dialogue lines and the debug line).
    static constexpr int CLIP_ARRAY = 25;
    /// Target field of view of the sniper zoom, degrees, and the rate the camera moves to it.
    static constexpr float SNIPER_FOV = 12.0f;
    static constexpr float FOV_SPEED = 190.0f;

    /// Builds the embedded objects and the sixteen widgets in their fixed order (see the
    /// widget-list order in HudState.cpp).
    HudState();
    /// Deletes the quick-tap minigame, switches the gyroscope off and frees the icons; the base
    /// deletes the widgets.
    ~HudState() override;

    void GotFocus() override;
    void LostFocus() override;
    /// The frame update; see HudState.cpp for its nine steps.
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* widget, int code) override { return MenuState::Notify(widget, code); }
    /// The HUD's touch entry point: one widget event or device key, routed by its event id.
    void HandleEvent(const SEventInfo& event) override;

    /// Applies the level's custom button positions (only a list of exactly one pair per
    /// customisable slot; pairs with a zero coordinate keep the movie's position).
    void SetLoadedInterfacePositions();

    /// The first of the HUD's own widgets with that event id, or null.
    FlashEventableObject* GetButton(int eventId) const;
    /// The weapon carousel (`GetButton(3)`), or null.
    WeaponSwitcher* GetWeaponSwitcher() const;
    HudRadar& GetRadar() { return *m_radar; }

    bool IsCrouching() const { return m_crouching; }
    /// Hides "sprint_border", the sprint button's held highlight.
    void ReleaseSprintButton();
    /// Puts the movement stick back to its rest position.
    void ResetMoveJoystick();

    // Forwarders to the embedded HUD objects.
    void ShowCrosshair(bool show);
    /// `type` is a `CrosshairManager::ECrosshairType` value.
    void SetCrosshairType(int type);
    void SetCrosshairColorTransform(unsigned multiply, unsigned add);
    void SetCrosshairScale(float scale);
    void SetCrosshairPosition(int x, int y);
    void ShowHitIndicator(const vitrel::core::vector3d<float>& position);
    /// Stores the position as the radar's objective and turns the objective on.
    void SetTargetObjective(vitrel::core::vector3d<float> position);
    void AddRadarTarget(CGameObject* target);
    void RemoveRadarTarget(CGameObject* target);
    void ClearRadarTargets();
    void PickNotify(int kind, int amount);
    void ShowUIHint(int id, bool show);
    void ShowKillerInfo();
    void AddKillNotification(int killer, int victim, int weapon, bool headshot);
    void AddXPNotification(int kind, int amount);
    void AddNotification(int kind, int value);

    // Touch routing and control modes.

    /// The look handling shared by the fire button, the look control, the text-hint panel and
    /// the sprint button.
    void HandleRotateScreenEvent(const SEventInfo& event);
    void EnableSniperMode(bool on);
    void SniperZoomIn();
    void SniperZoomOut();
    void UpdateSniperAndJumpButtonsMP();
    /// Nothing when unchanged; else tells the stance button and the player's collision.
    void SetCrouching(bool crouching, bool animate);
    void ToggleCrouching() { SetCrouching(!m_crouching, true); }
    /// The slow-motion button interacts on release instead of starting bullet time.
    void SlomoButtonShouldInteract(bool interact);
    /// Hides every widget but the pause button and the text-hint panel, remembering them.
    void HideAll();
    /// Restores the widgets `HideAll` remembered (zoom buttons only in sniper mode, the
    /// slow-motion button only outside it).
    void ShowAll();
    /// Remembers widget `eventId` for `ShowAll` (the player hides the fire button in minigames).
    void AddHiddenByHideAll(int eventId);

    // State read by the game and the tests.
    bool IsHidden() const { return m_hidden; }
    bool IsSniperMode() const { return m_sniperMode; }
    bool IsSlomoInteract() const { return m_slomoInteract; }
    bool IsPauseRequested() const { return m_pauseRequested; }
    int GetMinigameTouchId() const { return m_minigameTouchId; }
    int GetFireButtonIndex() const { return m_fireButtonIndex; }
    int GetPauseButtonIndex() const { return m_pauseButtonIndex; }
    const std::vector<int>& GetHiddenByHideAll() const { return m_hiddenWidgets; }
    SlomoButton* GetSlomoButton() const { return m_slomoButton; }
    FlashJoystick* GetMoveJoystick() const { return m_moveJoystick; }
    /// The look control; the controls menu switches its gyroscope input through it.
    RotateJoystick* GetLookControl() const { return m_lookControl; }
    UIHint& GetUIHints() { return *m_uiHints; }
    MPNotifier& GetMPNotifier() { return *m_mpNotifier; }
    PickableNotifier& GetPickableNotifier() { return *m_pickableNotifier; }
    CrosshairManager& GetCrosshair() { return *m_crosshair; }

    /// Hides the text-hint panel.
    void HideTextHint();

    // Read-outs
    // (Their bodies live in HudState_Readouts*.cpp. The first seven are the ones the state's own
    // construction, focus and frame update call.)
    void DrawBulletsAndGrenades();
    void DrawArmors();
    void UpdateAchievementsIndicator(int dt);
    void UpdateCoinsEarnedIndicator(int dt);
    void UpdateHideCheckpoint(int dt);
    void SetAchievementIndicatorValues();
    void HideQuickHint();
    /// Sounds of the achievement pop-up, played at the origin.
    static constexpr const char* ACHIEVEMENT_EARNED_SOUND = "sfx_get_achievement_up";
    static constexpr const char* ACHIEVEMENT_CLOSE_SOUND = "sfx_get_achievement_down";
    /// Colours (ARGB) of the target label: no teams, the opposing team, the own team.
    static const unsigned PLAYER_NAME_COLORS[3];
    /// The worn armour type the read-out shows (0 to 2; 4 none).
    void OnArmorEquipped(int armourType);
    /// Plays the armour widget's "fade_in".
    void OnArmorHit();
    /// Adds `amount` to the coins pop-up, shown 3000 ms from now.
    void OnCoinsEarned(int amount);
    /// Queues achievement `id` (0 to 37; others are ignored) for the pop-up.
    void OnAchievementEarned(int id);
    /// The checkpoint banner, shown 4000 ms.
    void ShowCheckpoint();
    /// The countdown banner with `text` (null: the default string).
    void Show321(bool show, const char* text);
    /// The waiting banner: shown once; hidden at once or by its closing animation.
    void ShowWaitingText(bool show, bool immediately);
    void ShowConnectivityProblem(bool show);
    /// The subtitle line above the bottom edge (and the sprint button), by language.
    void ShowDialog(const char* text);
    void HideDialog();
    /// The objective's quick hint.
    void ShowQuickHint(const char* text);
    /// The text-hint panel with `text`; a warning goes into the warning field. The third argument
    /// is unused.
    void ShowTextHint(const char* text, bool asWarning, bool unused);
    /// Each frame in a match: the floating name of the targeted opponent, fading for 1500 ms of
    /// drawn frames after the last sighting.
    void UpdateMpTargetVisibility(bool show);

private:
    /// Writes the name and description of the first queued achievement.
    void WriteAchievementTexts();

private:
    /// The index of the first widget with that event id in the widget list, or -1.
    int IndexOf(int eventId) const;
    /// The widget at `index` in the widget list, or null.
    FlashEventableObject* WidgetAt(int index) const;
    /// Appends the widget to the list and returns its index.
    int AddWidget(FlashEventableObject* widget);
    void CreateWidgets();
    /// The pause rule shared by the pause button and the device keys.
    void RequestPause();
    /// The sixteen-case routing of `HandleEvent`, for the widget events.
    void RouteWidgetEvent(SEventInfo& event);

    float m_sniperZoomFov = SNIPER_FOV;
    bool m_waitingBannerShown = false;
    int m_checkpointTimeLeft = 0;
    int m_fireButtonIndex = -1;
    bool m_hidden = false;
    bool m_sniperMode = false;
    bool m_crouching = false;
    bool m_slomoInteract = false;
    int m_minigameTouchId = -1;
    // The embedded HUD objects, built in this order and released in the reverse one.
    std::unique_ptr<UIHint> m_uiHints;
    std::unique_ptr<HudRadar> m_radar;
    std::unique_ptr<MPNotifier> m_mpNotifier;
    std::unique_ptr<PickableNotifier> m_pickableNotifier;
    std::unique_ptr<CrosshairManager> m_crosshair;
    /// Widget-list indexes that `ShowAll` restores.
    std::vector<int> m_hiddenWidgets;
    // Not owned: the widgets are in the widget list.
    SlomoButton* m_slomoButton = nullptr;
    FlashJoystick* m_moveJoystick = nullptr;
    RotateJoystick* m_lookControl = nullptr;
    bool m_firstFocus = true;
    // Read-out clip handles.
    FlashCharacter m_ammoTxt;
    FlashCharacter m_explosiveAmmoTxt;
    FlashCharacter m_noConnectionAnim;
    FlashCharacter m_vest1;
    FlashCharacter m_vest2;
    FlashCharacter m_vest3;
    FlashCharacter m_noVest;
    FlashCharacter m_vestNum;
    FlashCharacter m_vestPercentage;
    FlashCharacter m_widgetVestsUsed;
    FlashCharacter m_vestsUsedAnimation;
    int m_armorTypeShown = 0;
    FlashCharacter m_txtAchievementName;
    FlashCharacter m_txtAchievementDescription;
    FlashCharacter m_achievementsAnimation;
    FlashCharacter m_widgetAchievements;
    /// One icon per achievement; owned.
    std::vector<FlashCharacter*> m_achievementIcons;
    /// Achievement ids waiting to be shown, first shown first.
    std::vector<int> m_achievementQueue;
    int m_achievementTimeLeft = 0;
    FlashCharacter m_coinsEarned;
    FlashCharacter m_txtCoinsEarned;
    FlashCharacter m_widgetCoinsEarned;
    FlashCharacter m_coinsEarnedAnimation;
    int m_coinTimeLeft = 0;
    int m_coinsEarnedTotal = 0;
    FlashCharacter m_scope;
    /// The plate behind the dialogue line, hidden at every frame the level's dialogue timer is
    /// out: kept resolved so that the hide costs no search of the movie.
    FlashCharacter m_dialoguePlate;
    /// Elements 0-11 "txt_mp_playername1" … "txt_mp_playername12", then the elements named by
    /// the CLIP_* constants.
    FlashCharacter m_clips[CLIP_ARRAY];
    bool m_pauseRequested = false;
    int m_pauseButtonIndex = -1;
    /// Not owned.
    MpPlayer* m_targetPlayer = nullptr;
    int m_targetLabelTimeLeft = 0;

public:
    /// Elements of `m_clips` after the player-name labels.
    enum
    {
        CLIP_PLAYER_NAME_TARGET = 11,
        CLIP_CHECKPOINT_TEXT = 12,
        CLIP_CHECKPOINT_WIDGET = 13,
        CLIP_CHECKPOINT_ANIMATION = 14,
        CLIP_WAITING_TEXT = 15,
        CLIP_WAITING_WIDGET = 16,
        CLIP_WAITING_ANIMATION = 17,
        CLIP_COUNTDOWN_TEXT = 18,
        CLIP_COUNTDOWN_WIDGET = 19,
        CLIP_COUNTDOWN_ANIMATION = 20,
        CLIP_DIALOGUE = 21,
        CLIP_DIALOGUE_ASIAN = 22,
        CLIP_SUBTITLES_KOREAN = 23,
        CLIP_FPS = 24
    };
};
} // namespace Menus
