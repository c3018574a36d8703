/*
 * Turns the scene records of a loaded file into a tree of scene nodes under one root. The static
 * overloads load a file and run a member overload on a temporary database; from there
 * constructScene goes through constructVisualScene to constructNode, which calls itself for child
 * nodes. Factory calls make the nodes, and adopt hands each one over to its parent. The root is
 * passed all the way down to collect cameras and lights and to share materials. Its onPostLoad
 * must wait until the tree is complete.
 */
#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/CLightSceneNode.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/IMesh.h"
#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SNode.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

// Used by the constructScene overloads that load a file when the caller gives no factory. It is a
// single object shared by all of them.
CColladaFactory CColladaDatabase::DefaultFactory;

namespace
{

/// The id an instance URL names: the URL without its first character ('#').
const char* urlId(const res::String& url)
{
    const char* text = url.c_str();
    return text && *text ? text + 1 : "";
}

/// Adds `child` to `parent` and drops the creator's reference.
void adopt(scene::ISceneNode* parent, scene::ISceneNode* child)
{
    // Lets callers pass on the result of a builder unchecked: a failed build adds nothing.
    if (!child)
        return;
    // The child is added before the reference is dropped. In the other order, dropping the last
    // reference would destroy the node before the parent could take it.
    parent->addChild(child);
    child->drop();
}

/// Auto-unload off while a file-level construction holds its temporary handle.
CResFileManager* manager()
{
    return CResFileManager::Inst;
}

} // namespace

// Builds every visual scene that the file's scene entry list refers to, under one new root. An
// instance whose scene is not found is passed over, so the root may come back without children.
// The root is not dropped here; its reference goes to the caller.
CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver) const
{
    SCollada* rootRecord = getRoot();
    if (!File || !rootRecord || !Factory)
        return nullptr;
    CRootSceneNode* root = Factory->createScene(*this);
    if (!root)
        return nullptr;
    for (const SInstanceEntry& entry : rootRecord->Scene)
    {
        // The type is tested before the entry is read as an SInstance.
        if (entry.Type != SInstanceEntry::EIT_VISUAL_SCENE)
            continue;
        const SInstance* instance = entry.get<SInstance>();
        if (SVisualScene* scene = instance ? getVisualScene(urlId(instance->URL)) : nullptr)
            constructVisualScene(driver, scene, root);
    }
    // Both calls come after the loop, when the nodes of all the scenes are in the tree.
    root->onPostLoad();
    root->resolveURLs();
    return root;
}

// Adds the top nodes of one visual scene to the given root, or to a new one when root is null. It
// does not call onPostLoad, which constructScene does after its last scene; a caller who uses this
// overload directly gets the root without that step.
CRootSceneNode* CColladaDatabase::constructVisualScene(video::IVideoDriver* driver, SVisualScene* scene,
                                                       CRootSceneNode* root) const
{
    if (!scene || !Factory)
        return nullptr;
    if (!root && !(root = Factory->createScene(*this)))
        return nullptr;
    // Each scene renames the root, so after two scenes it bears the name of the second.
    root->setName(scene->Name.c_str() ? scene->Name.c_str() : "");
    for (SNode& node : scene->Nodes)
        adopt(root, constructNode(driver, &node, root));
    return root;
}

CRootSceneNode* CColladaDatabase::constructVisualScene(video::IVideoDriver* driver, int index,
                                                       CRootSceneNode* root) const
{
    return constructVisualScene(driver, getVisualScene(index), root);
}

CRootSceneNode* CColladaDatabase::constructVisualScene(video::IVideoDriver* driver, const char* id,
                                                       CRootSceneNode* root) const
{
    return constructVisualScene(driver, getVisualScene(id), root);
}

