#pragma once

#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/SIDedCollection.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class CMaterialRendererManager;
class IVideoDriver;

/// The built-in material types.
enum E_MATERIAL_TYPE : std::uint32_t
{
    EMT_UNLIT_NON_TEXTURED = 0,
    EMT_TODO = 5,
    EMT_FORCE_COMMIT_TEXTURE = 16,
    EMT_COUNT = 17
};

/// The display names in value order, then a null entry; each is also the name of the effect the
/// type is built from.
const char* const* getStringsInternal(E_MATERIAL_TYPE*);

namespace detail
{
namespace materialrenderermanager
{

/// What the registry keeps beside each renderer.
struct SProperties
{
    /// The renderer's shared material instance.
    boost::intrusive_ptr<CMaterial> Instance;
    /// First technique of the renderer in the technique-map tables; -1 when none.
    std::int32_t TechniqueOffset = -1;
    /// The built-in type the renderer was made for; 17 when none.
    std::uint16_t BuiltInType = EMT_COUNT;
    /// A removed built-in renderer is made again on its next use.
    void onRemove(CMaterialRendererManager& owner, std::uint16_t id);
};

} // namespace materialrenderermanager
} // namespace detail

/// The driver's registry of material renderers: ids and unique names, the ids of the built-in
/// types made so far, and one shared material instance per renderer. Not counted; owned by its
/// creator. Main thread only.
class CMaterialRendererManager
{
public:
    using Registry = core::detail::SIDedCollection<
        boost::intrusive_ptr<CMaterialRenderer>, std::uint16_t, detail::materialrenderermanager::SProperties,
        core::detail::sidedcollection::SValueTraits<boost::intrusive_ptr<CMaterialRenderer>>,
        CMaterialRendererManager>;

    explicit CMaterialRendererManager(IVideoDriver* driver);
    /// Cuts every renderer off the driver, then releases the registry with the instances.
    ~CMaterialRendererManager();

    CMaterialRendererManager(const CMaterialRendererManager&) = delete;
    CMaterialRendererManager& operator=(const CMaterialRendererManager&) = delete;

    /// Registers `renderer` under its own name; 0xFFFF when the name is taken or the registry full.
    std::uint16_t insert(const boost::intrusive_ptr<CMaterialRenderer>& renderer);
    /// The renderer `id`; null when none.
    const boost::intrusive_ptr<CMaterialRenderer>& get(std::uint16_t id) const { return Renderers.get(id); }
    /// The id of the renderer named `name`; 0xFFFF when none.
    std::uint16_t getId(const char* name) const { return name ? Renderers.getId(name) : 0xFFFF; }
    std::uint16_t size() const { return Renderers.size(); }
    /// Only renderers that nothing else references are removed.
    bool remove(std::uint16_t id) { return Renderers.remove(id, false); }
    std::uint16_t removeAll() { return Renderers.removeAll(false); }

    /// The id of the renderer made for built-in `type`; 0xFFFF while it is not made (and always for
    /// type 5 and values beyond 16).
    std::uint16_t getBuiltInRendererId(std::uint32_t type) const
    {
        return type < EMT_COUNT ? BuiltIn[type] : 0xFFFF;
    }
    /// Records renderer `id` as the one of built-in `type`.
    void setBuiltInRenderer(std::uint32_t type, std::uint16_t id);

    /// The shared instance of renderer `id`, made on first request; with `reset` an existing one
    /// goes back to the renderer's defaults. Null for an id without renderer.
    boost::intrusive_ptr<CMaterial> getMaterialInstance(std::uint16_t id, bool reset);
    /// Releases the shared instance of `id` when only the registry and the instance hold the
    /// renderer and only the registry holds the instance.
    void clearUnusedInstance(std::uint16_t id);
    void clearUnusedInstances();
    /// Releases every batch baker: the process-wide ones, those of every pass's shader and the
    /// driver's batching state.
    void removeAllBatchBaker();

    IVideoDriver* getDriver() const { return Driver; }

private:
    friend struct detail::materialrenderermanager::SProperties;

    Registry Renderers;
    IVideoDriver* Driver;
    std::uint16_t BuiltIn[EMT_COUNT];
};

} // namespace video
} // namespace vitrel
