#pragma once

#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/SAnimationAccessor.h"

namespace vitrel
{
namespace collada
{

/// The operations at a time of every track: each searches the animation's first sampler, then
/// calls the key-based operation (interpolated when the search and `interpolate` ask for it).
/// The hinted forms start at `hint` and store the key found back into it. A change's reference is
/// the key at or before the reference time, never interpolated.
class CAnimationTrackEx : public IAnimationTrackEx
{
public:
    using IAnimationTrackEx::applyValue;
    using IAnimationTrackEx::getValue;

    void getValue(const SAnimationAccessor& a, int time, void* out, bool interpolate) const override;
    void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                    bool interpolate) const override;
    void getValue(const SAnimationAccessor& a, int time, void* out, int& hint,
                  bool interpolate) const override;
    void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info, int& hint,
                    bool interpolate) const override;

    /// The change from the value at `referenceTime` to the value at `time`.
    virtual void getValue(const SAnimationAccessor& a, int referenceTime, int time, void* out, int& hint,
                          bool interpolate) const;
    virtual void getValue(const SAnimationAccessor& a, int time, void* out, float weight,
                          bool interpolate) const;
    virtual void getValue(const SAnimationAccessor& a, int time, void* out, int& hint, float weight,
                          bool interpolate) const;
    /// Applies the change from the value at `referenceTime` to the value at `time`.
    virtual void applyValue(const SAnimationAccessor& a, int referenceTime, int time, void* target,
                            CApplicatorInfo* info, int& hint, bool interpolate) const;
    virtual void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                            float weight, bool interpolate) const;
    virtual void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                            int& hint, float weight, bool interpolate) const;
    /// Copies the target's current value (`getValueSize()` bytes at `target`) into `out`.
    virtual void retrieveValue(void* target, void* out) const;

protected:
    /// The search of every operation at a time: the key at or before `time` and whether to
    /// interpolate towards the next one; with a hint the search starts there and the hint receives
    /// the key.
    static bool findKey(const SAnimationAccessor& a, int time, int& k, float& t, int* hint, bool interpolate)
    {
        k = 0;
        t = 0.0f;
        bool r;
        if (hint)
        {
            r = a.findKeyFrameNo(0, time, k, t, *hint);
            *hint = k;
        }
        else
            r = a.findKeyFrameNo(0, time, k, t);
        return r && interpolate;
    }
};

} // namespace collada
} // namespace vitrel
