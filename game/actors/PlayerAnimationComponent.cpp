/*
 * Poses a character's skeleton once per frame and reports what the pose produced. Update lets
 * every controller advance its weights, then walks the blender tree from the root controller and
 * keeps the heaviest sets in a few flat slots. One animator evaluates those slots onto the scene
 * node, and the advanced state is copied back to the tree's sets, which the next frame starts
 * from. Event names raised by clips are queued and sent out after the pose, followed by the summed
 * root motion and the head turn. Both Load overloads settle the template record first and then
 * build the tree.
 */
#include "game/actors/PlayerAnimationComponent.h"

#include "engine/collada/CTimelineController.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/STriggeredEvent.h"
#include "engine/core/matrix4.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationSounds.h"
#include "game/actors/BlendController.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/objects/CComponentPlayerAnimation.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "engine/core/vitrelMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using vitrel::ELL_WARNING;
using vitrel::core::CMatrix4;
using vitrel::os::Printer;

namespace
{

/// Global event: an object is about to be deleted by a zone unload (data: the object).
constexpr unsigned int kEventObjectDeleted = 36;
/// The local player component's type.
constexpr int kPlayerComponentType = 33;
/// Beyond this horizontal distance from the head the local player's root is pulled along.
constexpr float kRootSlack = 10.0f;
constexpr float kHeadRequestLimit = 46.0f;
constexpr float kHeadTargetLimit = 50.0f;
/// Beyond this angle from the facing a head target is behind and keeps the previous turn.
constexpr float kHeadBehindAngle = 120.0f;
constexpr float kHeadFollowSpeed = 0.23f;
constexpr double kRadToDeg = 57.29577951308232;

/// acos in degrees of a cosine that rounding may have pushed past ±1.
float acosDegrees(float cosine)
{
    const double c = std::max(-1.0, std::min(1.0, static_cast<double>(cosine)));
    return static_cast<float>(std::acos(c) * kRadToDeg);
}

} // namespace

PlayerAnimationComponent::PlayerAnimationComponent(CGameObject* owner)
    : IComponent(owner), flatSources(kFlatSlots, nullptr)
{
}

