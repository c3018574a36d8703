// The player's animation tree and the layer operations through which the player, remote player,
// script and AI code drive it.

#include "engine/collada/CTimelineController.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/AnimationTreeBuilder.h"
#include "game/actors/BlendController.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/objects/CComponentPlayerAnimation.h"
#include "game/objects/CGameObject.h"

using animtree::LayerLayout;

namespace
{

/// Layers of the player's tree: sets, sync group, transition, input weight, motion bits.
const LayerLayout kPlayerLayers[] = {
    {0, 1, -1, 0, 1.0f, 0},     // 0 idle
    {1, 1, -1, 0, 1.0f, 0},     // 1 idle, aiming up
    {2, 1, -1, 0, 1.0f, 0},     // 2 idle, aiming
    {3, 1, -1, 0, 1.0f, 0},     // 3 idle, aiming down
    {4, 6, 4, 250, 0.0f, -1},   // 4 run
    {10, 6, 4, 250, 0.0f, -1},  // 5 run, aiming up
    {16, 6, 4, 250, 0.0f, -1},  // 6 run, aiming straight
    {22, 6, 4, 250, 0.0f, -1},  // 7 run, aiming down
    {28, 1, -1, 0, 1.0f, 0},    // 8 kneel idle
    {29, 1, -1, 0, 1.0f, 0},    // 9 kneel idle, aiming up
    {30, 1, -1, 0, 1.0f, 0},    // 10 kneel idle, aiming
    {31, 1, -1, 0, 1.0f, 0},    // 11 kneel idle, aiming down
    {32, 6, 12, 500, 0.0f, -1}, // 12 kneel walk
    {38, 6, 12, 500, 0.0f, -1}, // 13 kneel walk, aiming up
    {44, 6, 12, 500, 0.0f, -1}, // 14 kneel walk, aiming straight
    {50, 6, 12, 500, 0.0f, -1}, // 15 kneel walk, aiming down
    {56, 6, 4, 250, 0.0f, -1},  // 16 sprint
    {62, 6, 4, 250, 0.0f, -1},  // 17 walk
    {68, 4, 18, 100, 0.0f, -1}, // 18 roll
    {72, 1, -1, 50, 1.0f, -1},  // 19 full-body clip A
    {73, 1, -1, 50, 1.0f, -1},  // 20 full-body clip B
    {74, 5, 21, 20, 0.0f, 7},   // 21 free-look jump
};
const float kFreeLookJumpWeights[] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};

// These numbers are row positions in kPlayerLayers and also indices into controllers. Inserting or
// moving a row shifts them, along with the literal layer numbers in SetupCustomEvents,
// SetMoveIntensities and IsReadyToShoot.
constexpr int kRunLayer = 4;
constexpr int kWalkLayer = 17;
constexpr int kRollLayer = 18;
constexpr int kFreeLookJumpLayer = 21;
/// The money-bag carry walks slower.
constexpr int kMoneyBagGroup = 7;
constexpr float kMoneyBagWalkSpeed = 0.7f;

PlayerAnimationComponent* Self(void* component)
{
    return static_cast<PlayerAnimationComponent*>(component);
}

// A missing timeline counts as not looping, so the finish callbacks below treat it as a clip that
// has ended.
bool Loops(vitrel::scene::ITimelineController* timeline)
{
    return timeline != nullptr && timeline->getLoop();
}

} // namespace

