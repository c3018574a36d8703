#pragma once

#include <string>
#include <vector>

class CMemoryStream;
class CustomSceneNodeAnimatorBlender;
class CustomSceneNodeAnimatorSet;
class IComponent;

/// Drives the input weights of one blender of an animation tree: fades them toward target weights
/// (or external weight sources) at per-input rates, keeps inputs of one sync group in phase, and
/// fires phase-based events of the clip that drives it to its owner's `HandleEvents`. Owned by the
/// animation component. Game thread only.
class BlendController
{
public:
    /// A phase event: its name and its phase (0 … 1) in the driving clip.
    struct Event
    {
        std::string name;
        float time = 0.0f;
    };

    BlendController() = default;
    BlendController(const BlendController&) = delete;
    BlendController& operator=(const BlendController&) = delete;

    /// Takes over `blender`'s inputs: no sources, target weights 1, immediate changes; links the
    /// blender to this controller. `owner` receives the events (a `PlayerAnimationComponent`).
    void init(CustomSceneNodeAnimatorBlender* blender, IComponent* owner);

    /// Target weight of input i; its source is cleared. Nothing outside the inputs.
    void setWeight(int i, float w);
    /// Input i follows `*source` from now on (not owned).
    void setWeight(int i, float* source);
    /// `*source` when set, else the target weight; 0 outside the inputs.
    float getWeight(int i) const;
    /// The blender's current weight of input i.
    float GetCurrentWeight(int i) const;
    /// Input i changes by 1 / ms per millisecond; immediately for 0.
    void setTransition(int i, int ms);

    CustomSceneNodeAnimatorBlender* getRootAnimator() const { return blender; }
    /// Input i when it is a set, else null.
    CustomSceneNodeAnimatorSet* getSetAnimator(int i) const;
    /// Input i when it is a blender, else null.
    CustomSceneNodeAnimatorBlender* getBlendAnimator(int i) const;

    /// Moves every current weight toward its target by rate × dt (at once for rate < 0).
    void update(int dt);
    /// Timeline scale of every set input; passed on to blend inputs with a controller.
    void setSpeed(float speed);
    /// The first set of sync group `group` (own group for < 0) with a weight > 0, searched from
    /// the topmost controller; null when none.
    CustomSceneNodeAnimatorSet* findActiveAnimation(int group);
    /// Brings every input with a target or current weight > 0 to the phase of `set` (to the clip
    /// start without one) at the clock `time`.
    void syncWith(CustomSceneNodeAnimatorSet* set, int time);
    /// Synchronises the inputs about to fade in with the running clip of their group.
    void updateSync(int time);
    /// Adds a phase event, keeping the list sorted by phase.
    void addEvent(const char* name, float time);
    /// Fires the events passed by the driving clip since the last check.
    void checkEvents();
    /// Fires, in ascending phase, every event with from < time ≤ to.
    void sendEvenents(float from, float to);

    /// Per input, the current then the target weight (big-endian floats).
    void SerializeWeights(CMemoryStream* stream) const;
    /// Reads what `SerializeWeights` wrote into the blender's and the target weights; false when the
    /// stream ends inside them (nothing past its end is read).
    bool DeserializeWeights(CMemoryStream* stream);

    BlendController* getParent() const { return parent; }
    void setParent(BlendController* p) { parent = p; }
    int getSyncGroup() const { return syncGroup; }
    void setSyncGroup(int group) { syncGroup = group; }
    int getChildCount() const { return childCount; }
    float getTargetWeight(int i) const;
    float getTransitionRate(int i) const;
    const std::vector<Event>& getEvents() const { return events; }
    float getLastPhase() const { return lastPhase; }
    void setLastPhase(float phase) { lastPhase = phase; }
    IComponent* getOwner() const { return owner; }

private:
    bool valid(int i) const { return i >= 0 && i < childCount; }
    BlendController* top();

    BlendController* parent = nullptr;
    int syncGroup = -1;
    int childCount = 0;
    std::vector<float*> weightSources;
    std::vector<float> targetWeights;
    std::vector<float> transitionRates;
    IComponent* owner = nullptr;
    std::vector<Event> events;
    float lastPhase = -1.0f;
    CustomSceneNodeAnimatorBlender* blender = nullptr;
};
