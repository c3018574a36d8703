/*
 * Merges the animation channels of several libraries into one list and works out, for each library
 * and channel, whether an animation or a default value supplies it. Libraries and an optional
 * template are added first; compile then gathers the channels, removes those that do not fit the
 * mismatch mode and fills m_bindings and the clip times. m_channels and m_tracks run in parallel,
 * so an index means the same channel in both and they must grow and shrink together. Later changes
 * to the libraries or the template reach the bindings only through another compile.
 */
#include "engine/collada/CAnimationSet.h"

#include "engine/collada/CResFileManager.h"
#include "engine/collada/IAnimationSetTemplate.h"
#include "engine/collada/ISceneNodeAnimator.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SCollada.h"

#include <cstdio>
#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

bool sameText(const res::String& a, const res::String& b)
{
    return std::strcmp(res::text(a), res::text(b)) == 0;
}

/// Whether an existing channel takes a channel of another library.
bool takes(const SChannel& existing, const SChannel& channel)
{
    // A type of 0xFFFFFFFF on either side matches nothing, not even another channel of that type.
    if (existing.ChannelType == 0xFFFFFFFFu || channel.ChannelType == 0xFFFFFFFFu)
        return false;
    if (!collada::detail::IColladaSceneNodeAnimatorChannelType::isCompatible(existing.ChannelType,
                                                                             channel.ChannelType))
        return false;
    if (!sameText(existing.TargetId, channel.TargetId))
        return false;
    // Type and target do not tell morph weights apart: weights 0 and 1 of one target stay two
    // channels. Material parameters are told apart by name in the same way below.
    if (channel.ChannelType == SChannel::MORPH_WEIGHT && existing.getSubIndex() != channel.getSubIndex())
        return false;
    if (channel.ChannelType == SChannel::MATERIAL_PARAMETER &&
        !sameText(existing.Parameter, channel.Parameter))
        return false;
    return true;
}

} // namespace

CAnimationSet::~CAnimationSet()
{
    // The set owns its template.
    delete m_template;
}

SChannel* CAnimationSet::getChannel(unsigned int i)
{
    // The cast hands out the stored record itself, not a copy, so a write through it shows
    // wherever else that channel is used.
    return i < m_channels.size() ? const_cast<SChannel*>(m_channels[i]) : nullptr;
}

const SChannel* CAnimationSet::getChannel(unsigned int i) const
{
    return i < m_channels.size() ? m_channels[i] : nullptr;
}

IAnimationTrackEx* CAnimationSet::getAnimationTrackEx(int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < m_tracks.size() ? m_tracks[static_cast<std::size_t>(i)]
                                                                   : nullptr;
}

int CAnimationSet::addAnimation(const SAnimation* animation)
{
    // Only the first channel is looked at, so an animation without one, or whose channel array
    // fails the holds check, is refused with -1.
    if (!animation || animation->Channels.empty() || !res::holds(animation->Channels))
        return -1;
    const SChannel& channel = animation->Channels[0];
    // The first channel that takes the new one wins and its index is returned, so the same joint
    // animated in two libraries shares one entry.
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (takes(*m_channels[i], channel))
            return static_cast<int>(i);
    // The track is looked up before either list grows, so a refusal leaves both unchanged.
    IAnimationTrackEx* track = CColladaDatabase::getAnimationTrackEx(animation);
    if (!track)
        return -1;
    // Stores a pointer into the animation's own record, which must stay loaded as long as the
    // entry is used.
    m_channels.push_back(&channel);
    m_tracks.push_back(track);
    return static_cast<int>(m_channels.size() - 1);
}

int CAnimationSet::addAnimationLibrary(const CColladaDatabase& database)
{
    m_libraries.push_back(database);
    return static_cast<int>(m_libraries.size() - 1);
}

int CAnimationSet::addAnimationLibrary(const char* url)
{
    CResFileManager* manager = CResFileManager::Inst;
    CResFile* file = nullptr;
    if (manager && url)
    {
        // The guard stays in scope until the database made from the file is stored in m_libraries.
        // In a narrower scope it would end while only the raw pointer refers to the file.
        SScopedAutoUnloadOff off(*manager);
        file = manager->load(url, false, nullptr);
        if (file)
            return addAnimationLibrary(CColladaDatabase(file, &CColladaDatabase::DefaultFactory));
    }
    std::printf("ERROR: CAnimationSet::addAnimationLibrary: Unable to add url: %s\n", url ? url : "");
    return static_cast<int>(m_libraries.size()) - 1;
}

