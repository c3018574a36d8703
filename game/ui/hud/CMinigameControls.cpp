/*
 * Runs the common part of the touch minigames as a small state machine around a kind string, a
 * step and a count of actions left. A start call fills that state and shows the HUD; touches then
 * lower the count, while time moves the step on or runs out. The touch path marks a won game as
 * step 3, and the next time update ends it: the result is stored, the running flag cleared and
 * then the end event raised. The crane and words kinds branch off to their own update methods for
 * time and touch.
 */
#include "game/ui/hud/CMinigameControls.h"

#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/IGestureServices.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/TouchRect.h"

#include <algorithm>
#include <cctype>

CMinigameControls* CMinigameControls::Singleton = nullptr;
bool g_bFailedMinigame = false;

namespace
{

/// The campaign level that ends a won minigame with a landing sound instead of the success sound.
constexpr int kJumpLandingLevel = 8;
/// Each stroke point counts this many ms for the recogniser.
constexpr float kStrokeTimeStep = 50.0f;
/// The wanted swipe of a "line" game, pixels.
constexpr float kLineLength = 120.0f;
/// The circle is drawn clockwise round the screen centre with this radius, pixels.
constexpr int kCircleRadius = 60;

std::string lowerCase(const char* text)
{
    std::string out = text ? text : "";
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Screen y grows downwards, so "up" gives (0, -120) and "down" gives (0, 120). The comparison is
// exact and relies on the parameter having been lower-cased; other text gives the zero vector.
vitrel::core::vector2d<float> lineDirection(const std::string& direction)
{
    if (direction == "right")
        return vitrel::core::vector2d<float>(kLineLength, 0.0f);
    if (direction == "left")
        return vitrel::core::vector2d<float>(-kLineLength, 0.0f);
    if (direction == "up")
        return vitrel::core::vector2d<float>(0.0f, -kLineLength);
    if (direction == "down")
        return vitrel::core::vector2d<float>(0.0f, kLineLength);
    return vitrel::core::vector2d<float>(0.0f, 0.0f);
}

bool isKnownKind(const std::string& kind)
{
    return kind == "button" || kind == "circle" || kind == "line" || kind == "crane" || kind == "words";
}

} // namespace

CMinigameControls::CMinigameControls() : IComponent(nullptr)
{
    Singleton = this;
    IMinigameServices::Set(this);
}

CMinigameControls::~CMinigameControls()
{
    // Each registration is cleared only while it still points here, so destroying an older
    // instance leaves a newer one in place.
    if (Singleton == this)
        Singleton = nullptr;
    if (IMinigameServices::Get() == this)
        IMinigameServices::Set(nullptr);
}

void CMinigameControls::begin(const char* kind)
{
    m_kind = lowerCase(kind);
    m_running = true;
    m_step = 0;
    m_elapsed = 0;
    // One successful action wins the game, since `completed` tests for a count of zero or less.
    m_remaining = 1;
    // (-1, -1) stands for "no finger down"; it is what makes the first point of a stroke reset the
    // recogniser.
    m_lastTouchX = m_lastTouchY = -1;
    m_messageShown = false;
    m_craneControl = false;
}

void CMinigameControls::start(const char* kind, const char* parameter, int duration0, const char* text0,
                              int duration1, const char* text1, int duration2, const char* text2)
{
    begin(kind);
    m_parameter = lowerCase(parameter);
    m_durations[0] = duration0;
    m_durations[1] = duration1;
    m_durations[2] = duration2;
    m_texts[0] = text0 ? text0 : "";
    m_texts[1] = text1 ? text1 : "";
    m_texts[2] = text2 ? text2 : "";
    // Such a game still runs (its time limit or a reset ends it), but nothing can win it.
    if (!isKnownKind(m_kind))
        vitrel::os::Printer::logf(
            vitrel::ELL_WARNING, "minigame: unknown kind \"%s\" runs without clips or input", m_kind.c_str());
    // Must come after the fields above, because it reads the kind, parameter, step and first hint
    // text.
    setupHud();
    PlayBeginSound();
}

void CMinigameControls::startButton(int x, int y, int timeLimit)
{
    begin("button");
    m_parameter.clear();
    m_durations[0] = timeLimit;
    // With no second duration, step 0 counts as the last step, so the badge's own limit ends the
    // game.
    m_durations[1] = m_durations[2] = -1;
    for (std::string& text : m_texts)
        text.clear();
    m_buttonX = x;
    m_buttonY = y;
    setupHud();
    PlayBeginSound();
}

bool CMinigameControls::timeout() const
{
    // The interrogation has one limit of its own.
    if (m_kind == "words")
        return m_running && m_elapsed >= m_wordsTimeLimit;
    // Keeps the step inside the three-element array. It also means that a completed game, which
    // sits at step 3, cannot time out.
    if (!m_running || m_step < 0 || m_step > 2)
        return false;
    const int duration = m_durations[m_step];
    if (duration < 0)
        return false;
    // A step's duration limits the game only when no later step has one, or from step 2 on.
    const bool last = m_step >= 2 || m_durations[m_step + 1] < 0;
    // With durations 1000, 2000 and -1, step 0 does not time out at 1000 ms because step 1 has a
    // limit; step 1 does at 2000 ms because step 2 has none.
    return last && m_elapsed >= duration;
}

void CMinigameControls::updateTime(int elapsedMs)
{
    if (!m_running)
        return;
    m_elapsed += elapsedMs;
    if (m_kind == "words")
    {
        updateWordsTime(elapsedMs);
        return;
    }
    if (m_kind == "crane")
    {
        updateCraneTime(elapsedMs);
        return;
    }
    if (m_kind == "button")
    {
        if (MinigameArea* area = FindArea())
            area->UpdateBadgeButton(m_elapsed, m_durations[0]);
    }
    else if (m_step <= 1 && m_durations[m_step] >= 0 && m_durations[m_step + 1] >= 0 &&
             m_elapsed >= m_durations[m_step])
    {
        // The overshoot carries into the next step: 1030 ms against a duration of 1000 leaves 30
        // ms already used. At most one step is advanced per call.
        m_elapsed -= m_durations[m_step];
        ++m_step;
        setupHud();
    }
    if (completed() || timeout())
    {
        // Stopping first means that a listener asking `success` during the event gets the stored
        // result of a game that is no longer running.
        stop();
        if (GlobalEventManager::Singleton)
            GlobalEventManager::Singleton->raiseSync(EvGeneric(kEventMinigameEnd));
    }
}

MinigameArea* CMinigameControls::FindArea()
{
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    FlashEventableObject* widget = events != nullptr ? events->GetObject(MinigameArea::kEventId) : nullptr;
    // The kind test is what makes the downcast below valid; a different widget registered under
    // the same id is treated as no area.
    if (widget == nullptr || widget->GetKind() != FlashEventableObject::KIND_MINIGAME_AREA)
        return nullptr;
    return static_cast<MinigameArea*>(widget);
}

void CMinigameControls::setupHud()
{
    MinigameArea* area = FindArea();
    if (area == nullptr)
        return;
    if (m_kind == "line")
    {
        area->ShowLine(m_parameter, m_step);
        showStepText();
    }
    else if (m_kind == "circle")
    {
        // Step 3 is reached only through completion, so 1 selects the finished state of the
        // circle.
        area->ShowCircle(m_step > 2 ? 1 : 0);
        showStepText();
    }
    else if (m_kind == "button")
    {
        area->ShowBadgeButton(completed() ? 1 : 0, m_buttonX, m_buttonY);
    }
    else if (m_kind == "crane")
    {
        area->ShowCraneButtons(m_craneTexts[1], m_craneTexts[2]);
        showCraneStick();
    }
}

void CMinigameControls::showStepText()
{
    CLevel* level = CLevel::GetLevel();
    // The step test guards the array of three texts and also sends step 3 to the hiding branch, so
    // a completed game drops its hint.
    if (m_step <= 2 && !m_texts[m_step].empty())
    {
        if (level)
            level->ShowMessageEx(m_texts[m_step].c_str(), 0, false, false);
        m_messageShown = true;
    }
    else if (m_messageShown)
    {
        if (level)
            level->HideMessages();
        m_messageShown = false;
    }
}

void CMinigameControls::recordStroke(vitrel::core::position2d<int> position)
{
    IGestureServices* gesture = IGestureServices::Get();
    if (gesture == nullptr)
        return;
    // Must precede the first `Update`, so that points from an earlier touch do not join this
    // stroke.
    if (m_lastTouchX == -1 && m_lastTouchY == -1)
        gesture->Reset();
    // A finger resting on the same pixel adds no point, and so no stroke time either.
    if (position.X != m_lastTouchX || position.Y != m_lastTouchY)
        gesture->Update(position, kStrokeTimeStep);

    bool matched = false;
    if (m_kind == "line")
    {
        matched = gesture->MatchLineAnywhere(lineDirection(m_parameter));
    }
    else
    {
        const vitrel::core::position2d<int> centre(UI_GetScreenWidth() / 2, UI_GetScreenHeight() / 2);
        matched = gesture->MatchCircle(centre, kCircleRadius, IGestureServices::ECD_CLOCKWISE);
    }
    if (matched)
    {
        --m_remaining;
        // Clears the matched points so that the next event of the same touch cannot count them a
        // second time.
        gesture->Reset();
    }
}

void CMinigameControls::updateTouch(bool down, vitrel::core::position2d<int> position, bool press)
{
    if (!m_running)
        return;
    const bool stroke = m_kind == "line" || m_kind == "circle";
    if (down)
    {
        if (stroke)
        {
            recordStroke(position);
        }
        else if (m_kind == "words")
        {
            updateWordsTouch(position, press);
        }
        else if (m_kind == "crane")
        {
            updateCraneTouch(position, press);
        }
        else if (m_kind == "button" && press)
        {
            // Only the first event of a touch gets here, so a finger sliding onto the badge does
            // not count as a tap.
            MinigameArea* area = FindArea();
            const vitrel::core::rect<int> badge =
                area != nullptr ? area->GetBadgeButtonRect() : vitrel::core::rect<int>(0, 0, 0, 0);
            // An empty rectangle (no badge clip) is never hit.
            const bool hasArea = badge.LowerRightCorner.X > badge.UpperLeftCorner.X &&
                                 badge.LowerRightCorner.Y > badge.UpperLeftCorner.Y;
            if (hasArea && TouchRect::Contains(badge, position.X, position.Y))
            {
                --m_remaining;
                PlaySuccessSound();
            }
        }
        // Stored after the handling above, because `recordStroke` compares the new position with
        // the previous one.
        m_lastTouchX = position.X;
        m_lastTouchY = position.Y;
    }
    else
    {
        // Lifting the finger discards an unfinished stroke; a release with no touch before it
        // leaves the recogniser alone.
        if (stroke && !(m_lastTouchX == -1 && m_lastTouchY == -1))
            if (IGestureServices* gesture = IGestureServices::Get())
                gesture->Reset();
        m_lastTouchX = -1;
        m_lastTouchY = -1;
    }
    // Moving to step 3 makes this run once per game, however many touches arrive before the next
    // time update ends it.
    if (completed() && m_step <= 2)
    {
        m_step = 3;
        setupHud();
    }
}

int CMinigameControls::GetKind()
{
    if (!m_running)
        return -1;
    // Every running game other than one under crane control reports 0; -1 is kept for "nothing
    // running".
    return m_craneControl ? kKindCrane : 0;
}

void CMinigameControls::reset()
{
    if (!m_running)
        return;
    // Has to be read before the running flag is cleared, since `completed` is false for a stopped
    // game.
    m_lastResult = completed();
    m_running = false;
    m_craneControl = false;
    m_craneSpeedX = m_craneSpeedY = 0.0f;
    MinigameArea* area = FindArea();
    if (m_kind == "crane")
    {
        if (area)
            area->HideAll();
        forgetCrane();
    }
    else if (m_kind == "words")
    {
        // Running is already false: it ends without a sound.
        stopWords();
    }
    else
    {
        // The flag limits this to a hint the minigame itself put up, so other level messages are
        // not hidden.
        if (m_messageShown)
        {
            if (CLevel* level = CLevel::GetLevel())
                level->HideMessages();
            m_messageShown = false;
        }
        // A completed game leaves its success clip on screen.
        if (area && !m_lastResult)
            area->HideAll();
    }
}

void CMinigameControls::stop()
{
    m_lastResult = completed();
    if (m_running)
    {
        if (completed())
        {
            IShopServices* progress = IShopServices::Get();
            if (progress && progress->GetCurrentLevel() == kJumpLandingLevel)
                playSound("sfx_fs_jump_concrete_int");
            else
                PlaySuccessSound();
        }
        else
        {
            PlayFailureSound();
        }
    }
    // The game is still running at this point, so `reset` works out the same result again and then
    // does the clean-up.
    reset();
}

void CMinigameControls::playSound(const char* label) const
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play(label, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

void CMinigameControls::PlayBeginSound() const
{
    playSound("sfx_qte_arrow_popup");
}

void CMinigameControls::PlaySuccessSound() const
{
    playSound("sfx_dealer_int_good_answer");
}

void CMinigameControls::PlayFailureSound() const
{
    playSound("sfx_dealer_int_wrong_answer");
    // Set together with the sound, so a button, circle or line game that times out sets it, while
    // one ended by `reset` alone does not.
    g_bFailedMinigame = true;
}
