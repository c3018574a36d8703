/*
 * Plays, blends and mixes animation clips over a list of targets, optionally limited to the target
 * indices a filter has picked. A set maps a clip id or name to a library and a clip, drives the
 * timeline and evaluates the targets; when computing, it also derives the frame's motion and
 * rotation deltas from two chosen tracks. The blender evaluates its children and combines their
 * values with one weight per child, while the mixer derives separate weights for each target from
 * masks. Computing writes values into the target buffers, applying goes through the applicators.
 * Motion and rotation nodes should be chosen before a clip is started, and a mixer compiled before
 * its filters are added.
 */
#include "game/actors/CustomSceneNodeAnimator.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CEventsManager.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/CTimelineController.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SAnimationAccessor.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>

using vitrel::ELL_WARNING;
using vitrel::collada::CAnimationSet;
using vitrel::collada::CSceneNodeAnimator;
using vitrel::collada::CTimelineController;
using vitrel::collada::IAnimationTrackEx;
using vitrel::collada::ISceneNodeAnimator;
using vitrel::collada::SAnimationAccessor;
using vitrel::collada::SAnimationData;
using vitrel::collada::SChannel;
using vitrel::collada::SKeyFrameCache;
using vitrel::collada::SLibraryAnimationClips;
using vitrel::os::Printer;

namespace
{

constexpr std::uint32_t kTranslationChannel = 1;
constexpr std::uint32_t kRotationChannel = 5;
constexpr char kNodeSuffix[] = "-node";
// sizeof counts the terminating zero, which is not part of the suffix.
constexpr std::size_t kNodeSuffixLength = sizeof(kNodeSuffix) - 1;

/// The clip list of library `library` of `set`; null when it has none or it does not lie in the
/// loaded image.
const SLibraryAnimationClips* clipsOf(const CAnimationSet& set, int library)
{
    if (library < 0 || library >= set.getAnimationCount())
        return nullptr;
    const SLibraryAnimationClips* clips = set.getDatabase(library).getAnimationClipLibrary();
    if (!clips || clips->Count == 0 || !vitrel::res::holds(clips->Data, clips->Count))
        return nullptr;
    return clips;
}

// A library without a usable clip list counts as 0 clips and takes up no ids. getAnimationId and
// locateClip both depend on that, so their numbering agrees.
int clipCountOf(const CAnimationSet& set, int library)
{
    const SLibraryAnimationClips* clips = clipsOf(set, library);
    return clips ? static_cast<int>(clips->Count) : 0;
}

/// (τ − start) / (end − start), or 0 for a clip of no length.
float phaseOf(int time, int start, int end)
{
    // The guard avoids a division by zero. A clip from 1000 to 3000 at time 1500 gives 0.25; the
    // result is not clamped, so a time outside the clip falls outside 0 to 1.
    if (end == start)
        return 0.0f;
    return static_cast<float>(time - start) / static_cast<float>(end - start);
}

} // namespace

// Not symmetric: the first name may carry the suffix, the second may not. "hips-node" matches
// "hips", but "hips" does not match "hips-node". Null matches nothing.
bool AreNodesNameEqual(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    if (la == lb)
        return std::memcmp(a, b, la) == 0;
    // The length test comes first, so both memcmp calls stay within the strings.
    return la == lb + kNodeSuffixLength && std::memcmp(a, b, lb) == 0 &&
           std::memcmp(a + lb, kNodeSuffix, kNodeSuffixLength) == 0;
}

// The filter.

CustomSceneNodeAnimatorFilter::~CustomSceneNodeAnimatorFilter()
{
    delete[] filterTargets;
}

