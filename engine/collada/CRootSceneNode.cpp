/*
 * Holds the registries of one scene and ties together objects that refer to each other but are
 * built in no fixed order. Skins and light links wait in lists: onPostLoad binds the skins, then
 * aims the cameras and attaches the particle systems, while resolveURLs consumes the links
 * separately. Material requests search the entries already built before the database constructs a
 * new one, and images work the same way. Several lists hold plain pointers, so objects have to
 * unregister before they go, and the destructor tells the survivors that the root is gone.
 */
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CMorphingMesh.h"
#include "engine/collada/CSkinnedMesh.h"

#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CImage.h"
#include "engine/collada/CLightSceneNode.h"
#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCamera.h"
#include "engine/collada/SMaterial.h"
#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"

#include <cstring>
#include <strings.h>

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace collada
{

// Without a node record the base constructor returns early, so the root takes no name or transform
// from the file.
CRootSceneNode::CRootSceneNode(const CColladaDatabase& database) : CSceneNode(database, nullptr)
{
    setAutomaticCulling(scene::EAC_OFF);
}

CRootSceneNode::~CRootSceneNode()
{
    // Skins that outlive the scene must not follow its joints' transformations once they are gone.
    for (const boost::intrusive_ptr<CSkinnedMesh>& skin : m_attachedSkins)
        skin->attach(nullptr);
    m_attachedSkins.clear();
    // The children go while the registries still exist, because a particle system node unregisters
    // itself as it is destroyed. The loops below then reach just the objects that something else
    // keeps alive.
    removeAll();
    // Morphing meshes that outlive the scene must not unregister from a root that is gone.
    for (CMorphingMesh* mesh : m_morphingMeshes)
        mesh->detachRoot();
    // Particle systems held elsewhere must not tell a root that is gone when they go.
    for (IParticleSystemSceneNode* system : m_particleSystems)
        system->detachRoot();
}

scene::E_SCENE_NODE_TYPE CRootSceneNode::getType() const
{
    return static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('d', 'a', 'e', 'r'));
}

const char* CRootSceneNode::getUID() const
{
    return m_database.getFileName();
}

void CRootSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CSceneNode::serializeAttributes(out, options);
    const char* source = m_database.getFileName();
    out->addString("Source", source ? source : "");
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::getMaterial(unsigned int index) const
{
    return index < m_materials.size() ? m_materials[index].Material : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::addMaterial(SMaterial* record,
                                                                   video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::CMaterial> material = m_database.constructMaterial(driver, record, this);
    // There is no search for an earlier entry here: adding the same record twice gives two
    // entries, and hasMaterial goes on returning the first.
    if (material)
        m_materials.push_back({record, material});
    return material;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::hasMaterial(const char* id) const
{
    if (!id)
        return nullptr;
    for (const SMaterialEntry& entry : m_materials)
        if (std::strcmp(res::text(entry.Record->Id), id) == 0)
            return entry.Material;
    return nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::getMaterial(SMaterial* record,
                                                                   video::IVideoDriver* driver)
{
    if (!record)
        return nullptr;
    // Entries match by id, not by record address, so a second record with the same id receives the
    // material built for the first.
    if (boost::intrusive_ptr<video::CMaterial> material = hasMaterial(res::text(record->Id)))
        return material;
    return driver ? addMaterial(record, driver) : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::getMaterial(const char* id,
                                                                   video::IVideoDriver* driver)
{
    if (boost::intrusive_ptr<video::CMaterial> material = hasMaterial(id))
        return material;
    if (!driver || !id)
        return nullptr;
    unsigned int mask = CColladaDatabase::EL_MATERIALS;
    // The cast relies on the mask asking for materials alone.
    SMaterial* record = static_cast<SMaterial*>(m_database.find(id, mask));
    return record ? addMaterial(record, driver) : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::addMaterial(const char* id,
                                                                   video::IVideoDriver* driver)
{
    if (!id)
        return nullptr;
    unsigned int mask = CColladaDatabase::EL_MATERIALS;
    SMaterial* record = static_cast<SMaterial*>(m_database.find(id, mask));
    return record ? addMaterial(record, driver) : nullptr;
}

void CRootSceneNode::removeMaterial(const boost::intrusive_ptr<video::CMaterial>&) {}

void CRootSceneNode::addCamera(CCameraSceneNode* camera)
{
    m_cameras.push_back(camera);
}

void CRootSceneNode::addLight(CLightSceneNode* light)
{
    // A light skipped here cannot be found by getLight, so links to it fall through to the factory
    // in resolveURLs.
    if (!scene::m_zor_DisableLight)
        m_lights.push_back(light);
}

void CRootSceneNode::addURLToResolve(const boost::intrusive_ptr<video::CMaterial>& material,
                                     std::uint16_t parameterId, std::uint32_t arrayIndex,
                                     const res::String& url)
{
    // The link keeps bare pointers to the URL text and the material, without a reference. Both
    // have to stay alive until resolveURLs has run.
    m_links.push_back({false, url.c_str(), material.get(), parameterId, arrayIndex});
}

void CRootSceneNode::addURLToResolve(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer,
                                     std::uint16_t parameterId, std::uint32_t arrayIndex,
                                     const res::String& url)
{
    // Target is stored as an untyped pointer, and this flag alone decides which class resolveURLs
    // casts it back to, so flag and pointer must match.
    m_links.push_back({true, url.c_str(), renderer.get(), parameterId, arrayIndex});
}

CLightSceneNode* CRootSceneNode::getLight(const char* uid) const
{
    for (CLightSceneNode* light : m_lights)
        if (uid && std::strcmp(light->getUID(), uid) == 0)
            return light;
    return nullptr;
}

boost::intrusive_ptr<CImage> CRootSceneNode::getImage(const char* id)
{
    for (const boost::intrusive_ptr<CImage>& image : m_images)
        if (std::strcmp(image->getObjectID().c_str(), id ? id : "") == 0)
            return image;
    // With false the pointer takes over the reference the new image already carries; adding
    // another would keep the image from being freed.
    boost::intrusive_ptr<CImage> image(m_database.constructImage(id, nullptr), false);
    // A failed build is not remembered, so the next request for the same id tries again.
    if (image)
        m_images.push_back(image);
    return image;
}

void CRootSceneNode::attachCameras()
{
    for (CCameraSceneNode* camera : m_cameras)
    {
        SCamera* record = camera->getCameraRecord();
        const char* url = record ? record->Target.c_str() : nullptr;
        // A camera without a record or target URL keeps the target it has, whereas a URL that
        // names no node sets the target to null.
        if (!url || !*url)
            continue;
        camera->setTargetNode(getSceneNodeFromUID(url + 1));
    }
}

void CRootSceneNode::addParticleSystem(IParticleSystemSceneNode* system)
{
    m_particleSystems.push_back(system);
}

void CRootSceneNode::removeParticleSystem(IParticleSystemSceneNode* system)
{
    m_particleSystems.remove(system);
}

IParticleSystemSceneNode* CRootSceneNode::getParticleSystem(const char* uid) const
{
    // Null counts as the empty string on both sides, so asking for null finds the first system
    // without a UID. getLight, by contrast, matches nothing for null.
    const char* wanted = uid ? uid : "";
    for (IParticleSystemSceneNode* system : m_particleSystems)
    {
        const char* own = system->getUID();
        if (strcasecmp(own ? own : "", wanted) == 0)
            return system;
    }
    return nullptr;
}

void CRootSceneNode::addIFLAnimation(SAnimation* animation,
                                     const boost::intrusive_ptr<video::CMaterial>& material,
                                     std::uint16_t parameterId)
{
    // The first call for an animation creates its list; later calls append, so one animation can
    // drive parameters of several materials. Each entry holds a reference to its material.
    m_iflAnimations[animation].push_back({material, parameterId});
}

void CRootSceneNode::setIFLAnimationValue(SAnimation* animation,
                                          const boost::intrusive_ptr<video::ITexture>& texture)
{
    // An animation with nothing recorded gains an empty list here and sets nothing.
    for (const CMaterialParameterInfo& info : m_iflAnimations[animation])
        if (info.Material)
            info.Material->setParameter(info.ParameterId, 0u, texture);
}

void CRootSceneNode::attachParticleSystems()
{
    for (IParticleSystemSceneNode* system : m_particleSystems)
        system->attach(this);
}

void CRootSceneNode::addMorphingMesh(CMorphingMesh* mesh)
{
    if (mesh)
        m_morphingMeshes.push_back(mesh);
}

void CRootSceneNode::removeMorphingMesh(CMorphingMesh* mesh)
{
    const auto it = std::find(m_morphingMeshes.begin(), m_morphingMeshes.end(), mesh);
    // Erasing the end iterator is undefined, so a mesh that is not in the list has to be filtered
    // out.
    if (it != m_morphingMeshes.end())
        m_morphingMeshes.erase(it);
}

CMorphingMesh* CRootSceneNode::getMorphingMesh(const char* id) const
{
    for (CMorphingMesh* mesh : m_morphingMeshes)
        if (id && std::strcmp(mesh->getObjectID().c_str(), id) == 0)
            return mesh;
    return nullptr;
}

void CRootSceneNode::attachSkin(CSkinnedMesh* skin)
{
    if (!skin)
        return;
    // Before post-load the joints may not all be in the tree, so the skin waits. Afterwards the
    // waiting list is no longer drained by the load, and a skin put there would stay unbound.
    if (m_postLoadDone)
    {
        skin->attach(this);
        m_attachedSkins.emplace_back(skin);
    }
    else
        m_waitingSkins.emplace_back(skin);
}

void CRootSceneNode::attachSkin()
{
    for (const boost::intrusive_ptr<CSkinnedMesh>& skin : m_waitingSkins)
        skin->attach(this);
    // Splicing moves the list nodes themselves: no reference count changes, and the waiting list
    // is left empty, so a second call does not attach the same skins again.
    m_attachedSkins.splice(m_attachedSkins.end(), m_waitingSkins);
}

void CRootSceneNode::detachSkin(CSkinnedMesh* skin)
{
    if (!skin)
        return;
    // The lists may own the last references. Without this one the skin could be destroyed by the
    // removals, and the attach call at the end would use a dead object.
    const boost::intrusive_ptr<CSkinnedMesh> held(skin);
    const auto same = [skin](const boost::intrusive_ptr<CSkinnedMesh>& s) { return s.get() == skin; };
    m_attachedSkins.remove_if(same);
    m_waitingSkins.remove_if(same);
    skin->attach(nullptr);
}

void CRootSceneNode::onPostLoad()
{
    attachSkin();
    // Targets are searched in the tree as it stands now, so the nodes that cameras aim at have to
    // be in place already.
    attachCameras();
    attachParticleSystems();
    updateAbsolutePosition(true);
    computeBoundingBox();
    // computeBoundingBox writes the box without raising a flag, so the change is announced here.
    m_flags |= scene::ESNF_BOX_CHANGED;
    // From here on attachSkin binds a new skin at once instead of queueing it.
    m_postLoadDone = true;
}

void CRootSceneNode::resolveURLs()
{
    for (const SURLLink& link : m_links)
    {
        scene::ISceneNode* light = nullptr;
        // "#sun" looks for the light with UID "sun" in this scene. A URL without the leading "#",
        // such as "other#sun", skips this search and goes to the factory.
        if (link.URL && link.URL[0] == '#')
            light = getLight(link.URL + 1);
        CColladaFactory* factory = m_database.getFactory();
        // A local URL that found no light is offered to the factory too, with its "#" still in
        // place. Without a factory the link stays unresolved.
        if (!light && factory)
        {
            if (link.IsRenderer)
                light = factory->getExternalLightSceneNode(
                    m_database,
                    boost::intrusive_ptr<const video::CMaterialRenderer>(
                        static_cast<const video::CMaterialRenderer*>(link.Target)),
                    link.ParameterId, link.ArrayIndex, link.URL);
            else
                light =
                    factory->getExternalLightSceneNode(m_database,
                                                       boost::intrusive_ptr<const video::CMaterial>(
                                                           static_cast<const video::CMaterial*>(link.Target)),
                                                       link.ParameterId, link.ArrayIndex, link.URL);
        }
        // The factory returns a general scene node, so the cast also rejects one that is not a
        // light. The scene:: prefix matters: unqualified, the name means this namespace's own
        // class, and other light classes would be refused.
        scene::CLightSceneNode* node = light ? dynamic_cast<scene::CLightSceneNode*>(light) : nullptr;
        if (!node)
        {
            // The parameter keeps its present value. The link is still dropped with the others
            // below, so it is not retried.
            os::Printer::log("failed to resolve light parameter", ELL_ERROR);
            continue;
        }
        const boost::intrusive_ptr<video::CLight>& value = node->getLight();
        if (link.IsRenderer)
            static_cast<video::CMaterialRenderer*>(link.Target)
                ->setParameter(link.ParameterId, link.ArrayIndex, value);
        else
            static_cast<video::CMaterial*>(link.Target)
                ->setParameter(link.ParameterId, link.ArrayIndex, value);
    }
    // The links' bare pointers are not needed past this point, and another call handles just the
    // links added since.
    m_links.clear();
}

} // namespace collada
} // namespace vitrel
