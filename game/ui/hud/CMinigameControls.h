#pragma once

#include "engine/core/position2d.h"
#include "game/objects/IComponent.h"
#include "game/objects/IMinigameServices.h"

#include <deque>
#include <string>
#include <vector>

class CGameObject;
class MinigameArea;

namespace vitrel::scene
{
class ISceneNode;
} // namespace vitrel::scene

/// The touch minigames that interrupt gameplay: "button" (tap a badge before the time runs out),
/// "circle" (draw a clockwise circle round the screen centre, shown as a valve), "line" (swipe in
/// a direction), "crane" and "words". One process-wide instance, made at start-up, registered as
/// `Singleton` and as the minigame services the player and combat code reach. A stepped minigame
/// runs through up to three timed steps with hint texts; it is complete once no action is left,
/// and its end is the queued global event 33 ("MinigameEnd" for scripts), after which `success`
/// tells how it went. Touches arrive from the HUD's minigame area (`updateTouch`), time from the
/// player component (`updateTime`). Main thread only.
class CMinigameControls : public IComponent, public IMinigameServices
{
public:
    /// The component type the minigame controls report.
    static constexpr int kType = 29;
    /// Global event queued when a minigame ends.
    static constexpr unsigned int kEventMinigameEnd = 33;
    /// The kind number of the crane game.
    static constexpr int kKindCrane = 1;

    static CMinigameControls* Singleton;

    /// Becomes `Singleton` and the installed minigame services.
    CMinigameControls();
    /// Clears `Singleton` and the services when they are this object.
    ~CMinigameControls() override;
    CMinigameControls(const CMinigameControls&) = delete;
    CMinigameControls& operator=(const CMinigameControls&) = delete;

    int GetType() const override { return kType; }
    /// All work happens in the operations below.
    void Update(int) override {}

    /// Starts a stepped minigame (`kind` and `parameter` kept in lower case) with up to three
    /// steps of `duration` ms (−1 none), each showing the level hint named by its text (empty:
    /// none). Null texts read as empty.
    void start(const char* kind, const char* parameter, int duration0, const char* text0, int duration1,
               const char* text1, int duration2, const char* text2);
    /// A badge to tap at screen pixel (x, y) within `timeLimit` ms (−1: no limit).
    void startButton(int x, int y, int timeLimit);

    bool started() const { return m_running; }
    /// Running with no action left.
    bool completed() const { return m_running && m_remaining <= 0; }
    /// While running `completed`, afterwards the result of the last minigame.
    bool success() const { return m_running ? completed() : m_lastResult; }
    /// The current step's time limit has passed; false when not running.
    bool timeout() const;
    /// Ends the minigame without a sound, keeping its result; hides its clips (a completed
    /// stepped game keeps its success clip). Nothing when not running.
    void reset();
    /// Ends the minigame with the success or failure sound, then `reset`.
    void stop();
    /// Advances the running minigame by `elapsedMs`; a "button", "circle" or "line" game that is
    /// complete or timed out stops and queues event 33.
    void updateTime(int elapsedMs);
    /// A touch of the HUD's minigame area, screen pixels: `down` false for the release, `press` for
    /// the touch's first event. A new touch first ends the previous stroke with
    /// `updateTouch(false, (−1, −1), false)`. Nothing while no minigame runs.
    void updateTouch(bool down, vitrel::core::position2d<int> position, bool press);
    /// The move stick during the crane game: the crane's rail speeds, ±0.2 units per ms outside
    /// the dead zone of 0.19.
    void moveCrane(float x, float y);

    // Words
    /// One floating word of the interrogation.
    struct SWordSlot
    {
        /// 0 free, 1 shown, 2 leaving.
        int state = 0;
        /// ms in the current state.
        int age = 0;
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
        float rotation = 0.0f;
        /// Red, green, blue, alpha.
        unsigned char color[4] = {0, 0, 0, 0};
        /// Left, top, right, bottom (screen pixels, edges included).
        int touch[4] = {0, 0, 0, 0};
        bool useful = false;
        bool tapped = false;
        /// Id of the word in the level's string pack.
        int stringId = -1;
        char clip[20] = {};
        float baseScale = 1.0f;
        float savedX = 0.0f;
        float savedY = 0.0f;

        static bool active(const SWordSlot& slot) { return slot.state != 0; }
    };
    /// What `SetWordIcon` shows beside a word.
    enum EIconType
    {
        ICON_WORD = 0,
        ICON_RIGHT = 1,
        ICON_WRONG = 2,
    };
    static constexpr int kWordSlotCount = 8;
    static constexpr int kWordSpawnInterval = 250;

