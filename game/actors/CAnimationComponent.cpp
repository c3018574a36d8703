/*
 * Plays clips of one animation library on an object's scene node, through one to four controllers
 * joined by cross-fade blenders, a two-slot mixer or both. Load gets the record and builds the
 * graph, Init starts the default clip, and Update advances it. Time is kept here and not in the
 * timelines: each step computes a controller's position, pins its timeline to that point, reports
 * the events passed, and then lets the root animator pose the node. Finish notices, collision and
 * the turn of the head come after the pose. The record's blending and mixing flags decide which
 * controller and blender index does what.
 */
#include "game/actors/CAnimationComponent.h"

#include "engine/collada/CAnimationSet.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CTimelineController.h"
#include "engine/collada/IEventsManager.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/STriggeredEvent.h"
#include "engine/core/matrix4.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationSounds.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/level/CCollisionComponent.h"
#include "game/objects/CComponentAnimated.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <memory>

using vitrel::collada::CTimelineController;
using vitrel::core::vector3d;

namespace
{

/// Global event raised for an object a zone is about to delete.
constexpr unsigned int kEventObjectDeleted = 36;
/// Placed objects of this record type start disabled.
constexpr short kDisabledAtStartType = 20002;

/// The position on the library timeline of a clip `time` ms into its play.
int TimelinePosition(const CAnimationComponent::AnimController& c)
{
    // For a clip from 1000 to 1500, time 100 is position 1100 forward and 1400 backward. Time thus
    // grows in both directions, and the sign of the speed matters just here and for the events.
    return c.speed >= 0.0f ? c.start + c.time : c.end - c.time;
}

} // namespace

CAnimationComponent::CAnimationComponent(CGameObject* owner) : IComponent(owner) {}

CAnimationComponent::~CAnimationComponent()
{
    // Detaches first, so the event manager keeps no pointer to a destroyed component.
    Listen(false);
    ReleaseAnimators();
    // A record read from a stream belongs to this component; one taken from GetTemplate does not
    // and is left alone.
    if (ownsTemplate)
        delete animTemplate;
}

void CAnimationComponent::Listen(bool on)
{
    // The flag pairs each attach with one detach, however often the same state is asked for.
    if (on == listening || GlobalEventManager::Singleton == nullptr)
        return;
    if (on)
        GlobalEventManager::Singleton->attach(kEventObjectDeleted, this);
    else
        GlobalEventManager::Singleton->detach(kEventObjectDeleted, this);
    listening = on;
}

void CAnimationComponent::ReleaseAnimators()
{
    if (mixer)
        mixer->drop();
    mixer = nullptr;
    for (CustomSceneNodeAnimatorBlender*& blender : blenders)
    {
        if (blender)
            blender->drop();
        blender = nullptr;
    }
    for (AnimController& c : controllers)
    {
        if (c.animatorSet)
            c.animatorSet->drop();
        if (c.timeline)
            c.timeline->drop();
        if (c.eventSource)
            c.eventSource->drop();
        // Clears the dropped pointers together with the clip state, so a later release or rebuild
        // does not meet them again.
        c = AnimController();
    }
    // These point at sets, blenders or the mixer dropped above and hold no reference of their own,
    // so they are just cleared.
    slotRoots[0] = slotRoots[1] = nullptr;
    rootAnimator = nullptr;
    animationSet.reset();
    controllerCount = 0;
    blenderCount = 0;
}

void CAnimationComponent::Load(CMemoryStream* stream)
{
    if (ownsTemplate)
        delete animTemplate;
    animTemplate = nullptr;
    ownsTemplate = false;
    if (stream != nullptr)
    {
        std::unique_ptr<CComponentAnimated> record(new CComponentAnimated());
        // If reading fails, the unique_ptr frees the record and animTemplate stays null.
        if (record->Load(stream))
        {
            animTemplate = record.release();
            ownsTemplate = true;
        }
        else
            vitrel::os::Printer::log(
                "CAnimationComponent: its record does not read; the object is not animated",
                vitrel::ELL_ERROR);
    }
    else
        animTemplate = dynamic_cast<CComponentAnimated*>(GetTemplate());
    // Runs after a failed read too: the old graph is then released and no new one is built.
    ConstructAnimators();
}

