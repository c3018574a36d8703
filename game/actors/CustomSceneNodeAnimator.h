#pragma once

// The game's own animators over the engine's Collada animators: a set that plays one clip of a
// shared animation set with a target filter, a delta mode, root-motion extraction and clip ids that
// run across all libraries; a weighted blender with a filter and an additive mode; and a mixer of
// prioritised layers with one mask weight per bone and layer. Game thread only.

#include "engine/collada/CSceneNodeAnimatorBlender.h"
#include "engine/collada/CSceneNodeAnimatorSet.h"
#include "engine/collada/STriggeredEvent.h"
#include "engine/core/vector3d.h"
#include "game/objects/CContainerFilterNode.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

class BlendController;

namespace vitrel
{
namespace collada
{
class CTimelineController;
}
} // namespace vitrel

/// Whether the animator target name `a` names the bone `b` of a filter: equal strings, or `a` is
/// exactly `b` followed by "-node". Case-sensitive; false when either is null.
bool AreNodesNameEqual(const char* a, const char* b);

/// A list of target indices that restricts which targets an animator visits.
class CustomSceneNodeAnimatorFilter
{
public:
    /// The most target indices a filter holds.
    static constexpr int kMaxTargets = 128;

    CustomSceneNodeAnimatorFilter() = default;
    CustomSceneNodeAnimatorFilter(const CustomSceneNodeAnimatorFilter&) = delete;
    CustomSceneNodeAnimatorFilter& operator=(const CustomSceneNodeAnimatorFilter&) = delete;
    virtual ~CustomSceneNodeAnimatorFilter();

    /// Rebuilds the list: for each target i of `animator` and each node of `nodes` in order, i is
    /// appended once per node whose name matches the target's bind id. Matches beyond
    /// `kMaxTargets` are dropped (logged). Returns the count; `filterEnabled` is not changed.
    int CompileFilter(const std::vector<CContainerFilterNode>& nodes,
                      vitrel::collada::ISceneNodeAnimator* animator);
    void EnableFilter(bool on) { filterEnabled = on; }
    bool IsFilterEnabled() const { return filterEnabled; }
    int GetFilterTargetCount() const { return filterTargetCount; }
    int GetFilterTarget(int k) const { return filterTargets[k]; }

protected:
    bool filterEnabled = false;
    /// Owned, `kMaxTargets` entries once compiled; null before.
    int* filterTargets = nullptr;
    int filterTargetCount = 0;
};

/// Plays one clip of a shared animation set onto its targets (animator type 11). Clip ids run
/// across all libraries of the set: the clips of library k follow those of libraries 0 … k − 1.
/// Reference-counted (1 after construction).
class CustomSceneNodeAnimatorSet : public vitrel::collada::CSceneNodeAnimatorSet,
                                   public CustomSceneNodeAnimatorFilter
{
public:
    static constexpr int kType = 11;
    using vector3df = vitrel::core::vector3d<float>;

    explicit CustomSceneNodeAnimatorSet(const boost::intrusive_ptr<vitrel::collada::CAnimationSet>& set);
    ~CustomSceneNodeAnimatorSet() override;

    vitrel::scene::E_SCENE_NODE_ANIMATOR_TYPE getType() const override
    {
        return static_cast<vitrel::scene::E_SCENE_NODE_ANIMATOR_TYPE>(kType);
    }
    void computeAnimationValues(unsigned int timeMs) override;
    void applyAnimationValues(unsigned int timeMs) override;
    /// Always true: the target filter replaces the per-track test.
    bool isTrackEnabled(int) override { return true; }

    /// `motionTrack` = the first translation track whose target is `name`, else −1.
    void setMotionNode(const char* name);
    /// `rotationTrack` = the first rotation track whose target is `name`, else −1.
    void setRotationNode(const char* name);
    /// Extraction bits: 1 X, 2 Y, 4 Z.
    void setMotionParam(int bits) { motionParam = bits; }
    int getMotionParam() const { return motionParam; }
    /// Zeroing bits: 1 the first component, 2 the second.
    void setRotationParam(int bits) { rotationParam = bits; }
    int getRotationParam() const { return rotationParam; }
    void setDeltaAnimator(bool on) { deltaAnimator = on; }
    bool isDeltaAnimator() const { return deltaAnimator; }
    int getMotionTrack() const { return motionTrack; }
    int getRotationTrack() const { return rotationTrack; }
    /// The displacement extracted by the last evaluation.
    vector3df getMotionNodeOffset() const { return motionDelta; }
    vector3df getRotationNodeOffset() const { return rotationDelta; }

    /// The global clip id of the first clip named exactly `name`; −1 when none.
    int getAnimationId(const char* name) const;
    /// Number of clips over all libraries.
    int getClipCount() const;
    /// Start and end (ms) of a global clip id in its library; −1 for an id outside the clips.
    int getClipStart(int clipId) const;
    int getClipEnd(int clipId) const;
    /// The clip id last given to `setAnimation`.
    int getClipId() const { return clipId; }

    /// Plays the clip from its start. An id outside the set's clips is refused (logged) and the set
    /// keeps its clip.
    void setAnimation(int id, bool loop, float speed);
    /// The named form; nothing for an unknown or null name.
    void setAnimation(const char* name, bool loop, float speed);
    /// Plays the named clip at the phase the current clip had.
    void setAnimationSynced(const char* name, bool loop, float speed);
    /// Jumps to the phase of `other`'s clip (to the clip start without `other`) and records
    /// `absoluteTime` as the timeline's last clock.
    void syncTo(CustomSceneNodeAnimatorSet* other, int absoluteTime);
    /// Makes this set play exactly what `other` plays (extraction state, library, timeline).
    void duplicate(CustomSceneNodeAnimatorSet* other);
    /// Frees the targets, applicators and key hints, for sets that only carry timing.
    void removeBuffers();
    /// The clip-event callback from now on, also of the events manager of the current library (the
    /// constructor has made one already).
    void setClipEventCallback(vitrel::collada::EventsCallback callback, void* userData);

    /// The phase (0 … 1) of the timeline's current time in its clip; 0 for a clip of no length.
    float getPhase() const;
    /// The set's timeline controller (every set has one).
    vitrel::collada::CTimelineController* getTimeline() const;

private:
    void evaluate(unsigned int timeMs, bool apply);
    void extractMotion(void* target);
    void trackRotation(void* target);
    /// The library holding global clip `id` and the clip index in it; false when none does.
    bool locateClip(int id, int& library, int& index) const;
    /// Clip bounds of the current clip of the timeline.
    void readMotionBounds();

    int motionTrack = -1;
    int motionParam = 3;
    vector3df motionStart, motionEnd, motionLast, motionDelta;
    int rotationTrack = -1;
    int rotationParam = 4;
    vector3df rotationStart, rotationEnd, rotationLast, rotationDelta;
    bool deltaAnimator = false;
    int referenceTime = 0;
    int clipId = 0;
};