// Builds the node for one record, then its instances and its child nodes as children of that node.
// The caller receives the creator's reference and normally passes the result to adopt. The root
// may be null; cameras and lights are then built but not registered. An instance that cannot be
// built is left out and does not stop the rest.
scene::ISceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, SNode* node,
                                                   CRootSceneNode* root) const
{
    if (!node || !Factory)
        return nullptr;
    scene::ISceneNode* sceneNode =
        node->Billboard ? Factory->createBillboard(*this, node) : Factory->createNode(*this, node);
    if (!sceneNode)
        return nullptr;
    // A record may hold several instances. Each becomes a child node of its own, so the position,
    // rotation and scale set further down apply to all of them together.
    for (const SInstanceEntry& entry : node->Instances)
    {
        const SInstance* instance = entry.get<SInstance>();
        if (!instance)
            continue;
        switch (entry.Type)
        {
        case SInstanceEntry::EIT_CAMERA:
            if (SCamera* camera = getCamera(urlId(instance->URL)))
            {
                // The camera is registered with the root before adopt gives up the creator's
                // reference. The same goes for lights below.
                CCameraSceneNode* cameraNode = Factory->createCameraNode(*this, camera);
                if (cameraNode && root)
                    root->addCamera(cameraNode);
                adopt(sceneNode, cameraNode);
            }
            break;
        case SInstanceEntry::EIT_LIGHT:
            // Leaves the switch only: the node is still built, just without its light.
            if (scene::m_zor_DisableLight)
                break;
            if (SLight* light = getLight(urlId(instance->URL)))
            {
                CLightSceneNode* lightNode = Factory->createLight(*this, light);
                if (lightNode && root)
                    root->addLight(lightNode);
                adopt(sceneNode, lightNode);
            }
            break;
        case SInstanceEntry::EIT_CONTROLLER:
            if (const boost::intrusive_ptr<IMesh> mesh =
                    constructController(driver, const_cast<SInstance*>(instance), root, true))
            {
                // The record's user property is passed to the factory as an untyped pointer, for
                // skin and plain mesh nodes alike.
                void* property = node->UserProperty.get();
                scene::ISceneNode* meshNode = mesh->getType() == 2 || mesh->getType() == 3
                                                  ? Factory->createSkinNode(*this, mesh, property)
                                                  : Factory->createMeshNode(*this, mesh, property);
                if (meshNode)
                {
                    meshNode->setRenderingLayer(instance->RenderingLayer);
                    // Set for meshes from controllers and modular skins. Nodes from the geometry
                    // case below keep the culling mode the factory gave them.
                    meshNode->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
                }
                adopt(sceneNode, meshNode);
            }
            break;
        case SInstanceEntry::EIT_GEOMETRY:
            // The mesh comes back with its materials already bound, so only the node around it
            // remains to be made.
            if (const boost::intrusive_ptr<IMesh> mesh =
                    constructGeometry(driver, const_cast<SInstance*>(instance), root))
            {
                scene::ISceneNode* meshNode = Factory->createMeshNode(*this, mesh, node->UserProperty.get());
                if (meshNode)
                    meshNode->setRenderingLayer(instance->RenderingLayer);
                adopt(sceneNode, meshNode);
            }
            break;
        case SInstanceEntry::EIT_EMITTER:
        case SInstanceEntry::EIT_VNPS_EMITTER:
        {
            // The same entry is read in two ways: as an SInstanceEmitter for the builders and as
            // an SInstance for the rendering layer.
            SInstanceEmitter* emitter = entry.get<SInstanceEmitter>();
            IParticleSystemSceneNode* system = entry.Type == SInstanceEntry::EIT_EMITTER
                                                   ? constructEmitter(emitter, driver, root)
                                                   : constructVNPSEmitter(emitter, driver, root);
            if (system)
            {
                system->setRenderingLayer(instance->RenderingLayer);
                // The system is initialised once its rendering layer is set and before it joins
                // the tree.
                system->init();
            }
            adopt(sceneNode, system);
            break;
        }
        case SInstanceEntry::EIT_CORONAS:
            adopt(sceneNode, constructCoronas(const_cast<SInstance*>(instance), driver, root));
            break;
        case SInstanceEntry::EIT_FORCE:
            // An unknown or missing force comes back as null, and adopt then leaves the node as it
            // is.
            adopt(sceneNode, constructForce(const_cast<SInstance*>(instance), root));
            break;
        case SInstanceEntry::EIT_MODULAR_SKIN:
            if (const boost::intrusive_ptr<IMesh> mesh =
                    constructModularSkin(entry.get<SInstanceModularSkin>(), root))
            {
                scene::ISceneNode* meshNode =
                    Factory->createModularSkinNode(*this, mesh, node->UserProperty.get());
                if (meshNode)
                {
                    meshNode->setRenderingLayer(instance->RenderingLayer);
                    meshNode->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
                }
                adopt(sceneNode, meshNode);
            }
            break;
        default: // 5 to 8 and unknown kinds build nothing
            break;
        }
    }
    // Name, transform and visibility come from the record itself and are set whether or not any
    // instance could be built. A null name becomes an empty one.
    sceneNode->setName(node->Name.c_str() ? node->Name.c_str() : "");
    sceneNode->setPosition(node->Position);
    sceneNode->setRotation(node->Rotation);
    sceneNode->setScale(node->Scale);
    sceneNode->setVisible(node->Visible != 0);
    // The recursion goes as deep as the record tree. The same root is passed down, so a camera
    // three levels below is registered with it just like one at the top.
    for (SNode& child : node->Children)
        adopt(sceneNode, constructNode(driver, &child, root));
    return sceneNode;
}