void CAnimationComponent::ConstructAnimators()
{
    ReleaseAnimators();
    clips.clear();
    headNode = nullptr;
    sceneNode = m_owner ? m_owner->GetSceneNode() : nullptr;
    if (sceneNode == nullptr)
        return;
    // Comes before the test of the record, so a node without an animation file also loses the
    // animators it had.
    sceneNode->removeAnimators();
    if (animTemplate == nullptr || animTemplate->animationFile.empty())
        return;

    vitrel::collada::CColladaDatabase database(animTemplate->animationFile.c_str(),
                                               &vitrel::collada::CColladaDatabase::DefaultFactory);
    if (database.getRoot() == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CAnimationComponent: animation library \"%s\" does not load",
                                  animTemplate->animationFile.c_str());
        return;
    }
    if (vitrel::collada::SLibraryAnimationClips* list = database.getAnimationClipLibrary())
    {
        for (std::uint32_t i = 0; i < list->Count; ++i)
        {
            const vitrel::collada::SAnimationClip* clip = database.getAnimationClip(static_cast<int>(i));
            // Stops instead of skipping, because a clip's index in this list is also the id given
            // to the timeline; leaving one out would shift all later ids.
            if (clip == nullptr)
                break;
            clips.push_back(SClip{vitrel::res::text(clip->Id), clip->Start, clip->End});
        }
    }

    // The flags give 1 controller and no blender for neither, 2 and 1 for blending alone, 2 and 1
    // for mixing alone, and 4 and 3 for both.
    controllerCount = 1;
    blenderCount = 0;
    if (animTemplate->blending)
    {
        controllerCount = 2;
        blenderCount = 1;
    }
    if (animTemplate->mixing)
    {
        controllerCount *= 2;
        blenderCount = 2 * blenderCount + 1;
    }

    animationSet.reset(new vitrel::collada::CAnimationSet(), false);
    animationSet->addAnimationLibrary(database);
    animationSet->compile();

    for (int i = 0; i < controllerCount; ++i)
    {
        AnimController& c = controllers[i];
        c.timeline = new CTimelineController();
        c.animatorSet = new CustomSceneNodeAnimatorSet(animationSet);
        if (!animTemplate->interpolateKeys)
            c.animatorSet->setInterpolationMode(vitrel::collada::ISceneNodeAnimator::EIM_STEP);
        c.animatorSet->setClipEventCallback(&CAnimationComponent::AnimationEventCallback, this);
        c.animatorSet->setTimelineCtrl(c.timeline);
        // Events fire only through the component's own time stepping: the component takes the
        // set's trigger over and the set keeps none.
        c.eventSource = c.animatorSet->getEventsManager();
        if (c.eventSource)
        {
            // Grabbed before the set lets go of it, so the trigger cannot be freed in between.
            // ReleaseAnimators drops this reference.
            c.eventSource->grab();
            c.animatorSet->setEventsManager(nullptr);
        }
    }
    for (int b = 0; b < blenderCount; ++b)
        blenders[b] = new CustomSceneNodeAnimatorBlender();

    if (!animTemplate->mixing)
    {
        if (animTemplate->blending)
        {
            blenders[0]->addAnimator(controllers[0].animatorSet);
            blenders[0]->addAnimator(controllers[1].animatorSet);
            blenders[0]->compile();
            SetBlendWeights(0, 1.0f, 0.0f);
            rootAnimator = blenders[0];
        }
        else
            rootAnimator = controllers[0].animatorSet;
    }
    else
    {
        if (animTemplate->blending)
        {
            // Slot s joins controllers 2s and 2s + 1 under blender 1 + s, so slot 1 uses
            // controllers 2 and 3 and blender 2. The even controller is the slot's main one, whose
            // end Update reports.
            for (int slot = 0; slot < 2; ++slot)
            {
                CustomSceneNodeAnimatorBlender* blender = blenders[1 + slot];
                blender->addAnimator(controllers[2 * slot].animatorSet);
                blender->addAnimator(controllers[2 * slot + 1].animatorSet);
                blender->compile();
                SetBlendWeights(1 + slot, 1.0f, 0.0f);
                slotRoots[slot] = blender;
            }
        }
        else
        {
            slotRoots[0] = controllers[0].animatorSet;
            slotRoots[1] = controllers[1].animatorSet;
        }
        mixer = new CustomSceneNodeAnimatorMixer();
        mixer->addAnimator(slotRoots[0]);
        mixer->addAnimator(slotRoots[1]);
        mixer->compile();
        // Slot 0 starts at full weight and slot 1 silent.
        mixer->getWeights()[0] = 1.0f;
        mixer->getWeights()[1] = 0.0f;
        rootAnimator = mixer;
    }
    // Bound last, when each input of the chosen root is in place.
    rootAnimator->onBind(sceneNode);

    headNode = sceneNode->getSceneNodeFromUID("Bip01_Head-node");
    // A second bone name is tried for the other skeleton naming. With neither present headNode
    // stays null and the head is not turned.
    if (headNode == nullptr)
        headNode = sceneNode->getSceneNodeFromUID("Bip001_Head-node");
}