// Lists the indices of the animator's targets whose names match a node, in target order whatever
// the order of the nodes. The indices hold for this animator's target layout, so another layout
// needs a new compile.
int CustomSceneNodeAnimatorFilter::CompileFilter(const std::vector<CContainerFilterNode>& nodes,
                                                 ISceneNodeAnimator* animator)
{
    // Dropping the old list first means a null animator or a search without matches leaves an
    // empty filter, not a stale one.
    delete[] filterTargets;
    filterTargets = nullptr;
    filterTargetCount = 0;
    if (!animator)
        return 0;
    int dropped = 0;
    const int count = animator->getTargetCount();
    for (int i = 0; i < count; ++i)
    {
        const char* uri = animator->getBindURI(i);
        for (const CContainerFilterNode& node : nodes)
        {
            if (!AreNodesNameEqual(uri, node.nodeName.c_str()))
                continue;
            if (filterTargetCount == kMaxTargets)
            {
                // The search goes on when the list is full, so that the warning below can give the
                // full number of dropped matches.
                ++dropped;
                continue;
            }
            // Allocated at the first match and at full size, so the list never has to grow;
            // without a match the pointer stays null and the count 0.
            if (!filterTargets)
                filterTargets = new int[kMaxTargets];
            filterTargets[filterTargetCount++] = i;
        }
    }
    if (dropped > 0)
        Printer::logf(ELL_WARNING, "Animator filter: %d matching targets dropped, a filter holds at most %d",
                      dropped, kMaxTargets);
    return filterTargetCount;
}

// The set.

CustomSceneNodeAnimatorSet::CustomSceneNodeAnimatorSet(const boost::intrusive_ptr<CAnimationSet>& set)
    : CSceneNodeAnimatorSet(set)
{
}

CustomSceneNodeAnimatorSet::~CustomSceneNodeAnimatorSet() = default;

// Null when there is no controller or it is of another type, so callers check the result before
// use.
CTimelineController* CustomSceneNodeAnimatorSet::getTimeline() const
{
    return dynamic_cast<CTimelineController*>(
        const_cast<CustomSceneNodeAnimatorSet*>(this)->getTimelineCtrl());
}

void CustomSceneNodeAnimatorSet::setClipEventCallback(vitrel::collada::EventsCallback callback,
                                                      void* userData)
{
    setEventsCallback(callback, userData);
    // An events manager that already exists gets the callback directly; without one, the base call
    // above is what counts.
    if (auto* events = dynamic_cast<vitrel::collada::CEventsManager*>(getEventsManager()))
    {
        events->m_callback = callback;
        events->m_userData = userData;
    }
}

// Picks the track whose movement extractMotion reports. The name must match exactly, without the
// "-node" tolerance of the filters, and the first translation channel that fits wins. The clip's
// motion bounds are not read here but in setAnimation.
void CustomSceneNodeAnimatorSet::setMotionNode(const char* name)
{
    // Cleared before the search, so null or an unknown name switches motion extraction off.
    motionTrack = -1;
    if (!m_set || !name)
        return;
    const int count = m_set->getAnimatedTrackCount();
    for (int i = 0; i < count; ++i)
    {
        const SChannel* channel = m_set->getAnimationTrack(i);
        if (channel && channel->ChannelType == kTranslationChannel &&
            std::strcmp(vitrel::res::text(channel->TargetId), name) == 0)
        {
            motionTrack = i;
            return;
        }
    }
}

// Works like setMotionNode, for the first rotation channel with this exact target name; -1
// switches rotation tracking off.
void CustomSceneNodeAnimatorSet::setRotationNode(const char* name)
{
    rotationTrack = -1;
    if (!m_set || !name)
        return;
    const int count = m_set->getAnimatedTrackCount();
    for (int i = 0; i < count; ++i)
    {
        const SChannel* channel = m_set->getAnimationTrack(i);
        if (channel && channel->ChannelType == kRotationChannel &&
            std::strcmp(vitrel::res::text(channel->TargetId), name) == 0)
        {
            rotationTrack = i;
            return;
        }
    }
}