/// A weighted blend of input animators (animator type 12), with a target filter, an additive mode
/// and the `BlendController` that drives its weights. Reference-counted (1 after construction).
class CustomSceneNodeAnimatorBlender : public vitrel::collada::CSceneNodeAnimatorBlender,
                                       public CustomSceneNodeAnimatorFilter
{
public:
    static constexpr int kType = 12;

    CustomSceneNodeAnimatorBlender() = default;
    ~CustomSceneNodeAnimatorBlender() override;

    vitrel::scene::E_SCENE_NODE_ANIMATOR_TYPE getType() const override
    {
        return static_cast<vitrel::scene::E_SCENE_NODE_ANIMATOR_TYPE>(kType);
    }
    void computeAnimationValues(unsigned int timeMs) override;
    void applyAnimationValues(unsigned int timeMs) override;

    void setAdditiveAnimator(bool on) { additiveAnimator = on; }
    bool isAdditiveAnimator() const { return additiveAnimator; }
    /// One weight per input, all 0, without blend buffers: for blenders that only carry weights.
    void fakeCompile();
    int getInputCount() const { return static_cast<int>(m_children.size()); }
    vitrel::collada::ISceneNodeAnimator* getInput(int i) const
    {
        return i >= 0 && i < getInputCount() ? m_children[static_cast<std::size_t>(i)] : nullptr;
    }
    /// The current weight of input i; 0 outside the weights. Inline: the tree reads every
    /// weight of every blender each frame.
    float getWeight(int i) const
    {
        return i >= 0 && static_cast<std::size_t>(i) < m_weights.size()
                   ? m_weights[static_cast<std::size_t>(i)]
                   : 0.0f;
    }
    /// Sets the current weight of input i; nothing outside the weights.
    void setWeight(int i, float w)
    {
        if (i >= 0 && static_cast<std::size_t>(i) < m_weights.size())
            m_weights[static_cast<std::size_t>(i)] = w;
    }

    BlendController* getController() const { return controller; }
    void setController(BlendController* c) { controller = c; }

protected:
    /// Runs the inputs of a non-zero weight, normalises the weights unless additive, and combines.
    void evaluate(unsigned int timeMs, bool apply);

    /// Not owned.
    BlendController* controller = nullptr;
    bool additiveAnimator = false;
};

/// A blender whose inputs are layers in priority order (animator type 13): each target has one mask
/// weight per input, so a layer overrides only the bones its mask lets through.
class CustomSceneNodeAnimatorMixer : public CustomSceneNodeAnimatorBlender
{
public:
    static constexpr int kType = 13;

    CustomSceneNodeAnimatorMixer() = default;
    ~CustomSceneNodeAnimatorMixer() override;

    vitrel::scene::E_SCENE_NODE_ANIMATOR_TYPE getType() const override
    {
        return static_cast<vitrel::scene::E_SCENE_NODE_ANIMATOR_TYPE>(kType);
    }
    void computeAnimationValues(unsigned int timeMs) override;
    void applyAnimationValues(unsigned int timeMs) override;
    /// The engine blender's compile, then masks of 1 for input 0 and 0 for the others.
    void compile(std::vector<unsigned char>* buffer = nullptr) override;

    /// The mask of input `input` on each of its targets becomes the weight of the first node that
    /// names the target, or 0. Targets the mixer does not have and inputs it does not have are
    /// left alone.
    void AddFilter(int input, const std::vector<CContainerFilterNode>& nodes);
    float getInputMask(int target, int input) const;
    /// The per-target weights of input `input` built by the last evaluation.
    float getEffectiveWeight(int target, int input) const;

private:
    /// Fills target i's row of `effectiveWeights`: the last input first, what is left to input 0.
    void buildEffectiveWeights(int i);
    void evaluateMixed(unsigned int timeMs, bool apply);

    std::vector<std::vector<float>> inputMasks;
    std::vector<std::vector<float>> effectiveWeights;
};