void CAnimationComponent::SetBlendWeights(int b, float w0, float w1)
{
    // An index outside the built blenders is ignored, as is a blender with fewer than two weights.
    CustomSceneNodeAnimatorBlender* blender = b >= 0 && b < blenderCount ? blenders[b] : nullptr;
    if (blender == nullptr || blender->getWeights().size() < 2)
        return;
    blender->getWeights()[0] = w0;
    blender->getWeights()[1] = w1;
}

int CAnimationComponent::AddClip(const std::string& name, int lengthMs)
{
    // Clips can be added by hand just while there is no library, since ids must match the
    // library's own clips.
    if (animationSet)
    {
        vitrel::os::Printer::log("CAnimationComponent: clips come from the animation library here",
                                 vitrel::ELL_ERROR);
        return -1;
    }
    // Clips are laid end to end: lengths 400 and 300 give 0 to 400 and 400 to 700. A negative
    // length counts as 0.
    const int start = clips.empty() ? 0 : clips.back().end;
    clips.push_back(SClip{name, start, start + std::max(lengthMs, 0)});
    // One controller is enough to run time, loops and finish notices; the update skips the
    // timeline, trigger and root animator when they are null.
    controllerCount = 1;
    return static_cast<int>(clips.size()) - 1;
}

void CAnimationComponent::Init()
{
    if (controllerCount > 0 && animTemplate != nullptr)
    {
        int clip = 0;
        // An unknown name gives −1, which PlayAnimation ignores, so no clip starts.
        if (!animTemplate->defaultClip.empty())
            clip = GetAnimnationIdFromName(animTemplate->defaultClip.c_str());
        filterSet = previousFilterSet = -1;
        activeSlot = 0;
        PlayAnimation(clip, 0);
        // Must follow PlayAnimation, which sets the speed back to 1 whenever the clip changes.
        SetCurrentSpeed(animTemplate->defaultSpeed);
        controllers[0].loop = animTemplate->defaultLoop;
        // A step of 0 ms poses the node on the first frame without moving time.
        Update(0);
    }
    collision = m_owner ? dynamic_cast<CCollisionComponent*>(m_owner->GetComponent(CCollisionComponent::Id))
                        : nullptr;
    RotateHeadTo(nullptr);
    ReInit();
}

void CAnimationComponent::ReInit()
{
    if (m_owner != nullptr && m_owner->GetTemplateId() == kDisabledAtStartType)
        m_owner->Enable(false);
}