// Builds from scratch each time: old tree released, node stripped of its animators, clip libraries
// opened, then the tree made from kPlayerLayers. It ends in ResetComponent, so a freshly built
// tree has posed the skeleton before the first real frame. With no template the list of files is
// simply empty.
void PlayerAnimationComponent::ConstructAnimators()
{
    releaseTree();
    if (sceneNode == nullptr && m_owner != nullptr)
        sceneNode = m_owner->GetSceneNode();
    if (sceneNode != nullptr)
        sceneNode->removeAnimators();
    std::vector<std::string> files;
    if (animTemplate != nullptr)
        for (const CContainerAnimFile_& file : animTemplate->m_files)
            files.emplace_back(file.m_file.c_str());
    animtree::OpenLibraries(*this, files);

    animtree::TreeLayout layout{};
    layout.layers = kPlayerLayers;
    layout.layerCount = static_cast<int>(sizeof kPlayerLayers / sizeof kPlayerLayers[0]);
    layout.stateSetCount = kPlayerStateSetCount;
    // These must agree with kPlayerLayers: rows 19, 20 and 21 start at sets 72, 73 and 74.
    layout.commonSetA = 72;
    layout.commonSetB = 73;
    layout.freeLookJumpFirstSet = 74;
    layout.rootTransitionMs = 50;
    layout.motionNode = "Bip01-node";
    layout.rotationNodeToo = false;
    layout.fallbackMotionNode = nullptr;
    layout.hurtStopsItsLayer = true;
    layout.freeLookJumpLayer = kFreeLookJumpLayer;
    layout.freeLookJumpWeights = kFreeLookJumpWeights;
    animtree::Build(*this, layout);

    SetCurrentWeaponAnimationGroup(1);
    ResetComponent();
}

void PlayerAnimationComponent::ResetComponent()
{
    if (controllers.empty())
        return;
    SetCurrentWeaponAnimationGroup(1);
    // All weights are sent to zero with no blend time before idle is raised, so nothing of the
    // earlier state lingers. Update(0) then applies this at once; it also sends the motion event
    // and any queued clip events, so listeners can be called from here.
    StateAnimStop(0);
    StateAnimStart(0, 1.0f, 0);
    Update(0);
}

// Adds the events only once, and only when all 22 layers have a controller. The flag is set after
// that test, so a call made too early does not use up the one chance.
void PlayerAnimationComponent::SetupCustomEvents()
{
    if (customEventsReady || controllers.size() <= static_cast<std::size_t>(kFreeLookJumpLayer))
        return;
    customEventsReady = true;
    for (int k : {4, 5, 7})
    {
        // Positions are fractions of the cycle: 1/14 and 8/14 lie half a cycle apart, so the two
        // steps are evenly spaced.
        controllers[k]->addEvent("MC_SND_STEP", 1.0f / 14.0f);
        controllers[k]->addEvent("MC_SND_STEP", 8.0f / 14.0f);
    }
    controllers[16]->addEvent("MC_SND_STEP", 3.0f / 44.0f);
    controllers[16]->addEvent("MC_SND_STEP", 25.0f / 44.0f);
    // Four steps a quarter of the cycle apart, at about 0.068, 0.318, 0.568 and 0.818.
    for (int j = 0; j < 4; ++j)
        controllers[kWalkLayer]->addEvent("MC_SND_STEP", 3.0f / 44.0f + static_cast<float>(j) * 0.25f);
    controllers[kRollLayer]->addEvent("JUMP_SLOW_START", 0.09f);
    controllers[kRollLayer]->addEvent("MC_BODY_ROLL", 0.5f);
    controllers[kFreeLookJumpLayer]->addEvent("FREE_LOOK_FALL_ALMOST_DONE", 0.5f);
    controllers[19]->addEvent("SPECIAL_JUMP_START_CAMERA_ROTATE", 0.91f);
    controllers[20]->addEvent("SPECIAL_JUMP_START_CAMERA_ROTATE", 0.91f);
}

