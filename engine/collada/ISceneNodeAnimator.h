#pragma once

#include "engine/collada/STriggeredEvent.h"
#include "engine/scene/ISceneNodeAnimator.h"

#include <bitset>

namespace vitrel
{
namespace collada
{

class IAnimationTrackEx;
class IEventsManager;
struct SChannel;
namespace animation_track
{
class CApplicatorInfo;
}

namespace detail
{
/// Which channel types may drive a target of which type: bit u of row t is set when a channel of
/// type u may drive a target whose channel is of type t (types 0 to 91).
struct IColladaSceneNodeAnimatorChannelType
{
    static const int TypeCount = 92;
    using Row = std::bitset<TypeCount>;
    static const Row* CompatibilityTable;
    /// Whether a channel of type `source` may drive a target of type `target`; false when either
    /// lies outside 0 to 91.
    static bool isCompatible(std::uint32_t target, std::uint32_t source);
};
/// Builds the table once and returns its 92 rows.
const IColladaSceneNodeAnimatorChannelType::Row* constructCompatibilityTable();
} // namespace detail

/// The base of every key-frame animator: an indexed list of targets, each with a channel, a track
/// and a bound target object. Binding looks the targets up under the node the animator is attached
/// to (a Collada root for anything but scene-node transforms); `updateTime` advances the timeline
/// controller and reports the events passed over. Main thread only.
class ISceneNodeAnimator : public scene::ISceneNodeAnimator
{
public:
    using CApplicatorInfo = animation_track::CApplicatorInfo;

    enum E_INTERPOLATION_MODE
    {
        EIM_DEFAULT = 0,
        EIM_STEP = 1,
        EIM_LINEAR = 2
    };

    ISceneNodeAnimator() = default;
    /// Releases the events manager.
    ~ISceneNodeAnimator() override;

    /// Advances the timeline controller to the clock `timeMs` and reports the events passed.
    void updateTime(unsigned int timeMs) override;
    scene::ISceneNodeAnimator* createClone() override { return nullptr; }
    /// Attaches to `node`: when it is a new node, remembers it and binds every target.
    void onBind(scene::ISceneNode* node) override;
    /// Clears the targets whose channel names `node`'s UID.
    void onUnbind(scene::ISceneNode* node) override;
    int getLength() const override { return m_length; }

    /// The channel of target i.
    virtual const SChannel* getAnimationTrack(int i) = 0;
    /// The track of target i.
    virtual IAnimationTrackEx* getAnimationTrackEx(int i) = 0;
    /// Whether some target can take the channel's values.
    virtual bool hasCompatibleTarget(const SChannel& channel);
    /// Binds the first target that can take the channel's values to `target`; false when none.
    virtual bool setCompatibleTarget(const SChannel& channel, void* target);
    /// Binds the first target whose bind id is `bindURI` to `target`, with no applicator.
    virtual void setTarget(const char* bindURI, void* target);
    /// Stores `target` for target i with a clone of `info` (none for null).
    virtual void setTarget(int i, void* target, const CApplicatorInfo* info) = 0;
    /// The target id of target i's channel.
    virtual const char* getBindURI(int i) = 0;
    virtual int getTargetCount() = 0;
    /// Bytes of target i's value.
    virtual int getTargetSize(int i) = 0;
    virtual int getTargetsSize() = 0;
    /// Writes target i's value at `timeMs` into `out`.
    virtual void getAnimationValue(int i, int timeMs, void* out) = 0;
    virtual bool isTrackEnabled(int i) { return true; }
    virtual void onUnbindAll() { forceUnbindAll(); }

    /// Binds every target again under the bound node; nothing without one.
    void forceBind();
    void forceUnbind(const char* uid);
    /// Clears every target and forgets the bound node.
    void forceUnbindAll();

    E_INTERPOLATION_MODE getInterpolationMode() const { return m_interpolationMode; }
    void setInterpolationMode(E_INTERPOLATION_MODE mode) { m_interpolationMode = mode; }
    scene::ISceneNode* getBoundNode() const { return m_boundNode; }
    /// The handler given to the events managers made for this animator from now on.
    void setEventsCallback(EventsCallback callback, void* userData)
    {
        m_eventsCallback = callback;
        m_callbackUserData = userData;
    }
    EventsCallback getEventsCallback() const { return m_eventsCallback; }
    void* getEventsCallbackUserData() const { return m_callbackUserData; }
    IEventsManager* getEventsManager() const { return m_eventsManager; }
    /// Installs `manager`, taking over the caller's reference; the one held before is released.
    void setEventsManager(IEventsManager* manager);

protected:
    E_INTERPOLATION_MODE m_interpolationMode = EIM_DEFAULT;
    scene::ISceneNode* m_boundNode = nullptr;
    int m_length = 0;
    IEventsManager* m_eventsManager = nullptr;
    EventsCallback m_eventsCallback = &FxEchoNotHandledEvents;
    void* m_callbackUserData = nullptr;

private:
    /// Whether the channel may drive target i.
    bool matches(int i, const SChannel& channel);
};

/// The names of the interpolation modes, null-terminated: "Default", "Step", "Linear".
const char* const* getStringsInternal(ISceneNodeAnimator::E_INTERPOLATION_MODE*);

} // namespace collada
} // namespace vitrel
