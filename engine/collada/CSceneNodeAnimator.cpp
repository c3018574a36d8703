/*
 * Evaluates the animations bound from one database and hands the values to their targets. Both
 * computeAnimationValues and applyAnimationValues go through evaluate: it updates the clock, picks
 * the evaluation time, fetches the key block for that time, checks which bindings fit its table,
 * and then calls the tracks run by run. The checks (m_fits) and the prepared calls (m_channels,
 * m_runs) are kept between frames, so code that changes m_bindings or a target must clear
 * m_channelsValid, and adding or removing a binding must clear m_checkedData too. The animator
 * owns the applicator clones in its bindings.
 */
#include "engine/collada/CSceneNodeAnimator.h"

#include "engine/collada/AnimationTrackChoice.h"
#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CTimelineController.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/SCollada.h"
#include "engine/io/IAttributes.h"
#include "engine/scene/ISceneNode.h"

#include <algorithm>

namespace vitrel
{
namespace collada
{

CSceneNodeAnimator::CSceneNodeAnimator(const CColladaDatabase& database, SLibraryAnimationClips& clips)
    : collada::IObject(database, nullptr), m_clips(&clips)
{
    SCollada* root = m_database.getRoot();
    m_sharedKeyHint = root && root->SharedKeys != 0;
    m_start = root ? root->DefaultClip.Start : 0;
    m_end = root ? root->DefaultClip.End : 0;
    CTimelineController* controller = new CTimelineController();
    // With clips the controller follows the library from clip 0; m_start, m_end and m_length still
    // come from the root's DefaultClip.
    if (clips.Count > 0)
    {
        controller->setClipLibrary(&clips);
        controller->setClip(0);
    }
    else
        controller->setRange(m_start, m_end, true);
    m_length = m_end - m_start;
    setTimelineCtrl(controller);
    // Gives up the reference from new; the animator keeps the controller through setTimelineCtrl,
    // which therefore has to come first.
    controller->drop();
}

CSceneNodeAnimator::~CSceneNodeAnimator()
{
    for (SBinding& b : m_bindings)
        delete b.Applicator;
    m_currentBlock.reset();
    m_bindings.clear();
}

void CSceneNodeAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("BlendOutWeight", m_blendOutWeight, false);
    // Clip times are held in milliseconds and written in seconds: 2500 becomes 2.5.
    out->addFloat("Start", static_cast<float>(m_start) * 0.001f, true);
    out->addFloat("End", static_cast<float>(m_end) * 0.001f, true);
    out->addFloat("Length", static_cast<float>(m_length) * 0.001f, true);
    out->addEnum("Interpolation Type", static_cast<int>(m_interpolationMode),
                 getStringsInternal(static_cast<E_INTERPOLATION_MODE*>(nullptr)), false);
    // Not bound: an empty name.
    out->addString("Binded to", m_boundNode ? m_boundNode->getUID() : "", true);
    const char* source = m_database.getFileName();
    out->addString("Source", source ? source : "", true);
}

void CSceneNodeAnimator::animateNode(scene::ISceneNode*, unsigned int timeMs)
{
    applyAnimationValues(timeMs);
}

void CSceneNodeAnimator::updateTime(unsigned int timeMs)
{
    if (!m_bindings.empty() || m_alwaysAnimate)
        ISceneNodeAnimator::updateTime(timeMs);
}

void CSceneNodeAnimator::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CSceneNodeAnimator::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

int CSceneNodeAnimator::evaluationTime(unsigned int timeMs) const
{
    if (const scene::ITimelineController* controller = getTimelineCtrl())
        return controller->getCurrentTime();
    // Without a controller the clock wraps over the length; a length of 0 holds the start.
    if (m_length <= 0)
        return m_start;
    // With a start of 500 and a length of 1000, the clock 2300 gives 300 + 500 = 800.
    return static_cast<int>(timeMs % static_cast<unsigned int>(m_length) +
                            static_cast<unsigned int>(m_start));
}

void CSceneNodeAnimator::checkBindings(const SAnimationData* data)
{
    // A table is known by its address and its segment: another segment's table loaded where a
    // released one lay holds other sources.
    const SAnimationSegment* segment = m_currentBlock ? m_currentBlock->getSegment() : nullptr;
    if (data == m_checkedData && segment == m_checkedSegment && m_fits.size() == m_bindings.size())
        return;
    m_checkedData = data;
    m_checkedSegment = segment;
    // The prepared channels hold key data resolved from the old table and were chosen by the old
    // results, so they must be rebuilt as well.
    m_channelsValid = false;
    m_fits.assign(m_bindings.size(), 0);
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
    {
        const SBinding& b = m_bindings[i];
        m_fits[i] = fitsData(b.Animation, b.Track, data, m_currentBlock.get(), m_database.getFileName());
    }
}

void CSceneNodeAnimator::prepareChannels(const SAnimationData* data)
{
    if (m_channelsValid)
        return;
    m_channels.clear();
    m_runs.clear();
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
    {
        SBinding& b = m_bindings[i];
        // Unbound or unfitting bindings get no channel, so a channel's index can differ from its
        // binding's index.
        if (!b.Target || !m_fits[i])
            continue;
        // The hint is a pointer into m_bindings; growing or erasing the vector can move what it
        // points to, which is one reason why such changes clear m_channelsValid. With shared keys
        // the channels all use binding 0's hint, even when binding 0 itself is skipped.
        int* hint = m_sharedKeyHint ? &m_bindings[0].KeyHint : &b.KeyHint;
        const SAnimationAccessor a{b.Animation, data, nullptr, b.Track};
        m_channels.push_back(
            IAnimationTrackEx::SChannelEval{b.Animation, b.Target, b.Applicator, hint, a.resolveKeys()});
        // Channels with the tracks A, A, B give the runs {A, 0, 2} and {B, 2, 1}; A, B, A gives
        // three runs, because the binding order is kept.
        if (m_runs.empty() || m_runs.back().Track != b.Track)
            m_runs.push_back(SRun{b.Track, static_cast<int>(m_channels.size()) - 1, 0});
        ++m_runs.back().Count;
    }
    m_channelsValid = true;
}

void CSceneNodeAnimator::evaluate(unsigned int timeMs, bool apply)
{
    if (m_bindings.empty() && !m_alwaysAnimate)
        return;
    // Must precede evaluationTime, which reads the controller's current time. With always animate
    // set and no bindings, this update and the block fetch still happen, but no value is
    // evaluated.
    ISceneNodeAnimator::updateTime(timeMs);
    const int time = evaluationTime(timeMs);
    const bool interpolate = m_interpolationMode != EIM_STEP;
    const SAnimationData* data = getAnimationData(time);
    if (!data || m_bindings.empty())
        return;
    // Checking comes first: it fills m_fits, which prepareChannels reads, and clears
    // m_channelsValid when the table is a new one.
    checkBindings(data);
    prepareChannels(data);
    // The bindings in order, each run of one track in one call; the searches share one cache.
    SKeyFrameCache cache{0.0f, -1, 0, 0, static_cast<std::uint8_t>(m_sharedKeyHint ? 1 : 0)};
    for (const SRun& run : m_runs)
    {
        const IAnimationTrackEx::SChannelEval* channels = m_channels.data() + run.First;
        if (apply)
            run.Track->applyValues(data, &cache, channels, run.Count, time, interpolate);
        else
            run.Track->getValues(data, &cache, channels, run.Count, time, interpolate);
    }
}

const SAnimationData* CSceneNodeAnimator::getAnimationData(int timeMs)
{
    return fetchAnimationData(m_database, getTimelineCtrl(), timeMs, m_currentBlock);
}

const SAnimationData* CSceneNodeAnimator::fetchAnimationData(const CColladaDatabase& database,
                                                             const scene::ITimelineController* controller,
                                                             int timeMs,
                                                             boost::intrusive_ptr<CAnimationBlock>& block)
{
    CAnimationStreamingManager* manager = CAnimationStreamingManager::Instance;
    SCollada* root = database.getRoot();
    if (!manager || !root)
        return nullptr;
    const int index = controller ? controller->getCurrentClipIndex() : 0;
    const SAnimationClip* clip = &root->DefaultClip;
    if (root->AnimationClips.Count > 0)
    {
        // A clip index outside the library gives null and leaves the caller's block as it was.
        // Without clips the index is not looked at and DefaultClip is used.
        if (index < 0 || static_cast<std::uint32_t>(index) >= root->AnimationClips.Count ||
            !res::holds(root->AnimationClips.Data, root->AnimationClips.Count))
            return nullptr;
        clip = &root->AnimationClips[static_cast<std::uint32_t>(index)];
    }
    // The time is clamped into the clip: for a clip from 100 to 400, the time 450 asks for the
    // block at 400 and 20 for the block at 100.
    SAnimationBlockSearchKey key{database, clip, std::max(clip->Start, std::min(timeMs, clip->End))};
    manager->getAnimationBlock(key, block);
    return block ? block->getData() : nullptr;
}

// Looks up the track again for this table and compares it with the one stored in the binding; a
// null track or animation never fits. Without a block or segment the lookup is given a size of 0.
bool CSceneNodeAnimator::fitsData(const SAnimation* animation, const IAnimationTrackEx* track,
                                  const SAnimationData* data, const CAnimationBlock* block, const char* name)
{
    const SAnimationSegment* segment = block ? block->getSegment() : nullptr;
    const std::uint32_t size = segment ? segment->Data.Size : 0;
    return track && animation && collada::getAnimationTrackEx(animation, data, size, name) == track;
}

const CSceneNodeAnimator::SBinding* CSceneNodeAnimator::binding(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < m_bindings.size()
               ? &m_bindings[static_cast<std::size_t>(i)]
               : nullptr;
}

const SChannel* CSceneNodeAnimator::getAnimationTrack(int i)
{
    const SBinding* b = binding(i);
    return b && !b->Animation->Channels.empty() ? &b->Animation->Channels[0] : nullptr;
}

IAnimationTrackEx* CSceneNodeAnimator::getAnimationTrackEx(int i)
{
    const SBinding* b = binding(i);
    return b ? b->Track : nullptr;
}

void CSceneNodeAnimator::setTarget(int i, void* target, const CApplicatorInfo* info)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_bindings.size())
        return;
    SBinding& b = m_bindings[static_cast<std::size_t>(i)];
    b.Target = target;
    // The binding owns a clone of the caller's info, so the former clone is freed here. A prepared
    // channel copies both the target and the applicator pointer and would keep the freed one if
    // m_channelsValid stayed set.
    delete b.Applicator;
    b.Applicator = info ? info->clone() : nullptr;
    m_channelsValid = false;
}