void PlayerAnimationComponent::SetCurrentWeaponAnimationGroup(int group)
{
    if (group < 0 || group >= kWeaponAnimGroupCount)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "PlayerAnimationComponent: weapon group %d refused",
                                  group);
        return;
    }
    weaponAnimGroup = group;
    const int count = std::min(stateSetCount, static_cast<int>(sets.size()));
    // The name table is laid out group by group, so set 3 of group 2 is at 2 *
    // kPlayerStateSetCount + 3. The last four state sets do not loop: with 72 of them, sets 68 to
    // 71, the roll clips, play once and the rest repeat.
    for (int i = 0; i < count; ++i)
        sets[static_cast<std::size_t>(i)]->setAnimation(STATE_ANIM_NAMES[kPlayerStateSetCount * group + i],
                                                        i <= stateSetCount - 5, 1.0f);
    if (group == kMoneyBagGroup && controllers.size() > static_cast<std::size_t>(kWalkLayer))
        controllers[kWalkLayer]->setSpeed(kMoneyBagWalkSpeed);
}

// Raises one layer and leaves the others alone; a caller that wants a crossfade calls
// StateAnimStop first. The blend time is set before the weight, so the new weight is requested
// with that time already in place.
void PlayerAnimationComponent::StateAnimStart(int layer, float weight, int blendMs)
{
    if (controllers.empty())
        return;
    BlendController* root = controllers[static_cast<std::size_t>(rootControllerIndex)];
    root->setTransition(layer, blendMs);
    root->setWeight(layer, weight);
}

// Covers every input of the root, the two full-body clip layers included, so it has to come before
// the layer that should stay is raised.
void PlayerAnimationComponent::StateAnimStop(int blendMs)
{
    if (controllers.empty())
        return;
    BlendController* root = controllers[static_cast<std::size_t>(rootControllerIndex)];
    for (int layer = 0; layer < root->getChildCount(); ++layer)
    {
        root->setTransition(layer, blendMs);
        root->setWeight(layer, 0.0f);
    }
}

// Layer controllers sit below rootControllerIndex; the root and the additive layers after it are
// refused.
void PlayerAnimationComponent::StateAnimSetSpeed(int layer, float speed)
{
    if (layer >= 0 && layer < rootControllerIndex && static_cast<std::size_t>(layer) < controllers.size())
        controllers[static_cast<std::size_t>(layer)]->setSpeed(speed);
}

// Layers 0, 4, 8 and 12 are the poses without aiming: idle, run, kneel idle and kneel walk. A shot
// has to wait until each has faded below 0.2, so idle at 0.25 says no and at 0.15 yes. Without a
// tree nothing holds the shot back.
bool PlayerAnimationComponent::IsReadyToShoot() const
{
    if (controllers.empty())
        return true;
    const BlendController* root = controllers[static_cast<std::size_t>(rootControllerIndex)];
    for (int layer : {0, 4, 8, 12})
        if (root->GetCurrentWeight(layer) >= 0.2f)
            return false;
    return true;
}

// The order of sources is the order of the six sets inside each movement layer. All ten layers get
// the same pointers, so a switch between run, sprint, walk and kneel walk keeps the direction mix.
// The first index without a controller ends the loop; in a tree of 10 controllers that is 16,
// directly after layer 4.
void PlayerAnimationComponent::SetMoveIntensities(float* left, float* right, float* backLeft,
                                                  float* backRight, float* forward, float* backward)
{
    float* sources[] = {left, right, backLeft, backRight, forward, backward};
    for (int k : {4, 16, 17, 5, 6, 7, 12, 13, 14, 15})
    {
        if (static_cast<std::size_t>(k) >= controllers.size())
            return;
        for (int i = 0; i < 6; ++i)
            controllers[static_cast<std::size_t>(k)]->setWeight(i, sources[i]);
    }
}

// The roll has four sets and its own order, with forward and back in the third and fourth place,
// unlike the six-way movement layers.
void PlayerAnimationComponent::SetRollIntensities(float* left, float* right, float* forward, float* back)
{
    if (controllers.size() <= static_cast<std::size_t>(kRollLayer))
        return;
    float* sources[] = {left, right, forward, back};
    for (int i = 0; i < 4; ++i)
        controllers[kRollLayer]->setWeight(i, sources[i]);
}

