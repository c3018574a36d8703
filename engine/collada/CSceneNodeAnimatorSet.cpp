/*
 * Plays one animation at a time out of a shared animation set, with one target, applicator and key
 * hint per animated channel of the set. init sizes these lists and selects animation 0;
 * setCurrentAnimation moves the binding window, the timeline and the events to another animation
 * while the targets stay bound. Evaluation first writes a channel's default value and then, for
 * bindings of Kind 2 with fitting key data, the animated value over it. The delta variant follows
 * the same path but starts from identity values and evaluates against a reference time.
 */
#include "engine/collada/CSceneNodeAnimatorSet.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CEventsManager.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/CTimelineController.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/SCollada.h"
#include "engine/os/Printer.h"

#include <cstring>
#include <vector>

namespace vitrel
{
namespace collada
{

CSceneNodeAnimatorSet::CSceneNodeAnimatorSet(const boost::intrusive_ptr<CAnimationSet>& set)
{
    init(set);
}

CSceneNodeAnimatorSet::~CSceneNodeAnimatorSet()
{
    for (CApplicatorInfo* info : m_applicators)
        delete info;
    // Lets go of the key block last used for evaluation or a value query.
    m_currentBlock.reset();
}

// Can be called again with another set: the old applicators are freed before assign overwrites
// their pointers, and targets and hints start anew, so the channels must be bound again. A null
// set gives empty lists.
void CSceneNodeAnimatorSet::init(const boost::intrusive_ptr<CAnimationSet>& set)
{
    m_set = set;
    for (CApplicatorInfo* info : m_applicators)
        delete info;
    const std::size_t count = m_set ? static_cast<std::size_t>(m_set->getAnimatedTrackCount()) : 0;
    m_targets.assign(count, nullptr);
    m_applicators.assign(count, nullptr);
    m_keyHints.assign(count, 0);
    CTimelineController* controller = new CTimelineController();
    setTimelineCtrl(controller);
    controller->drop();
    // Needs the set and the new controller in place. With a null or empty set it is refused with a
    // warning, and hasCurrent then keeps evaluation from reading bindings.
    setCurrentAnimation(0);
}

// A refused index changes nothing: the current animation plays on. An accepted one keeps targets
// and applicators, since channel i means the same channel in every animation of the set.
void CSceneNodeAnimatorSet::setCurrentAnimation(int index)
{
    if (!m_set || index < 0 || index >= m_set->getAnimationCount())
    {
        os::Printer::logf(ELL_WARNING, "Animation set: animation %d refused, the set has %d", index,
                          m_set ? m_set->getAnimationCount() : 0);
        return;
    }
    m_length = m_set->getAnimationLength(index);
    m_currentAnimation = index;
    // Bindings lie animation by animation: with 5 tracks, animation 2 starts at 10 and its channel
    // 3 is binding 13.
    m_bindingBase = index * m_set->getAnimatedTrackCount();
    // The cached fits belong to the former animation's bindings, so the next evaluation has to
    // check again.
    m_checkedData = nullptr;
    CTimelineController* controller = dynamic_cast<CTimelineController*>(getTimelineCtrl());
    // Clips, range and events are set up for a CTimelineController alone; with another controller,
    // or none, the method ends here.
    if (!controller)
        return;
    const CColladaDatabase& library = m_set->getDatabase(index);
    SLibraryAnimationClips* clips = library.getAnimationClipLibrary();
    if (clips && clips->Count > 0)
    {
        controller->setClipLibrary(clips);
        controller->setClip(0);
    }
    else
    {
        controller->setClipLibrary(nullptr);
        controller->presetRange(0, 1);
        controller->setRange(m_set->getAnimationStart(index), m_set->getAnimationEnd(index), true);
    }
    // Cleared first, so that an animation without events does not keep firing those of the one
    // before.
    setEventsManager(nullptr);
    SCollada* root = library.getRoot();
    if (root && root->Events)
        if (CEventsManager* events = CEventsManager::create(root->Events.get(), library.getFileName()))
        {
            // The callback is stored in the animator and handed to each new manager, so it goes on
            // working when the animation changes.
            events->m_callback = m_eventsCallback;
            events->m_userData = m_callbackUserData;
            setEventsManager(events);
        }
}

// Guards the uses of getDatabase(m_currentAnimation) and binding: callers test it before they
// reach the current animation's data.
bool CSceneNodeAnimatorSet::hasCurrent() const
{
    return m_set && m_currentAnimation >= 0 && m_currentAnimation < m_set->getAnimationCount();
}

int CSceneNodeAnimatorSet::evaluationTime(unsigned int timeMs) const
{
    if (const scene::ITimelineController* controller = getTimelineCtrl())
        return controller->getCurrentTime();
    // Without a controller the clock wraps over the length; a length of 0 holds the start.
    if (m_length <= 0)
        return getAnimationStart(m_currentAnimation);
    return static_cast<int>(timeMs % static_cast<unsigned int>(m_length));
}

bool CSceneNodeAnimatorSet::sharedKeys() const
{
    SCollada* root = hasCurrent() ? m_set->getDatabase(m_currentAnimation).getRoot() : nullptr;
    return root && root->SharedKeys != 0;
}

// Translates a channel of the current animation into the set's flat list. There is no range check:
// hasCurrent must be true and i must lie within the set's track count.
const CAnimationSet::SBinding& CSceneNodeAnimatorSet::binding(int i) const
{
    return m_set->getBinding(m_bindingBase + i);
}

// Reads the track from the current animation's own file. A binding of another Kind, without an
// animation or without a loaded file gives null, which fitsData then rejects.
IAnimationTrackEx* CSceneNodeAnimatorSet::animationTrack(const CAnimationSet::SBinding& b) const
{
    CResFile* file = m_set->getDatabase(m_currentAnimation).getResFile();
    return b.Kind == 2 && b.Animation && file ? file->getFile().getObject(b.Animation->Track) : nullptr;
}

// Tells whether channel i's keys can be read from `data`. The first call for a new table or
// animation checks all channels at once and later calls read the stored answer, so the cost falls
// on a change and not on each frame.
bool CSceneNodeAnimatorSet::fits(int i, const SAnimationData* data)
{
    const std::size_t count = m_targets.size();
    if (static_cast<std::size_t>(i) >= count)
    {
        // A set whose per-channel lists were freed keeps no cache: the binding is checked itself.
        const CAnimationSet::SBinding& b = binding(i);
        return b.Kind == 2 &&
               CSceneNodeAnimator::fitsData(b.Animation, animationTrack(b), data, m_currentBlock.get(),
                                            m_set->getDatabase(m_currentAnimation).getFileName());
    }
    if (data != m_checkedData || m_checkedAnimation != m_currentAnimation || m_fits.size() != count)
    {
        m_checkedData = data;
        m_checkedAnimation = m_currentAnimation;
        m_fits.assign(count, 0);
        const char* name = m_set->getDatabase(m_currentAnimation).getFileName();
        for (std::size_t c = 0; c < count; ++c)
        {
            const CAnimationSet::SBinding& b = binding(static_cast<int>(c));
            m_fits[c] = b.Kind == 2 && CSceneNodeAnimator::fitsData(b.Animation, animationTrack(b), data,
                                                                    m_currentBlock.get(), name);
        }
    }
    return m_fits[static_cast<std::size_t>(i)] != 0;
}

// The block stays referenced in m_currentBlock, which keeps the returned data usable until the
// next fetch.
const SAnimationData* CSceneNodeAnimatorSet::getAnimationData(int timeMs)
{
    if (!hasCurrent())
        return nullptr;
    return CSceneNodeAnimator::fetchAnimationData(m_set->getDatabase(m_currentAnimation), getTimelineCtrl(),
                                                  timeMs, m_currentBlock);
}

void CSceneNodeAnimatorSet::animateNode(scene::ISceneNode*, unsigned int timeMs)
{
    applyAnimationValues(timeMs);
}

void CSceneNodeAnimatorSet::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CSceneNodeAnimatorSet::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

void CSceneNodeAnimatorSet::evaluate(unsigned int timeMs, bool apply)
{
    // An animator without channels still runs when it has events, because the time update below
    // has to go on for them.
    if (getTargetCount() == 0 && !m_eventsManager)
        return;
    ISceneNodeAnimator::updateTime(timeMs);
    if (!hasCurrent())
        return;
    const int time = evaluationTime(timeMs);
    const bool interpolate = m_interpolationMode != EIM_STEP;
    const bool shared = sharedKeys();
    SKeyFrameCache cache{0.0f, -1, 0, 0, static_cast<std::uint8_t>(shared ? 1 : 0)};
    const SAnimationData* data = getAnimationData(time);
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
    {
        void* target = m_targets[static_cast<std::size_t>(i)];
        if (!target || !isTrackEnabled(i))
            continue;
        const CAnimationSet::SBinding& b = binding(i);
        // Two tracks are in play: the set's track handles the default value, while the keys are
        // read with the track from the animation's own file.
        IAnimationTrackEx* track = m_set->getAnimationTrackEx(i);
        CApplicatorInfo* info = m_applicators[static_cast<std::size_t>(i)];
        // Written before the keys are looked at, so a channel shows its default when its binding
        // has no keys, no block can be had or the data does not fit. Without a default, the target
        // then keeps its former value.
        if (b.DefaultValue && track)
        {
            if (apply)
                track->applyValue(b.DefaultValue, target, info);
            else
                std::memcpy(target, b.DefaultValue, static_cast<std::size_t>(track->getValueSize()));
        }
        if (b.Kind == 2 && data && fits(i, data))
        {
            const SAnimationAccessor a{b.Animation, data, &cache, animationTrack(b)};
            // Shared keys mean one search position serves all channels, kept in hint 0; otherwise
            // each channel remembers its own. The loop body implies at least one target, and the
            // hints are as many as the targets, so index 0 exists.
            int& hint = shared ? m_keyHints[0] : m_keyHints[static_cast<std::size_t>(i)];
            if (apply)
                a.applyValue(time, target, info, hint, interpolate);
            else
                a.getValue(time, target, hint, interpolate);
        }
    }
}

const SChannel* CSceneNodeAnimatorSet::getAnimationTrack(int i)
{
    return m_set ? m_set->getAnimationTrack(i) : nullptr;
}

IAnimationTrackEx* CSceneNodeAnimatorSet::getAnimationTrackEx(int i)
{
    return m_set ? m_set->getAnimationTrackEx(i) : nullptr;
}

void CSceneNodeAnimatorSet::setTarget(int i, void* target, const CApplicatorInfo* info)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_targets.size())
        return;
    // The stored applicator is a clone owned by the animator, so the caller keeps its own. The old
    // clone is freed when a channel is bound again.
    m_targets[static_cast<std::size_t>(i)] = target;
    delete m_applicators[static_cast<std::size_t>(i)];
    m_applicators[static_cast<std::size_t>(i)] = info ? info->clone() : nullptr;
}

