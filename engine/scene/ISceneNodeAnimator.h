#pragma once

#include "engine/core/IEventReceiver.h"
#include "engine/io/IAttributeExchangingObject.h"
#include "engine/scene/ESceneNodeAnimatorTypes.h"
#include "engine/scene/IObject.h"

namespace vitrel
{
namespace scene
{

class ISceneNode;
class ITimelineController;

/// Changes a scene node over time. Reference-counted, 1 after construction; a node holds one
/// reference per list entry. The node calls `onBind` when it takes the animator into its
/// animator list, `animateNode` and `updateTime` in its passes, and `onUnbind` on detachment.
/// Main thread only.
class ISceneNodeAnimator : public io::IAttributeExchangingObject, public IEventReceiver, public IObject
{
public:
    ISceneNodeAnimator() = default;
    ISceneNodeAnimator(const ISceneNodeAnimator&) = delete;
    ISceneNodeAnimator& operator=(const ISceneNodeAnimator&) = delete;

    /// Releases the timeline controller.
    ~ISceneNodeAnimator() override;

    /// Moves `node` to the state of time `timeMs`.
    virtual void animateNode(ISceneNode* node, unsigned int timeMs) = 0;
    virtual void updateTime(unsigned int timeMs) {}
    /// A new animator (count 1, owned by the caller) with the same settings.
    virtual ISceneNodeAnimator* createClone() = 0;
    virtual bool isEventReceiverEnabled() const { return false; }
    /// The base consumes no event.
    bool onEvent(const SEvent& event) override { return false; }
    virtual E_SCENE_NODE_ANIMATOR_TYPE getType() const { return ESNAT_UNKNOWN; }
    virtual void onBind(ISceneNode* node) {}
    virtual void onUnbind(ISceneNode* node) {}

    /// Forwards to the timeline controller; nothing without one.
    virtual void setAnimationClip(int index);
    virtual void setAnimationClip(const char* name);
    /// The controller's index of the clip, or −1 (also without a controller).
    virtual int getAnimationClipIndex(const char* name);

    /// Takes a reference on `controller` (none for null), then releases the previous one.
    virtual void setTimelineCtrl(ITimelineController* controller);
    virtual const ITimelineController* getTimelineCtrl() const { return m_timelineCtrl; }
    virtual ITimelineController* getTimelineCtrl() { return m_timelineCtrl; }

    /// The animation's length in ms; 0 for the base.
    virtual int getLength() const { return 0; }
    /// Evaluates the animation at `timeMs` without writing to the targets (key-frame animators).
    virtual void computeAnimationValues(unsigned int timeMs) {}
    /// Writes the values last evaluated to the targets.
    virtual void applyAnimationValues(unsigned int timeMs) {}

protected:
    ITimelineController* m_timelineCtrl = nullptr;
};

} // namespace scene
} // namespace vitrel