int CustomSceneNodeAnimatorSet::getClipCount() const
{
    if (!m_set)
        return 0;
    int total = 0;
    for (int library = 0; library < m_set->getAnimationCount(); ++library)
        total += clipCountOf(*m_set, library);
    return total;
}

// Ids run on through the libraries: with 3 clips in library 0, the second clip of library 1 has id
// 3 + 1 = 4. When two clips share a name, the first one wins.
int CustomSceneNodeAnimatorSet::getAnimationId(const char* name) const
{
    if (!m_set || !name)
        return -1;
    int base = 0;
    for (int library = 0; library < m_set->getAnimationCount(); ++library)
    {
        const SLibraryAnimationClips* clips = clipsOf(*m_set, library);
        if (!clips)
            continue;
        for (std::uint32_t i = 0; i < clips->Count; ++i)
            if (std::strcmp(vitrel::res::text((*clips)[i].Id), name) == 0)
                return base + static_cast<int>(i);
        base += static_cast<int>(clips->Count);
    }
    return -1;
}

// Reverses the numbering of getAnimationId: with 3 clips in library 0, id 4 leaves 4 - 3 = 1, so
// library 1, index 1. On failure the two outputs keep their values.
bool CustomSceneNodeAnimatorSet::locateClip(int id, int& library, int& index) const
{
    if (!m_set || id < 0)
        return false;
    int left = id;
    for (int l = 0; l < m_set->getAnimationCount(); ++l)
    {
        const int count = clipCountOf(*m_set, l);
        if (left < count)
        {
            library = l;
            index = left;
            return true;
        }
        left -= count;
    }
    return false;
}

int CustomSceneNodeAnimatorSet::getClipStart(int id) const
{
    int library = 0;
    int index = 0;
    if (!locateClip(id, library, index))
        return -1;
    // clipsOf cannot be null here: locateClip succeeds only in a library with at least one clip.
    return (*clipsOf(*m_set, library))[static_cast<std::uint32_t>(index)].Start;
}

int CustomSceneNodeAnimatorSet::getClipEnd(int id) const
{
    int library = 0;
    int index = 0;
    if (!locateClip(id, library, index))
        return -1;
    // Non-null for the same reason as in getClipStart; -1 above means an unknown id, not a time.
    return (*clipsOf(*m_set, library))[static_cast<std::uint32_t>(index)].End;
}

// Samples the chosen tracks at both ends of the current clip. The difference is what one pass of
// the clip moves or turns, which extractMotion and trackRotation add back when the clip loops.
void CustomSceneNodeAnimatorSet::readMotionBounds()
{
    CTimelineController* timeline = getTimeline();
    if (!timeline)
        return;
    const int start = timeline->getCurrentClipStart();
    const int end = timeline->getCurrentClipEnd();
    if (motionTrack >= 0)
    {
        float value[4] = {0, 0, 0, 0};
        getAnimationValue(motionTrack, start, value);
        motionStart.set(value[0], value[1], value[2]);
        // Seeded with the start value, so a component that the call leaves unwritten shows no
        // movement over the clip.
        float last[4] = {value[0], value[1], value[2], 0};
        getAnimationValue(motionTrack, end, last);
        motionEnd.set(last[0], last[1], last[2]);
        // The first delta of a new clip is measured from its own start, not from where the
        // previous clip ended.
        motionLast = motionStart;
    }
    if (rotationTrack >= 0)
    {
        float value[4] = {0, 0, 0, 0};
        getAnimationValue(rotationTrack, start, value);
        rotationStart.set(value[0], value[1], value[2]);
        float last[4] = {value[0], value[1], value[2], value[3]};
        getAnimationValue(rotationTrack, end, last);
        rotationEnd.set(last[0], last[1], last[2]);
        // As with motionLast, the first rotation delta counts from the start of the clip.
        rotationLast = rotationStart;
    }
}

