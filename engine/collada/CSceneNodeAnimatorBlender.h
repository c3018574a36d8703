#pragma once

#include "engine/collada/ISceneNodeAnimator.h"

#include <vector>

namespace vitrel
{
namespace collada
{

/// Evaluates child animators that drive the same targets into one buffer and mixes their values by
/// weights into its own targets. Child 0's channels define the targets; every further child meets
/// them at the slot its compatible channel is bound to. The owner sets the weights between frames;
/// `compile` resets them to 0. Reference-counted (1 after construction). Main thread only.
class CSceneNodeAnimatorBlender : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorBlender() = default;
    ~CSceneNodeAnimatorBlender() override;

    /// Takes a reference on `child` and appends it; `compile` must run again.
    void addAnimator(ISceneNodeAnimator* child);
    /// Lays out the children's values (in `buffer` when given, grown when too small; else the
    /// blender's own storage), binds each child to its slots, zeroes the weights and binds the
    /// blender's own targets. Without a child nothing is done (logged).
    virtual void compile(std::vector<unsigned char>* buffer = nullptr);

    void animateNode(scene::ISceneNode* node, unsigned int timeMs) override;
    int getLength() const override;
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
    void getAnimationValue(int, int, void*) override {}

    /// Weight i belongs to child i; normalised in place while evaluating.
    std::vector<float>& getWeights() { return m_weights; }
    const std::vector<ISceneNodeAnimator*>& getChildren() const { return m_children; }
    bool needsCompile() const { return m_needsCompile != 0; }
    void* getTarget(int i) const { return m_targets[static_cast<std::size_t>(i)]; }
    void* getValueSlot(int i) const { return m_valueSlots[static_cast<std::size_t>(i)]; }

protected:
    /// Runs each child with a weight other than 0 (step 1 of an evaluation).
    void evaluateChildren(unsigned int timeMs);

    int m_needsCompile = 0;
    std::vector<ISceneNodeAnimator*> m_children;
    std::vector<float> m_weights;
    std::vector<unsigned char> m_valueStorage;
    std::vector<void*> m_valueSlots;
    std::vector<void*> m_targets;
    std::vector<CApplicatorInfo*> m_applicators;

private:
    void evaluate(unsigned int timeMs, bool apply);
    ISceneNodeAnimator* first() const { return m_children.empty() ? nullptr : m_children.front(); }
};

/// A blender whose children's weighted values are added onto the targets (weights not normalised).
class CSceneNodeAnimatorAdditive : public CSceneNodeAnimatorBlender
{
public:
    ~CSceneNodeAnimatorAdditive() override = default;
    void computeAnimationValues(unsigned int timeMs) override;
    void applyAnimationValues(unsigned int timeMs) override;

private:
    void evaluate(unsigned int timeMs, bool apply);
};

} // namespace collada
} // namespace vitrel
