#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/core/IReferenceCounted.h"

#include <vector>

namespace vitrel
{
namespace collada
{

class CSceneNode;
class IAnimationSetTemplate;
class IAnimationTrackEx;
struct SAnimation;
struct SChannel;

/// Animation libraries that drive one skeleton, gathered into one shareable description: the union
/// of their channels (matched through the compatibility table), each channel's track, and how each
/// library drives each channel. Filled, compiled once, then shared by set animators.
/// Reference-counted (1 after construction). Main thread only.
class CAnimationSet : public virtual IReferenceCounted
{
public:
    enum E_MISMATCH_BEHAVIOR
    {
        /// `compile` drops a channel some library can neither animate nor default.
        EMB_REMOVE = 0,
        EMB_KEEP = 1
    };

    /// How one library drives one channel.
    struct SBinding
    {
        /// 1: not animated (a default value may apply); 2: animated.
        int Kind;
        /// The target's rest value, or null.
        void* DefaultValue;
        /// Kind 2: the library's animation of the channel.
        const SAnimation* Animation;
    };

    CAnimationSet() = default;
    ~CAnimationSet() override;

    /// The channel that takes `animation` (an existing compatible one, or a new one); −1 when the
    /// animation has no track.
    virtual int addAnimation(const SAnimation* animation);
    virtual void remAnimation(const SAnimation*) {}
    virtual SChannel* getChannel(unsigned int i);
    virtual const SChannel* getChannel(unsigned int i) const;
    virtual void setMismatchBehavior(E_MISMATCH_BEHAVIOR behavior) { m_mismatch = behavior; }
    virtual const SChannel* getAnimationTrack(int i) const
    {
        return getChannel(static_cast<unsigned int>(i));
    }
    virtual IAnimationTrackEx* getAnimationTrackEx(int i);
    /// Loads the file through the resource cache (auto-unload off meanwhile) and adds it; on
    /// failure prints a line to standard output and returns the last library's index (−1: none).
    virtual int addAnimationLibrary(const char* url);
    /// Appends a copy of the handle; its index.
    virtual int addAnimationLibrary(const CColladaDatabase& database);
    virtual void remAnimationLibrary(CColladaDatabase&) {}
    virtual void remAnimationLibrary(int) {}
    /// Builds the channel list, the bindings and the per-library ranges.
    virtual void compile();

    int getAnimatedTrackCount() const { return m_animatedTrackCount; }
    int getAnimationCount() const { return static_cast<int>(m_libraries.size()); }
    const CColladaDatabase& getDatabase(int i) const { return m_libraries[static_cast<std::size_t>(i)]; }
    const SBinding& getBinding(int i) const { return m_bindings[static_cast<std::size_t>(i)]; }
    int getAnimationStart(int i) const;
    int getAnimationEnd(int i) const;
    int getAnimationLength(int i) const;

    void addAnimationTemplate(CColladaDatabase* database);
    void addAnimationTemplate(CSceneNode* root);
    void remAnimationTemplate();

private:
    void setTemplate(IAnimationSetTemplate* t);

    E_MISMATCH_BEHAVIOR m_mismatch = EMB_REMOVE;
    std::vector<const SChannel*> m_channels;
    std::vector<IAnimationTrackEx*> m_tracks;
    std::vector<CColladaDatabase> m_libraries;
    std::vector<SBinding> m_bindings;
    int m_animatedTrackCount = 0;
    std::vector<int> m_starts;
    std::vector<int> m_ends;
    std::vector<int> m_lengths;
    IAnimationSetTemplate* m_template = nullptr;
};

inline void intrusive_ptr_add_ref(CAnimationSet* set)
{
    set->grab();
}
inline void intrusive_ptr_release(CAnimationSet* set)
{
    set->drop();
}

} // namespace collada
} // namespace vitrel
