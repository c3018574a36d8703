/*
 * Connects the channels of an animator to the objects they animate and moves the animator's clock.
 * Attaching to a node runs `forceBind`, which picks a lookup by channel type and hands the object
 * it finds, or null, to the subclass through `setTarget`. Channels from elsewhere are matched to
 * targets by target id and by a table of compatible channel types. `updateTime` is separate from
 * binding: it advances the timeline controller and passes the time step to the events manager. The
 * targets themselves are stored by the subclass, and this code keeps only the bound node and the
 * events manager.
 */
#include "engine/collada/ISceneNodeAnimator.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CLightSceneNode.h"
#include "engine/collada/CMorphingMesh.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/IEventsManager.h"
#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/scene/ITimelineController.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

namespace detail
{

const IColladaSceneNodeAnimatorChannelType::Row* constructCompatibilityTable()
{
    static IColladaSceneNodeAnimatorChannelType::Row table[IColladaSceneNodeAnimatorChannelType::TypeCount];
    // The initialiser of a function-local static runs once, on the first call, so later calls
    // return the finished rows without filling them again.
    static const bool built = []
    {
        for (auto& row : table)
            row.reset();
        // A type outside the groups below keeps only this bit and is compatible with itself alone.
        for (int t = 0; t < IColladaSceneNodeAnimatorChannelType::TypeCount; ++t)
            table[t].set(static_cast<std::size_t>(t));
        // Inclusive ranges of types that may drive one another. With {1, 4}, a channel of type 4
        // may drive a target of type 2, while type 5 may not, because it belongs to the next
        // range.
        static const int Groups[][2] = {{1, 4},   {5, 9},   {10, 13}, {21, 25},
                                        {71, 75}, {76, 80}, {81, 85}, {87, 91}};
        for (const auto& group : Groups)
            for (int a = group[0]; a <= group[1]; ++a)
                for (int b = group[0]; b <= group[1]; ++b)
                    table[a].set(static_cast<std::size_t>(b));
        return true;
    }();
    (void)built;
    return table;
}

const IColladaSceneNodeAnimatorChannelType::Row* IColladaSceneNodeAnimatorChannelType::CompatibilityTable =
    constructCompatibilityTable();

bool IColladaSceneNodeAnimatorChannelType::isCompatible(std::uint32_t target, std::uint32_t source)
{
    if (target >= static_cast<std::uint32_t>(TypeCount) || source >= static_cast<std::uint32_t>(TypeCount))
        return false;
    // Goes through the function rather than `CompatibilityTable`, so the answer is also right
    // during static initialisation, when that pointer may still be null.
    return constructCompatibilityTable()[target].test(source);
}

} // namespace detail

