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
} // namespace video
namespace collada
{

class CCameraSceneNode;
class CColladaDatabase;
class CLightSceneNode;
class CRootSceneNode;
class CSceneNode;
struct SCamera;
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
};

} // namespace collada
} // namespace vitrel
