#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class CCollisionComponent;
class CComponentAnimated;
class CustomSceneNodeAnimatorBlender;
class CustomSceneNodeAnimatorMixer;
class CustomSceneNodeAnimatorSet;

namespace vitrel
{
namespace collada
{
class CAnimationSet;
class CTimelineController;
class IEventsManager;
class ISceneNodeAnimator;
struct STriggeredEvent;
} // namespace collada
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// Plays key-frame clips of one animation library on the scene node of an ordinary animated object
/// (component 12): doors, props, barrels, projectiles, camera rigs, cinematic actors. It steps clip
/// time itself (speed, reverse play, looping), cross-fades between clips when its record asks for
/// blending, fires the clips' animation events as component event 5 and as sounds, reports the end
/// of a non-looping clip as component event 0, and can turn a head bone toward another object.
/// Times in ms. Game thread only.
class CAnimationComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int kType = 12;
    /// Component event sent to `GetFinishedListeners()` when a non-looping clip ends; the data is
    /// `SClipFinished`.
    static constexpr int kEventClipFinished = 0;
    /// Component event sent to `GetEventListeners()` for each animation event; the data points to
    /// the event's name (a `const char*`).
    static constexpr int kEventAnimationEvent = 5;
    /// Most controllers and blenders a component builds.
    static constexpr int kMaxControllers = 4;
    static constexpr int kMaxBlenders = 3;

    /// Data of component event 0.
    struct SClipFinished
    {
        int clipId;
        int slot;
    };

    /// One clip of the library's clip list: name, start and end on the library timeline.
    struct SClip
    {
        std::string name;
        int start = 0;
        int end = 0;
    };

    /// The clip a controller plays and where it stands.
    struct AnimController
    {
        /// Index in the clip list; −1 none.
        int clipId = -1;
        /// `end` − `start`.
        int length = 0;
        int start = 0;
        int end = 0;
        /// Negative plays from the end backward.
        float speed = 1.0f;
        bool loop = false;
        /// Times the clip reached its end since it was started.
        int loopCount = 0;
        /// Elapsed clip time, 0 … `length` − 1.
        int time = 0;
        /// The clip reached its end in the last step.
        bool finished = false;
        vitrel::core::vector3d<float> clipMotion;
        /// Owned references; null for a component whose clips were given without a library.
        CustomSceneNodeAnimatorSet* animatorSet = nullptr;
        vitrel::collada::CTimelineController* timeline = nullptr;
        vitrel::collada::IEventsManager* eventSource = nullptr;
    };

    /// The current clip of controller 0 as others read it.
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

    explicit CAnimationComponent(CGameObject* owner);
    ~CAnimationComponent() override;

    int GetType() const override { return kType; }
    /// With a stream, reads a private `CComponentAnimated` (owned); a record that does not read
    /// leaves the object unanimated (logged). Without one the template record is used. Then builds
    /// the animators.
    void Load(CMemoryStream* stream) override;
    /// Starts the default clip with the record's speed and loop flag, looks up the collision
    /// component and clears the head target, then `ReInit`.
    void Init() override;
    /// An object placed with record type 20002 disables itself.
    void ReInit() override;
    void ResetComponent() override {}
    /// Steps the clips, animates the node, reports ended clips, turns the head.
    void Update(int dt) override;
    /// Controller 0's clip id, loop flag and time.
    void SaveSave(CMemoryStream* stream) override;
    /// Plays the saved clip without a blend, then restores its loop flag and time. A clip id the
    /// list does not have is refused (logged).
    void SaveLoad(CMemoryStream* stream) override;
    /// Global event 36 (an object about to be deleted): a head target naming it is cleared.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Builds the controllers, blenders and mixer the record asks for over the record's library.
    void ConstructAnimators();

    /// Index of the clip named `name`; −1 when the name is null or unknown, or the object has no
    /// animation.
    int GetAnimnationIdFromName(const char* name) const;
    /// Plays `clipId` on controller 0, cross-fading over `blendMs` with blending. Nothing for −1 or
    /// without animation; an id outside the clip list is refused (logged).
    void PlayAnimation(int clipId, int blendMs);
    /// True for a null component or one without animation, else whether controller 0's clip
    /// finished and does not loop.
    static bool IsCurrentAnimationFinished(void* component);
    /// The head follows `target` (null: none); only when the model has a head bone.
    void RotateHeadTo(CGameObject* target);

