#pragma once

#include "engine/collada/CAnimationBlock.h"
#include "engine/collada/CAnimationSet.h"
#include "engine/collada/ISceneNodeAnimator.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace collada
{

struct SAnimationData;

/// An animator over a shared, compiled animation set that plays one of its libraries at a time:
/// channels the current library animates are driven by it, the others held at their default
/// value. Keeps per channel only its target, applicator and key hint. Reference-counted (1 after
/// construction). Main thread only.
class CSceneNodeAnimatorSet : public ISceneNodeAnimator
{
public:
    explicit CSceneNodeAnimatorSet(const boost::intrusive_ptr<CAnimationSet>& set);
    ~CSceneNodeAnimatorSet() override;

    /// Takes the set, sizes the per-channel lists, installs a new timeline controller and plays
    /// library 0.
    void init(const boost::intrusive_ptr<CAnimationSet>& set);
    /// Plays library `index`: its range or clip 0, and an events manager over its events. An index
    /// outside the set's libraries is refused (logged).
    virtual void setCurrentAnimation(int index);
    virtual void getIdentityValue(int, void*) {}

    void animateNode(scene::ISceneNode* node, unsigned int timeMs) override;
    void computeAnimationValues(unsigned int timeMs) override;
    void applyAnimationValues(unsigned int timeMs) override;

    const SChannel* getAnimationTrack(int i) override;
    IAnimationTrackEx* getAnimationTrackEx(int i) override;
    using ISceneNodeAnimator::setTarget;
    void setTarget(int i, void* target, const CApplicatorInfo* info) override;
    const char* getBindURI(int i) override;
    int getTargetCount() override;
    int getTargetSize(int i) override;
    int getTargetsSize() override;
    /// Channel i's value at `timeMs` in the current library; also for a set whose per-channel
    /// lists were freed.
    void getAnimationValue(int i, int timeMs, void* out) override;

    int getCurrentAnimation() const { return m_currentAnimation; }
    int getAnimationCount() const { return m_set ? m_set->getAnimationCount() : 0; }
    int getAnimationStart(int i) const { return m_set ? m_set->getAnimationStart(i) : 0; }
    int getAnimationEnd(int i) const { return m_set ? m_set->getAnimationEnd(i) : 0; }
    int getAnimationLength(int i) const { return m_set ? m_set->getAnimationLength(i) : 0; }
    /// The id of library i's first visual scene; null when it has none.
    const char* getAnimationVisualSceneID(int i) const;
    const SAnimationData* getAnimationData(int timeMs);
    const boost::intrusive_ptr<CAnimationSet>& getSet() const { return m_set; }
    void* getTarget(int i) const { return m_targets[static_cast<std::size_t>(i)]; }

protected:
    /// Whether there is a current library to play.
    bool hasCurrent() const;
    /// The evaluation time for the clock `timeMs`.
    int evaluationTime(unsigned int timeMs) const;
    /// Whether the shared-key flag of the current library is set.
    bool sharedKeys() const;
    /// The current library's binding of channel i.
    const CAnimationSet::SBinding& binding(int i) const;
    /// The track of a binding's animation, as its file stores it.
    IAnimationTrackEx* animationTrack(const CAnimationSet::SBinding& b) const;
    /// Whether channel i's animation of the current library plays from `data`.
    bool fits(int i, const SAnimationData* data);

    boost::intrusive_ptr<CAnimationSet> m_set;
    std::vector<void*> m_targets;
    std::vector<CApplicatorInfo*> m_applicators;
    std::vector<int> m_keyHints;
    int m_bindingBase = 0;
    int m_currentAnimation = -1;
    boost::intrusive_ptr<CAnimationBlock> m_currentBlock;

private:
    void evaluate(unsigned int timeMs, bool apply);

    const SAnimationData* m_checkedData = nullptr;
    int m_checkedAnimation = -1;
    std::vector<unsigned char> m_fits;
};

/// A set animator that produces, per channel, the change of the animated value from a reference
/// time to the current time.
class CSceneNodeAnimatorDelta : public CSceneNodeAnimatorSet
{
public:
    explicit CSceneNodeAnimatorDelta(const boost::intrusive_ptr<CAnimationSet>& set);
    ~CSceneNodeAnimatorDelta() override = default;

    void setReferenceTime(unsigned int timeMs) { m_referenceTime = static_cast<int>(timeMs); }
    int getReferenceTime() const { return m_referenceTime; }
    void computeAnimationValues(unsigned int timeMs) override;
    void applyAnimationValues(unsigned int timeMs) override;

private:
    void evaluate(unsigned int timeMs, bool apply);

    int m_referenceTime = 0;
};

} // namespace collada
} // namespace vitrel