const char* CSceneNodeAnimator::getBindURI(int i)
{
    const SChannel* channel = getAnimationTrack(i);
    return channel ? res::text(channel->TargetId) : nullptr;
}

int CSceneNodeAnimator::getTargetSize(int i)
{
    const SBinding* b = binding(i);
    return b && b->Track ? b->Track->getValueSize() : 0;
}

int CSceneNodeAnimator::getTargetsSize()
{
    int size = 0;
    for (int i = 0; i < getTargetCount(); ++i)
        size += getTargetSize(i);
    return size;
}

// Reads one binding at a time of the caller's choice, without needing a target; `out` must have
// room for getTargetSize(i) bytes and stays untouched when there is no fitting data. The fetch may
// replace m_currentBlock; evaluate fetches for its own time again, so playback does not depend on
// the block left here.
void CSceneNodeAnimator::getAnimationValue(int i, int timeMs, void* out)
{
    if (!binding(i) || !out)
        return;
    const SAnimationData* data = getAnimationData(timeMs);
    if (!data)
        return;
    checkBindings(data);
    SBinding& b = m_bindings[static_cast<std::size_t>(i)];
    if (!m_fits[static_cast<std::size_t>(i)])
        return;
    SKeyFrameCache cache{0.0f, -1, 0, 0, 0};
    const SAnimationAccessor a{b.Animation, data, &cache, b.Track};
    a.getValue(timeMs, out, b.KeyHint, m_interpolationMode != EIM_STEP);
}