    /// Sends event 5 with `name`, then plays "SFX_"/"sfx_" names as sounds and "ENV_"/"env_" names
    /// as sound-pack events, lower-cased, at the owner's position.
    void HandleEvents(const char* name);
    /// The animators' clip-event callback; `component` is the component (null: ignored).
    static void AnimationEventCallback(const vitrel::collada::STriggeredEvent& event, void* component);

    /// Appends a clip of `lengthMs` named `name` to the clip list of a component built without an
    /// animation library (its clip timing is then driven by code, with no animator); the first such
    /// clip gives the component its one controller. Its id is the number of clips before it.
    int AddClip(const std::string& name, int lengthMs);

    /// True when the component has controllers (it can play clips).
    bool HasAnimator() const { return controllerCount > 0; }
    bool HasCurrentAnimation() const { return controllerCount > 0 && controllers[0].clipId >= 0; }
    SCurrentAnimation GetCurrentAnimation() const;
    /// Controller 0's loop flag; nothing without a current clip.
    void SetCurrentLoop(bool loop);
    /// Controller 0's speed; a speed of the other sign mirrors the time (length − time − 1) so the
    /// visible frame does not jump. Nothing without a current clip.
    void SetCurrentSpeed(float speed);
    /// Controller 0's time, kept within the clip; clears its finished flag.
    void SetCurrentPosition(float position);

    const AnimController& GetController(int i) const { return controllers[i]; }
    int GetControllerCount() const { return controllerCount; }
    int GetBlenderCount() const { return blenderCount; }
    const std::vector<SClip>& GetClips() const { return clips; }
    CustomSceneNodeAnimatorBlender* GetBlender(int i) const { return blenders[i]; }
    CustomSceneNodeAnimatorMixer* GetMixer() const { return mixer; }
    vitrel::collada::ISceneNodeAnimator* GetRootAnimator() const { return rootAnimator; }
    vitrel::scene::ISceneNode* GetHeadNode() const { return headNode; }
    CGameObject* GetHeadTarget() const { return headTarget; }
    const CComponentAnimated* GetRecord() const { return animTemplate; }

    /// Receivers of event 0, of root-motion events (never sent here) and of event 5.
    CComponentListenerArray& GetFinishedListeners() { return finishedListeners; }
    CComponentListenerArray& GetRootMotionListeners() { return rootMotionListeners; }
    CComponentListenerArray& GetEventListeners() { return eventListeners; }
    /// The list that components which take animation events leave: the root-motion receivers.
    CComponentListenerArray& GetSecondEventListeners() { return rootMotionListeners; }

private:
    /// Puts clip `clipId` on controller c from its start; false when it is outside the list.
    bool PlayAnimationOnController(int c, int clipId);
    /// Steps controller c by `dt`; false exactly in the step in which a non-looping clip reaches
    /// its end.
    bool UpdateAnimationController(int c, int dt);
    /// Sets blender b's two weights.
    void SetBlendWeights(int b, float w0, float w1);
    /// Turns the head bone toward `headTarget`.
    void RotateHead();
    void ReleaseAnimators();
    void Listen(bool on);

    vitrel::scene::ISceneNode* sceneNode = nullptr;
    int controllerCount = 0;
    int blenderCount = 0;
    boost::intrusive_ptr<vitrel::collada::CAnimationSet> animationSet;
    AnimController controllers[kMaxControllers];
    CustomSceneNodeAnimatorBlender* blenders[kMaxBlenders] = {};
    CustomSceneNodeAnimatorMixer* mixer = nullptr;
    /// Per slot: cross-fade time left and its length.
    int blendTimeLeft[2] = {0, 0};
    int blendTime[2] = {0, 0};
    vitrel::collada::ISceneNodeAnimator* slotRoots[2] = {};
    /// Not owned: one of the animators above.
    vitrel::collada::ISceneNodeAnimator* rootAnimator = nullptr;
    CComponentListenerArray finishedListeners;
    CComponentListenerArray rootMotionListeners;
    CComponentListenerArray eventListeners;
    int filterSet = -1;
    int previousFilterSet = -1;
    int activeSlot = 0;
    CComponentAnimated* animTemplate = nullptr;
    bool ownsTemplate = false;
    /// The object's collision component (14), looked up at `Init`; not owned.
    CCollisionComponent* collision = nullptr;
    vitrel::scene::ISceneNode* headNode = nullptr;
    CGameObject* headTarget = nullptr;
    /// The clock given to the animators.
    int animTime = 0;
    std::vector<SClip> clips;
    /// Subscribed to global event 36.
    bool listening = false;
};