int CAnimationComponent::GetAnimnationIdFromName(const char* name) const
{
    if (name == nullptr || controllerCount == 0)
        return -1;
    // With duplicate names the first clip wins.
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool CAnimationComponent::PlayAnimationOnController(int c, int clipId)
{
    if (controllerCount == 0)
        return false;
    AnimController& controller = controllers[c];
    // Asking for the clip already loaded just rewinds it and keeps its speed. The loop flag is
    // left alone in both cases, so callers set it after this.
    if (clipId != controller.clipId)
    {
        if (clipId < 0 || clipId >= static_cast<int>(clips.size()))
        {
            vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                      "CAnimationComponent: clip %d refused, the library has %d clips",
                                      clipId, static_cast<int>(clips.size()));
            // A refused id leaves the running clip as it was.
            return false;
        }
        controller.start = clips[clipId].start;
        controller.end = clips[clipId].end;
        controller.length = controller.end - controller.start;
        controller.clipId = clipId;
        controller.speed = 1.0f;
    }
    controller.time = 0;
    controller.finished = false;
    controller.loopCount = 0;
    return true;
}

void CAnimationComponent::PlayAnimation(int clipId, int blendMs)
{
    if (clipId == -1 || controllerCount == 0)
        return;
    // Tested before any weight or old clip is touched, so a refused id does not disturb a fade in
    // progress.
    if (clipId < 0 || clipId >= static_cast<int>(clips.size()))
    {
        PlayAnimationOnController(0, clipId); // logs the refusal
        return;
    }
    const bool mixing = animTemplate != nullptr && animTemplate->mixing;
    const bool blending = animTemplate != nullptr && animTemplate->blending;
    // With mixing the clip cuts in at once in slot 0, and blendMs is not used.
    if (mixing)
    {
        if (mixer && mixer->getWeights().size() >= 2)
        {
            mixer->getWeights()[0] = 1.0f;
            mixer->getWeights()[1] = 0.0f;
        }
        if (blending)
            SetBlendWeights(1, 1.0f, 0.0f);
    }
    else if (blending)
    {
        // The old clip goes on in controller 1 while the new one fades in over it.
        AnimController& old = controllers[1];
        const AnimController& current = controllers[0];
        // The clip state is copied field by field, because each controller keeps its own timeline,
        // set and trigger; assigning the whole struct would overwrite those pointers in controller
        // 1.
        old.clipId = current.clipId;
        old.length = current.length;
        old.start = current.start;
        old.end = current.end;
        old.speed = current.speed;
        old.time = current.time;
        old.finished = current.finished;
        old.loopCount = current.loopCount;
        old.clipMotion = current.clipMotion;
        // If the old clip ends during the fade it holds its last frame instead of starting over.
        old.loop = false;
        blendTimeLeft[0] = blendMs;
        blendTime[0] = blendMs;
        // Without a fade the new clip takes full weight now, and Update skips the fade because no
        // time is left, so it does not divide by a blend time of 0.
        if (blendMs < 1)
            SetBlendWeights(0, 1.0f, 0.0f);
        else
            SetBlendWeights(0, 0.0f, 1.0f);
    }
    PlayAnimationOnController(0, clipId);
}

