#pragma once

#include "engine/collada/CSceneNode.h"
#include "engine/collada/RelPtr.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace vitrel
{
namespace video
{
class CMaterial;
class CMaterialRenderer;
class ITexture;
class IVideoDriver;
} // namespace video
namespace collada
{

struct SMaterial;
class CCameraSceneNode;
class CImage;
class CLightSceneNode;
class CSkinnedMesh;
class CMorphingMesh;
class IParticleSystemSceneNode;
struct SAnimation;

/// The top node of one instanced scene. While the scene is built, the objects that need late
/// binding register with it; `onPostLoad` and `resolveURLs` finish those bindings, after which it
/// serves the scene's lookups. Its database copy keeps the file loaded as long as the scene lives.
/// The camera and light lists do not hold references: their nodes belong to the scene graph.
class CRootSceneNode : public CSceneNode
{
public:
    /// A link from a material or renderer parameter to a light named by URL.
    struct SURLLink
    {
        bool IsRenderer;
        const char* URL;
        void* Target;
        std::uint16_t ParameterId;
        std::uint32_t ArrayIndex;
    };

    /// A material parameter that an image-list animation sets.
    struct CMaterialParameterInfo
    {
        boost::intrusive_ptr<video::CMaterial> Material;
        std::uint16_t ParameterId;
    };

    /// No node record, all lists empty, automatic culling off.
    explicit CRootSceneNode(const CColladaDatabase& database);
    ~CRootSceneNode() override;

    scene::E_SCENE_NODE_TYPE getType() const override;
    /// The name of the database's file; null without one.
    const char* getUID() const override;
    /// Registers nothing: the root draws nothing.
    bool onRegisterSceneNode() override { return true; }
    /// The base attributes, then "Source" with the file name.
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;

    /// A skin built for this scene: attached at once after post-load, else kept (with a reference,
    /// so a skin whose node was never made cannot leave a dangling entry) until `onPostLoad`.
    /// Attached skins are referenced until this root goes, which detaches them from its joints.
    /// Null is ignored.
    void attachSkin(CSkinnedMesh* skin);
    /// Attaches every waiting skin to this root, in order, and empties the list.
    void attachSkin();
    /// Forgets `skin` (waiting or attached) and detaches it from this root's joints: for a skin
    /// its user lets go of before the root goes, such as a module switched away.
    void detachSkin(CSkinnedMesh* skin);
    /// Records a morphing mesh built for this scene (not referenced); null is ignored.
    void addMorphingMesh(CMorphingMesh* mesh);
    /// Forgets the first entry equal to `mesh`.
    void removeMorphingMesh(CMorphingMesh* mesh);
    /// The first morphing mesh whose id equals `id` (case-sensitive), else null.
    CMorphingMesh* getMorphingMesh(const char* id) const;
    /// Called by particle system nodes as they are built; not referenced (the scene owns them).
    void addParticleSystem(IParticleSystemSceneNode* system);
    /// Forgets every entry of `system`; called by a particle system node as it goes.
    void removeParticleSystem(IParticleSystemSceneNode* system);
    void addCamera(CCameraSceneNode* camera);
    /// Not recorded while lights are disabled.
    void addLight(CLightSceneNode* light);
    void addURLToResolve(const boost::intrusive_ptr<video::CMaterial>& material, std::uint16_t parameterId,
                         std::uint32_t arrayIndex, const res::String& url);
    void addURLToResolve(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer,
                         std::uint16_t parameterId, std::uint32_t arrayIndex, const res::String& url);

    /// Records that `animation` sets the texture parameter `parameterId` of `material`.
    void addIFLAnimation(SAnimation* animation, const boost::intrusive_ptr<video::CMaterial>& material,
                         std::uint16_t parameterId);
    /// Sets element 0 of every material parameter recorded for `animation` to `texture`.
    void setIFLAnimationValue(SAnimation* animation, const boost::intrusive_ptr<video::ITexture>& texture);
    /// The scene's materials are reported as the root's own.
    unsigned int getMaterialCount() const override { return static_cast<unsigned int>(m_materials.size()); }
    /// The material of entry `index`; null past the end.
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    /// Builds the record's material through the database and appends it; null results are not
    /// recorded.
    boost::intrusive_ptr<video::CMaterial> addMaterial(SMaterial* record, video::IVideoDriver* driver);
    /// The material of the first entry whose record id is `id`; never builds.
    boost::intrusive_ptr<video::CMaterial> hasMaterial(const char* id) const;
    /// The entry of the record's id, built and added on a miss when `driver` is not null.
    boost::intrusive_ptr<video::CMaterial> getMaterial(SMaterial* record, video::IVideoDriver* driver);
    /// The entry of `id`, else the file's material of that id built and added (with a driver).
    boost::intrusive_ptr<video::CMaterial> getMaterial(const char* id, video::IVideoDriver* driver);
    /// The file's material record `id` built and appended, even when an entry of that id exists;
    /// null when the file has no material of that id.
    boost::intrusive_ptr<video::CMaterial> addMaterial(const char* id, video::IVideoDriver* driver);
    /// Does nothing: the scene's materials stay until the root goes.
    void removeMaterial(const boost::intrusive_ptr<video::CMaterial>& material);

    /// The first light whose UID equals `uid` (case-sensitive).
    CLightSceneNode* getLight(const char* uid) const;
    /// The first particle system whose UID equals `uid` ignoring case.
    IParticleSystemSceneNode* getParticleSystem(const char* uid) const;
    /// The image `id`, built and kept on first use; with a reference. Null when the file has none.
    boost::intrusive_ptr<CImage> getImage(const char* id);

    /// Points every camera at the node its record names (URL without its first character,
    /// searched in this subtree; null when absent).
    void attachCameras();
    /// Every particle system, in registration order, binds its forces in this scene.
    void attachParticleSystems();
    /// Cameras aimed, particle systems attached, absolute transforms and the box updated; post-load done.
    void onPostLoad();
    /// Binds every recorded light link to its light (this scene's first, then the factory's);
    /// unresolved links are logged. The links are consumed.
    void resolveURLs();
    bool isPostLoadDone() const { return m_postLoadDone; }

private:
    std::list<IParticleSystemSceneNode*> m_particleSystems;
    std::list<boost::intrusive_ptr<CSkinnedMesh>> m_waitingSkins;
    std::list<boost::intrusive_ptr<CSkinnedMesh>> m_attachedSkins;
    std::list<CMorphingMesh*> m_morphingMeshes;
    std::list<CCameraSceneNode*> m_cameras;
    std::list<boost::intrusive_ptr<CImage>> m_images;
    std::list<CLightSceneNode*> m_lights;
    std::map<SAnimation*, std::vector<CMaterialParameterInfo>> m_iflAnimations;
    bool m_postLoadDone = false;
    std::list<SURLLink> m_links;
    struct SMaterialEntry
    {
        SMaterial* Record;
        boost::intrusive_ptr<video::CMaterial> Material;
    };
    std::vector<SMaterialEntry> m_materials;
};

} // namespace collada
} // namespace vitrel
