#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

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
class CLightSceneNode;
class CRootSceneNode;
class CSceneNode;
class IMesh;
struct SBufferConfig;
struct SCamera;
struct SGeometry;
struct SInstanceMaterial;
struct SLight;
struct SNode;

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
    /// A collada camera node for the record.
    virtual CCameraSceneNode* createCameraNode(const CColladaDatabase& database, SCamera* camera);
    /// A new root scene node for the database.
    virtual CRootSceneNode* createScene(const CColladaDatabase& database);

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
};

} // namespace collada
} // namespace vitrel