    /// Starts an interrogation: the useful and wrong words of question `question` (looked up as
    /// "STR_<name>_<n>_..." in the level's string pack) float in two columns for `timeLimit` ms;
    /// at most `maxWords` show at once; a word is useful with `usefulChance` percent (plus the
    /// bias) and lives `usefulLifetime` or `wrongLifetime` ms. Runs until `stopWords`.
    void startWords(int question, int timeLimit, int maxWords, int goal, int usefulChance, int usefulLifetime,
                    int wrongLifetime, const char* name);
    /// Ends the interrogation (the result sound while it still runs) and hides its clips.
    void stopWords();
    /// Useful words tapped since the start.
    int getUsefulWordsCount() const { return m_usefulPicked; }
    /// Stores two progress values; nothing reads them.
    void setProgress(int a, int b)
    {
        m_progress[0] = a;
        m_progress[1] = b;
    }
    const std::vector<SWordSlot>& GetWordSlots() const { return m_wordSlots; }
    const std::deque<int>& GetUsefulPool() const { return m_usefulPool; }
    const std::deque<int>& GetWrongPool() const { return m_wrongPool; }
    int GetBias() const { return m_bias; }
    int GetLastFreedSlot() const { return m_lastFreedSlot; }
    float GetCounterScale() const { return m_counterScale; }
    /// The screen position of word slot `i` (0 … 7): two columns of four.
    static vitrel::core::position2d<int> GetWordSlotPos(int i);
    /// 0 before a, rising to 1 at b, 1 until c, falling to 0 at d, then 0.
    static float LinearUpFlatDown(float t, float a, float b, float c, float d);

    // Crane
    /// The crane phases: 0 free, 1 to the target, 2 hook down and up, 3 carrying, 4 to the drop
    /// target, 5 putting down.
    static constexpr int kCraneDropTargetId = 5370;
    /// Starts the crane game on level object `craneObjectId` with the tank `targetObjectId`; the
    /// second and third texts are the crane-button keys shown selected at the start, the second
    /// the key of the button a press is tested against. A crane or target that is missing, or a
    /// crane without its three nodes or its "c02_pick" clip, starts nothing: the game ends at once
    /// (event 33, `success` false).
    void startCrane(int craneObjectId, int targetObjectId, const char* text0, const char* text1,
                    const char* text2);
    /// Component event 5 "CRANE_GRAB_BOTTLE" from the crane's animation: the hook grabs the tank.
    void OnEvent(int eventId, const void* data) override;
    /// Stops the rail loop and plays its end sound.
    void StopRailMoveSound();
    int GetCranePhase() const { return m_cranePhase; }
    float GetCraneOffsetX() const { return m_craneOffsetX; }
    float GetCraneOffsetY() const { return m_craneOffsetY; }
    bool IsCraneUseAllowed() const { return m_craneUseAllowed; }
    bool IsCraneGrabbed() const { return m_craneGrabbed; }

    const std::string& GetKindString() const { return m_kind; }
    const std::string& GetParameter() const { return m_parameter; }
    int GetStep() const { return m_step; }
    int GetElapsed() const { return m_elapsed; }
    bool IsMessageShown() const { return m_messageShown; }
    bool IsCraneControl() const { return m_craneControl; }
    float GetCraneSpeedX() const { return m_craneSpeedX; }
    float GetCraneSpeedY() const { return m_craneSpeedY; }

    // The minigame services.
    bool IsStarted() override { return started(); }
    void Reset() override { reset(); }
    const char* GetKindName() override { return m_running ? m_kind.c_str() : ""; }
    void UpdateTime(int dt) override { updateTime(dt); }
    int GetKind() override;
    void MoveCrane(float x, float y) override { moveCrane(x, y); }
    void Start(const char* kind, const char* parameter, int duration0, const char* text0, int duration1,
               const char* text1, int duration2, const char* text2) override
    {
        start(kind, parameter, duration0, text0, duration1, text1, duration2, text2);
    }
    void StartButton(int x, int y, int durationMs) override { startButton(x, y, durationMs); }
    bool Success() override { return success(); }

private:
    /// The fields every start sets: running, step 0, elapsed 0, one action left, no finger, no
    /// message, no crane control.
    void begin(const char* kind);
    /// Shows the HUD of the current step through the minigame area; nothing without the area.
    void setupHud();
    /// Shows the current step's hint text, or hides a shown one when the step has none.
    void showStepText();
    /// The stroke of a "line" or "circle" game while the finger is down.
    void recordStroke(vitrel::core::position2d<int> position);
    /// The HUD's minigame area while it is registered with the touch router, else null.
    static MinigameArea* FindArea();
    void playSound(const char* label) const;
    void PlayBeginSound() const;
    void PlaySuccessSound() const;
    void PlayFailureSound() const;