void CustomSceneNodeAnimatorSet::setAnimation(int id, bool loop, float speed)
{
    int library = 0;
    int index = 0;
    // An unknown id changes nothing, so the clip already playing goes on.
    if (!locateClip(id, library, index))
    {
        Printer::logf(ELL_WARNING, "Animator set: clip %d refused, the set has %d clips; clip %d kept", id,
                      getClipCount(), clipId);
        return;
    }
    clipId = id;
    // The library must be current before setClip, because the index counts within that library.
    if (library != m_currentAnimation)
        setCurrentAnimation(library);
    CTimelineController* timeline = getTimeline();
    if (!timeline)
        return;
    timeline->setClip(index);
    timeline->setLoop(loop);
    timeline->setScale(speed);
    // Has to follow setClip, as the bounds are read from the timeline's current clip.
    readMotionBounds();
    // A delta clip is evaluated as the change since this time, so the reference must move with
    // each new clip.
    if (deltaAnimator)
        referenceTime = timeline->getCurrentClipStart() + 1;
}

// An unknown name is ignored without a warning, unlike an unknown id.
void CustomSceneNodeAnimatorSet::setAnimation(const char* name, bool loop, float speed)
{
    const int id = getAnimationId(name);
    if (id >= 0)
        setAnimation(id, loop, speed);
}

void CustomSceneNodeAnimatorSet::setAnimationSynced(const char* name, bool loop, float speed)
{
    const int id = getAnimationId(name);
    CTimelineController* timeline = getTimeline();
    if (id < 0 || !timeline)
        return;
    // Must be taken before setAnimation replaces the clip. Going from a clip 0 to 1000 at time 250
    // into a clip 2000 to 4000 gives phase 0.25 and a jump to 2500.
    const float phase =
        phaseOf(timeline->getCurrentTime(), timeline->getCurrentClipStart(), timeline->getCurrentClipEnd());
    setAnimation(id, loop, speed);
    const int start = timeline->getCurrentClipStart();
    const int end = timeline->getCurrentClipEnd();
    timeline->jumpTo(start + static_cast<int>(static_cast<float>(end - start) * phase));
}

float CustomSceneNodeAnimatorSet::getPhase() const
{
    const CTimelineController* timeline = getTimeline();
    if (!timeline)
        return 0.0f;
    return phaseOf(timeline->getCurrentTime(), timeline->getCurrentClipStart(),
                   timeline->getCurrentClipEnd());
}

// Brings this set's clip to the same relative position as the other set's; a null other restarts
// the clip. The clips may differ in length, as the phase and not the time is carried over.
void CustomSceneNodeAnimatorSet::syncTo(CustomSceneNodeAnimatorSet* other, int absoluteTime)
{
    CTimelineController* timeline = getTimeline();
    if (!timeline)
        return;
    const int start = timeline->getCurrentClipStart();
    const int end = timeline->getCurrentClipEnd();
    int target = start;
    if (other)
        target = start + static_cast<int>(static_cast<float>(end - start) * other->getPhase());
    timeline->jumpTo(target);
    timeline->update(absoluteTime);
    // The last position is sampled again at the new time; otherwise the next extractMotion would
    // report the jump as movement.
    if (motionTrack >= 0)
    {
        float value[4] = {0, 0, 0, 0};
        getAnimationValue(motionTrack, timeline->getCurrentTime(), value);
        motionLast.set(value[0], value[1], value[2]);
    }
}