PlayerAnimationComponent::~PlayerAnimationComponent()
{
    if (listening && GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(kEventObjectDeleted, this);
    releaseTree();
    if (ownsTemplate)
        delete animTemplate;
}

void PlayerAnimationComponent::releaseTree()
{
    // The node lets go of the root animator before the references below are dropped, while the
    // pointer is still good. rootAnimator gets no drop of its own here.
    if (sceneNode && rootAnimator)
        sceneNode->removeAnimator(rootAnimator);
    for (CustomSceneNodeAnimatorSet* set : sets)
        if (set)
            set->drop();
    sets.clear();
    for (CustomSceneNodeAnimatorBlender* blender : blenders)
        if (blender)
            blender->drop();
    blenders.clear();
    for (CustomSceneNodeAnimatorMixer* mixer : mixers)
        if (mixer)
            mixer->drop();
    mixers.clear();
    for (BlendController* controller : controllers)
        delete controller;
    controllers.clear();
    if (flatBlender)
        flatBlender->drop();
    flatBlender = nullptr;
    for (CustomSceneNodeAnimatorSet* set : flatSets)
        if (set)
            set->drop();
    flatSets.clear();
    // Filled rather than cleared: the slot count set by the constructor has to survive a rebuild,
    // since addToFlatTree refuses a slot beyond flatSources.size().
    std::fill(flatSources.begin(), flatSources.end(), nullptr);
    rootAnimator = nullptr;
    torsoSet = nullptr;
    shootSet = nullptr;
    commonSetA = nullptr;
    commonSetB = nullptr;
    pendingEvents.clear();
    animationSet.reset();
}

void PlayerAnimationComponent::Load(CMemoryStream* stream)
{
    if (stream)
    {
        CComponentPlayerAnimation* record = new CComponentPlayerAnimation();
        // A refused record leaves animTemplate as it was, so an earlier template stays in use and
        // GetTemplate is asked only when there is none.
        if (record->Load(stream))
        {
            if (ownsTemplate)
                delete animTemplate;
            animTemplate = record;
            ownsTemplate = true;
        }
        else
        {
            Printer::log("Player animation: its record is refused, the shared template is used", ELL_WARNING);
            delete record;
        }
    }
    if (!animTemplate)
        animTemplate = dynamic_cast<CComponentPlayerAnimation*>(GetTemplate());
    ConstructAnimators();
}

void PlayerAnimationComponent::Load(const CComponentPlayerAnimation& record)
{
    if (ownsTemplate)
        delete animTemplate;
    animTemplate = new CComponentPlayerAnimation(record);
    ownsTemplate = true;
    ConstructAnimators();
}

// Both sceneNode and animationSet must be in place when this is called, because the track is
// searched only here. With no matching channel the track stays at -1 even though the node was
// found.
void PlayerAnimationComponent::SetMotionNode(const char* name)
{
    motionNode = sceneNode && name ? sceneNode->getSceneNodeFromUID(name) : nullptr;
    motionNodeTrack = -1;
    if (!motionNode || !animationSet)
        return;
    const char* id = motionNode->getUID();
    for (int i = 0; i < animationSet->getAnimatedTrackCount(); ++i)
    {
        const vitrel::collada::SChannel* channel = animationSet->getAnimationTrack(i);
        if (channel && channel->ChannelType == 1 &&
            std::strcmp(vitrel::res::text(channel->TargetId), id) == 0)
        {
            motionNodeTrack = i;
            return;
        }
    }
}

void PlayerAnimationComponent::SetRotationNode(const char* name)
{
    rotationNode = sceneNode && name ? sceneNode->getSceneNodeFromUID(name) : nullptr;
    rotationNodeTrack = -1;
    if (!rotationNode || !animationSet)
        return;
    const char* id = rotationNode->getUID();
    for (int i = 0; i < animationSet->getAnimatedTrackCount(); ++i)
    {
        const vitrel::collada::SChannel* channel = animationSet->getAnimationTrack(i);
        if (channel && channel->ChannelType == 5 &&
            std::strcmp(vitrel::res::text(channel->TargetId), id) == 0)
        {
            rotationNodeTrack = i;
            return;
        }
    }
}

int PlayerAnimationComponent::GetAnimnationIdFromName(const char* name) const
{
    return commonSetA ? commonSetA->getAnimationId(name) : -1;
}

void PlayerAnimationComponent::RotateHead(float yaw, float speed)
{
    if (headTarget)
        return;
    headYawTarget = std::max(-kHeadRequestLimit, std::min(kHeadRequestLimit, yaw));
    headYawSpeed = speed;
}

void PlayerAnimationComponent::SetHeadRotationTarget(CGameObject* target)
{
    headTarget = target;
    if (!target)
        headYawTarget = 0.0f;
    // The target may be freed by a zone unload: listen for its deletion while following one.
    if (target && !listening && GlobalEventManager::Singleton)
    {
        GlobalEventManager::Singleton->attach(kEventObjectDeleted, this);
        listening = true;
    }
}

void PlayerAnimationComponent::onEvent(const IEvent* event, const EventManager*)
{
    if (!event || event->m_id != kEventObjectDeleted)
        return;
    const EvGenericParam* deleted = static_cast<const EvGenericParam*>(event);
    if (headTarget && deleted->m_param == headTarget)
        SetHeadRotationTarget(nullptr);
}

void PlayerAnimationComponent::AnimationEventCallback(const vitrel::collada::STriggeredEvent& event,
                                                      void* component)
{
    PlayerAnimationComponent* self = static_cast<PlayerAnimationComponent*>(component);
    // Only the name is copied and queued, so listeners hear of it from Update, once the tree has
    // been evaluated.
    if (self && event.Name)
        self->pendingEvents.emplace_back(event.Name);
}

void PlayerAnimationComponent::HandleEvents(const char* name)
{
    if (!name)
        return;
    // Listeners get the address of this local pointer, valid only during SendEvent; one that needs
    // the name later has to copy the text.
    const char* eventName = name;
    eventListeners.SendEvent(kEventAnimation, &eventName);
    PlayAnimationEventSound(name, m_owner ? m_owner->GetPosition() : vector3df());
}

// Keeps the heaviest sets seen so far. With slot weights 0.5, 0.3, 0.2, 0.1 and 0.05, a set
// offered at 0.15 replaces the one at 0.05. Equal weights leave the earlier set in place, and if
// every slot holds 1.0 the search stays on slot 0 and the comparison below refuses another 1.0.
void PlayerAnimationComponent::addToFlatTree(CustomSceneNodeAnimatorSet* set, float w)
{
    if (!flatBlender)
        return;
    int slot = 0;
    float lightest = 1.0f;
    for (int i = 0; i < kFlatSlots; ++i)
        if (flatBlender->getWeight(i) < lightest)
        {
            lightest = flatBlender->getWeight(i);
            slot = i;
        }
    if (static_cast<std::size_t>(slot) >= flatSets.size() ||
        static_cast<std::size_t>(slot) >= flatSources.size())
        return;
    CustomSceneNodeAnimatorSet* flat = flatSets[static_cast<std::size_t>(slot)];
    if (w <= flatBlender->getWeight(slot) || !flat)
        return;
    flat->duplicate(set);
    flatBlender->setWeight(slot, w);
    flatSources[static_cast<std::size_t>(slot)] = set;
}

// Weights multiply down the tree: a set at 0.4 under a blender at 0.5 is offered at 0.2. Inputs at
// zero are cut off with everything below them, so they take no slot.
void PlayerAnimationComponent::updateFlatTree(vitrel::collada::ISceneNodeAnimator* animator, float w)
{
    if (!animator)
        return;
    const int type = static_cast<int>(animator->getType());
    if (type == CustomSceneNodeAnimatorSet::kType)
        addToFlatTree(static_cast<CustomSceneNodeAnimatorSet*>(animator), w);
    else if (type == CustomSceneNodeAnimatorBlender::kType)
    {
        CustomSceneNodeAnimatorBlender* blender = static_cast<CustomSceneNodeAnimatorBlender*>(animator);
        for (int i = 0; i < blender->getInputCount(); ++i)
        {
            const float weight = blender->getWeight(i);
            if (weight > 0.0f)
                updateFlatTree(blender->getInput(i), w * weight);
        }
    }
}

void PlayerAnimationComponent::updateAnimationTree(int dt)
{
    BlendController* root =
        rootControllerIndex >= 0 && static_cast<std::size_t>(rootControllerIndex) < controllers.size()
            ? controllers[static_cast<std::size_t>(rootControllerIndex)]
            : nullptr;
    // Runs before animTime is advanced, so synchronisation sees the previous frame's clock.
    if (root)
        root->updateSync(animTime);
    for (BlendController* controller : controllers)
        controller->update(dt);
    // Cleared before evaluation: a flag raised by a finish callback can be read until the next
    // tree update and is gone after it. torsoAnimFinished is left out because it has to hold until
    // the next torso clip starts.
    stateAnimFinished = false;
    shootAnimFinished = false;
    hurtAnimFinished = false;
    animTime += dt;
    // An empty slot is one with weight zero; without this reset last frame's weights would shut
    // out lighter sets.
    for (int i = 0; i < kFlatSlots; ++i)
        if (flatBlender)
            flatBlender->setWeight(i, 0.0f);
    std::fill(flatSources.begin(), flatSources.end(), nullptr);
    if (root)
        updateFlatTree(root->getRootAnimator(), 1.0f);
    if (rootAnimator)
        rootAnimator->animateNode(sceneNode, static_cast<unsigned int>(animTime));
    frameMotion = vector3df();
    for (int i = 0; i < kFlatSlots; ++i)
    {
        const std::size_t s = static_cast<std::size_t>(i);
        if (s >= flatSources.size() || s >= flatSets.size())
            break;
        CustomSceneNodeAnimatorSet* source = flatSources[s];
        const float weight = flatBlender ? flatBlender->getWeight(i) : 0.0f;
        if (weight <= 0.0f || !source || !flatSets[s])
            continue;
        // The slot was what got evaluated, so its state goes back to the set it came from;
        // otherwise the next flattening would copy the old state in again. Offsets add up by
        // weight: 4 units at 0.75 and 8 at 0.25 give 5.
        source->duplicate(flatSets[s]);
        frameMotion += source->getMotionNodeOffset() * weight;
    }
    if (root)
        root->checkEvents();
}

void PlayerAnimationComponent::Update(int dt)
{
    // correctRoot and turnHead adjust bones that the tree update has just posed, so both have to
    // run after it.
    updateAnimationTree(dt);
    correctRoot();
    // Handlers may collect further events; those wait for the next frame.
    std::vector<std::string> events;
    events.swap(pendingEvents);
    for (const std::string& name : events)
        HandleEvents(name.c_str());
    motionListeners.SendEvent(kEventMotion, &frameMotion);
    turnHead(dt);
}

void PlayerAnimationComponent::correctRoot()
{
    if (!m_owner || !motionNode || !headNode || !m_owner->GetComponent(kPlayerComponentType))
        return;
    motionNode->updateAbsolutePosition();
    headNode->updateAbsolutePosition();
    const vector3df root = motionNode->getAbsolutePosition();
    const vector3df head = headNode->getAbsolutePosition();
    const float hx = root.X - head.X;
    const float hy = root.Y - head.Y;
    const float d = std::sqrt(hx * hx + hy * hy);
    if (d <= kRootSlack)
        return;
    // The offset is in world space while the node's position is relative to its parent, so it is
    // turned by the owner's heading with the sign reversed. Only the part beyond the slack counts:
    // at d = 16 the scale is 6/16 = 0.375, which leaves 6 units. Height is untouched.
    const float a = -m_owner->GetRotation().Z * vitrel::core::DEGTORAD;
    const float scale = (d - kRootSlack) / d;
    const float mx = (hx * std::cos(a) - hy * std::sin(a)) * scale;
    const float my = (hx * std::sin(a) + hy * std::cos(a)) * scale;
    vector3df position = motionNode->getPosition();
    position.X += mx;
    position.Y += my;
    motionNode->setPosition(position);
}

void PlayerAnimationComponent::turnHead(int dt)
{
    if (!headNode)
        return;
    if (headTarget && m_owner)
    {
        headNode->updateAbsolutePosition();
        const vector3df head = headNode->getAbsolutePosition();
        vector3df d = headTarget->GetPosition() - head;
        d.Z = 0.0f;
        const float length = std::sqrt(d.X * d.X + d.Y * d.Y);
        if (length > 0.0f)
            d = d * (1.0f / length);
        // acos yields 0 to 180 without a sign; the angle to the side vector supplies it. A target
        // 30 degrees off towards the side gives -30, one 100 degrees off on the other side gives
        // 100 and is cut to 50 below, and one at 130 leaves headYawTarget alone.
        const float a = acosDegrees(m_owner->GetFront().dotProduct(d));
        if (a < kHeadBehindAngle)
            headYawTarget = acosDegrees(m_owner->GetSide().dotProduct(d)) <= 90.0f ? -a : a;
        // Replaces any speed left by RotateHead and outlasts the target, so the head also
        // recentres at this rate once the target is cleared.
        headYawSpeed = kHeadFollowSpeed;
        headYawTarget = std::max(-kHeadTargetLimit, std::min(kHeadTargetLimit, headYawTarget));
    }
    // From 10 towards 50 with dt 33 the step is 7.59, giving 17.59; min and max stop the head
    // exactly on the target.
    const float step = headYawSpeed * static_cast<float>(dt);
    if (headYaw < headYawTarget)
        headYaw = std::min(headYaw + step, headYawTarget);
    else if (headYaw > headYawTarget)
        headYaw = std::max(headYaw - step, headYawTarget);
    CMatrix4<float> m = headNode->getRelativeTransformation();
    vector3df angles = m.getRotationDegrees();
    angles.X += headYaw;
    const vector3df translation = m.getTranslation();
    m.setRotationRadians(angles * vitrel::core::DEGTORAD);
    m.setTranslation(translation);
    headNode->setRelativeTransformation(m);
}