void CSceneNodeAnimator::addAnimationTrack(SAnimation* animation)
{
    if (!animation)
        return;
    CResFile* file = m_database.getResFile();
    // Without a resource file the track is null; the binding is still added, but fitsData rejects
    // it and its target size is 0.
    IAnimationTrackEx* track = file ? file->getFile().getObject(animation->Track) : nullptr;
    m_bindings.push_back(SBinding{animation, nullptr, nullptr, 0, track});
    m_checkedData = nullptr;
    m_channelsValid = false;
}

void CSceneNodeAnimator::removeAnimationTrack(SAnimation* animation)
{
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                           [animation](const SBinding& b) { return b.Animation == animation; });
    if (it == m_bindings.end())
        return;
    delete it->Applicator;
    m_bindings.erase(it);
    // Forces a new check, as evaluation never passes null data. The size test in checkBindings is
    // not enough: removing one animation and adding another leaves the count the same.
    m_checkedData = nullptr;
    m_channelsValid = false;
}

// Targets are kept too, so a bound binding goes on being evaluated, now with a null applicator.
// The prepared channels still hold the deleted pointers and must be rebuilt.
void CSceneNodeAnimator::removeAnimationTracks()
{
    for (SBinding& b : m_bindings)
    {
        delete b.Applicator;
        b.Applicator = nullptr;
    }
    m_channelsValid = false;
}

} // namespace collada
} // namespace vitrel