// Copies playback and motion state, not targets or filter. Track numbers and clip id are taken
// over unchecked, so both sets need matching tracks and libraries.
void CustomSceneNodeAnimatorSet::duplicate(CustomSceneNodeAnimatorSet* other)
{
    if (!other || other == this)
        return;
    motionTrack = other->motionTrack;
    motionParam = other->motionParam;
    motionStart = other->motionStart;
    motionEnd = other->motionEnd;
    motionLast = other->motionLast;
    motionDelta = other->motionDelta;
    rotationTrack = other->rotationTrack;
    rotationParam = other->rotationParam;
    rotationStart = other->rotationStart;
    rotationEnd = other->rotationEnd;
    rotationLast = other->rotationLast;
    rotationDelta = other->rotationDelta;
    deltaAnimator = other->deltaAnimator;
    referenceTime = other->referenceTime;
    clipId = other->clipId;
    // The library is switched before the play state is copied, so the state lands in the timeline
    // of the right library.
    if (other->m_currentAnimation != m_currentAnimation && other->m_currentAnimation >= 0)
        setCurrentAnimation(other->m_currentAnimation);
    CTimelineController* mine = getTimeline();
    const CTimelineController* theirs = other->getTimeline();
    if (mine && theirs)
        mine->copyPlayState(*theirs);
}

void CustomSceneNodeAnimatorSet::removeBuffers()
{
    // The applicator infos are owned here and deleted; the targets are plain pointers that are
    // forgotten, not freed.
    for (CApplicatorInfo* info : m_applicators)
        delete info;
    // Swapping with an empty vector gives the memory back, which clear() is not bound to do.
    std::vector<void*>().swap(m_targets);
    std::vector<CApplicatorInfo*>().swap(m_applicators);
    std::vector<int>().swap(m_keyHints);
}

void CustomSceneNodeAnimatorSet::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CustomSceneNodeAnimatorSet::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

void CustomSceneNodeAnimatorSet::evaluate(unsigned int timeMs, bool apply)
{
    const int count = getTargetCount();
    // A set without targets goes on if it has an events manager, because its time still has to
    // advance.
    if (count == 0 && !m_eventsManager)
        return;
    ISceneNodeAnimator::updateTime(timeMs);
    if (!hasCurrent() || count == 0)
        return;
    const int time = evaluationTime(timeMs);
    const bool interpolate = m_interpolationMode != EIM_STEP;
    const bool shared = sharedKeys();
    // When tracks share their keys, one cache and the single hint m_keyHints[0] serve the whole
    // loop; otherwise each target keeps its own hint.
    SKeyFrameCache cache{0.0f, -1, 0, 0, static_cast<std::uint8_t>(shared ? 1 : 0)};
    const SAnimationData* data = getAnimationData(time);
    const int visited = filterEnabled ? filterTargetCount : count;
    for (int k = 0; k < visited; ++k)
    {
        const int i = filterEnabled ? filterTargets[k] : k;
        // Filter entries are indices from an earlier compile and may not fit the present targets.
        if (i < 0 || i >= count)
            continue;
        void* target = m_targets[static_cast<std::size_t>(i)];
        if (!target)
            continue;
        const CAnimationSet::SBinding& b = binding(i);
        IAnimationTrackEx* track = m_set->getAnimationTrackEx(i);
        CApplicatorInfo* info = m_applicators[static_cast<std::size_t>(i)];
        // The default goes in first and animated data then replaces it, so a target without usable
        // track data still ends with a defined value.
        if (b.DefaultValue && track)
        {
            if (deltaAnimator)
            {
                // A delta clip starts from no change; applied, the target keeps what it holds.
                if (!apply)
                    track->getIdentityValue(target);
            }
            else if (apply)
                track->applyValue(b.DefaultValue, target, info);
            else
                std::memcpy(target, b.DefaultValue, static_cast<std::size_t>(getTargetSize(i)));
        }
        if (b.Kind == 2 && data && fits(i, data))
        {
            const SAnimationAccessor a{b.Animation, data, &cache, animationTrack(b)};
            int& hint = shared ? m_keyHints[0] : m_keyHints[static_cast<std::size_t>(i)];
            if (deltaAnimator)
            {
                // Delta clips yield the change between referenceTime and the current time, not the
                // pose itself.
                if (apply)
                    a.applyValue(referenceTime, time, target, info, hint, interpolate);
                else
                    a.getValue(referenceTime, time, target, hint, interpolate);
            }
            else if (apply)
                a.applyValue(time, target, info, hint, interpolate);
            else
                a.getValue(time, target, hint, interpolate);
        }
    }
    // The steps below read and rewrite targets as float arrays, which holds for computed values
    // but not for targets written through an applicator.
    if (apply)
        return;
    if (motionTrack >= 0 && motionTrack < count && m_targets[static_cast<std::size_t>(motionTrack)])
        extractMotion(m_targets[static_cast<std::size_t>(motionTrack)]);
    if (rotationTrack >= 0 && rotationTrack < count && m_targets[static_cast<std::size_t>(rotationTrack)])
        trackRotation(m_targets[static_cast<std::size_t>(rotationTrack)]);
}

