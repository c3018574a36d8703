#pragma once

#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/SIDedCollection.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace collada
{
class CColladaFactory;
}
namespace io
{
class IReadFile;
}
namespace video
{

class CMaterialRendererManager;
class IShader;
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
    /// The renderer id of built-in `type`; the first request of a missing type builds every
    /// missing type at once from the default effects file (a type whose effect is missing, or
    /// every type when the file cannot be opened, gets the pink wire-frame renderer). 0xFFFF for
    /// type 5 and values beyond 16.
    std::uint16_t createMaterialRenderer(std::uint32_t type);
    /// A new material of the renderer of built-in `type`; null for type 5 and unknown types.
    boost::intrusive_ptr<CMaterial> createMaterialInstance(std::uint32_t type);

    /// The file the built-in types are made from.
    static constexpr const char* DefaultEffectsFile = "./DefaultEffects.vdae";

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

    // Building renderers: one renderer at a time, opened, filled with up to 8 techniques of passes,
    // parameters and bindings, then closed, which binds what is left, lays out the parameters,
    // constructs the renderer and registers it.

    struct SCreationState;
    /// A technique or parameter under construction; null is none. Valid until the renderer closes.
    struct STemporaryID
    {
        void* Pointer = nullptr;
        explicit operator bool() const { return Pointer != nullptr; }
        bool operator==(const STemporaryID& other) const { return Pointer == other.Pointer; }
        bool operator!=(const STemporaryID& other) const { return Pointer != other.Pointer; }
    };

    /// Opens a renderer named `name` (which must be free with `uniqueName`), else a free name made
    /// from `name` or "MaterialRenderer". A refused unique name leaves its registered id pending for
    /// `endMaterialRenderer`.
    bool beginMaterialRenderer(const char* name, bool uniqueName);
    /// Opens a technique; names as for renderers, "Technique" being the default base.
    bool beginTechnique(const char* name, bool uniqueName);
    /// Appends a pass with `shader` and a copy of `passState`; a missing shader adds a pink
    /// wire-frame pass instead and answers false. `materialState` is ignored.
    bool addRenderPass(const boost::intrusive_ptr<IShader>& shader,
                       const detail::renderpass::SRenderState& passState,
                       const void* materialState = nullptr);
    bool addRenderPass(std::uint16_t shaderId, const detail::renderpass::SRenderState& passState,
                       const void* materialState = nullptr);
    bool addRenderPass(const char* shaderName, const detail::renderpass::SRenderState& passState,
                       const void* materialState = nullptr);
    /// Completes the open technique, binding its shader parameters automatically with `autoBind`
    /// (the first `materialLightCount` distinct lights become renderer parameters); null on failure.
    STemporaryID endTechnique(bool autoBind, std::uint16_t materialLightCount = 0);
    /// A renderer parameter; 255 types and array size -1 are deduced from the shaders at the end.
    /// An existing name gives its parameter, or null (logged) with `reportDuplicate`.
    STemporaryID addParameterInternal(const core::SSharedString& name, std::uint16_t type,
                                      std::uint8_t valueType, std::int32_t arraySize, bool reportDuplicate);
    STemporaryID getParameterIDInternal(const core::SSharedString& name) const;
    STemporaryID getTechniqueID(const char* name) const;
    /// The records designated by temporary ids; null when nothing is being built or the id is null.
    struct STechniqueRecord;
    struct SParameterDef;
    STechniqueRecord* getTechnique(STemporaryID id) const;
    SParameterDef* getParameterDef(STemporaryID id) const;
    /// Binds renderer parameter `parameter` as `subtype` to shader parameter `index` of `stage` of
    /// pass `pass` of `technique`; refusals are logged.
    bool bindParameter(STemporaryID parameter, std::uint16_t subtype, STemporaryID technique,
                       std::uint8_t pass, std::uint16_t index, std::uint8_t stage);
    bool bindGlobalParameter(std::uint16_t globalId, std::uint16_t subtype, STemporaryID technique,
                             std::uint8_t pass, std::uint16_t index, std::uint8_t stage);
    /// As above with the global's own type as subtype, or, for a Light global, the shader's.
    bool bindGlobalParameter(std::uint16_t globalId, STemporaryID technique, std::uint8_t pass,
                             std::uint16_t index, std::uint8_t stage);
    /// Closes the renderer and answers its registered id (the pending id after a refused unique
    /// name; 0xFFFF when nothing is being built).
    std::uint16_t endMaterialRenderer();
    /// True while a technique is open; logs `message` (when given) while building without one.
    bool isCreatingTechnique(const char* message) const;
    bool isCreatingMaterialRenderer() const { return Creation != nullptr; }
    /// The pink wire-frame program of the driver's kind; null when the kind has none.
    boost::intrusive_ptr<IShader> createPinkWireFrameShader();
    void createPinkWireFrameRenderPass();
    STemporaryID createPinkWireFrameTechnique(const char* name);
    boost::intrusive_ptr<CMaterialRenderer> createPinkWireFrameMaterialRenderer(const char* name);
    /// Releases everything the renderer under construction holds.
    void clearCreationState();

