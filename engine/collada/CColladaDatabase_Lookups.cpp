/*
 * Finds records in a loaded file by index, id, target or time, and hands out pointers to the
 * records themselves, not copies. The look-ups start from getRoot and give null when there is no
 * root or no match; they scan in stored order, so the first match wins. Animations are matched by
 * their first channel alone. getDefaultValue builds on these look-ups to give the address of the
 * field that a channel animates, and getMaterial can also search another file, which it then keeps
 * loaded.
 */
#include "engine/collada/CColladaDatabase.h"

#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/os/Printer.h"

#include <cstring>
#include <strings.h>

namespace vitrel
{
namespace collada
{

namespace
{

// Lets the string comparisons below take null pointers, which strcmp and strcasecmp do not accept.
const char* text(const char* s)
{
    return s ? s : "";
}

// Case matters in ids. A null id counts as equal to an empty one.
bool idEquals(const res::String& recordId, const char* id)
{
    return std::strcmp(text(recordId.c_str()), text(id)) == 0;
}

// The sign is tested before the cast, as -1 would otherwise turn into a huge unsigned number. In a
// library of 3 records, 0 to 2 give a record, and -1 and 3 give null.
template <class T>
T* at(const res::vector<T>& library, int index)
{
    return index >= 0 && static_cast<std::uint32_t>(index) < library.size() ? &library[index] : nullptr;
}

// A linear scan. When two records share an id, the later one can be reached by index only.
template <class T>
T* byId(const res::vector<T>& library, const char* id)
{
    for (T& record : library)
        if (idEquals(record.Id, id))
            return &record;
    return nullptr;
}

// Tells whether a channel can answer a request for a type. Position types form one group, the two
// rotation types another and the texture transforms a third; within a group any member matches any
// other and the sub-index is ignored. A request for POSITION_Z thus accepts a POSITION channel.
// Outside the groups both the type and the sub-index must be equal.
bool passesTypeTest(const SChannel& channel, std::uint32_t type, unsigned char subIndex)
{
    const std::uint32_t t = channel.ChannelType;
    if (type >= SChannel::POSITION && type <= SChannel::POSITION_Z)
        return t >= SChannel::POSITION && t <= SChannel::POSITION_Z;
    if (type == SChannel::ROTATION || type == SChannel::ROTATION_ANGLE_LAST)
        return t == SChannel::ROTATION || t == SChannel::ROTATION_ANGLE_LAST;
    // A request for 256 is treated as one for the texture transform group.
    if ((type >= SChannel::TEXTURE_TRANSFORM_FIRST && type <= SChannel::TEXTURE_TRANSFORM_LAST) ||
        type == 256)
        return t >= SChannel::TEXTURE_TRANSFORM_FIRST && t <= SChannel::TEXTURE_TRANSFORM_LAST;
    return t == type && channel.getSubIndex() == subIndex;
}

// Stands for the whole animation in the look-ups by target and type; further channels are not
// looked at. An animation without channels gives null and is passed over.
const SChannel* firstChannel(const SAnimation& animation)
{
    return animation.Channels.empty() ? nullptr : &animation.Channels[0];
}

} // namespace

// Defines the pair of look-ups for one library, by index and by id. Library is the member of the
// root record, and the functions become getName(int) and getName(const char*). A new library needs
// one more line below and the matching declarations in the class.
#define VITREL_LIBRARY_LOOKUPS(Type, Name, Library)                                                          \
    Type* CColladaDatabase::get##Name(int index) const                                                       \
    {                                                                                                        \
        SCollada* root = getRoot();                                                                          \
        return root ? at(root->Library, index) : nullptr;                                                    \
    }                                                                                                        \
    Type* CColladaDatabase::get##Name(const char* id) const                                                  \
    {                                                                                                        \
        SCollada* root = getRoot();                                                                          \
        return root ? byId(root->Library, id) : nullptr;                                                     \
    }

VITREL_LIBRARY_LOOKUPS(SAnimation, Animation, Animations)
VITREL_LIBRARY_LOOKUPS(SAnimationClip, AnimationClip, AnimationClips)
VITREL_LIBRARY_LOOKUPS(SCamera, Camera, Cameras)
VITREL_LIBRARY_LOOKUPS(SLight, Light, Lights)
VITREL_LIBRARY_LOOKUPS(SImage, Image, Images)
VITREL_LIBRARY_LOOKUPS(SEffect, Effect, Effects)
VITREL_LIBRARY_LOOKUPS(SMaterial, Material, Materials)
VITREL_LIBRARY_LOOKUPS(SGeometry, Geometry, Geometries)
VITREL_LIBRARY_LOOKUPS(SController, Controller, Controllers)
VITREL_LIBRARY_LOOKUPS(SForce, Force, Forces)
VITREL_LIBRARY_LOOKUPS(SEmitter, Emitter, Emitters)
VITREL_LIBRARY_LOOKUPS(SVNPSEmitter, VNPSEmitter, VNPSEmitters)
VITREL_LIBRARY_LOOKUPS(SCoronas, Coronas, Coronas)
VITREL_LIBRARY_LOOKUPS(SVisualScene, VisualScene, VisualScenes)

#undef VITREL_LIBRARY_LOOKUPS

const char* CColladaDatabase::getVersion() const
{
    SCollada* root = getRoot();
    return root ? root->Version.c_str() : nullptr;
}

res::vector<SInstanceEntry>* CColladaDatabase::getScene() const
{
    SCollada* root = getRoot();
    return root ? &root->Scene : nullptr;
}

SLibraryAnimationClips* CColladaDatabase::getAnimationClipLibrary() const
{
    SCollada* root = getRoot();
    return root ? &root->AnimationClips : nullptr;
}

// Finds the segment that holds a time. Start is inclusive and End exclusive: with segments 0 to 10
// and 10 to 20, time 10 gives the second. A time that no segment holds, such as 25 or -5, gives
// the last one, so null means that there are no usable segments.
SAnimationSegment* CColladaDatabase::getAnimationSegment(int time) const
{
    SCollada* root = getRoot();
    SAnimationSegmentList* list = root ? root->Segments.get() : nullptr;
    // A list or segments outside the file count as no segments.
    if (!list || !res::holds(root->Segments, 1) || list->Count <= 0 ||
        !res::holds(list->Segments, static_cast<std::uint32_t>(list->Count)))
        return nullptr;
    SAnimationSegment* segments = list->Segments.get();
    for (std::int32_t i = 0; i < list->Count; ++i)
        if (segments[i].Start <= time && time < segments[i].End)
            return &segments[i];
    // Count is above zero here, so the last index is valid.
    return &segments[list->Count - 1];
}

// Puts the record at the head of the root's list of instance materials. The record must not be in
// the list already: linking B again in the list A, B would make B point to A while A still points
// to B, and a walk would never end.
void CColladaDatabase::linkInstanceMaterial(SInstanceMaterial* record) const
{
    SCollada* root = getRoot();
    if (!root || !record)
        return;
    // The old head has to be saved in Next before the head is replaced, or the rest of the list
    // would be lost.
    record->Next = root->InstanceMaterials;
    root->InstanceMaterials.set(record);
}

// Searches several libraries for one id. On entry, mask selects the libraries; on a hit it is cut
// down to the bit of the library that held the record, which tells the caller what type the
// untyped pointer has. On a miss mask stays as it was. If an image and a material share the id and
// both bits are set, the image is returned, as its library comes first.
void* CColladaDatabase::find(const char* id, unsigned int& mask) const
{
    SCollada* root = getRoot();
    if (!root)
        return nullptr;
    void* hit = nullptr;
    unsigned int bit = 0;
    // Does nothing once there is a hit, so the order of the calls below decides which library
    // wins.
    auto tryLibrary = [&](unsigned int libraryBit, auto&& lookup)
    {
        if (hit || !(mask & libraryBit))
            return;
        hit = lookup();
        if (hit)
            bit = libraryBit;
    };
    tryLibrary(EL_ANIMATIONS, [&] { return static_cast<void*>(byId(root->Animations, id)); });
    tryLibrary(EL_ANIMATION_CLIPS, [&] { return static_cast<void*>(byId(root->AnimationClips, id)); });
    tryLibrary(EL_IMAGES, [&] { return static_cast<void*>(byId(root->Images, id)); });
    tryLibrary(EL_EFFECTS, [&] { return static_cast<void*>(byId(root->Effects, id)); });
    tryLibrary(EL_MATERIALS, [&] { return static_cast<void*>(byId(root->Materials, id)); });
    tryLibrary(EL_GEOMETRIES, [&] { return static_cast<void*>(byId(root->Geometries, id)); });
    tryLibrary(EL_CONTROLLERS, [&] { return static_cast<void*>(byId(root->Controllers, id)); });
    tryLibrary(EL_VISUAL_SCENES, [&] { return static_cast<void*>(byId(root->VisualScenes, id)); });
    if (hit)
        mask = bit;
    return hit;
}

// Searches the first visual scene only; nodes of further scenes are not found.
SNode* CColladaDatabase::getNode(const char* id) const
{
    SVisualScene* scene = getVisualScene(0);
    if (!scene)
        return nullptr;
    for (SNode& node : scene->Nodes)
        if (SNode* hit = getNode(id, node))
            return hit;
    return nullptr;
}

// Depth first, with the node itself before its children. A parent is therefore found before a
// descendant with the same id, and a whole branch is searched before its next sibling.
SNode* CColladaDatabase::getNode(const char* id, SNode& from) const
{
    if (idEquals(from.Id, id))
        return &from;
    for (SNode& child : from.Children)
        if (SNode* hit = getNode(id, child))
            return hit;
    return nullptr;
}

SAnimation* CColladaDatabase::getAnimation(const char* target, SChannel::Type type,
                                           unsigned char subIndex) const
{
    SCollada* root = getRoot();
    if (!root)
        return nullptr;
    for (SAnimation& animation : root->Animations)
    {
        const SChannel* channel = firstChannel(animation);
        // The type test comes first, which spares the string comparison for channels of the wrong
        // type.
        if (channel && passesTypeTest(*channel, type, subIndex) && idEquals(channel->TargetId, target))
            return &animation;
    }
    return nullptr;
}

// Here the type must match exactly, without the groups of passesTypeTest. The parameter name is
// compared without regard to case, the target id with it.
SAnimation* CColladaDatabase::getAnimation(const char* target, SChannel::Type type,
                                           const char* parameter) const
{
    SCollada* root = getRoot();
    if (!root)
        return nullptr;
    for (SAnimation& animation : root->Animations)
    {
        const SChannel* channel = firstChannel(animation);
        if (channel && channel->ChannelType == type &&
            strcasecmp(text(channel->Parameter.c_str()), text(parameter)) == 0 &&
            idEquals(channel->TargetId, target))
            return &animation;
    }
    return nullptr;
}

// Finds the first animation that drives the same target with a type of the same group. If the
// channel comes from this database, the result may be the very animation it belongs to.
SAnimation* CColladaDatabase::getBlendableAnimation(const SChannel* channel) const
{
    if (!channel)
        return nullptr;
    return getAnimation(channel->TargetId.c_str(), static_cast<SChannel::Type>(channel->ChannelType),
                        channel->getSubIndex());
}

SAnimation* CColladaDatabase::getBlendableAnimation(const SAnimation* animation) const
{
    return animation ? getBlendableAnimation(firstChannel(*animation)) : nullptr;
}

SMaterial* CColladaDatabase::getMaterial(const char* file, const char* id) const
{
    if (!File || !CResFileManager::Inst)
        return nullptr;
    CResFile* other = CResFileManager::Inst->get(File, file, true);
    if (!other)
        return nullptr;
    // This file keeps the other loaded, so the record handed out outlives auto-unload.
    File->keepFile(other);
    // The handle serves only for a look-up by id, so it needs no factory.
    CColladaDatabase handle(other, nullptr);
    return handle.getMaterial(id);
}

// Gives the address of the field in the loaded record that a channel of this type animates, and
// returns 1; otherwise *out is null and the result is 0. The caller must pass a valid out, as it
// is written first. What extra points to depends on the type: for a morph weight it is one byte,
// the index of the weight.
int CColladaDatabase::getDefaultValue(const char* target, SChannel::Type type, void** out, void* extra) const
{
    *out = nullptr;
    const std::uint32_t t = type;
    if (t >= SChannel::POSITION && t <= SChannel::SCALE_Z)
    {
        SNode* node = getNode(target);
        if (!node)
            return 0;
        // This chain relies on the order of the enumerators: position, then rotation, then scale.
        // Position and rotation types get the whole field, even those for one component, while
        // SCALE_Y and SCALE_Z get the address of their own component.
        if (t <= SChannel::POSITION_Z)
            *out = &node->Position;
        else if (t <= SChannel::ROTATION_ANGLE_LAST)
            *out = &node->Rotation;
        else if (t <= SChannel::SCALE_X)
            *out = &node->Scale;
        else if (t == SChannel::SCALE_Y)
            *out = &node->Scale.Y;
        else
            *out = &node->Scale.Z;
        return 1;
    }
    switch (t)
    {
    case SChannel::MORPH_WEIGHT:
    {
        SController* controller = getController(target);
        // Animation writes through the pointer handed out, so the morph record and the weight
        // must both lie in the loaded file.
        SMorph* morph = controller && controller->Kind == SController::EK_MORPH &&
                                res::holds(controller->Record, 1, sizeof(SMorph))
                            ? controller->getMorph()
                            : nullptr;
        // Without extra the first weight is meant. Element 2 needs a TargetCount of at least 3 and
        // three weights inside the file, hence the element + 1 below.
        const std::uint32_t element = extra ? *static_cast<const std::uint8_t*>(extra) : 0;
        if (!morph || !morph->Weights || element >= morph->TargetCount ||
            !res::holds(morph->Weights, element + 1))
            return 0;
        *out = morph->Weights.get() + element;
        return 1;
    }
    case SChannel::LIGHT_COLOR:
    {
        SLight* light = getLight(target);
        if (!light)
            return 0;
        *out = &light->Color;
        return 1;
    }
    case SChannel::VISIBILITY:
    {
        SNode* node = getNode(target);
        if (!node)
            return 0;
        *out = &node->Visible;
        return 1;
    }
    case SChannel::MATERIAL_PARAMETER:
    {
        SMaterial* material = getMaterial(target);
        if (!material)
        {
            os::Printer::logf(ELL_WARNING, "Material \"%s\" not found.", text(target));
            return 0;
        }
        const std::uint32_t name = extra ? *static_cast<const std::uint32_t*>(extra) : 0;
        for (const SParam& param : material->Params)
            if (param.Name.raw() == name)
                os::Printer::log("TODO - SetParam Default Values", ELL_INFORMATION);
        return 0;
    }
    default:
        return 0;
    }
}

int CColladaDatabase::getDefaultValue(const SChannel* channel, void** out) const
{
    if (!channel)
    {
        *out = nullptr;
        return 0;
    }
    // The address of the channel's parameter goes along as extra. The const is cast away only to
    // fit the void pointer, as extra is only read.
    return getDefaultValue(channel->TargetId.c_str(), static_cast<SChannel::Type>(channel->ChannelType), out,
                           const_cast<res::String*>(&channel->Parameter));
}

int CColladaDatabase::getDefaultValue(const SAnimation* animation, void** out) const
{
    // A null animation and one without channels both arrive as a null channel, which clears *out
    // and returns 0.
    return getDefaultValue(animation ? firstChannel(*animation) : nullptr, out);
}

} // namespace collada
} // namespace vitrel
