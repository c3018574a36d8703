#include "engine/collada/AnimationTrackChoice.h"

#include "engine/collada/CFloatEx.h"
#include "engine/collada/CLightColorEx.h"
#include "engine/collada/CMaterialParameterEx.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/CVector3dEx.h"
#include "engine/collada/CTextureTransformEx.h"
#include "engine/collada/CVisibilityEx.h"
#include "engine/collada/CWeightEx.h"
#include "engine/collada/File.h"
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
    /// Material component members: bytes of the default value they read (all the value's
    /// elements).
    std::uint32_t DefaultBytes = 0;
};

/// A material member reading `components` stored numbers of `elementSize` bytes per key.
SChoice materialMember(IAnimationTrackEx* track, std::uint32_t components, std::uint32_t elementSize)
{
    SChoice c;
    c.Track = track;
    c.Components = components;
    c.ElementSize = elementSize;
    return c;
}

/// A material component member: one number per key, completed from the default value.
SChoice materialComponent(IAnimationTrackEx* track, std::uint32_t elementSize, std::uint32_t elements)
{
    SChoice c = materialMember(track, 1, elementSize);
    c.DefaultBytes = elementSize * elements;
    return c;
}

/// The member for a material-parameter animation: by the first sampler's output element type and
/// component count and, for one number per key, the default-value record's count and mask.
SChoice chooseMaterial(const SAnimation& animation)
{
    const SAnimationSampler& sampler = animation.Samplers[0];
    const SAnimationDefaultValue* record =
        res::holds(animation.DefaultValue, 1) ? animation.DefaultValue.get() : nullptr;
    if (sampler.OutputType == 1)
    {
        switch (sampler.OutputComponentCount)
        {
        case 3:
            return materialMember(CMaterialColor3Ex::getInstance(), 3, 1);
        case 4:
            return materialMember(CMaterialColor4Ex<-1>::getInstance(), 4, 1);
        case 1:
            if (!record || record->Count <= 1)
                return SChoice();
            switch (record->Mask)
            {
            case 1:
                return materialComponent(CMaterialColor4Ex<0>::getInstance(), 1, 4);
            case 2:
                return materialComponent(CMaterialColor4Ex<1>::getInstance(), 1, 4);
            case 4:
                return materialComponent(CMaterialColor4Ex<2>::getInstance(), 1, 4);
            case 8:
                return materialComponent(CMaterialColor4Ex<3>::getInstance(), 1, 4);
            case 15:
                return materialMember(CMaterialColor4Ex<-1>::getInstance(), 4, 1);
            default:
                return SChoice();
            }
        default:
            return SChoice();
        }
    }
    if (sampler.OutputType != 6)
        return SChoice();
    switch (sampler.OutputComponentCount)
    {
    case 2:
        return materialMember(CMaterialFloat2Ex<-1>::getInstance(), 2, 4);
    case 3:
        return materialMember(CMaterialFloat3Ex<-1>::getInstance(), 3, 4);
    case 4:
        return materialMember(CMaterialFloat4Ex<-1>::getInstance(), 4, 4);
    case 1:
        break;
    default:
        return SChoice();
    }
    if (!record)
        return SChoice();
    int component = -1;
    switch (record->Mask)
    {
    case 1:
        component = 0;
        break;
    case 2:
        component = 1;
        break;
    case 4:
        component = 2;
        break;
    case 8:
        component = 3;
        break;
    default:
        break;
    }
    switch (record->Count)
    {
    case 1:
        return component <= 0 ? materialMember(CMaterialFloatEx<-1>::getInstance(), 1, 4) : SChoice();
    case 2:
        switch (component)
        {
        case -1:
            return materialMember(CMaterialFloat2Ex<-1>::getInstance(), 2, 4);
        case 0:
            return materialComponent(CMaterialFloat2Ex<0>::getInstance(), 4, 2);
        case 1:
            return materialComponent(CMaterialFloat2Ex<1>::getInstance(), 4, 2);
        default:
            return SChoice();
        }
    case 3:
        switch (component)
        {
        case -1:
            return materialMember(CMaterialFloat3Ex<-1>::getInstance(), 3, 4);
        case 0:
            return materialComponent(CMaterialFloat3Ex<0>::getInstance(), 4, 3);
        case 1:
            return materialComponent(CMaterialFloat3Ex<1>::getInstance(), 4, 3);
        case 2:
            return materialComponent(CMaterialFloat3Ex<2>::getInstance(), 4, 3);
        default:
            return SChoice();
        }
    case 4:
        switch (component)
        {
        case -1:
            return materialMember(CMaterialFloat4Ex<-1>::getInstance(), 4, 4);
        case 0:
            return materialComponent(CMaterialFloat4Ex<0>::getInstance(), 4, 4);
        case 1:
            return materialComponent(CMaterialFloat4Ex<1>::getInstance(), 4, 4);
        case 2:
            return materialComponent(CMaterialFloat4Ex<2>::getInstance(), 4, 4);
        case 3:
            return materialComponent(CMaterialFloat4Ex<3>::getInstance(), 4, 4);
        default:
            return SChoice();
        }
    default:
        return SChoice();
    }
}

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
    case SChannel::LIGHT_COLOR:
    {
        // Three bytes per key whatever the key storage record says.
        SChoice c = valueTrack(CLightColorEx::getInstance(), 3);
        c.ElementSize = 1;
        return c;
    }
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
/// table's `dataSize` bytes, starting at an address that is a multiple of `size`.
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
    // The accessors read keys in place as whole numbers of their size.
    if (size > 1 && reinterpret_cast<std::uintptr_t>(elements) % size != 0)
        return "a source's values are not aligned to their size";
    return nullptr;
}