// Returns false just on the step in which a clip that does not loop reaches its end. Any other
// step returns true, also one without a clip, so the caller can report each end once.
bool CAnimationComponent::UpdateAnimationController(int c, int dt)
{
    AnimController& controller = controllers[c];
    if (controller.clipId == -1)
        return true;
    const int p0 = TimelinePosition(controller);
    const bool wasFinished = controller.finished;
    // A speed set from a script may be huge or not a number: such a step is bounded (NaN moves
    // nothing) so that the int time cannot overflow.
    const float step = std::fabs(controller.speed) * static_cast<float>(dt);
    // The fraction of a millisecond is dropped: speed 0.5 over 33 ms is 16.5 and advances 16. The
    // comparison is false for NaN, which gives 0.
    const long long advance = step >= 0.0f ? static_cast<long long>(std::min(step, 1.0e9f)) : 0;
    // Added in 64 bits and then capped, since time may already be large when the step is added.
    controller.time = static_cast<int>(std::min<long long>(static_cast<long long>(controller.time) + advance,
                                                           std::numeric_limits<int>::max()));
    // For a clip of 500 ms at time 480, a step of 50 gives 530. A looping clip goes on at 30, one
    // that does not loop stays at 499.
    controller.finished = controller.time >= controller.length;
    if (controller.finished)
    {
        // A clip of no length stays on its one frame (time 0), never one before the clip.
        if (controller.loop)
            controller.time = controller.length > 0 ? controller.time % controller.length : 0;
        else
            controller.time = std::max(controller.length - 1, 0);
    }
    else if (wasFinished && !controller.loop && controller.time >= std::max(controller.length - 1, 0))
        // A held clip stays finished through steps that do not move it.
        controller.finished = true;
    const int p1 = TimelinePosition(controller);

    if (controller.timeline != nullptr)
    {
        controller.timeline->setClip(controller.clipId);
        // A range of one point holds the timeline at the position computed here, so it does not
        // run on by itself.
        controller.timeline->setRange(p1, p1, true);
    }
    if (controller.eventSource != nullptr)
    {
        // A position that moved against the play direction means the clip wrapped, and the path is
        // reported in two parts. In a clip from 1000 to 1500, going forward from 1480 to 1030
        // gives 1480 to 1500 and 1000 to 1030. Going backward from 1020 to 1470 gives 1000 to 1020
        // and 1470 to 1500. The lower position is passed first in both directions.
        const int start = controller.start;
        const int end = controller.end;
        if (controller.speed >= 0.0f)
        {
            if (p1 >= p0)
                controller.eventSource->onUpdate(p0, p1, start, end);
            else
            {
                controller.eventSource->onUpdate(p0, end, start, end);
                controller.eventSource->onUpdate(start, p1, start, end);
            }
        }
        else
        {
            if (p0 >= p1)
                controller.eventSource->onUpdate(p1, p0, start, end);
            else
            {
                controller.eventSource->onUpdate(start, p0, start, end);
                controller.eventSource->onUpdate(p1, end, start, end);
            }
        }
    }
    // For a looping clip finished describes just the latest step, as the next one computes it
    // anew.
    if (controller.finished && !wasFinished)
    {
        ++controller.loopCount;
        return controller.loop;
    }
    if (controller.finished && controller.loop)
    {
        // A looping clip that wraps again in the next step counts every wrap.
        ++controller.loopCount;
    }
    return true;
}

void CAnimationComponent::Update(int dt)
{
    if (controllerCount == 0)
        return;
    const bool mixing = animTemplate != nullptr && animTemplate->mixing;
    const bool blending = animTemplate != nullptr && animTemplate->blending;
    // One bit for each slot. The results of the partner controllers are not kept, so the end of a
    // clip that is fading out raises no notice.
    unsigned finishedBits = 0;
    if (!UpdateAnimationController(0, dt))
        finishedBits |= 1u;
    if (!mixing && blending)
    {
        if (blendTimeLeft[0] > 0)
        {
            blendTimeLeft[0] -= dt;
            // The fade ends once its time has run below 0; a step that lands on 0 exactly still
            // advances the old clip, at weight 0.
            if (blendTimeLeft[0] < 0)
            {
                blendTimeLeft[0] = 0;
                SetBlendWeights(0, 1.0f, 0.0f);
                // Without a clip, controller 1 is idle until the next fade fills it.
                controllers[1].clipId = -1;
            }
            else
            {
                UpdateAnimationController(1, dt);
                // With a blend time of 200 and 150 left, f is 0.75, so the new clip weighs 0.25
                // and the old one 0.75.
                const float f = static_cast<float>(blendTimeLeft[0]) / static_cast<float>(blendTime[0]);
                SetBlendWeights(0, 1.0f - f, f);
            }
        }
    }
    else if (mixing && !blending)
    {
        if (!UpdateAnimationController(1, dt))
            finishedBits |= 2u;
    }
    else if (mixing && blending)
    {
        if (!UpdateAnimationController(2, dt))
            finishedBits |= 2u;
        UpdateAnimationController(3, dt);
    }

    animTime += dt;
    // The controllers were stepped first, so the graph is evaluated at this frame's positions.
    if (rootAnimator != nullptr && sceneNode != nullptr)
        rootAnimator->animateNode(sceneNode, static_cast<unsigned int>(animTime));

    for (int slot = 0; slot < 2; ++slot)
    {
        if ((finishedBits & (1u << slot)) == 0)
            continue;
        // The main controller of slot 1 is number 2 when each slot has a fading partner and number
        // 1 when it has none.
        const int main = slot == 0 ? 0 : (blending ? 2 : 1);
        SClipFinished data{controllers[main].clipId, slot};
        // Sent after the pose is made, so a listener that starts another clip affects the next
        // step and not this one.
        finishedListeners.SendEvent(kEventClipFinished, &data);
    }

    if (animTemplate != nullptr && animTemplate->updateCollision && collision != nullptr &&
        !collision->IsStatic())
        collision->UpdateDinamicCollision();
    // Has to follow animateNode: the turn is added to the head pose just evaluated, and an earlier
    // turn would be overwritten by the clip.
    RotateHead();
}

