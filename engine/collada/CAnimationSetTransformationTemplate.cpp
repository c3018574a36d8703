/*
 * Fills the gaps in an animation set: nodes of a hierarchy get one position, one rotation and one
 * scale entry, and entries that no existing channel covers are turned into channels of their own.
 * Entries come from live scene nodes or from the node descriptions of a database. One round runs
 * setUnAdded, then isAnimationExist for the channels already present, which marks the entries they
 * cover, then addChannels for the rest. The channel records live in the resource arena and belong
 * to the entries, so pointers handed out end with the next setUnAdded or with the template.
 */
#include "engine/collada/IAnimationSetTemplate.h"

#include "engine/collada/AnimationTrackChoice.h"
#include "engine/collada/Arena.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CSceneNode.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SceneNodeTracks.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

/// A channel record and its target id in the resource arena (records refer by arena offsets).
SChannel* makeChannel(const std::string& uid, std::uint32_t type)
{
    // One block holds the record and, right behind it, the id with its terminating zero, so a
    // single release frees both: the id "hip" takes four bytes after the record.
    res::Arena& arena = res::Arena::Instance();
    const std::uint32_t size = static_cast<std::uint32_t>(sizeof(SChannel) + uid.size() + 1);
    const std::uint32_t at = arena.allocate(size);
    // Offset 0 is the arena's failure result; it is passed on as null, and addChannels then skips
    // the entry.
    if (!at)
        return nullptr;
    char* bytes = static_cast<char*>(arena.pointer(at));
    std::memcpy(bytes + sizeof(SChannel), uid.c_str(), uid.size() + 1);
    SChannel* channel = reinterpret_cast<SChannel*>(bytes);
    channel->TargetId.setRaw(at + static_cast<std::uint32_t>(sizeof(SChannel)));
    channel->ChannelType = type;
    return channel;
}

// Takes the pointer by reference so that the owner's copy is cleared too and a second call does
// nothing. Without an arena base only the pointer is cleared.
void freeChannel(SChannel*& channel)
{
    if (channel && res::Arena::Base)
        res::Arena::Instance().release(res::Arena::Instance().offsetOf(channel));
    channel = nullptr;
}

/// The float-key track of a template channel type.
IAnimationTrackEx* floatTrack(int type)
{
    using namespace animation_track;
    switch (type)
    {
    case 1:
        return SceneNodePositionTrack<float>::getInstance();
    case 2:
        return SceneNodePositionXTrack<float>::getInstance();
    case 3:
        return SceneNodePositionYTrack<float>::getInstance();
    case 4:
        return SceneNodePositionZTrack<float>::getInstance();
    case 5:
        return SceneNodeQuaternionTrack<float>::getInstance();
    case 10:
        return SceneNodeScaleTrack<float>::getInstance();
    case 11:
        return SceneNodeScaleXTrack<float>::getInstance();
    case 12:
        return SceneNodeScaleYTrack<float>::getInstance();
    case 13:
        return SceneNodeScaleZTrack<float>::getInstance();
    // Types 6 to 9 land here, as does any number without a case; addEntries makes only 1, 5 and
    // 10.
    default:
        return SceneNodeQuaternionAngleTrack<float>::getInstance();
    }
}

// Maps a channel type to the entry type that stands for its group, or 0 when no entry can cover
// it. A channel that moves only Y has type 3 and maps to 1, so it counts as the node's position
// and no full position channel is added beside it.
int groupOf(std::uint32_t type)
{
    if (type >= 1 && type <= 4)
        return 1;
    if (type >= 5 && type <= 9)
        return 5;
    if (type >= 10 && type <= 13)
        return 10;
    return 0;
}

} // namespace

IAnimationSetTemplate::~IAnimationSetTemplate()
{
    for (SAnimationTemplate* entry : m_entries)
    {
        freeChannel(entry->Channel);
        delete entry;
    }
}

// Frees the channels made in the round before, so lists that still hold them must not be read
// afterwards.
void IAnimationSetTemplate::setUnAdded()
{
    for (SAnimationTemplate* entry : m_entries)
    {
        entry->Added = false;
        freeChannel(entry->Channel);
    }
}