const char* CSceneNodeAnimatorSet::getBindURI(int i)
{
    const SChannel* channel = getAnimationTrack(i);
    return channel ? res::text(channel->TargetId) : nullptr;
}

int CSceneNodeAnimatorSet::getTargetCount()
{
    return static_cast<int>(m_targets.size());
}

int CSceneNodeAnimatorSet::getTargetSize(int i)
{
    IAnimationTrackEx* track = getAnimationTrackEx(i);
    return track ? track->getValueSize() : 0;
}

// Sums over the bound lists' count, so it gives 0 once those lists are empty, even if the set
// still has tracks.
int CSceneNodeAnimatorSet::getTargetsSize()
{
    int size = 0;
    for (int i = 0; i < getTargetCount(); ++i)
        size += getTargetSize(i);
    return size;
}

void CSceneNodeAnimatorSet::getAnimationValue(int i, int timeMs, void* out)
{
    // The range comes from the set's track count and not from m_targets, so values can still be
    // asked for when the per-channel lists are gone.
    if (!hasCurrent() || i < 0 || i >= m_set->getAnimatedTrackCount() || !out)
        return;
    const CAnimationSet::SBinding& b = binding(i);
    IAnimationTrackEx* track = m_set->getAnimationTrackEx(i);
    // `out` must have room for the track's value size. It gets the default first and is
    // overwritten when fitting keys exist; with neither it is left untouched.
    if (b.DefaultValue && track)
        std::memcpy(out, b.DefaultValue, static_cast<std::size_t>(track->getValueSize()));
    if (b.Kind != 2)
        return;
    const SAnimationData* data = getAnimationData(timeMs);
    if (!data || !fits(i, data))
        return;
    SKeyFrameCache cache{0.0f, -1, 0, 0, 0};
    const SAnimationAccessor a{b.Animation, data, &cache, animationTrack(b)};
    // A set without its per-channel lists searches from the first key.
    int scratch = 0;
    const std::size_t slot = sharedKeys() ? 0u : static_cast<std::size_t>(i);
    int& hint = slot < m_keyHints.size() ? m_keyHints[slot] : scratch;
    a.getValue(timeMs, out, hint, m_interpolationMode != EIM_STEP);
}

