#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/core/SProcessBufferAllocator.h"
#include "engine/core/vitrelString.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>

namespace vitrel
{
namespace scene
{
class ISceneNode;
}
namespace video
{
class CMaterial;
class CMaterialRenderer;
class CMaterialVertexAttributeMap;
class IVideoDriver;
} // namespace video
namespace collada
{

class CCameraSceneNode;
class CColladaDatabase;
class CCoronasSceneNode;
class CLightSceneNode;
class CRootSceneNode;
class CSceneNode;
class CSceneNodeAnimator;
class IParticleSystemSceneNode;
struct SLibraryAnimationClips;
class IMesh;
struct SBufferConfig;
struct SCamera;
struct SController;
struct SCoronas;
struct SEmitter;
struct SForce;
struct SVNPSEmitter;
struct SEffect;
struct SGeometry;
struct SInstanceMaterial;
struct SInstanceModularSkin;
struct SLight;
struct SMaterial;
struct SNewParam;
struct SNode;

/// One effect a renderer is built from, with the database whose file holds it (which keeps the
/// file loaded).
struct SEffectListEntry
{
    CColladaDatabase Database;
    SEffect* Effect;
};
/// The effects of one renderer: the primary effect first, then the additional ones.
using SEffectList = std::list<SEffectListEntry, core::SProcessBufferAllocator<SEffectListEntry>>;

/// Turns records of a loaded resource file into live engine objects. Every construction of the
/// database goes through one virtual operation here, so an application changes what a file
/// instantiates by overriding single operations. Stateless; a database keeps a plain pointer to
/// its factory, which must outlive every database and scene built with it. Node operations return
/// the node with the creator's reference.
class CColladaFactory
{
public:
    virtual ~CColladaFactory() = default;

    /// A collada light node for the record.
    virtual CLightSceneNode* createLight(const CColladaDatabase& database, SLight* light);
    /// A collada scene node for the record.
    virtual CSceneNode* createNode(const CColladaDatabase& database, SNode* node);
    /// A billboard node for a node record that carries a billboard record.
    virtual CSceneNode* createBillboard(const CColladaDatabase& database, SNode* node);
    /// A collada camera node for the record.
    virtual CCameraSceneNode* createCameraNode(const CColladaDatabase& database, SCamera* camera);
    /// A new root scene node for the database.
    virtual CRootSceneNode* createScene(const CColladaDatabase& database);
    /// A new `CSceneNodeAnimator` (count 1, the caller's) for the database and its clip library.
    virtual CSceneNodeAnimator* createAnimator(const CColladaDatabase& database,
                                               SLibraryAnimationClips* clips);

    /// Appends effects whose techniques and bindings join the primary effect's renderer; none by
    /// default.
    virtual void getAdditionalEffects(const CColladaDatabase& database, SEffect* effect, SEffectList& list);
    /// The name the renderer of an effect is registered under: the effect id by default.
    virtual core::stringc getEffectName(const CColladaDatabase& database, const char* effectId,
                                        const char* fileName);
    /// Not used by the engine: null.
    virtual boost::intrusive_ptr<video::CMaterialRenderer>
    createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver, SEffect* effect,
                           CRootSceneNode* root);
    /// The registered renderer of `effect` (built on first request, found by name afterwards);
    /// the pink wire-frame renderer for a null or unusable effect; null when the driver has no
    /// profile or the build fails.
    virtual boost::intrusive_ptr<video::CMaterialRenderer>
    createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver, SEffect* effect,
                           const char* effectId, const char* fileName, CRootSceneNode* root);
    /// A material of the record's effect with the record's parameter values; with a root, the
    /// root's material of that id when it has one. Null when the effect gives no renderer.
    virtual boost::intrusive_ptr<video::CMaterial> createMaterial(const CColladaDatabase& database,
                                                                  video::IVideoDriver* driver,
                                                                  SMaterial* material, CRootSceneNode* root);

    /// The light node of the resource-file manager's scene whose UID is `url` after its first
    /// '#' (all of it without one); null when there is none or it is not a light.
    virtual scene::ISceneNode*
    getExternalLightSceneNode(const CColladaDatabase& database,
                              const boost::intrusive_ptr<const video::CMaterial>& material,
                              std::uint16_t parameterId, std::uint32_t arrayIndex, const char* url);
    virtual scene::ISceneNode*
    getExternalLightSceneNode(const CColladaDatabase& database,
                              const boost::intrusive_ptr<const video::CMaterialRenderer>& renderer,
                              std::uint16_t parameterId, std::uint32_t arrayIndex, const char* url);

    // Meshes.