void CustomSceneNodeAnimatorSet::extractMotion(void* target)
{
    float* p = static_cast<float*>(target);
    const vector3df value(p[0], p[1], p[2]);
    motionDelta = value - motionLast;
    motionLast = value;
    const CTimelineController* timeline = getTimeline();
    const int wraps = timeline ? timeline->getLoopCount() : 0;
    // A loop makes the raw difference jump back by the clip's whole movement. With X running from
    // 0 to 100, going from 90 to 10 gives -80, and adding 100 restores the true step of 20.
    // Backward loops subtract in the same way.
    if (wraps == 1 || wraps == -1)
        motionDelta += (motionEnd - motionStart) * static_cast<float>(wraps);
    // Bits 1, 2 and 4 of motionParam stand for X, Y and Z. A set bit moves that axis out of the
    // pose and into motionDelta; a clear bit leaves it in the pose and zeroes the delta, so the
    // movement is not counted twice.
    if (motionParam & 1)
        p[0] = 0.0f;
    else
    {
        p[0] -= motionStart.X;
        motionDelta.X = 0.0f;
    }
    if (motionParam & 2)
        p[1] = 0.0f;
    else
    {
        p[1] -= motionStart.Y;
        motionDelta.Y = 0.0f;
    }
    // Z is pinned to its value at the clip's start instead of 0, which keeps the node's height;
    // with the bit clear the pose keeps its raw Z.
    if (motionParam & 4)
        p[2] = motionStart.Z;
    else
        motionDelta.Z = 0.0f;
}

void CustomSceneNodeAnimatorSet::trackRotation(void* target)
{
    float* r = static_cast<float*>(target);
    const vector3df value(r[0], r[1], r[2]);
    // The delta is taken before the pose is changed below, so it holds the full rotation step
    // whatever rotationParam says.
    rotationDelta = value - rotationLast;
    rotationLast = value;
    const CTimelineController* timeline = getTimeline();
    const int wraps = timeline ? timeline->getLoopCount() : 0;
    // The turn of one pass is added per loop: with 0 to 90 per pass, going from 80 to 10 over one
    // loop gives -70 + 90 = 20.
    if (wraps != 0)
        rotationDelta += (rotationEnd - rotationStart) * static_cast<float>(wraps);
    if (rotationParam & 1)
        r[0] = 0.0f;
    if (rotationParam & 2)
        r[1] = 0.0f;
}

// The blender.

CustomSceneNodeAnimatorBlender::~CustomSceneNodeAnimatorBlender() = default;

// Gives each child a weight of 0 without building value slots; evaluate returns early while there
// are none.
void CustomSceneNodeAnimatorBlender::fakeCompile()
{
    m_weights.assign(m_children.size(), 0.0f);
}

void CustomSceneNodeAnimatorBlender::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CustomSceneNodeAnimatorBlender::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