void CAnimationSet::compile()
{
    if (m_template)
    {
        // The template makes its channels anew: forget the ones of the previous compile first.
        for (const SAnimationTemplate* entry : m_template->getEntries())
            for (std::size_t i = 0; i < m_channels.size(); ++i)
                if (entry->Channel && m_channels[i] == entry->Channel)
                {
                    m_channels.erase(m_channels.begin() + static_cast<std::ptrdiff_t>(i));
                    m_tracks.erase(m_tracks.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        m_template->setUnAdded();
    }
    for (const CColladaDatabase& library : m_libraries)
    {
        SCollada* root = library.getRoot();
        if (!root || !res::holds(root->Animations))
            continue;
        for (const SAnimation& animation : root->Animations)
        {
            if (animation.Channels.empty() || !res::holds(animation.Channels))
                continue;
            // Without a template all usable animations are offered; with one, only those whose
            // first channel the template knows.
            if (!m_template || m_template->isAnimationExist(&animation.Channels[0]))
                addAnimation(&animation);
        }
    }
    if (m_template)
        m_template->addChannels(m_channels, m_tracks);
    if (!m_libraries.empty())
    {
        for (const CColladaDatabase& library : m_libraries)
        {
            // The index moves on only when a channel is kept, because erasing shifts the next
            // channel into the same place.
            for (std::size_t i = 0; i < m_channels.size();)
            {
                void* value = nullptr;
                // This runs once per library, so under EMB_REMOVE a channel must pass for each of
                // them. One animated in the first library is still removed if the second has
                // neither animation nor default for it and the template has no default either. In
                // other modes nothing is removed.
                const bool keep = library.getBlendableAnimation(m_channels[i]) ||
                                  library.getDefaultValue(m_channels[i], &value) ||
                                  (m_template && m_template->getDefaultValue(m_channels[i], &value)) ||
                                  m_mismatch != EMB_REMOVE;
                if (keep)
                    ++i;
                else
                {
                    m_channels.erase(m_channels.begin() + static_cast<std::ptrdiff_t>(i));
                    m_tracks.erase(m_tracks.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }
    m_animatedTrackCount = static_cast<int>(m_channels.size());
    const std::size_t count = m_channels.size();
    // One row per library, one column per channel. With 2 libraries and 3 channels, library 1 and
    // channel 2 meet at 1 * 3 + 2 = 5, the last of 6 cells. This must follow the removal above,
    // which changes the column count.
    m_bindings.assign(m_libraries.size() * count, SBinding{1, nullptr, nullptr});
    for (std::size_t l = 0; l < m_libraries.size(); ++l)
        for (std::size_t c = 0; c < count; ++c)
        {
            SBinding& b = m_bindings[l * count + c];
            void* value = nullptr;
            m_libraries[l].getDefaultValue(m_channels[c], &value);
            // The library's default is recorded even when an animation is found below.
            b.DefaultValue = value;
            if (const SAnimation* animation = m_libraries[l].getBlendableAnimation(m_channels[c]))
            {
                // Kind 2 marks a cell played from an animation, and kind 1 a cell that has only
                // its default value.
                b.Kind = 2;
                b.Animation = animation;
            }
            else
            {
                b.Kind = 1;
                // The template's default is asked for only when the library gives neither an
                // animation nor a value. If that fails too, DefaultValue stays null.
                if (!value && m_template && m_template->getDefaultValue(m_channels[c], &value))
                    b.DefaultValue = value;
            }
        }
    // A library without a root keeps zeros in all three lists. A default clip from 100 to 400
    // gives a length of 300.
    m_starts.assign(m_libraries.size(), 0);
    m_ends.assign(m_libraries.size(), 0);
    m_lengths.assign(m_libraries.size(), 0);
    for (std::size_t l = 0; l < m_libraries.size(); ++l)
        if (SCollada* root = m_libraries[l].getRoot())
        {
            m_starts[l] = root->DefaultClip.Start;
            m_ends[l] = root->DefaultClip.End;
            m_lengths[l] = m_ends[l] - m_starts[l];
        }
}

int CAnimationSet::getAnimationStart(int i) const
{
    // The index counts libraries, not channels. A negative index, or a library added since the
    // last compile, gives 0.
    return i >= 0 && static_cast<std::size_t>(i) < m_starts.size() ? m_starts[static_cast<std::size_t>(i)]
                                                                   : 0;
}

int CAnimationSet::getAnimationEnd(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < m_ends.size() ? m_ends[static_cast<std::size_t>(i)] : 0;
}

int CAnimationSet::getAnimationLength(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < m_lengths.size() ? m_lengths[static_cast<std::size_t>(i)]
                                                                    : 0;
}

// Takes ownership of the template and deletes the one before it. The pointer passed must not be
// the template already set, as it would be deleted before being stored.
void CAnimationSet::setTemplate(IAnimationSetTemplate* t)
{
    delete m_template;
    m_template = t;
}

void CAnimationSet::addAnimationTemplate(CColladaDatabase* database)
{
    setTemplate(new CAnimationSetTransformationTemplate(database));
}

void CAnimationSet::addAnimationTemplate(CSceneNode* root)
{
    setTemplate(new CAnimationSetTransformationTemplate(root));
}

void CAnimationSet::remAnimationTemplate()
{
    // Deletes the current template, after which compile no longer filters library animations by
    // it.
    setTemplate(nullptr);
}

} // namespace collada
} // namespace vitrel