// Takes the id of the first visual scene in animation i's database; i need not be the current
// animation. Null for an index out of range or a database without a scene.
const char* CSceneNodeAnimatorSet::getAnimationVisualSceneID(int i) const
{
    if (!m_set || i < 0 || i >= m_set->getAnimationCount())
        return nullptr;
    SVisualScene* scene = m_set->getDatabase(i).getVisualScene(0);
    return scene ? res::text(scene->Id) : nullptr;
}

CSceneNodeAnimatorDelta::CSceneNodeAnimatorDelta(const boost::intrusive_ptr<CAnimationSet>& set)
    : CSceneNodeAnimatorSet(set)
{
}

void CSceneNodeAnimatorDelta::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CSceneNodeAnimatorDelta::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

// Follows the steps of the plain set, but a channel without a set track is skipped altogether,
// because the identity value comes from that track.
void CSceneNodeAnimatorDelta::evaluate(unsigned int timeMs, bool apply)
{
    if (getTargetCount() == 0 && !m_eventsManager)
        return;
    ISceneNodeAnimator::updateTime(timeMs);
    if (!hasCurrent())
        return;
    const int time = evaluationTime(timeMs);
    const bool interpolate = m_interpolationMode != EIM_STEP;
    const bool shared = sharedKeys();
    SKeyFrameCache cache{0.0f, -1, 0, 0, static_cast<std::uint8_t>(shared ? 1 : 0)};
    const SAnimationData* data = getAnimationData(time);
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
    {
        void* target = m_targets[static_cast<std::size_t>(i)];
        if (!target)
            continue;
        const CAnimationSet::SBinding& b = binding(i);
        IAnimationTrackEx* track = m_set->getAnimationTrackEx(i);
        if (!track)
            continue;
        CApplicatorInfo* info = m_applicators[static_cast<std::size_t>(i)];
        int& hint = shared ? m_keyHints[0] : m_keyHints[static_cast<std::size_t>(i)];
        // The default's content is not used, just its presence: a constant value does not differ
        // between two times, so its change is the identity. Writing it also clears what the target
        // held from an earlier evaluation.
        if (b.DefaultValue)
        {
            if (apply)
            {
                // applyValue needs a finished value to read, so the identity is built in a scratch
                // buffer of the track's value size. In the other branch the target is itself a
                // value buffer and is written directly.
                std::vector<unsigned char> scratch(static_cast<std::size_t>(track->getValueSize()));
                track->getIdentityValue(scratch.data());
                track->applyValue(scratch.data(), target, info);
            }
            else
                track->getIdentityValue(target);
        }
        if (b.Kind == 2 && data && fits(i, data))
        {
            const SAnimationAccessor a{b.Animation, data, &cache, animationTrack(b)};
            // Hands over both m_referenceTime and the current time, where the plain set passes the
            // current time alone; the result replaces the identity written above.
            if (apply)
                a.applyValue(m_referenceTime, time, target, info, hint, interpolate);
            else
                a.getValue(m_referenceTime, time, target, hint, interpolate);
        }
    }
}

} // namespace collada
} // namespace vitrel