void CustomSceneNodeAnimatorBlender::evaluate(unsigned int timeMs, bool apply)
{
    if (m_children.empty() || m_valueSlots.empty())
        return;
    evaluateChildren(timeMs);
    // Additive weights are amounts and stay as set. Blend weights are shares and are scaled in
    // place to a sum of 1: weights 1 and 3 become 0.25 and 0.75. If they sum to 0, the first child
    // gets weight 1, which also avoids the division by zero.
    if (!additiveAnimator && !m_weights.empty())
    {
        float sum = 0.0f;
        for (float w : m_weights)
            sum += w;
        if (sum != 0.0f)
            for (float& w : m_weights)
                w /= sum;
        else
            m_weights[0] = 1.0f;
    }
    // The first child's tracks decide how each target is blended, so the children must share one
    // target layout.
    ISceneNodeAnimator* child0 = m_children.front();
    const int count = static_cast<int>(m_targets.size());
    const int weightCount = static_cast<int>(m_weights.size());
    const int visited = filterEnabled ? filterTargetCount : count;
    for (int k = 0; k < visited; ++k)
    {
        const int i = filterEnabled ? filterTargets[k] : k;
        if (i < 0 || i >= count || static_cast<std::size_t>(i) >= m_valueSlots.size())
            continue;
        void* target = m_targets[static_cast<std::size_t>(i)];
        IAnimationTrackEx* track = target ? child0->getAnimationTrackEx(i) : nullptr;
        if (!track)
            continue;
        void* slot = m_valueSlots[static_cast<std::size_t>(i)];
        CApplicatorInfo* info = m_applicators[static_cast<std::size_t>(i)];
        if (apply)
        {
            if (additiveAnimator)
                track->applyAddedValue(slot, m_weights.data(), weightCount, target, info);
            else
                track->applyBlendedValue(slot, m_weights.data(), weightCount, target, info);
        }
        else if (additiveAnimator)
            track->getAddedValue(slot, m_weights.data(), weightCount, target);
        else
            track->getBlendedValue(slot, m_weights.data(), weightCount, target);
    }
}

// The mixer.

CustomSceneNodeAnimatorMixer::~CustomSceneNodeAnimatorMixer() = default;

void CustomSceneNodeAnimatorMixer::compile(std::vector<unsigned char>* buffer)
{
    // The base compile comes first because the table sizes below are taken from the value slots.
    CSceneNodeAnimatorBlender::compile(buffer);
    const std::size_t targets = m_valueSlots.size();
    const std::size_t inputs = m_children.size();
    std::vector<float> row(inputs, 0.0f);
    // Until AddFilter is called, input 0 has full influence on each target and the others none.
    // Compiling again resets the masks, so filters must then be added again.
    if (!row.empty())
        row[0] = 1.0f;
    inputMasks.assign(targets, row);
    effectiveWeights.assign(targets, std::vector<float>(inputs, 0.0f));
}

// Replaces the input's masks for its targets: those named by a node get that node's weight, the
// others 0. Target t of the input is taken as target t of the mixer, so the layouts have to match.
void CustomSceneNodeAnimatorMixer::AddFilter(int input, const std::vector<CContainerFilterNode>& nodes)
{
    if (input < 0 || static_cast<std::size_t>(input) >= m_children.size())
    {
        Printer::logf(ELL_WARNING, "Animator mixer: filter for input %d refused, the mixer has %d inputs",
                      input, static_cast<int>(m_children.size()));
        return;
    }
    ISceneNodeAnimator* animator = m_children[static_cast<std::size_t>(input)];
    const int count = animator->getTargetCount();
    for (int t = 0; t < count && static_cast<std::size_t>(t) < inputMasks.size(); ++t)
    {
        const char* uri = animator->getBindURI(t);
        float mask = 0.0f;
        for (const CContainerFilterNode& node : nodes)
            if (AreNodesNameEqual(uri, node.nodeName.c_str()))
            {
                mask = node.weight;
                // The first matching node wins, so a more specific entry has to stand earlier in
                // the list.
                break;
            }
        inputMasks[static_cast<std::size_t>(t)][static_cast<std::size_t>(input)] = mask;
    }
}