void PlayerAnimationComponent::SetJumpShootRollTransitionDuration(int ms)
{
    if (controllers.size() <= static_cast<std::size_t>(kRollLayer))
        return;
    for (int i = 0; i < controllers[kRollLayer]->getChildCount(); ++i)
        controllers[kRollLayer]->setTransition(i, ms);
}

void PlayerAnimationComponent::SetFreeLookJumpIntensities(float* w0, float* w1, float* w2, float* w3,
                                                          float* w4)
{
    if (controllers.size() <= static_cast<std::size_t>(kFreeLookJumpLayer))
        return;
    float* sources[] = {w0, w1, w2, w3, w4};
    for (int i = 0; i < 5; ++i)
        controllers[kFreeLookJumpLayer]->setWeight(i, sources[i]);
}

void PlayerAnimationComponent::SetFreeLookJumpAnimations(const char* n0, const char* n1, const char* n2,
                                                         const char* n3, const char* n4)
{
    // All five sets have to exist: starting at 74, sets must hold at least 79. Otherwise no clip
    // is changed, rather than part of them.
    if (freeLookJumpFirstSet < 0 || static_cast<std::size_t>(freeLookJumpFirstSet + 5) > sets.size())
        return;
    const char* names[] = {n0, n1, n2, n3, n4};
    for (int i = 0; i < 5; ++i)
        sets[static_cast<std::size_t>(freeLookJumpFirstSet + i)]->setAnimation(names[i], false, 1.0f);
}

void PlayerAnimationComponent::CommonAnimStart(const char* name, bool loop, float speed, int blendMs)
{
    // The lookup comes before anything is touched, so an unknown name leaves the running clip and
    // its weights as they are.
    const int id = GetAnimnationIdFromName(name);
    if (id < 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "PlayerAnimationComponent: no clip \"%s\"; body clip kept",
                                  name ? name : "(null)");
        return;
    }
    PlayAnimation(id, blendMs, loop, speed);
}

// Two sets take turns so that the old clip can fade out while the new one fades in.
// activeCommonSet starts at 0, so the first call plays on commonSetB and the second on commonSetA.
// Reusing the same set would replace its clip in mid-blend.
void PlayerAnimationComponent::PlayAnimation(int clipId, int blendMs, bool loop, float speed)
{
    if (commonSetA == nullptr || commonSetB == nullptr)
        return;
    activeCommonSet = activeCommonSet == 0 ? 1 : 0;
    commonClipId = clipId;
    CustomSceneNodeAnimatorSet* player = activeCommonSet == 0 ? commonSetA : commonSetB;
    player->setAnimation(clipId, loop, speed);
    (activeCommonSet == 0 ? commonAFinished : commonBFinished) = false;
    // Stop first, start second: the other way round the new layer's weight would be reset to zero
    // as well.
    StateAnimStop(blendMs);
    StateAnimStart(animtree::LayerOfSet(*this, player), 1.0f, blendMs);
}

// Lowers one clip layer only, so stopping a finished clip does not disturb the other that may have
// replaced it.
void PlayerAnimationComponent::CustomAnimStop(int which, int blendMs)
{
    if (controllers.empty())
        return;
    const int layer = animtree::LayerOfSet(*this, which == 0 ? commonSetA : commonSetB);
    BlendController* root = controllers[static_cast<std::size_t>(rootControllerIndex)];
    root->setTransition(layer, blendMs);
    root->setWeight(layer, 0.0f);
}

bool PlayerAnimationComponent::CommonAnimFinished() const
{
    if (controllers.empty())
        return true;
    CustomSceneNodeAnimatorSet* player = activeCommonSet == 0 ? commonSetA : commonSetB;
    const bool finished = activeCommonSet == 0 ? commonAFinished : commonBFinished;
    const int layer = animtree::LayerOfSet(*this, player);
    // A looping clip never raises its flag, and one faded out by StateAnimStop may not get to its
    // end, so a weight under 0.1 also counts as finished.
    return finished || controllers[static_cast<std::size_t>(rootControllerIndex)]->getWeight(layer) < 0.1f;
}

