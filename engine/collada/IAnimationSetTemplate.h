#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrel
{
namespace collada
{

class CColladaDatabase;
class CSceneNode;
class IAnimationTrackEx;
struct SChannel;

/// One transform a template stands for: position (1), rotation (5) or scale (10) of a node.
struct SAnimationTemplate
{
    bool Added = false;
    int Type = 0;
    /// The node whose transform it stands for (not owned); null for entries made from node
    /// descriptions, which carry `Uid` and `Database` instead.
    CSceneNode* Node = nullptr;
    std::string Uid;
    const CColladaDatabase* Database = nullptr;
    /// The channel `addChannels` made for it (in the resource arena, owned); null before.
    SChannel* Channel = nullptr;
};

/// Restricts an animation set's channels to the transforms of a node hierarchy and completes them
/// with channels of their own for the transforms no library animates.
class IAnimationSetTemplate
{
public:
    virtual ~IAnimationSetTemplate();
    /// Marks the first entry for the channel's node and transform group as added; false when none.
    virtual bool isAnimationExist(const SChannel* channel) = 0;
    /// The channel's rest value from the database of an entry's node.
    virtual bool getDefaultValue(const SChannel* channel, void** out) const = 0;

    /// Clears every entry's added flag and forgets its channel.
    void setUnAdded();
    /// Makes a channel (and takes the float-key track) for every entry not added yet.
    void addChannels(std::vector<const SChannel*>& channels, std::vector<IAnimationTrackEx*>& tracks);

    const std::vector<SAnimationTemplate*>& getEntries() const { return m_entries; }

protected:
    std::vector<SAnimationTemplate*> m_entries;
};

/// The template of a node hierarchy: entries of types 1, 5 and 10 for every node, depth first.
class CAnimationSetTransformationTemplate : public IAnimationSetTemplate
{
public:
    explicit CAnimationSetTransformationTemplate(const char* name = nullptr);
    explicit CAnimationSetTransformationTemplate(CSceneNode* root);
    /// From the node descriptions of every visual scene of `database` (kept, not owned).
    explicit CAnimationSetTransformationTemplate(CColladaDatabase* database);

    void addTransformationTargets(CSceneNode* node);
    bool isAnimationExist(const SChannel* channel) override;
    bool getDefaultValue(const SChannel* channel, void** out) const override;

private:
    void addEntries(CSceneNode* node, const std::string& uid, const CColladaDatabase* database);
};

} // namespace collada
} // namespace vitrel