void CAnimationComponent::RotateHead()
{
    if (headNode == nullptr || headTarget == nullptr || m_owner == nullptr)
        return;
    // The bone has just been moved by the clip, so its absolute position is brought up to date
    // before it is read.
    headNode->updateAbsolutePosition();
    const vector3d<float> head = headNode->getAbsolutePosition();
    const vector3d<float>& target = headTarget->GetPosition();
    // Height is left out, because the head turns sideways and does not nod.
    vector3d<float> d(target.X - head.X, target.Y - head.Y, 0.0f);
    const float length = std::sqrt(d.X * d.X + d.Y * d.Y);
    if (length > 0.0f)
        d = vector3d<float>(d.X / length, d.Y / length, 0.0f);
    const vector3d<float>& forward = m_owner->GetFront();
    const vector3d<float>& right = m_owner->GetSide();
    // Rounding can push a cosine slightly past 1, where acos gives NaN; the clamp prevents that.
    // The factor turns radians into degrees.
    const auto angle = [](float cosine)
    { return std::acos(std::min(1.0f, std::max(-1.0f, cosine))) * 57.29577951f; };
    const float a = angle(forward.X * d.X + forward.Y * d.Y + forward.Z * d.Z);
    float yaw = 0.0f;
    // A target 30 degrees to the right is 60 from the side vector, so yaw is −30. One 80 degrees
    // to the left is 170 from it, so yaw is 80 and is limited to 50 below. From 120 degrees on the
    // yaw stays 0 and the head keeps the pose of the clip.
    if (a < 120.0f)
        yaw = angle(right.X * d.X + right.Y * d.Y + right.Z * d.Z) <= 90.0f ? -a : a;
    yaw = std::min(50.0f, std::max(-50.0f, yaw));

    vitrel::core::CMatrix4<float> m = headNode->getRelativeTransformation();
    const vector3d<float> translation = m.getTranslation();
    vector3d<float> euler = m.getRotationDegrees();
    euler.X += yaw;
    m.setRotationDegrees(euler);
    // The translation read before the rotation was rewritten is put back, so the bone stays where
    // the clip placed it.
    m.setTranslation(translation);
    headNode->setRelativeTransformation(m);
}

void CAnimationComponent::RotateHeadTo(CGameObject* target)
{
    // Without a head bone a target is refused, but null is still accepted, so clearing works in
    // any state.
    if (target != nullptr && headNode == nullptr)
        return;
    headTarget = target;
    // headTarget is a bare pointer. Listening while it is set lets onEvent clear it before the
    // object goes away.
    Listen(target != nullptr);
}

void CAnimationComponent::onEvent(const IEvent* event, const EventManager*)
{
    if (event == nullptr || event->m_id != kEventObjectDeleted)
        return;
    const auto* deleted = static_cast<const EvGenericParam*>(event);
    // The parameter is just compared with the target and not followed.
    if (deleted->m_param == headTarget)
        RotateHeadTo(nullptr);
}

bool CAnimationComponent::IsCurrentAnimationFinished(void* component)
{
    auto* self = static_cast<CAnimationComponent*>(component);
    // With nothing to play the answer is true, so code that waits for the end does not wait
    // forever. A looping clip gives false.
    if (self == nullptr || self->controllerCount == 0)
        return true;
    return self->controllers[0].finished && !self->controllers[0].loop;
}