int PlayerAnimationComponent::GetCommonAnimDuration() const
{
    CustomSceneNodeAnimatorSet* player = activeCommonSet == 0 ? commonSetA : commonSetB;
    return player != nullptr && player->getTimeline() ? player->getTimeline()->getCurrentClipLength() : 0;
}

void PlayerAnimationComponent::SetCommonAnimMotionParam(int bits)
{
    for (CustomSceneNodeAnimatorSet* player : {commonSetA, commonSetB})
        if (player != nullptr)
            player->setMotionParam(bits);
}

namespace
{

/// The controller of an additive or torso layer: the shooting, hurt and torso layers follow the
/// state root in that order.
BlendController* LayerController(const PlayerAnimationComponent& c, int offset)
{
    // With the root at index 22, offsets 1, 2 and 3 reach controllers 23, 24 and 25. A tree
    // without that layer gives null, which the callers test.
    const std::size_t k = static_cast<std::size_t>(c.rootControllerIndex + offset);
    return k < c.controllers.size() ? c.controllers[k] : nullptr;
}

} // namespace

void PlayerAnimationComponent::ShootAnimStart(const char* name, bool loop, float speed, float weight)
{
    BlendController* controller = LayerController(*this, 1);
    if (controller == nullptr || shootSet == nullptr)
        return;
    shootSet->setAnimation(name, loop, speed);
    // Input 1 carries the clip. It comes in without a blend, so the shot shows at once, while
    // ShootAnimStop fades it over 300.
    controller->setTransition(1, 0);
    controller->setWeight(1, weight);
}

void PlayerAnimationComponent::ShootAnimStop()
{
    if (BlendController* controller = LayerController(*this, 1))
    {
        controller->setTransition(1, 300);
        controller->setWeight(1, 0.0f);
    }
}

bool PlayerAnimationComponent::ShootAnimRunning() const
{
    const BlendController* controller = LayerController(*this, 1);
    return controller != nullptr && controller->getWeight(1) > 0.0f;
}

void PlayerAnimationComponent::SetShootAnimScale(float scale)
{
    if (shootSet != nullptr && shootSet->getTimeline())
        shootSet->getTimeline()->setScale(scale);
}

int PlayerAnimationComponent::GetShootingAnimDuration() const
{
    return shootSet != nullptr && shootSet->getTimeline() ? shootSet->getTimeline()->getCurrentClipLength()
                                                          : 0;
}

void PlayerAnimationComponent::HurtAnimStart(const char* name, bool loop, float speed, float weight)
{
    BlendController* controller = LayerController(*this, 2);
    if (controller == nullptr)
        return;
    if (CustomSceneNodeAnimatorSet* hurt = controller->getSetAnimator(1))
        hurt->setAnimation(name, loop, speed);
    controller->setTransition(1, 0);
    controller->setWeight(1, weight);
}

void PlayerAnimationComponent::HurtAnimStop()
{
    if (BlendController* controller = LayerController(*this, 2))
    {
        // Cut off with no fade, where ShootAnimStop takes 300.
        controller->setTransition(1, 0);
        controller->setWeight(1, 0.0f);
    }
}

bool PlayerAnimationComponent::HurtAnimRunning() const
{
    const BlendController* controller = LayerController(*this, 2);
    return controller != nullptr && controller->getWeight(1) > 0.0f;
}

void PlayerAnimationComponent::TorsoAnimStart(const char* name, bool loop, float speed, int blendMs)
{
    BlendController* controller = LayerController(*this, 3);
    if (controller == nullptr || torsoSet == nullptr)
        return;
    // A clip the set lacks would raise the layer over its last, already finished clip, whose end
    // never comes again: the torso would count as busy for good (no weapon change or shot ever
    // completes). The layer is left as it stands instead.
    if (torsoSet->getAnimationId(name) < 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "PlayerAnimationComponent: no torso clip \"%s\"; torso kept",
                                  name ? name : "(null)");
        return;
    }
    // Cleared here and not in updateAnimationTree, so the flag stays false for as many frames as
    // the clip lasts; TorsoAnimFinishedCallback sets it again.
    torsoAnimFinished = false;
    torsoSet->setAnimation(name, loop, speed);
    controller->setTransition(1, blendMs);
    controller->setWeight(1, 1.0f);
}