    /// Binds shader parameter `index` of `stage` of `pass` of `technique` by the automatic rules,
    /// the first `materialLightCount` lights becoming renderer parameters; answers the updated
    /// material light counter.
    std::uint16_t autoAddAndBindParameter(STechniqueRecord* technique, std::uint8_t pass, std::uint16_t index,
                                          std::uint8_t stage, std::uint16_t materialLightCounter,
                                          std::uint16_t materialLightCount);

    /// A binding slot: unbound when zeroed.
    struct SSlot
    {
        std::uint8_t Global;
        std::uint16_t GlobalID;
        SParameterDef* Parameter;
    };
    /// A pass under construction: the pass and one slot per bindable shader parameter.
    struct SPassRecord
    {
        SRenderPass Pass;
        SSlot* Slots = nullptr;
    };
    struct STechniqueRecord
    {
        core::SSharedString Name;
        std::uint8_t PassCount = 0;
        SPassRecord* Passes = nullptr;
    };
    /// A renderer parameter under construction.
    struct SParameterDef : SShaderParameterDef
    {
        std::uint32_t Index = 0xFFFF;
        std::uint32_t UseCount = 0;
        bool DeduceType = false;
        bool DeduceValueType = false;
        bool DeduceArraySize = false;
    };

    // Technique maps: named maps and material groups, one remap table per declared pair.

    class CMaterialTechniqueMapLoadState;
    /// Loads the technique maps of `file` (`factory` builds renderers named by "url"; the
    /// default factory when null). The driver's current map is null afterwards.
    bool loadMaterialTechniqueMaps(io::IReadFile* file, collada::CColladaFactory* factory);
    /// The same from the file `path` of the device's file system; false when it cannot be opened.
    bool loadMaterialTechniqueMaps(const char* path, collada::CColladaFactory* factory);
    /// The id of map (`group` 0) or group (`group` 1) `name`; −1 when there is none.
    std::int32_t getNameID(const char* name, std::int32_t group) const;
    /// The remap table of (`map`, `group`); null when the pair has none.
    const std::uint8_t* getTechniqueMapTable(std::int32_t map, std::int32_t group) const;
    /// Makes map `map` the driver's current technique map (−1 or an unknown map: none). False
    /// for an unknown map. Nothing else makes a map current.
    bool setCurrentTechniqueMap(std::int32_t map);
    /// The technique drawn for base technique `base` of renderer `renderer` in material group
    /// `group` under the driver's current map; `base` when no table applies.
    std::uint8_t mapTechnique(std::uint16_t renderer, std::uint8_t group, std::uint8_t base) const;
    std::uint32_t getTechniqueMapTechniqueCount() const { return TechniqueMapTechniqueCount; }

private:
    friend struct detail::materialrenderermanager::SProperties;

    bool bindInternal(const SShaderParameterDef& def, std::uint16_t globalId, std::uint16_t subtype,
                      STechniqueRecord* technique, std::uint8_t pass, std::uint16_t index,
                      std::uint8_t stage);
    std::uint16_t autoBind(STechniqueRecord* technique, std::uint8_t pass, std::uint16_t index,
                           std::uint8_t stage, std::uint16_t counter, std::uint16_t materialLightCount,
                           bool materialLights);
    bool addPass(const boost::intrusive_ptr<IShader>& shader, const detail::renderpass::SRenderState& state);
    std::uint16_t finalize();

    SCreationState* Creation = nullptr;
    std::uint16_t PendingID = 0xFFFF;

    Registry Renderers;
    IVideoDriver* Driver;
    std::uint16_t BuiltIn[EMT_COUNT];

    /// Map and group names (`strcmp` order) to their ids.
    std::map<std::string, std::int32_t> TechniqueMapNames[2];
    /// T: the technique count of all renderers with a slice.
    std::uint32_t TechniqueMapTechniqueCount = 0;
    std::uint32_t TechniqueMapCount = 0;
    std::uint32_t TechniqueGroupCount = 0;
    /// The grid of map × group table pointers, the tables, then the map and group name arrays
    /// (pointer-sized cells).
    std::unique_ptr<std::uint8_t[]> TechniqueMapBuffer;
};

} // namespace video
} // namespace vitrel