void CAnimationComponent::HandleEvents(const char* name)
{
    if (name == nullptr)
        return;
    // Listeners receive the address of the name pointer, not the name itself, and must read it as
    // such during the call.
    eventListeners.SendEvent(kEventAnimationEvent, &name);
    PlayAnimationEventSound(name, m_owner ? m_owner->GetPosition() : vector3d<float>(0.0f, 0.0f, 0.0f));
}

void CAnimationComponent::AnimationEventCallback(const vitrel::collada::STriggeredEvent& event,
                                                 void* component)
{
    if (component != nullptr)
        static_cast<CAnimationComponent*>(component)->HandleEvents(event.Name);
}

CAnimationComponent::SCurrentAnimation CAnimationComponent::GetCurrentAnimation() const
{
    SCurrentAnimation current;
    if (controllerCount == 0)
        return current;
    const AnimController& c = controllers[0];
    current.id = c.clipId;
    current.loop = c.loop;
    current.length = c.length;
    current.speed = c.speed;
    current.position = static_cast<float>(c.time);
    // Differs from the raw flag, which a looping clip also sets on a step that wraps.
    current.ended = c.finished && !c.loop;
    return current;
}

void CAnimationComponent::SetCurrentLoop(bool loop)
{
    if (HasCurrentAnimation())
        controllers[0].loop = loop;
}

void CAnimationComponent::SetCurrentSpeed(float speed)
{
    if (!HasCurrentAnimation())
        return;
    // Time counts in the direction of play, so a change of sign needs it counted from the other
    // end: time 100 of a 500 ms clip becomes 399. Changing the sign alone would make the clip
    // jump.
    AnimController& c = controllers[0];
    // Mirrored so the visible frame stays; a clip without length keeps its one frame (time 0).
    if ((speed < 0.0f) != (c.speed < 0.0f))
        c.time = std::max(c.length - c.time - 1, 0);
    c.speed = speed;
}

void CAnimationComponent::SetCurrentPosition(float position)
{
    if (!HasCurrentAnimation())
        return;
    AnimController& c = controllers[0];
    // The last valid time is one before the length, so a clip of 500 ms takes 0 to 499.
    const int last = std::max(c.length - 1, 0);
    c.time = std::min(std::max(static_cast<int>(position), 0), last);
    // Lets the clip reach its end again and report it once more.
    c.finished = false;
}

void CAnimationComponent::SaveSave(CMemoryStream* stream)
{
    const AnimController& c = controllers[0];
    // Clip id, loop flag and time are written in this order, also without a controller, as −1,
    // false and 0, so the block keeps one layout.
    stream->WriteInt(controllerCount > 0 ? c.clipId : -1);
    stream->WriteBool(controllerCount > 0 && c.loop);
    stream->WriteInt(controllerCount > 0 ? c.time : 0);
}

void CAnimationComponent::SaveLoad(CMemoryStream* stream)
{
    int clipId = -1;
    bool loop = false;
    int time = 0;
    // All three values are read before one is applied, so a short block changes nothing.
    if (!stream->Read(clipId) || !stream->Read(loop) || !stream->Read(time))
    {
        vitrel::os::Printer::log("CAnimationComponent: checkpoint block cut off", vitrel::ELL_ERROR);
        return;
    }
    if (controllerCount == 0 || clipId == -1)
        return;
    if (clipId < 0 || clipId >= static_cast<int>(clips.size()))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CAnimationComponent: saved clip %d refused, the library has %d", clipId,
                                  static_cast<int>(clips.size()));
        return;
    }
    // Has to come before loop and time are restored, since starting a clip sets its time to 0. The
    // 0 ms means no fade after loading.
    PlayAnimation(clipId, 0);
    AnimController& c = controllers[0];
    c.loop = loop;
    // The stored time may not fit the clip: 900 in a clip of 500 ms becomes 499, and a negative
    // one 0.
    c.time = std::min(std::max(time, 0), std::max(c.length - 1, 0));
}