void PlayerAnimationComponent::TorsoAnimStop(int blendMs)
{
    if (BlendController* controller = LayerController(*this, 3))
    {
        controller->setTransition(1, blendMs);
        controller->setWeight(1, 0.0f);
    }
}

bool PlayerAnimationComponent::TorsoAnimRunning() const
{
    const BlendController* controller = LayerController(*this, 3);
    return controller != nullptr && controller->GetCurrentWeight(1) > 0.0f;
}

bool PlayerAnimationComponent::IsNotReloading() const
{
    const BlendController* controller = LayerController(*this, 3);
    // The tail of a fade counts as over: at a weight of 0.1 TorsoAnimRunning still says true while
    // this says true as well. A missing torso layer also means nothing is reloading.
    return controller == nullptr || controller->GetCurrentWeight(1) < 0.2f;
}

void PlayerAnimationComponent::SetReloadingAnimScale(float scale)
{
    if (torsoSet != nullptr && torsoSet->getTimeline())
        torsoSet->getTimeline()->setScale(scale);
}

float PlayerAnimationComponent::GetReloadingAnimDuration() const
{
    return torsoSet != nullptr && torsoSet->getTimeline()
               ? static_cast<float>(torsoSet->getTimeline()->getCurrentClipLength())
               : 0.0f;
}

void PlayerAnimationComponent::StateAnimFinishedCallback(vitrel::scene::ITimelineController* timeline,
                                                         void* component)
{
    // Only raises the flag, which the next updateAnimationTree clears; the layer keeps its weight,
    // unlike in the callbacks below.
    if (component != nullptr && !Loops(timeline))
        Self(component)->stateAnimFinished = true;
}

void PlayerAnimationComponent::ShootAnimFinishedCallback(vitrel::scene::ITimelineController* timeline,
                                                         void* component)
{
    if (component == nullptr || Loops(timeline))
        return;
    Self(component)->shootAnimFinished = true;
    Self(component)->ShootAnimStop();
}

void PlayerAnimationComponent::HurtAnimFinishedCallback(vitrel::scene::ITimelineController* timeline,
                                                        void* component)
{
    if (component == nullptr || Loops(timeline))
        return;
    Self(component)->hurtAnimFinished = true;
    Self(component)->HurtAnimStop();
}

void PlayerAnimationComponent::TorsoAnimFinishedCallback(vitrel::scene::ITimelineController* timeline,
                                                         void* component)
{
    if (component == nullptr || Loops(timeline))
        return;
    // The flag is up while the layer still fades for 200, so a caller can start the next torso
    // clip before the old one is gone.
    Self(component)->torsoAnimFinished = true;
    Self(component)->TorsoAnimStop(200);
}

void PlayerAnimationComponent::CustomAnim1FinishedCallback(vitrel::scene::ITimelineController* timeline,
                                                           void* component)
{
    if (component == nullptr || Loops(timeline))
        return;
    // The flag and the stop are tied to set A, not to activeCommonSet: if B has already taken
    // over, A's late end must leave B's flag and weight alone.
    Self(component)->commonAFinished = true;
    Self(component)->CustomAnimStop(0, 400);
}

void PlayerAnimationComponent::CustomAnim2FinishedCallback(vitrel::scene::ITimelineController* timeline,
                                                           void* component)
{
    if (component == nullptr || Loops(timeline))
        return;
    Self(component)->commonBFinished = true;
    Self(component)->CustomAnimStop(1, 400);
}
