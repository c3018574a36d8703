/*
 * Keeps two weights for each blend input: the target, stored here or read through a source
 * pointer, and the current one, stored in the blender. update moves current toward target,
 * updateSync aligns clips that are about to gain weight, and checkEvents reports phase events to
 * the owner. Speed, sync and events pass down the tree through the controllers linked to blend
 * inputs, while a group search first climbs to the top by parent. Within a frame updateSync has to
 * come before update, because it knows a starting input by a current weight still at 0.
 */
#include "game/actors/BlendController.h"

#include "engine/collada/CTimelineController.h"
#include "engine/io/CMemoryStream.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/actors/PlayerAnimationComponent.h"

#include <algorithm>

namespace
{

/// The controller of a blend input, or null.
BlendController* controllerOf(CustomSceneNodeAnimatorBlender* blender)
{
    return blender ? blender->getController() : nullptr;
}

/// The first set of `controller`'s subtree with a weight > 0 that sits under a controller of
/// sync group `group`.
CustomSceneNodeAnimatorSet* searchActive(BlendController* controller, int group)
{
    // Goes depth first in input order. A branch without current weight is skipped whole, so a clip
    // that has yet to fade in cannot serve as reference. A blend input is searched whatever this
    // controller's own group is.
    for (int i = 0; i < controller->getChildCount(); ++i)
    {
        if (controller->GetCurrentWeight(i) <= 0.0f)
            continue;
        if (CustomSceneNodeAnimatorSet* set = controller->getSetAnimator(i))
        {
            if (controller->getSyncGroup() == group)
                return set;
        }
        else if (BlendController* child = controllerOf(controller->getBlendAnimator(i)))
        {
            if (CustomSceneNodeAnimatorSet* found = searchActive(child, group))
                return found;
        }
    }
    return nullptr;
}

} // namespace

void BlendController::init(CustomSceneNodeAnimatorBlender* b, IComponent* o)
{
    blender = b;
    owner = o;
    // The number of inputs is read here once; inputs added to the blender later are outside the
    // valid range.
    childCount = b ? b->getInputCount() : 0;
    const std::size_t n = static_cast<std::size_t>(childCount);
    weightSources.assign(n, nullptr);
    targetWeights.assign(n, 1.0f);
    transitionRates.assign(n, -1.0f);
    if (b)
        b->setController(this);
}

void BlendController::setWeight(int i, float w)
{
    if (!valid(i))
        return;
    targetWeights[static_cast<std::size_t>(i)] = w;
    // A source left in place would go on overriding the target just stored.
    weightSources[static_cast<std::size_t>(i)] = nullptr;
}

void BlendController::setWeight(int i, float* source)
{
    // The stored target stays underneath and counts again once the source is null. The pointer is
    // read at each query and update, so it must stay valid while it is set.
    if (valid(i))
        weightSources[static_cast<std::size_t>(i)] = source;
}

float BlendController::getWeight(int i) const
{
    if (!valid(i))
        return 0.0f;
    const float* source = weightSources[static_cast<std::size_t>(i)];
    return source ? *source : targetWeights[static_cast<std::size_t>(i)];
}

float BlendController::GetCurrentWeight(int i) const
{
    return blender && valid(i) ? blender->getWeight(i) : 0.0f;
}

float BlendController::getTargetWeight(int i) const
{
    return valid(i) ? targetWeights[static_cast<std::size_t>(i)] : 0.0f;
}

float BlendController::getTransitionRate(int i) const
{
    return valid(i) ? transitionRates[static_cast<std::size_t>(i)] : -1.0f;
}

void BlendController::setTransition(int i, int ms)
{
    // 200 ms gives 0.005 per ms, so a step of 16 ms moves a weight by 0.08. The −1 for 0 ms avoids
    // the division and tells update to jump.
    if (valid(i))
        transitionRates[static_cast<std::size_t>(i)] = ms == 0 ? -1.0f : 1.0f / static_cast<float>(ms);
}

