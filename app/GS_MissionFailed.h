#pragma once

#include "app/gxGameState.h"
#include "engine/video/SColor.h"
#include "game/objects/IEventRecv.h"

class FlashButton;
class FlashCharacter;

/// Shown over the frozen level when a single-player mission fails (kind 38): darkens the last
/// picture, zooms the failure text in and offers the main menu (through the confirmation dialog)
/// or a retry from the last checkpoint.
class GS_MissionFailed : public gxGameState, public IEventRecv
{
public:
    static constexpr float kFailTimeMs = 4000.0f;

    GS_MissionFailed();
    ~GS_MissionFailed() override;

    bool isKindOf(int kind) const override { return kind == 38; }
    int Create() override;
    void Release() override;
    void Update() override;
    void Render() override;
    /// Drops touches and Flash events queued while covered and forgets any choice made.
    void Resume() override;
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// The failure text's scale for a timer value: 5.0 at the start, 1.3 at 0.
    static float TextScale(float timerMs) { return 5.0f + ((timerMs - kFailTimeMs) / -kFailTimeMs) * -3.7f; }
    /// The failure timer after a frame of `frameMs`: a stalled frame (200 ms or more) counts as
    /// 50 ms, and the timer stops at 0.
    static float StepTimer(float timerMs, int frameMs)
    {
        const float step = static_cast<float>(frameMs >= 200 ? 50 : frameMs);
        return timerMs - step > 0.0f ? timerMs - step : 0.0f;
    }
    /// The overlay colour for a timer value, from `m_overlayFrom` to `m_overlayTo`.
    vitrel::video::SColor OverlayColour() const;
    /// The failure music of a level file.
    static const char* FailureMusic(const char* levelFile);

    FlashButton* m_btnMainMenu = nullptr;
    FlashButton* m_btnRetry = nullptr;
    vitrel::video::SColor m_overlayFrom = vitrel::video::SColor(0, 0, 0, 0);
    vitrel::video::SColor m_overlayTo = vitrel::video::SColor(0, 0, 0, 192);
    FlashCharacter* m_txtFail = nullptr;
    float m_failTimer = kFailTimeMs;
    bool m_bMainMenuChosen = false;
    int m_choice = 0;
    bool m_bRetryPressed = false;
    bool m_bMainMenuPressed = false;

private:
    void ResetChoice();
};
