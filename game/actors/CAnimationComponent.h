#pragma once

#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"

#include <string>
#include <vector>

/// Plays key-frame clips on an ordinary animated object (component 12). This holds what other
/// subsystems register with: the listener array that receives component event 5 for every
/// animation event, and the entry through which animation events arrive; and the component's
/// clips by id with the state of the current one (loop flag, length, playback speed, play
/// position and reached-the-end flag). Times in ms. Game thread only.
class CAnimationComponent : public IComponent
{
public:
    static constexpr int kType = 12;
    /// Component event sent to `GetEventListeners()` for each animation event; the data points to
    /// the event's name (a `const char*`).
    static constexpr int kEventAnimationEvent = 5;

    /// The current clip's state.
    struct SCurrentAnimation
    {
        int id = -1;
        bool loop = false;
        /// Length in ms.
        int length = 0;
        /// Playback speed; negative plays backwards.
        float speed = 1.0f;
        /// Play position in ms, 0 … length − 1.
        float position = 0.0f;
        bool ended = false;
    };

    explicit CAnimationComponent(CGameObject* owner) : IComponent(owner) {}

    int GetType() const override { return kType; }
    /// Advances the current clip by `elapsedMs` × its speed: a looping clip wraps, another stops
    /// at its end (or its start when playing backwards) and is marked ended. With 0 the position
    /// stays. Nothing while disabled or without a current clip.
    void Update(int elapsedMs) override;

    /// An animation event named `name` fired: tells the event listeners.
    void HandleEvents(const char* name);

    /// The receivers of animation events.
    CComponentListenerArray& GetEventListeners() { return m_eventListeners; }
    /// The second listener list, which components leave when they join the first.
    CComponentListenerArray& GetSecondEventListeners() { return m_secondEventListeners; }

    /// Adds a clip of `lengthMs` named `name`; its id is the number of clips before it.
    int AddClip(const std::string& name, int lengthMs);
    /// The id of the clip named `name`, or −1.
    int GetAnimnationIdFromName(const char* name) const;
    /// Makes clip `id` current from its start (position 0, speed 1, no loop, not ended); an id
    /// that names no clip leaves the current clip as it is. The second argument is not used.
    void PlayAnimation(int id, int);

    /// True when the component can play clips (it has at least one).
    bool HasAnimator() const { return !m_clips.empty(); }
    bool HasCurrentAnimation() const { return m_current.id >= 0; }
    const SCurrentAnimation& GetCurrentAnimation() const { return m_current; }
    /// Nothing without a current clip.
    void SetCurrentLoop(bool loop);
    /// Sets the speed; a speed of the other sign mirrors the position (length − 1 − position).
    void SetCurrentSpeed(float speed);
    /// Sets the play position, kept within 0 … length − 1, and clears the ended flag.
    void SetCurrentPosition(float position);

private:
    struct SClip
    {
        std::string name;
        int length = 0;
    };

    CComponentListenerArray m_eventListeners;
    CComponentListenerArray m_secondEventListeners;
    std::vector<SClip> m_clips;
    SCurrentAnimation m_current;
};
