/*
 * Keeps a registry of material renderers under 16-bit ids, plus a table that maps each built-in
 * material type to one of those ids. Asking for a built-in type that has no renderer yet builds
 * the renderers for every type still unset, and later requests are answered from the table.
 * Materials are either allocated anew per call or shared through one cached instance per renderer,
 * which can be released once nothing else uses it. The id 0xFFFF stands for "none" throughout,
 * both in the table and as a failure result.
 */
#include "engine/video/CMaterialRendererManager.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/os/Printer.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/IVideoDriver.h"

#include <vector>

namespace vitrel
{
namespace video
{

namespace
{

// Indexed by material type, so the order must follow the enum. The closing null lets callers walk
// the list without a count.
const char* const MaterialTypeNames[] = {"Unlit Non Textured",
                                         "Unlit Non Textured Blend",
                                         "Unlit Non Textured Blend Material Color",
                                         "Unlit Non Textured No Depth",
                                         "Unlit Non Textured Blend No Depth",
                                         "**** TODO ****",
                                         "Unlit Textured Blend",
                                         "Unlit Textured Blend No Depth",
                                         "Unlit Textured Additive Blend No Depth No Culling",
                                         "Unlit Textured Blend Texture Alpha No Culling",
                                         "Unlit Textured Blend Texture Alpha No Culling No Depth",
                                         "Unlit Textured No Depth",
                                         "Unlit Cube Map No Depth",
                                         "Unlit Textured Blend Color Filter",
                                         "Unlit Multi Textured Blend",
                                         "Unlit Two Texture Lerp No Matrices",
                                         "Force Commit Texture",
                                         nullptr};

} // namespace

// The unnamed pointer is never read; its type alone selects this overload.
const char* const* getStringsInternal(E_MATERIAL_TYPE*)
{
    return MaterialTypeNames;
}

namespace detail
{
namespace materialrenderermanager
{

void SProperties::onRemove(CMaterialRendererManager& owner, std::uint16_t id)
{
    // Types that share one renderer (the pink fallback) all hold its id, while the renderer
    // records only the last of them: every entry holding the id is cleared, so that none keeps
    // an id the registry may give to the next renderer.
    if (BuiltInType >= EMT_COUNT)
        return;
    // For example, if types 0 and 6 both hold id 7, the renderer's BuiltInType may say 6, yet
    // removing id 7 must reset both entries.
    for (std::uint16_t& entry : owner.BuiltIn)
        if (entry == id)
            entry = 0xFFFF;
}

} // namespace materialrenderermanager
} // namespace detail

CMaterialRendererManager::CMaterialRendererManager(IVideoDriver* driver) : Renderers(this), Driver(driver)
{
    // Zero can't mean "unset" here, because entries are compared with 0xFFFF before a renderer is
    // built.
    for (std::uint16_t& id : BuiltIn)
        id = 0xFFFF;
}

CMaterialRendererManager::~CMaterialRendererManager()
{
    clearCreationState();
    // The driver's current technique map points into this manager's tables.
    if (Driver && Driver->getTechniqueMapManager() == this)
        Driver->setCurrentTechniqueMap(nullptr, nullptr);
    // Renderers kept alive by materials must not reach the driver once it is gone.
    for (auto it = Renderers.idBegin(); it != Renderers.idEnd(); ++it)
        Renderers.get(it->second.ID)->setDriver(nullptr);
}

// Returns 0xFFFF for a null renderer or a name already registered; an existing entry is never
// replaced.
std::uint16_t CMaterialRendererManager::insert(const boost::intrusive_ptr<CMaterialRenderer>& renderer)
{
    if (!renderer || Renderers.getId(renderer->getName()) != Registry::InvalidId)
        return 0xFFFF;
    // The name text lives in the renderer, which the registry holds.
    return Renderers.insert(renderer->getName(), renderer, false);
}

// Links both ways: type to id in the table, and id back to type in the renderer's properties. When
// several types are given the same id, the back link keeps only the last one. An invalid type or
// unknown id leaves everything unchanged.
void CMaterialRendererManager::setBuiltInRenderer(std::uint32_t type, std::uint16_t id)
{
    if (type >= EMT_COUNT || type == EMT_TODO || !Renderers.get(id))
        return;
    BuiltIn[type] = id;
    Renderers.getProperties(id).BuiltInType = static_cast<std::uint16_t>(type);
}

std::uint16_t CMaterialRendererManager::createMaterialRenderer(std::uint32_t type)
{
    if (type >= EMT_COUNT || type == EMT_TODO)
        return 0xFFFF;
    if (BuiltIn[type] != 0xFFFF)
        return BuiltIn[type];

    // A null name marks a slot to leave alone. If type 0 already has id 3, names[0] stays null and
    // the final loop skips it, so its id is kept.
    const char* names[EMT_COUNT] = {};
    for (std::uint32_t t = 0; t < EMT_COUNT; ++t)
        if (t != EMT_TODO && BuiltIn[t] == 0xFFFF)
            names[t] = MaterialTypeNames[t];
    boost::intrusive_ptr<CMaterialRenderer> renderers[EMT_COUNT];
    const SDeviceHooks& hooks = getDeviceHooks();
    if (!hooks.constructEffects ||
        !hooks.constructEffects(Driver, DefaultEffectsFile, names, EMT_COUNT, renderers, nullptr))
    {
        os::Printer::log("cannot open the default effects file", DefaultEffectsFile, ELL_ERROR);
        // On failure every requested slot gets the fallback, overwriting whatever the hook may
        // have put there.
        for (std::uint32_t t = 0; t < EMT_COUNT; ++t)
            if (names[t])
                renderers[t] = createPinkWireFrameMaterialRenderer("Material PinkWireFrame");
    }
    for (std::uint32_t t = 0; t < EMT_COUNT; ++t)
    {
        if (!names[t] || !renderers[t])
            continue;
        const std::uint16_t id = renderers[t]->getID();
        // An id has meaning only within a registry, so it is recorded only if this manager's
        // registry returns the very same renderer for it.
        if (Renderers.get(id) == renderers[t])
            setBuiltInRenderer(t, id);
    }
    // Still 0xFFFF if no registered renderer was obtained for this type.
    return BuiltIn[type];
}

// Allocates a new material on each call and leaves the cached shared instance untouched.
boost::intrusive_ptr<CMaterial> CMaterialRendererManager::createMaterialInstance(std::uint32_t type)
{
    const boost::intrusive_ptr<CMaterialRenderer>& renderer = Renderers.get(createMaterialRenderer(type));
    return renderer ? CMaterial::allocate(renderer, nullptr, 0) : nullptr;
}

// Hands out the one instance cached for this renderer, creating it on first use, so changes made
// by one caller are seen by all others holding it.
boost::intrusive_ptr<CMaterial> CMaterialRendererManager::getMaterialInstance(std::uint16_t id, bool reset)
{
    const boost::intrusive_ptr<CMaterialRenderer>& renderer = Renderers.get(id);
    if (id == 0xFFFF || !renderer)
        return nullptr;
    detail::materialrenderermanager::SProperties& properties = Renderers.getProperties(id);
    if (properties.Instance)
    {
        // Reset matters only for an instance that already existed; a newly allocated one is
        // returned as it is.
        if (reset)
            properties.Instance->reset();
        return properties.Instance;
    }
    properties.Instance = CMaterial::allocate(renderer, nullptr, 0);
    return properties.Instance;
}

void CMaterialRendererManager::clearUnusedInstance(std::uint16_t id)
{
    const boost::intrusive_ptr<CMaterialRenderer>& renderer = Renderers.get(id);
    if (!renderer)
        return;
    detail::materialrenderermanager::SProperties& properties = Renderers.getProperties(id);
    // A material count of 1 means only the cache holds it. A renderer count of 2 leaves room for
    // just the registry and that cached material, so any further holder keeps the instance alive.
    // Copying the renderer pointer in this function would raise the count being tested.
    if (renderer->getReferenceCount() == 2 && properties.Instance &&
        properties.Instance->getReferenceCount() == 1)
        properties.Instance.reset();
}

void CMaterialRendererManager::clearUnusedInstances()
{
    // Only cached instances are released; the registry entries stay, so the iteration remains
    // valid.
    for (auto it = Renderers.idBegin(); it != Renderers.idEnd(); ++it)
        clearUnusedInstance(it->second.ID);
}

void CMaterialRendererManager::removeAllBatchBaker()
{
    // The map owns a counted reference to each baker, so these must be dropped before clear()
    // discards the raw pointers.
    for (auto& entry : BakerMap)
        if (entry.second)
            entry.second->drop();
    BakerMap.clear();
    for (auto it = Renderers.idBegin(); it != Renderers.idEnd(); ++it)
    {
        CMaterialRenderer* renderer = Renderers.get(it->second.ID).get();
        for (std::uint8_t t = 0; t < renderer->getTechniqueCount(); ++t)
        {
            const CMaterialRenderer::STechnique* technique = renderer->getTechnique(t);
            // Bakers are also attached to the shaders of individual passes, so every pass of every
            // technique is visited; passes without a shader are skipped.
            for (std::uint8_t p = 0; p < technique->PassCount; ++p)
                if (technique->Passes[p].Shader)
                    technique->Passes[p].Shader->removeBatchBaker();
        }
    }
    if (Driver)
        Driver->releaseBatchingState();
}

} // namespace video
} // namespace vitrel