    /// The map binding mesh buffer `meshBufferIndex`'s streams to each pass of `material`'s
    /// renderer, from the bound material's vertex-input list of the renderer's driver family;
    /// passes the list leaves out share one identity map. The first map made for `instance` is
    /// kept in its record and handed out again unless `rebuild`. Null for a driver of no family.
    virtual boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    createMaterialVertexAttributeMap(const CColladaDatabase& database, SInstanceMaterial* instance,
                                     const boost::intrusive_ptr<IMesh>& mesh,
                                     const boost::intrusive_ptr<video::CMaterial>& material,
                                     std::uint32_t meshBufferIndex, bool rebuild);
    /// How the vertex buffers of `geometry` are made: client memory, no upload.
    virtual SBufferConfig getVertexBufferConfig(const CColladaDatabase& database, SGeometry* geometry);
    /// How the index buffers of `geometry` are made: client memory, no upload.
    virtual SBufferConfig getIndexBufferConfig(const CColladaDatabase& database, SGeometry* geometry);
    /// Whether the meshes of `geometry` share their buffers: true.
    virtual bool isSharingMeshBuffers(const CColladaDatabase& database, SGeometry* geometry);
    /// A static mesh of `geometry` with the three answers above, holding one reference.
    virtual boost::intrusive_ptr<IMesh> createGeometry(const CColladaDatabase& database,
                                                       video::IVideoDriver* driver, SGeometry* geometry);
    /// A node showing `mesh`: no node record, id −1, at the origin, unrotated, unit scale.
    /// `userProperty` is for overriding factories.
    virtual scene::ISceneNode* createMeshNode(const CColladaDatabase& database,
                                              const boost::intrusive_ptr<IMesh>& mesh, void* userProperty);
    /// A skinned mesh of the skin controller; null (logged) when its record fails the checks.
    virtual boost::intrusive_ptr<IMesh> createSkin(const CColladaDatabase& database,
                                                   video::IVideoDriver* driver, SController* controller,
                                                   CRootSceneNode* root);
    /// A morphing mesh of the morph controller, keeping `root`.
    virtual boost::intrusive_ptr<IMesh> createMorph(const CColladaDatabase& database,
                                                    video::IVideoDriver* driver, SController* controller,
                                                    CRootSceneNode* root);
    /// A skinned-mesh node showing `mesh`, placed like `createMeshNode`'s.
    virtual scene::ISceneNode* createSkinNode(const CColladaDatabase& database,
                                              const boost::intrusive_ptr<IMesh>& mesh, void* userProperty);
    /// A modular skinned mesh of the instance record under `root`; null (logged) when its
    /// categories or modules lie outside the file.
    virtual boost::intrusive_ptr<IMesh>
    createModularSkin(const CColladaDatabase& database, SInstanceModularSkin* instance, CRootSceneNode* root);
    /// A modular skinned-mesh node showing `mesh`, placed like `createMeshNode`'s.
    virtual scene::ISceneNode* createModularSkinNode(const CColladaDatabase& database,
                                                     const boost::intrusive_ptr<IMesh>& mesh,
                                                     void* userProperty);
    /// A corona node for the record, keeping `root`.
    virtual CCoronasSceneNode* createCoronas(const CColladaDatabase& database, video::IVideoDriver* driver,
                                             SCoronas* coronas, CRootSceneNode* root);

    // Particle systems (built by the particle library through `SParticleFactoryHooks`).
    /// A newer-kind particle-system node for the record, registered with `root`, its system made
    /// for the record's render type and its billboard axes locked as the record's lock record
    /// says; `forceUIDs` (the instance's force names) stays the database's. Null when the particle
    /// library is not installed.
    virtual IParticleSystemSceneNode* createVitrelNewParticleSystem(const CColladaDatabase& database,
                                                                    video::IVideoDriver* driver,
                                                                    SVNPSEmitter* emitter,
                                                                    res::vector<res::String>* forceUIDs,
                                                                    CRootSceneNode* root);
    /// An older-kind particle-system node for the record, registered with `root`, its system made
    /// for the record's mesh source and shape (cube, star, sphere or scene mesh; billboards with
    /// their axis locks). Null when the particle library is not installed.
    virtual IParticleSystemSceneNode* createParticleSystem(const CColladaDatabase& database,
                                                           video::IVideoDriver* driver, SEmitter* emitter,
                                                           res::vector<res::String>* forceUIDs,
                                                           CRootSceneNode* root);
    /// The gravity, wind and deflector force nodes of a force record: id −1 at the origin, the
    /// record's parameters copied. Null when the particle library is not installed.
    virtual scene::ISceneNode* createParticleSystemGravityForce(const CColladaDatabase& database,
                                                                SForce* force);
    virtual scene::ISceneNode* createParticleSystemWindForce(const CColladaDatabase& database,
                                                             SForce* force);
    virtual scene::ISceneNode* createParticleSystemDeflectorForce(const CColladaDatabase& database,
                                                                  SForce* force);
};

/// Builds the renderer `name` from the effects of `list` with the profile of the driver's type
/// (null for a driver without one).
boost::intrusive_ptr<video::CMaterialRenderer>
createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver, const char* name,
                       const SEffectList& list, CRootSceneNode* root);

/// The two effect profiles: which technique list and parameter list of an effect they read, how a
/// pass's shader is made and how a binding names its shader variable.
struct SProfileNullTraits;
struct SProfileGLES2Traits;
template <class Traits>
boost::intrusive_ptr<video::CMaterialRenderer>
createMaterialRendererForProfile(const CColladaDatabase& database, video::IVideoDriver* driver,
                                 const char* name, const SEffectList& list, CRootSceneNode* root);

/// A material instance of `renderer` named after the record, with the record's parameter values
/// and base technique; null for a null renderer.
boost::intrusive_ptr<video::CMaterial>
createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
               const boost::intrusive_ptr<video::CMaterialRenderer>& renderer, SMaterial& material,
               CRootSceneNode* root);

/// Writes the new-param's value as the default of renderer parameter `index` by the value rules;
/// false after a reported error (too few elements, a kind the parameter does not take).
bool setMaterialParameter(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer, std::uint16_t index,
                          SNewParam& param, CRootSceneNode* root);

/// The same, with the images of sampler values found through `database`'s file.
bool setMaterialParameterFrom(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer,
                              std::uint16_t index, SNewParam& param, CRootSceneNode* root,
                              const CColladaDatabase* database);

/// The display name of a value kind (`SParam::E_TYPE`); "unknown" beyond the table.
const char* getParameterString(std::uint32_t kind);

} // namespace collada
} // namespace vitrel