    // Words
    void updateWordsTime(int dt);
    void updateWordsTouch(vitrel::core::position2d<int> position, bool press);
    /// Fills an empty slot with the next word of a pool, when one may show.
    void spawnWord();
    void animateWordSlot(SWordSlot& slot, int dt);
    /// Draws the slot's clip from its position, scale, rotation and colour.
    void drawWordSlot(const SWordSlot& slot) const;
    void UpdateWordsHighlight() const;
    void SetWordIcon(const SWordSlot& slot, EIconType icon) const;
    /// The slot's word leaves: state 2 from its current look.
    static void sendAway(SWordSlot& slot);

    // Crane
    void updateCraneTime(int dt);
    void updateCraneTouch(vitrel::core::position2d<int> position, bool press);
    void moveCraneRails(int dt);
    void updateCranePhase(int dt);
    /// Heads for `goal`: auto-move speeds and bounds toward it.
    void autoMoveCraneTo(CGameObject* goal);
    void showCraneButtons(const char* a, const char* b) const;
    /// The HUD's move stick, forced active and shown.
    static void showCraneStick();
    /// Whether the crane head lies within sqrt(`rangeSquared`) of `object` in x and y.
    bool craneHeadNear(CGameObject* object, float rangeSquared) const;
    void setCraneAnimationSpeed(float speed);
    bool craneAnimationFinished() const;
    /// Ends a crane game that cannot run: event 33 at once, no result.
    void abortCrane();
    /// Forgets the crane's objects and nodes.
    void forgetCrane();
    bool isSoundPlaying(const char* label) const;
    void stopSound(const char* label, int fadeMs) const;

    std::string m_kind;
    bool m_running = false;
    bool m_lastResult = false;
    std::string m_parameter;
    int m_step = 0;
    int m_remaining = 0;
    int m_durations[3] = {-1, -1, -1};
    std::string m_texts[3];
    bool m_messageShown = false;
    int m_elapsed = 0;
    int m_lastTouchX = -1;
    int m_lastTouchY = -1;
    bool m_craneControl = false;

    // Crane
    float m_craneOffsetX = 0.0f;
    float m_craneOffsetY = 0.0f;
    float m_craneSpeedX = 0.0f;
    float m_craneSpeedY = 0.0f;
    vitrel::scene::ISceneNode* m_craneRootNode = nullptr;
    vitrel::scene::ISceneNode* m_craneHorizontalNode = nullptr;
    vitrel::scene::ISceneNode* m_craneHeadNode = nullptr;
    int m_cranePhase = 0;
    bool m_craneUseAllowed = false;
    float m_craneGrabOffset[3] = {0.0f, 0.0f, 0.0f};
    bool m_craneGrabbed = false;
    const float* m_craneBounds = nullptr;
    float m_craneAutoBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The two rail nodes' positions before the game moved them: each frame places them at these
    // plus the offsets, so the crane does not drift whether or not its animation re-poses them.
    float m_craneRootBase[3] = {0.0f, 0.0f, 0.0f};
    float m_craneHorizontalBase[3] = {0.0f, 0.0f, 0.0f};

    // Words
    bool m_hintPlaced = false;
    std::vector<SWordSlot> m_wordSlots;
    int m_wordsQuestion = 0;
    int m_wordsTimeLimit = 0;
    int m_wordsMax = 0;
    int m_wordsGoal = 0;
    int m_wordsUsefulChance = 0;
    int m_wordsUsefulLifetime = 0;
    int m_wordsWrongLifetime = 0;
    int m_usefulPicked = 0;
    int m_spawnAccumulator = 0;
    int m_lastFreedSlot = -1;
    int m_bias = 0;
    float m_counterScale = 1.0f;
    int m_progress[2] = {0, 0};
    std::deque<int> m_usefulPool;
    std::deque<int> m_wrongPool;

    // Crane
    CGameObject* m_craneObject = nullptr;
    CGameObject* m_craneTarget = nullptr;
    CGameObject* m_craneDropTarget = nullptr;
    std::string m_craneTexts[3];

    int m_buttonX = 0;
    int m_buttonY = 0;
};

/// Set when a minigame was lost; the mission-failed state reads it to give back one unit of the
/// active armour on a retry.
extern bool g_bFailedMinigame;