// Builds a single node with all its descendants under a root of its own. If the node itself cannot
// be built, the caller still gets the root, without children.
CRootSceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, SNode* node) const
{
    if (!node || !Factory)
        return nullptr;
    CRootSceneNode* root = Factory->createScene(*this);
    if (!root)
        return nullptr;
    adopt(root, constructNode(driver, node, root));
    // Runs after adopt, when the node and its descendants already hang under the root.
    root->onPostLoad();
    return root;
}

CRootSceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, const char* id) const
{
    // The id is searched in the first visual scene only, as getNode does. The look-up comes first,
    // so no root is made for an unknown id.
    SNode* node = getNode(id);
    return node ? constructNode(driver, node) : nullptr;
}

// Builds a camera outside any node. It is registered with the root if there is one but not added
// as a child, so the creator's reference goes to the caller, who has to place the node and drop
// it.
CCameraSceneNode* CColladaDatabase::constructCamera(SCamera* camera, CRootSceneNode* root) const
{
    if (!camera || !Factory)
        return nullptr;
    CCameraSceneNode* node = Factory->createCameraNode(*this, camera);
    if (node && root)
        root->addCamera(node);
    return node;
}

CCameraSceneNode* CColladaDatabase::constructCamera(SInstance*, CRootSceneNode*) const
{
    // Cameras are built from the nodes that hold their instances.
    return nullptr;
}

CCameraSceneNode* CColladaDatabase::constructCamera(int index, CRootSceneNode* root) const
{
    return constructCamera(getCamera(index), root);
}

CCameraSceneNode* CColladaDatabase::constructCamera(const char* id, CRootSceneNode* root) const
{
    return constructCamera(getCamera(id), root);
}

// Works like constructCamera, with one more way to return null: when lights are switched off
// globally, even a valid record gives no node. Callers must be ready for that.
CLightSceneNode* CColladaDatabase::constructLight(SLight* light, CRootSceneNode* root) const
{
    if (!light || !Factory || scene::m_zor_DisableLight)
        return nullptr;
    CLightSceneNode* node = Factory->createLight(*this, light);
    if (node && root)
        root->addLight(node);
    return node;
}

CLightSceneNode* CColladaDatabase::constructLight(int index, CRootSceneNode* root) const
{
    return constructLight(getLight(index), root);
}

CLightSceneNode* CColladaDatabase::constructLight(const char* id, CRootSceneNode* root) const
{
    return constructLight(getLight(id), root);
}