// Each channel and its track are appended together, so lists that start with equal length keep
// matching indices. Entries already marked are skipped, and a repeated call adds nothing for them.
void IAnimationSetTemplate::addChannels(std::vector<const SChannel*>& channels,
                                        std::vector<IAnimationTrackEx*>& tracks)
{
    for (SAnimationTemplate* entry : m_entries)
    {
        if (entry->Added)
            continue;
        // A live node's present id wins over the copy taken when the entry was made.
        const std::string uid = entry->Node ? std::string(entry->Node->getUID()) : entry->Uid;
        freeChannel(entry->Channel);
        entry->Channel = makeChannel(uid, static_cast<std::uint32_t>(entry->Type));
        // Added stays false here, so a later call tries this entry again.
        if (!entry->Channel)
            continue;
        channels.push_back(entry->Channel);
        tracks.push_back(floatTrack(entry->Type));
        entry->Added = true;
    }
}

CAnimationSetTransformationTemplate::CAnimationSetTransformationTemplate(const char*) {}

CAnimationSetTransformationTemplate::CAnimationSetTransformationTemplate(CSceneNode* root)
{
    addTransformationTargets(root);
}

CAnimationSetTransformationTemplate::CAnimationSetTransformationTemplate(CColladaDatabase* database)
{
    SCollada* root = database ? database->getRoot() : nullptr;
    if (!root || !res::holds(root->VisualScenes))
        return;
    // Node descriptions carry no scene node: their entries keep the node's id and the database.
    struct Walk
    {
        CAnimationSetTransformationTemplate& self;
        const CColladaDatabase* database;
        void operator()(SNode& node)
        {
            // The entry stores the database's address, which getDefaultValue follows later, so
            // that object must outlive the template.
            self.addEntries(nullptr, res::text(node.Id), database);
            if (res::holds(node.Children))
                for (SNode& child : node.Children)
                    (*this)(child);
        }
    };
    Walk walk{*this, database};
    for (SVisualScene& scene : root->VisualScenes)
        if (res::holds(scene.Nodes))
            for (SNode& node : scene.Nodes)
                walk(node);
}

// The three types equal the group numbers of groupOf, which lets isAnimationExist compare them
// directly. The base class destructor deletes the entries.
void CAnimationSetTransformationTemplate::addEntries(CSceneNode* node, const std::string& uid,
                                                     const CColladaDatabase* database)
{
    for (int type : {1, 5, 10})
    {
        SAnimationTemplate* entry = new SAnimationTemplate();
        entry->Type = type;
        entry->Node = node;
        entry->Uid = uid;
        entry->Database = database;
        m_entries.push_back(entry);
    }
}

void CAnimationSetTransformationTemplate::addTransformationTargets(CSceneNode* node)
{
    if (!node)
        return;
    addEntries(node, node->getUID(), nullptr);
    // A child of another class casts to null and the call returns at once, so that whole branch
    // gets no entries.
    for (const scene::ISceneNode& child : node->getChildren())
        addTransformationTargets(dynamic_cast<CSceneNode*>(const_cast<scene::ISceneNode*>(&child)));
}

// Asks and marks in one step: a match sets Added, which keeps addChannels from making a channel
// for that entry. A null channel or a type outside 1 to 13 gives false and marks nothing.
bool CAnimationSetTransformationTemplate::isAnimationExist(const SChannel* channel)
{
    const int group = channel ? groupOf(channel->ChannelType) : 0;
    if (group == 0)
        return false;
    const char* target = res::text(channel->TargetId);
    for (SAnimationTemplate* entry : m_entries)
    {
        const char* uid = entry->Node ? entry->Node->getUID() : entry->Uid.c_str();
        if (entry->Type == group && std::strcmp(uid, target) == 0)
        {
            entry->Added = true;
            return true;
        }
    }
    return false;
}

// Asks the entries' databases in list order and stops at the first that has a value, whichever
// node the channel targets.
bool CAnimationSetTransformationTemplate::getDefaultValue(const SChannel* channel, void** out) const
{
    for (const SAnimationTemplate* entry : m_entries)
    {
        const CColladaDatabase* database = entry->Node ? &entry->Node->getDatabase() : entry->Database;
        if (database && database->getDefaultValue(channel, out))
            return true;
    }
    return false;
}

} // namespace collada
} // namespace vitrel