float CustomSceneNodeAnimatorMixer::getInputMask(int target, int input) const
{
    if (target < 0 || static_cast<std::size_t>(target) >= inputMasks.size() || input < 0 ||
        static_cast<std::size_t>(input) >= inputMasks[static_cast<std::size_t>(target)].size())
        return 0.0f;
    return inputMasks[static_cast<std::size_t>(target)][static_cast<std::size_t>(input)];
}

// Returns what the last evaluation of this target left behind; 0 before the first one and for
// indices out of range.
float CustomSceneNodeAnimatorMixer::getEffectiveWeight(int target, int input) const
{
    if (target < 0 || static_cast<std::size_t>(target) >= effectiveWeights.size() || input < 0 ||
        static_cast<std::size_t>(input) >= effectiveWeights[static_cast<std::size_t>(target)].size())
        return 0.0f;
    return effectiveWeights[static_cast<std::size_t>(target)][static_cast<std::size_t>(input)];
}

void CustomSceneNodeAnimatorMixer::buildEffectiveWeights(int i)
{
    const std::vector<float>& masks = inputMasks[static_cast<std::size_t>(i)];
    std::vector<float>& e = effectiveWeights[static_cast<std::size_t>(i)];
    const int n = static_cast<int>(e.size());
    float left = 1.0f;
    for (int c = n - 1; c >= 0; --c)
    {
        const float w = getWeight(c);
        e[static_cast<std::size_t>(c)] = masks[static_cast<std::size_t>(c)] * w * left;
        left -= e[static_cast<std::size_t>(c)];
    }
    // What no input claimed falls to input 0, whatever its mask, so masks and weights between 0
    // and 1 still give a sum of 1.
    if (left > 0.0f && n > 0)
        e[0] += left;
}

void CustomSceneNodeAnimatorMixer::computeAnimationValues(unsigned int timeMs)
{
    // Without a filter, computing is a plain blend with one weight per child, and the masks have
    // no effect.
    if (!filterEnabled)
    {
        CSceneNodeAnimatorBlender::computeAnimationValues(timeMs);
        return;
    }
    evaluateMixed(timeMs, false);
}

void CustomSceneNodeAnimatorMixer::applyAnimationValues(unsigned int timeMs)
{
    // Applying uses the masks whether or not a filter is enabled.
    evaluateMixed(timeMs, true);
}

void CustomSceneNodeAnimatorMixer::evaluateMixed(unsigned int timeMs, bool apply)
{
    if (m_children.empty() || m_valueSlots.empty())
        return;
    evaluateChildren(timeMs);
    ISceneNodeAnimator* child0 = m_children.front();
    // Limited by the mask table as well, so a mixer that was never compiled visits no targets.
    const int count = static_cast<int>(std::min(m_targets.size(), inputMasks.size()));
    // Applying visits every target; computing visits the filter's list.
    const int visited = apply ? count : filterTargetCount;
    for (int k = 0; k < visited; ++k)
    {
        const int i = apply ? k : filterTargets[k];
        if (i < 0 || i >= count)
            continue;
        void* target = m_targets[static_cast<std::size_t>(i)];
        // Applying has no filter list to narrow it down, so disabled tracks are left out here.
        if (!target || (apply && !isTrackEnabled(i)))
            continue;
        IAnimationTrackEx* track = child0->getAnimationTrackEx(i);
        if (!track)
            continue;
        // Rebuilt for each visited target on each call, so a changed weight or mask takes effect
        // at the next evaluation.
        buildEffectiveWeights(i);
        std::vector<float>& e = effectiveWeights[static_cast<std::size_t>(i)];
        void* slot = m_valueSlots[static_cast<std::size_t>(i)];
        if (apply)
            track->applyBlendedValue(slot, e.data(), static_cast<int>(e.size()), target,
                                     m_applicators[static_cast<std::size_t>(i)]);
        else
            track->getBlendedValue(slot, e.data(), static_cast<int>(e.size()), target);
    }
}