scene::ISceneNode*
CColladaDatabase::getExternalLightSceneNode(const boost::intrusive_ptr<const video::CMaterial>& material,
                                            unsigned short parameterId, unsigned int arrayIndex,
                                            const char* url) const
{
    // The choice of the light is left to the factory, which also gets this database. Without a
    // factory there is no light.
    return Factory ? Factory->getExternalLightSceneNode(*this, material, parameterId, arrayIndex, url)
                   : nullptr;
}

scene::ISceneNode* CColladaDatabase::getExternalLightSceneNode(
    const boost::intrusive_ptr<const video::CMaterialRenderer>& renderer, unsigned short parameterId,
    unsigned int arrayIndex, const char* url) const
{
    return Factory ? Factory->getExternalLightSceneNode(*this, renderer, parameterId, arrayIndex, url)
                   : nullptr;
}

namespace
{

// Shared by the static overloads: runs build on a temporary database for the file and returns the
// root it makes. A null file, from a failed load or a missing manager, gives null, so the callers
// need not check the result of their load.
template <class Build>
CRootSceneNode* buildFromFile(CResFile* file, CColladaFactory* factory, Build build)
{
    if (!file || !manager())
        return nullptr;
    // Made before the database and destroyed after it, so auto-unload is still off when the
    // database goes away at the end of the inner block.
    SScopedAutoUnloadOff autoUnloadOff(*manager());
    CRootSceneNode* root = nullptr;
    {
        const CColladaDatabase database(file, factory);
        root = build(database);
    }
    return root;
}

} // namespace

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, const char* path,
                                                 CColladaFactory* factory)
{
    // Without the flag in the call, the scene is built as if withAnimator were true.
    return constructScene(driver, path, true, factory);
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, const char* path,
                                                 bool withAnimator, CColladaFactory* factory)
{
    // Without a manager the file stays null, and buildFromFile turns that into a null result.
    CResFile* file = manager() ? manager()->load(path, false, nullptr) : nullptr;
    return buildFromFile(file, factory ? factory : &DefaultFactory,
                         [driver, withAnimator](const CColladaDatabase& database)
                         { return database.constructScene(driver, withAnimator); });
}

// Works like the overload for a path but reads from an open stream. The inPlace flag goes to the
// loader only and has no part in building the scene.
CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, io::IReadFile* readFile,
                                                 bool withAnimator, bool inPlace, CColladaFactory* factory)
{
    CResFile* file = manager() ? manager()->load(readFile, false, nullptr, inPlace) : nullptr;
    return buildFromFile(file, factory ? factory : &DefaultFactory,
                         [driver, withAnimator](const CColladaDatabase& database)
                         { return database.constructScene(driver, withAnimator); });
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, io::IReadFile* readFile,
                                                 bool withAnimator, CColladaFactory* factory)
{
    return constructScene(driver, readFile, withAnimator, false, factory);
}

CRootSceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, const char* path, const char* id,
                                                CColladaFactory* factory)
{
    CResFile* file = manager() ? manager()->load(path, false, nullptr) : nullptr;
    // The lambda keeps only the pointer to id, not the text. That is enough, because build runs
    // before this call returns.
    return buildFromFile(file, factory,
                         [driver, id](const CColladaDatabase& database)
                         { return database.constructNode(driver, id); });
}

CRootSceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, io::IReadFile* readFile,
                                                const char* id, bool inPlace, CColladaFactory* factory)
{
    CResFile* file = manager() ? manager()->load(readFile, false, nullptr, inPlace) : nullptr;
    return buildFromFile(file, factory,
                         [driver, id](const CColladaDatabase& database)
                         { return database.constructNode(driver, id); });
}

CRootSceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, io::IReadFile* readFile,
                                                const char* id, CColladaFactory* factory)
{
    // Callers of this overload get inPlace set to false, as in the matching constructScene
    // overload.
    return constructNode(driver, readFile, id, false, factory);
}

} // namespace collada
} // namespace vitrel