namespace
{

/// The particle-system parameter a channel type animates; null outside 28 to 70.
const char* particleParameter(std::uint32_t type)
{
    // Indexed by type minus 28, so the order is fixed: type 53 reads entry 25, "SizeScale".
    // Several names occur twice because two channel types animate the same parameter, as types 28
    // and 47 do with "BirthRate".
    static const char* const Names[] = {"BirthRate",
                                        "TargetSize",
                                        "SizeVariation",
                                        "Speed",
                                        "SpeedVariation",
                                        "Direction",
                                        "DirectionVariation",
                                        "SpinTime",
                                        "SpinVariation",
                                        "SpinPhase",
                                        "SpinPhaseVariation",
                                        "SpinAxis",
                                        "SpinAxisVariation",
                                        "AnimOffset",
                                        "AnimOffsetVariation",
                                        "AnimLength",
                                        "AnimLengthVariation",
                                        "AnimScaleMultiplier",
                                        "AnimScaleMultiplierVariation",
                                        "BirthRate",
                                        "BirthRateVariation",
                                        "Life",
                                        "LifeVariation",
                                        "TargetSize",
                                        "SizeVariation",
                                        "SizeScale",
                                        "Speed",
                                        "SpeedVariation",
                                        "SpeedScale",
                                        "Direction",
                                        "DirectionVariation",
                                        "RadiusLength",
                                        "Width",
                                        "Height",
                                        "SpinPhase",
                                        "SpinPhaseVariation",
                                        "SpinTime",
                                        "SpinVariation",
                                        "SpinScale",
                                        "SpinPivotPoint",
                                        "MotionRandom",
                                        "MotionRandomVariation",
                                        "MotionRandomScale"};
    static_assert(sizeof(Names) / sizeof(Names[0]) == 43, "types 28 to 70");
    return type >= 28 && type <= 70 ? Names[type - 28] : nullptr;
}

/// Whether the particle system's scale flag keeps this channel type from being bound.
bool heldByScaleFlag(const IParticleSystemSceneNode& system, std::uint32_t type)
{
    switch (type)
    {
    case 53:
        return system.m_sizeScale;
    case 56:
        return system.m_speedScale;
    case 66:
        return system.m_spinScale;
    case 70:
        return system.m_motionRandomScale;
    default:
        return false;
    }
}

bool sameText(const char* a, const char* b)
{
    // Null equals nothing, not even another null, so a target without a bind id is not found by
    // any text lookup.
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

const char* const* getStringsInternal(ISceneNodeAnimator::E_INTERPOLATION_MODE*)
{
    // The order follows the enumerators' values 0 to 2. The unnamed pointer parameter is not read;
    // its type alone selects this function.
    static const char* const Names[] = {"Default", "Step", "Linear", nullptr};
    return Names;
}

ISceneNodeAnimator::~ISceneNodeAnimator()
{
    if (m_eventsManager)
        m_eventsManager->drop();
}

void ISceneNodeAnimator::setEventsManager(IEventsManager* manager)
{
    // The new manager is in place before the old one is dropped, so code run by that drop does not
    // find the old pointer here.
    IEventsManager* previous = m_eventsManager;
    m_eventsManager = manager;
    if (previous && previous != manager)
        previous->drop();
}

void ISceneNodeAnimator::updateTime(unsigned int timeMs)
{
    scene::ITimelineController* controller = getTimelineCtrl();
    if (!controller)
        return;
    // Must be read before `update`, which moves the controller's time. The clip bounds passed
    // along let the manager recognise a wrap: in a clip from 0 to 1000, a step from 950 to 30
    // passed the clip's end.
    const int previous = controller->getCurrentTime();
    controller->update(static_cast<int>(timeMs));
    if (m_eventsManager)
        m_eventsManager->onUpdate(previous, controller->getCurrentTime(), controller->getCurrentClipStart(),
                                  controller->getCurrentClipEnd());
}

void ISceneNodeAnimator::onBind(scene::ISceneNode* node)
{
    // Attaching to the same node again changes nothing; `forceBind` is the way to look its targets
    // up once more.
    if (node == m_boundNode)
        return;
    m_boundNode = node;
    if (getTargetCount() > 0)
        forceBind();
}

void ISceneNodeAnimator::onUnbind(scene::ISceneNode* node)
{
    if (node)
        forceUnbind(node->getUID());
}

void ISceneNodeAnimator::forceBind()
{
    if (!m_boundNode)
        return;
    // Null when the bound node is not a Collada root. Scene-node types are still looked up then,
    // but morph, light, material and particle types find nothing and their targets are cleared.
    CRootSceneNode* root = dynamic_cast<CRootSceneNode*>(m_boundNode);
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
    {
        const char* uri = getBindURI(i);
        const SChannel* channel = getAnimationTrack(i);
        // A target without a channel gets type 0, which no branch below handles, so its target
        // becomes null.
        const std::uint32_t type = channel ? channel->ChannelType : 0;
        void* target = nullptr;
        if (!uri)
        {
            setTarget(i, nullptr, nullptr);
            continue;
        }
        if ((type >= 1 && type <= 5) || (type >= 9 && type <= 13) || type == 20)
            target = m_boundNode->getSceneNodeFromUID(uri);
        else if (type == 15)
            target = m_boundNode;
        else if (type == 14 && root)
        {
            if (CMorphingMesh* mesh = root->getMorphingMesh(uri))
            {
                // Sub-index 0 addresses entry 1 of the mesh's target list; entry 0 cannot be
                // reached by a channel. With 3 entries, sub-indices 0 and 1 are bound and 2 leaves
                // the target null.
                const std::size_t slot = std::size_t(channel->getSubIndex()) + 1;
                if (slot < mesh->getTargets().size())
                    target = &mesh->getTargets()[slot].weight;
            }
        }
        else if (type == 16 && root)
        {
            if (CLightSceneNode* light = root->getLight(uri))
                target = light->getLight().get();
        }
        else if ((type == 26 || (type >= 86 && type <= 91)) && root)
        {
            const boost::intrusive_ptr<video::CMaterial> material = root->getMaterial(uri, nullptr);
            if (material && type != 26)
            {
                // Types 86 to 91 write one parameter of the material, so the target is the
                // material together with an applicator that knows the parameter's name and id.
                // `info` is a local object, which works because `setTarget` keeps a clone. Type 26
                // gets the material without an applicator.
                const char* name = res::text(channel->Parameter);
                const video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
                const std::int32_t id = renderer ? renderer->getParameterID(name, 0) : 0xFFFF;
                const animation_track::CMaterialApplicatorInfo info(name, id);
                setTarget(i, material.get(), &info);
                continue;
            }
            target = material.get();
        }
        else if (type >= 28 && type <= 70 && root)
        {
            if (IParticleSystemSceneNode* system = root->getParticleSystem(uri))
            {
                // Skips `setTarget` altogether, so whatever was bound to this target before stays
                // bound, unlike a failed lookup, which clears it.
                if (heldByScaleFlag(*system, type))
                    continue;
                // A channel writes its track's value size: a parameter holding less is left unbound.
                const IAnimationTrackEx* track = getAnimationTrackEx(i);
                const std::uint32_t size = track ? static_cast<std::uint32_t>(track->getValueSize()) : 0;
                target = size ? system->getParticleSystemParameter(particleParameter(type), size) : nullptr;
            }
        }
        // Reached with null too: a lookup that found nothing replaces a pointer left from an
        // earlier binding.
        setTarget(i, target, nullptr);
    }
}

void ISceneNodeAnimator::forceUnbind(const char* uid)
{
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
        if (sameText(getBindURI(i), uid))
            setTarget(i, nullptr, nullptr);
}

void ISceneNodeAnimator::forceUnbindAll()
{
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
        setTarget(i, nullptr, nullptr);
    // With the node forgotten, attaching to the same node later counts as new and binds the
    // targets again.
    m_boundNode = nullptr;
}

void ISceneNodeAnimator::setTarget(const char* bindURI, void* target)
{
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
        if (sameText(getBindURI(i), bindURI))
        {
            // Only the first target with this id is set, whereas `forceUnbind` clears all that
            // carry it.
            setTarget(i, target, nullptr);
            return;
        }
}

bool ISceneNodeAnimator::matches(int i, const SChannel& channel)
{
    if (!sameText(getBindURI(i), res::text(channel.TargetId)))
        return false;
    const SChannel* own = getAnimationTrack(i);
    if (!own)
        return false;
    // Morph weights of one mesh share the target id and the type, so the sub-index has to agree as
    // well; otherwise the weight of one shape would drive another.
    if (channel.ChannelType == SChannel::MORPH_WEIGHT)
        return own->ChannelType == SChannel::MORPH_WEIGHT && own->getSubIndex() == channel.getSubIndex();
    if (channel.ChannelType == 0xFFFFFFFFu || own->ChannelType == 0xFFFFFFFFu)
        return false;
    // The animator's own channel is the target side and the given one the source side, in the
    // order the table's rows and bits are defined.
    return detail::IColladaSceneNodeAnimatorChannelType::isCompatible(own->ChannelType, channel.ChannelType);
}

bool ISceneNodeAnimator::hasCompatibleTarget(const SChannel& channel)
{
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
        if (matches(i, channel))
            return true;
    return false;
}

bool ISceneNodeAnimator::setCompatibleTarget(const SChannel& channel, void* target)
{
    const int count = getTargetCount();
    for (int i = 0; i < count; ++i)
        if (matches(i, channel))
        {
            setTarget(i, target, nullptr);
            return true;
        }
    return false;
}

} // namespace collada
} // namespace vitrel