/// Bytes from arena offset `offset` to the end of the image that holds `record`, or of an image
/// registered in a file slot (where foreign references lead); 0 when it lies in neither. A cell the
/// relocation did not list still holds a file offset, which lies in neither as a rule.
std::uint64_t roomInImage(std::uint32_t offset, const void* record)
{
    const res::Arena& arena = res::Arena::Instance();
    const std::uint64_t room = arena.available(offset);
    const std::uint32_t own = arena.offsetOf(record);
    if (room != 0 && own != 0 && offset + room == own + arena.available(own))
        return room;
    for (std::uint32_t slot = 0; slot < 2; ++slot)
    {
        const res::File* file = res::File::getSlotFile(slot);
        if (!file || !file->isLoaded() || offset < file->getImageOffset())
            continue;
        const std::uint64_t into = offset - file->getImageOffset();
        if (into < file->getImageSize())
            return file->getImageSize() - into;
    }
    return 0;
}

/// Why the offsets or scales cell of a quantised track cannot be read for `components` numbers
/// per key; null when it can. Checked as every reference of a loaded image is: in its image, with
/// room for what is read, on a multiple of a float's size.
const char* checkDequantisation(const res::RelPtr<const float>& cell, std::uint32_t components,
                                const SAnimation& animation)
{
    if (!cell)
        return "quantised keys without offsets and scales";
    if (!res::Arena::Base)
        return "quantised keys' offsets or scales outside the file";
    const std::uint64_t room = roomInImage(cell.raw(), &animation);
    if (room == 0)
        return "quantised keys' offsets or scales outside the file";
    if (room < std::uint64_t(components) * sizeof(float))
        return "quantised keys' offsets or scales run past the file";
    if (cell.raw() % sizeof(float) != 0)
        return "quantised keys' offsets or scales not aligned to a float";
    return nullptr;
}

const char* check(const SAnimation& animation, const SChoice& choice, const SAnimationData* data,
                  std::uint32_t dataSize)
{
    if (choice.Quantised)
    {
        if (const char* fault =
                checkDequantisation(animation.OffsetScale->Scales, choice.Components, animation))
            return fault;
        if (const char* fault =
                checkDequantisation(animation.OffsetScale->Offsets, choice.Components, animation))
            return fault;
    }
    if (choice.DefaultFloats != 0 && animation.DefaultValue &&
        animation.DefaultValue->Value.get() != nullptr &&
        animation.DefaultValue->Count < choice.DefaultFloats)
        return "a default value holds fewer numbers than the track reads";
    if (choice.DefaultBytes != 0 && animation.DefaultValue->Value &&
        !res::holds(animation.DefaultValue->Value, choice.DefaultBytes, 1))
        return "a default value lies outside the file";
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
    const std::uint32_t type = animation->Channels[0].ChannelType;
    const SChoice choice =
        type == SChannel::MATERIAL_PARAMETER ? chooseMaterial(*animation) : choose(type, storage);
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
