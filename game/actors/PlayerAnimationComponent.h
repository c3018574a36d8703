#pragma once

#include "engine/collada/CAnimationSet.h"
#include "engine/core/vector3d.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CContainerFilterNode.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class BlendController;
class CComponentPlayerAnimation;
class CGameObject;
class CustomSceneNodeAnimatorBlender;
class CustomSceneNodeAnimatorMixer;
class CustomSceneNodeAnimatorSet;

namespace vitrel
{
namespace collada
{
class ISceneNodeAnimator;
struct STriggeredEvent;
} // namespace collada
namespace scene
{
class ISceneNode;
class ITimelineController;
} // namespace scene
} // namespace vitrel

/// The blended body animation of the local and remote players (component 32); the NPC animation
/// derives from it. A logical tree of clip sets under weight-only blenders, each driven by a
/// `BlendController`, is flattened every frame into five real sets under one real blender; that
/// small graph with the shoot, hurt and torso layers is evaluated onto the skeleton. Reports the
/// frame's root displacement as component event 2 and animation events as event 5, plays "SFX_" and
/// "ENV_" events as sounds, and turns the head. Fields are read directly by the player, motion and
/// weapon code. Game thread only.
class PlayerAnimationComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int kType = 32;
    /// Component events sent by this component.
    static constexpr int kEventMotion = 2;
    static constexpr int kEventAnimation = 5;
    /// Number of flat slots evaluated per frame.
    static constexpr int kFlatSlots = 5;

    using vector3df = vitrel::core::vector3d<float>;

    explicit PlayerAnimationComponent(CGameObject* owner);
    ~PlayerAnimationComponent() override;

    // Machinery of the tree (evaluation, events, head).

    int GetType() const override { return kType; }
    /// Reads a private template record from `stream` (owned) or uses the shared one, then builds
    /// the tree (`ConstructAnimators`).
    void Load(CMemoryStream* stream) override;
    /// Copies a given record and builds the tree.
    void Load(const CComponentPlayerAnimation& record);
    void Init() override {}
    void ReInit() override {}
    void ResetComponent() override;
    /// Evaluates the tree, corrects the local player's root, handles the collected events, sends
    /// event 2 with `frameMotion`, and turns the head.
    void Update(int dt) override;
    void SaveSave(CMemoryStream*) override {}
    void SaveLoad(CMemoryStream*) override {}
    /// Global event 36 (an object about to be deleted): a head target naming it is cleared.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// The tree update in its eight steps (sync, weights, flags, clock, flattening, evaluation,
    /// copy-back with root motion, phase events).
    void updateAnimationTree(int dt);
    /// Offers `animator` (a set, or a blender's inputs recursively) to the flat slots with weight w.
    void updateFlatTree(vitrel::collada::ISceneNodeAnimator* animator, float w);
    /// Copies `set` into the lightest flat slot when w is heavier. The flat weights are the flat
    /// blender's weights: effective weights while flattening, normalised once it has evaluated.
    void addToFlatTree(CustomSceneNodeAnimatorSet* set, float w);
    /// Sends event 5 with `name`, then plays "SFX_"/"sfx_" names as sounds and "ENV_"/"env_" names
    /// as sound-pack events, lower-cased, at the owner's position.
    void HandleEvents(const char* name);
    /// The clip-event callback of every set: collects the name for the next `Update`.
    static void AnimationEventCallback(const vitrel::collada::STriggeredEvent& event, void* component);

    /// `motionNode` = the descendant of `sceneNode` named `name`, `motionNodeTrack` its
    /// translation track in `animationSet`.
    void SetMotionNode(const char* name);
    /// The same for a rotation track.
    void SetRotationNode(const char* name);
    /// Global clip id of `name` (on `commonSetA`); negative when unknown.
    int GetAnimnationIdFromName(const char* name) const;
    /// Wanted head yaw, clamped to ±46; ignored while a head target is set.
    void RotateHead(float yaw, float speed);
    /// The object the head follows; null also recentres the head.
    void SetHeadRotationTarget(CGameObject* target);

    // Layers and operations of the player's tree.

    void ConstructAnimators();
    void SetupCustomEvents();
    void SetCurrentWeaponAnimationGroup(int group);

    void StateAnimStart(int layer, float weight, int blendMs);
    void StateAnimStop(int blendMs);
    void StateAnimSetSpeed(int layer, float speed);
    bool StateAnimFinished() const { return stateAnimFinished; }
    bool IsReadyToShoot() const;
    void SetMoveIntensities(float* left, float* right, float* backLeft, float* backRight, float* forward,
                            float* backward);
    void SetRollIntensities(float* left, float* right, float* forward, float* back);
    void SetJumpShootRollTransitionDuration(int ms);
    void SetFreeLookJumpIntensities(float* w0, float* w1, float* w2, float* w3, float* w4);
    void SetFreeLookJumpAnimations(const char* n0, const char* n1, const char* n2, const char* n3,
                                   const char* n4);

    void CommonAnimStart(const char* name, bool loop, float speed, int blendMs);
    void PlayAnimation(int clipId, int blendMs, bool loop, float speed);
    void CustomAnimStop(int which, int blendMs);
    bool CommonAnimFinished() const;
    int GetCommonAnimDuration() const;
    void SetCommonAnimMotionParam(int bits);

    virtual void ShootAnimStart(const char* name, bool loop, float speed, float weight);
    virtual void ShootAnimStop();
    bool ShootAnimRunning() const;
    bool ShootAnimFinished() const { return shootAnimFinished; }
    void SetShootAnimScale(float scale);
    int GetShootingAnimDuration() const;

    void HurtAnimStart(const char* name, bool loop, float speed, float weight);
    void HurtAnimStop();
    bool HurtAnimRunning() const;
    bool HurtAnimFinished() const { return hurtAnimFinished; }

    void TorsoAnimStart(const char* name, bool loop, float speed, int blendMs);
    void TorsoAnimStop(int blendMs);
    bool TorsoAnimRunning() const;
    bool TorsoAnimFinished() const { return torsoAnimFinished; }
    bool IsNotReloading() const;
    void SetReloadingAnimScale(float scale);
    float GetReloadingAnimDuration() const;

    // Timeline end callbacks (user data: the component); each does nothing for a looping clip.
    static void StateAnimFinishedCallback(vitrel::scene::ITimelineController* timeline, void* component);
    static void ShootAnimFinishedCallback(vitrel::scene::ITimelineController* timeline, void* component);
    static void HurtAnimFinishedCallback(vitrel::scene::ITimelineController* timeline, void* component);
    static void TorsoAnimFinishedCallback(vitrel::scene::ITimelineController* timeline, void* component);
    static void CustomAnim1FinishedCallback(vitrel::scene::ITimelineController* timeline, void* component);
    static void CustomAnim2FinishedCallback(vitrel::scene::ITimelineController* timeline, void* component);

    // Listener arrays.
    CComponentListenerArray& GetFinishedListeners() { return finishedListeners; }
    CComponentListenerArray& GetMotionListeners() { return motionListeners; }
    CComponentListenerArray& GetEventListeners() { return eventListeners; }

    // Fields (read directly by the player, motion and weapon code and the tests).

    vitrel::scene::ISceneNode* sceneNode = nullptr;
    boost::intrusive_ptr<vitrel::collada::CAnimationSet> animationSet;
    CustomSceneNodeAnimatorMixer* rootAnimator = nullptr;
    std::vector<CustomSceneNodeAnimatorSet*> sets;
    std::vector<CustomSceneNodeAnimatorBlender*> blenders;
    std::vector<CustomSceneNodeAnimatorMixer*> mixers;
    CustomSceneNodeAnimatorBlender* flatBlender = nullptr;
    /// The five flat sets (owned references); empty until the tree is built.
    std::vector<CustomSceneNodeAnimatorSet*> flatSets;
    std::vector<CustomSceneNodeAnimatorSet*> flatSources;
    CustomSceneNodeAnimatorSet* torsoSet = nullptr;
    CustomSceneNodeAnimatorSet* shootSet = nullptr;
    std::vector<BlendController*> controllers;
    std::vector<CContainerFilterNode> torsoFilter;
    CComponentListenerArray finishedListeners;
    CComponentListenerArray motionListeners;
    CComponentListenerArray eventListeners;
    vitrel::scene::ISceneNode* motionNode = nullptr;
    int motionNodeTrack = -1;
    vitrel::scene::ISceneNode* rotationNode = nullptr;
    int rotationNodeTrack = -1;
    int rootControllerIndex = 0;
    vector3df frameMotion;
    std::vector<std::string> pendingEvents;
    int animTime = 0;
    bool stateAnimFinished = false;
    bool shootAnimFinished = false;
    bool hurtAnimFinished = false;
    bool torsoAnimFinished = true;
    int freeLookJumpFirstSet = 0;
    int stateSetCount = 0;
    vitrel::scene::ISceneNode* headNode = nullptr;
    float headYaw = 0.0f;
    float headYawTarget = 0.0f;
    float headYawSpeed = 1.0f;
    CGameObject* headTarget = nullptr;
    CustomSceneNodeAnimatorSet* commonSetA = nullptr;
    CustomSceneNodeAnimatorSet* commonSetB = nullptr;
    int activeCommonSet = 0;
    bool commonAFinished = false;
    bool commonBFinished = false;
    int commonClipId = -1;
    int weaponAnimGroup = 0;
    bool customEventsReady = false;
    int blenderCount = 0;
    int setCount = 0;
    CComponentPlayerAnimation* animTemplate = nullptr;
    bool ownsTemplate = false;

protected:
    /// Step 2 of `Update`: pulls the local player's root back under the head beyond 10 units.
    void correctRoot();
    /// Steps 5–7 of `Update`: head target, head yaw, and the yaw added to the head bone.
    void turnHead(int dt);
    /// Drops every animator and controller of the tree (before a rebuild and at destruction).
    void releaseTree();
    /// Whether this component is subscribed to global event 36.
    bool listening = false;
};
