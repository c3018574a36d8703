#include "engine/collada/AnimationTrackChoice.h"

#include "engine/collada/CFloatEx.h"
#include "engine/collada/CVector3dEx.h"
#include "engine/collada/CTextureTransformEx.h"
#include "engine/collada/CVisibilityEx.h"
#include "engine/collada/CWeightEx.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SceneNodeTracks.h"
#include "engine/os/Printer.h"

namespace vitrel
{
namespace collada
{

namespace
{

using namespace animation_track;

/// A chosen track and how its keys are stored: numbers per key and bytes per number.
struct SChoice
{
    IAnimationTrackEx* Track = nullptr;
    std::uint32_t Components = 0;
    std::uint32_t ElementSize = 4;
    bool Quantised = false;
    /// Floats the track reads from the animation's default value when it has one: the whole
    /// vector a component is written into, or the axis of an angle.
    std::uint32_t DefaultFloats = 0;
};

template <template <class> class Member>
SChoice member(std::uint32_t storage, std::uint32_t components)
{
    SChoice c;
    c.Components = components;
    switch (storage)
    {
    case SAnimationOffsetScale::FLOAT:
        c.Track = Member<float>::getInstance();
        break;
    case SAnimationOffsetScale::SHORT:
        c.Track = Member<short>::getInstance();
        c.ElementSize = 2;
        c.Quantised = true;
        break;
    case SAnimationOffsetScale::CHAR:
        c.Track = Member<char>::getInstance();
        c.ElementSize = 1;
        c.Quantised = true;
        break;
    default:
        break;
    }
    return c;
}

SChoice valueTrack(IAnimationTrackEx* track, std::uint32_t components)
{
    SChoice c;
    c.Track = track;
    c.Components = components;
    return c;
}

bool isFloatType(std::uint32_t t)
{
    return (t >= 28 && t <= 32) || (t >= 34 && t <= 38) || (t >= 40 && t <= 56) || (t >= 59 && t <= 66) ||
           (t >= 68 && t <= 70);
}

bool isVectorType(std::uint32_t t)
{
    return t == 33 || t == 39 || t == 57 || t == 58 || t == 67;
}

/// `c` reading three floats of the default value.
SChoice withVectorDefault(SChoice c)
{
    c.DefaultFloats = 3;
    return c;
}

SChoice choose(std::uint32_t type, std::uint32_t storage)
{
    switch (type)
    {
    case SChannel::POSITION:
        return member<SceneNodePositionTrack>(storage, 3);
    case SChannel::POSITION_X:
        return withVectorDefault(member<SceneNodePositionXTrack>(storage, 1));
    case SChannel::POSITION_Y:
        return withVectorDefault(member<SceneNodePositionYTrack>(storage, 1));
    case SChannel::POSITION_Z:
        return withVectorDefault(member<SceneNodePositionZTrack>(storage, 1));
    case SChannel::ROTATION:
        return member<SceneNodeQuaternionTrack>(storage, 4);
    case 6:
    case 7:
    case 8:
    case 9:
        return withVectorDefault(member<SceneNodeQuaternionAngleTrack>(storage, 1));
    case SChannel::SCALE:
        return member<SceneNodeScaleTrack>(storage, 3);
    case SChannel::SCALE_X:
        return withVectorDefault(member<SceneNodeScaleXTrack>(storage, 1));
    case SChannel::SCALE_Y:
        return withVectorDefault(member<SceneNodeScaleYTrack>(storage, 1));
    case SChannel::SCALE_Z:
        return withVectorDefault(member<SceneNodeScaleZTrack>(storage, 1));
    case SChannel::MORPH_WEIGHT:
        return valueTrack(&CWeightEx::s_Instance, 1);
    case SChannel::VISIBILITY:
        return valueTrack(&CVisibilityEx::s_Instance, 1);
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
        return valueTrack(&CTextureTransformEx::s_Instance, 1);
    default:
        if (isFloatType(type))
            return valueTrack(&CFloatEx::s_Instance, 1);
        if (isVectorType(type))
            return valueTrack(&CVector3dEx::s_Instance, 3);
        return SChoice();
    }
}

std::uint32_t keyTimeSize(std::uint32_t encoding)
{
    switch (encoding)
    {
    case 3:
        return 2;
    case 4:
        return 4;
    default:
        return 1;
    }
}

/// Whether source `index` of the table holds at least `count` elements of `size` bytes inside the
/// table's `dataSize` bytes.
const char* checkSource(const SAnimationData& data, std::uint32_t dataSize, std::uint32_t index,
                        std::uint64_t count, std::uint32_t size)
{
    if (index >= data.Count || 4 + 8 * std::uint64_t(index + 1) > dataSize)
        return "a source lies outside the table";
    const SAnimationSource& source = data[index];
    if (source.Count < count)
        return "a source holds fewer values than its keys need";
    const char* begin = reinterpret_cast<const char*>(&data);
    const char* elements = static_cast<const char*>(source.Data.get());
    if (!elements || elements < begin || elements > begin + dataSize)
        return "a source's values lie outside the data";
    if (std::uint64_t(source.Count) * size > std::uint64_t(begin + dataSize - elements))
        return "a source's values run past the data";
    return nullptr;
}

const char* check(const SAnimation& animation, const SChoice& choice, const SAnimationData* data,
                  std::uint32_t dataSize)
{
    if (choice.Quantised && (!animation.OffsetScale->Scales || !animation.OffsetScale->Offsets))
        return "quantised keys without offsets and scales";
    if (choice.DefaultFloats != 0 && animation.DefaultValue &&
        animation.DefaultValue->Value.get() != nullptr &&
        animation.DefaultValue->Count < choice.DefaultFloats)
        return "a default value holds fewer numbers than the track reads";
    if (!data)
        return nullptr;
    const SAnimationSampler& sampler = animation.Samplers[0];
    if (dataSize < 4)
        return "no key data";
    if (const char* fault =
            checkSource(*data, dataSize, sampler.Input, 1, keyTimeSize(sampler.TimeInternalType)))
        return fault;
    const std::uint64_t keys = (*data)[sampler.Input].Count;
    return checkSource(*data, dataSize, sampler.Output, keys * choice.Components, choice.ElementSize);
}

} // namespace

IAnimationTrackEx* getAnimationTrackEx(const SAnimation* animation, const SAnimationData* data,
                                       std::uint32_t dataSize, const char* name)
{
    if (!animation)
        return nullptr;
    const char* id = animation->Id.c_str() ? animation->Id.c_str() : "";
    const char* file = name ? name : "";
    if (animation->Samplers.empty() || !animation->Samplers.data() || animation->Channels.empty() ||
        !animation->Channels.data())
    {
        os::Printer::logf(ELL_WARNING, "Animation \"%s\" of \"%s\" has no track: no sampler or no channel",
                          id, file);
        return nullptr;
    }
    const std::uint32_t storage =
        animation->OffsetScale ? animation->OffsetScale->Type : std::uint32_t(SAnimationOffsetScale::FLOAT);
    const SChoice choice = choose(animation->Channels[0].ChannelType, storage);
    if (!choice.Track)
        return nullptr;
    if (const char* fault = check(*animation, choice, data, dataSize))
    {
        os::Printer::logf(ELL_WARNING, "Animation \"%s\" of \"%s\" has no track: %s", id, file, fault);
        return nullptr;
    }
    return choice.Track;
}

} // namespace collada
} // namespace vitrel
