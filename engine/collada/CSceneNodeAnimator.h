#pragma once

#include "engine/collada/CAnimationBlock.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/IObject.h"
#include "engine/collada/ISceneNodeAnimator.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace collada
{

struct SAnimation;
struct SAnimationData;
struct SAnimationSegment;
struct SLibraryAnimationClips;

/// Plays the animations of one loaded database onto the targets their channels name, following one
/// timeline controller (clip 0 of the clip library, else the animation library's range, looped).
/// Key data comes from the streaming manager's block for the current clip and time; bindings whose
/// animation does not fit the block's data, and all bindings while no data can be had, are skipped.
/// Reference-counted (1 after construction). Main thread only.
class CSceneNodeAnimator : public ISceneNodeAnimator, public IObject
{
public:
    struct SBinding
    {
        SAnimation* Animation;
        void* Target;
        CApplicatorInfo* Applicator;
        int KeyHint;
        /// The animation's track, read once from the file's side table.
        IAnimationTrackEx* Track;
    };

    CSceneNodeAnimator(const CColladaDatabase& database, SLibraryAnimationClips& clips);
    ~CSceneNodeAnimator() override;

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Applies the values at the clock `timeMs`; `node` is not used.
    void animateNode(scene::ISceneNode* node, unsigned int timeMs) override;
    /// The base update, only while there are bindings or always animate is set.
    void updateTime(unsigned int timeMs) override;
    /// Writes the raw values at the clock `timeMs` into the targets (value buffers).
    void computeAnimationValues(unsigned int timeMs) override;
    /// Applies the values at the clock `timeMs` to the target objects through the tracks.
    void applyAnimationValues(unsigned int timeMs) override;

    const SChannel* getAnimationTrack(int i) override;
    IAnimationTrackEx* getAnimationTrackEx(int i) override;
    using ISceneNodeAnimator::setTarget;
    void setTarget(int i, void* target, const CApplicatorInfo* info) override;
    const char* getBindURI(int i) override;
    int getTargetCount() override { return static_cast<int>(m_bindings.size()); }
    int getTargetSize(int i) override;
    int getTargetsSize() override;
    void getAnimationValue(int i, int timeMs, void* out) override;

    /// Appends an unbound binding of `animation` (bound on `onBind` or `forceBind`).
    virtual void addAnimationTrack(SAnimation* animation);
    /// Deletes the first binding of `animation`; later bindings move up.
    virtual void removeAnimationTrack(SAnimation* animation);
    /// Deletes every binding's applicator; the bindings stay.
    virtual void removeAnimationTracks();

    /// The key data of the block that covers `timeMs` in the current clip; null when none.
    const SAnimationData* getAnimationData(int timeMs);
    /// The key data of `database`'s block for the controller's clip (clip 0 without a controller,
    /// the whole range without clips) at `timeMs`, clamped into the clip; `block` holds the block.
    /// Null when no block or no data can be had.
    static const SAnimationData* fetchAnimationData(const CColladaDatabase& database,
                                                    const scene::ITimelineController* controller, int timeMs,
                                                    boost::intrusive_ptr<CAnimationBlock>& block);
    /// Whether `animation` plays from `data` (the table of `block`'s segment) with `track`.
    static bool fitsData(const SAnimation* animation, const IAnimationTrackEx* track,
                         const SAnimationData* data, const CAnimationBlock* block, const char* name);

    float getBlendOutWeight() const { return m_blendOutWeight; }
    void setBlendOutWeight(float weight) { m_blendOutWeight = weight; }
    int getStart() const { return m_start; }
    int getEnd() const { return m_end; }
    bool getAlwaysAnimate() const { return m_alwaysAnimate; }
    void setAlwaysAnimate(bool always) { m_alwaysAnimate = always; }
    const SBinding& getBinding(int i) const { return m_bindings[static_cast<std::size_t>(i)]; }
    CAnimationBlock* getCurrentBlock() const { return m_currentBlock.get(); }

private:
    void evaluate(unsigned int timeMs, bool apply);
    /// The evaluation time for the clock `timeMs`.
    int evaluationTime(unsigned int timeMs) const;
    /// Checks every binding's animation against `data` once per block.
    void checkBindings(const SAnimationData* data);
    /// Rebuilds the evaluated channels and their runs, with their key data resolved from `data`
    /// (the checked table), after the bindings, their targets or the checked table changed.
    void prepareChannels(const SAnimationData* data);
    const SBinding* binding(int i) const;

    float m_blendOutWeight = 1.0f;
    bool m_sharedKeyHint = false;
    int m_start = 0;
    int m_end = 0;
    SLibraryAnimationClips* m_clips;
    std::vector<SBinding> m_bindings;
    bool m_alwaysAnimate = false;
    boost::intrusive_ptr<CAnimationBlock> m_currentBlock;
    /// The data the bindings were last checked against (its table and segment), and the result per
    /// binding.
    const SAnimationData* m_checkedData = nullptr;
    const SAnimationSegment* m_checkedSegment = nullptr;
    std::vector<unsigned char> m_fits;
    /// A run of consecutive evaluated channels played by one track, evaluated with one call.
    struct SRun
    {
        IAnimationTrackEx* Track;
        int First;
        int Count;
    };
    /// The bindings that evaluate (bound and fitting the checked data), in binding order, and their
    /// runs; valid while `m_channelsValid` is set.
    std::vector<IAnimationTrackEx::SChannelEval> m_channels;
    std::vector<SRun> m_runs;
    bool m_channelsValid = false;
};

} // namespace collada
} // namespace vitrel