CustomSceneNodeAnimatorSet* BlendController::getSetAnimator(int i) const
{
    if (!blender)
        return nullptr;
    vitrel::collada::ISceneNodeAnimator* input = blender->getInput(i);
    if (!input || input->getType() != CustomSceneNodeAnimatorSet::kType)
        return nullptr;
    return static_cast<CustomSceneNodeAnimatorSet*>(input);
}

CustomSceneNodeAnimatorBlender* BlendController::getBlendAnimator(int i) const
{
    if (!blender)
        return nullptr;
    vitrel::collada::ISceneNodeAnimator* input = blender->getInput(i);
    if (!input || input->getType() != CustomSceneNodeAnimatorBlender::kType)
        return nullptr;
    return static_cast<CustomSceneNodeAnimatorBlender*>(input);
}

void BlendController::update(int dt)
{
    if (!blender)
        return;
    for (int i = 0; i < childCount; ++i)
    {
        const std::size_t s = static_cast<std::size_t>(i);
        const float* source = weightSources[s];
        const float target = source ? *source : targetWeights[s];
        const float rate = transitionRates[s];
        float current = blender->getWeight(i);
        if (rate < 0.0f)
            current = target;
        else
        {
            // The min and max below stop at the target: at 0.005 per ms and dt 40 the step is 0.2,
            // and a weight of 0.9 going to 1 ends at 1, not 1.1.
            const float step = rate * static_cast<float>(dt);
            if (current < target)
                current = std::min(current + step, target);
            else if (current > target)
                current = std::max(current - step, target);
        }
        blender->setWeight(i, current);
    }
}

void BlendController::setSpeed(float speed)
{
    // Inputs without weight get the speed too, so a clip that fades in later already runs at it.
    for (int i = 0; i < childCount; ++i)
    {
        if (CustomSceneNodeAnimatorSet* set = getSetAnimator(i))
        {
            if (vitrel::collada::CTimelineController* timeline = set->getTimeline())
                timeline->setScale(speed);
        }
        else if (BlendController* child = controllerOf(getBlendAnimator(i)))
            child->setSpeed(speed);
    }
}

BlendController* BlendController::top()
{
    BlendController* c = this;
    // A parent chain is a tree built once; the bound keeps a mistaken cycle from hanging.
    for (int depth = 0; c->parent && depth < 64; ++depth)
        c = c->parent;
    return c;
}

CustomSceneNodeAnimatorSet* BlendController::findActiveAnimation(int group)
{
    if (group < 0)
        group = syncGroup;
    // Still negative means that neither the caller nor this controller names a group. Searching on
    // with −1 would match any controller that has no group.
    if (group < 0)
        return nullptr;
    return searchActive(top(), group);
}

void BlendController::syncWith(CustomSceneNodeAnimatorSet* set, int time)
{
    // Events between the old phase and the new one are skipped by the jump and must not fire. The
    // −1 lies below phase 0, so after a restart an event at 0 still passes the strict lower bound.
    lastPhase = set ? set->getPhase() : -1.0f;
    for (int i = 0; i < childCount; ++i)
    {
        // Either weight is enough, so inputs fading out are aligned as well as those fading in.
        if (getWeight(i) <= 0.0f && GetCurrentWeight(i) <= 0.0f)
            continue;
        if (CustomSceneNodeAnimatorSet* input = getSetAnimator(i))
            input->syncTo(set, time);
        else if (BlendController* child = controllerOf(getBlendAnimator(i)))
            child->syncWith(set, time);
    }
}

void BlendController::updateSync(int time)
{
    // One syncWith call aligns all weighted inputs of this controller, so a second starting set
    // needs no further call.
    bool setsSynced = false;
    for (int i = 0; i < childCount; ++i)
    {
        if (GetCurrentWeight(i) > 0.0f || getWeight(i) <= 0.0f)
            continue;
        // The child's own group is used, but the search starts at the top, so the reference clip
        // may play in another layer.
        if (BlendController* child = controllerOf(getBlendAnimator(i)))
            child->syncWith(child->findActiveAnimation(-1), time);
        else if (getSetAnimator(i) && !setsSynced)
        {
            syncWith(findActiveAnimation(-1), time);
            setsSynced = true;
        }
    }
    // A second pass goes into blend inputs that are wanted, including those already playing, since
    // a clip may be starting deeper down.
    for (int i = 0; i < childCount; ++i)
        if (getWeight(i) > 0.0f)
            if (BlendController* child = controllerOf(getBlendAnimator(i)))
                child->updateSync(time);
}

void BlendController::addEvent(const char* name, float time)
{
    Event e;
    e.name = name ? name : "";
    e.time = time;
    // After equal times, so events of one phase keep their order of addition.
    const auto at = std::upper_bound(events.begin(), events.end(), time,
                                     [](float t, const Event& other) { return t < other.time; });
    events.insert(at, std::move(e));
}

void BlendController::checkEvents()
{
    for (int i = 0; i < childCount; ++i)
        if (GetCurrentWeight(i) > 0.0f)
            if (BlendController* child = controllerOf(getBlendAnimator(i)))
                child->checkEvents();
    CustomSceneNodeAnimatorSet* driving = nullptr;
    // The first set input with current weight drives this controller's events; later ones are not
    // asked.
    for (int i = 0; i < childCount && !driving; ++i)
        if (GetCurrentWeight(i) > 0.0f)
            driving = getSetAnimator(i);
    if (events.empty() || !driving)
        return;
    const float phase = driving->getPhase();
    const vitrel::collada::CTimelineController* timeline = driving->getTimeline();
    const int wraps = timeline ? timeline->getLoopCount() : 0;
    if (wraps == 0)
        sendEvenents(lastPhase, phase);
    else if (wraps == 1)
    {
        // The clip wrapped once, so the path is split at its end. From 0.8 to 0.1, this call fires
        // an event at 0.9 and the next one an event at 0.
        sendEvenents(lastPhase, 1.0f);
        // Starts just below 0 because the lower bound is strict; from 0 itself an event at phase 0
        // would be lost.
        sendEvenents(-0.001f, phase);
    }
    lastPhase = phase;
}

// The range is open below and closed above, so ranges that share an end fire an event there once:
// one at 0.5 fires in 0.3 to 0.5 and not again in 0.5 to 0.7.
void BlendController::sendEvenents(float from, float to)
{
    // Most frames cross no event: the receiver is looked up and the list copied only when one fires.
    const bool fires = std::any_of(events.begin(), events.end(),
                                   [&](const Event& e) { return from < e.time && e.time <= to; });
    if (!fires)
        return;
    PlayerAnimationComponent* receiver = dynamic_cast<PlayerAnimationComponent*>(owner);
    if (!receiver)
        return;
    // Copied: a handler may add events to this controller.
    const std::vector<Event> list = events;
    for (const Event& e : list)
        if (from < e.time && e.time <= to)
            receiver->HandleEvents(e.name.c_str());
}

void BlendController::SerializeWeights(CMemoryStream* stream) const
{
    if (!stream)
        return;
    for (int i = 0; i < childCount; ++i)
    {
        stream->WriteFloat(GetCurrentWeight(i));
        // The stored target is written even when a source overrides it, so the value of the source
        // does not reach the stream.
        stream->WriteFloat(targetWeights[static_cast<std::size_t>(i)]);
    }
}

bool BlendController::DeserializeWeights(CMemoryStream* stream)
{
    if (!stream)
        return false;
    // The stream holds no count, so the reader needs the same number of inputs as the writer. On
    // an early end the inputs already read keep their new weights.
    for (int i = 0; i < childCount; ++i)
    {
        float current = 0.0f;
        float target = 0.0f;
        if (!stream->Read(current) || !stream->Read(target))
            return false;
        if (blender)
            blender->setWeight(i, current);
        targetWeights[static_cast<std::size_t>(i)] = target;
    }
    return true;
}
