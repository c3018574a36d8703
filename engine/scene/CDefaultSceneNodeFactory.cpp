/*
 * Creates scene nodes from a kind or a name with default settings, and lists the kinds on offer. A
 * fixed table of kinds and names is copied into m_types at construction, and the listing and name
 * lookups work on that copy, while creation goes through one switch. Being listed does not promise
 * a node, so callers must check for null. A new node is either handed to the given parent or
 * returned with its creation reference; cameras also become the manager's active camera.
 */
#include "engine/scene/CDefaultSceneNodeFactory.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "engine/scene/CAnimatedMeshSceneNode.h"
#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CDummyTransformationSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CLightSceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/CSceneNodeAnimatorCameraFPS.h"
#include "engine/scene/CSceneNodeAnimatorCameraMaya.h"
#include "engine/scene/CSkyBoxSceneNode.h"
#include "engine/scene/CTerrainSceneNode.h"
#include "engine/scene/CTextSceneNode.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/video/EVertexAttributes.h"
#include "engine/video/ITexture.h"

#include <cstring>

namespace vitrel
{
namespace scene
{

namespace
{

// Pairs a kind with its name. Unlike in the animator factory, the position in the table is
// independent of the enum value, so the kind is stored explicitly.
struct SListedKind
{
    E_SCENE_NODE_TYPE Type;
    const char* Name;
};

/// The listed kinds in their fixed order: indices are part of the interface.
const SListedKind ListedKinds[] = {{ESNT_CUBE, "cube"},
                                   {ESNT_SPHERE, "sphere"},
                                   {ESNT_TEXT, "text"},
                                   {ESNT_TERRAIN, "terrain"},
                                   {ESNT_SKY_BOX, "skyBox"},
                                   {ESNT_SHADOW_VOLUME, "shadowVolume"},
                                   {ESNT_MESH, "mesh"},
                                   {ESNT_LIGHT, "light"},
                                   {ESNT_EMPTY, "empty"},
                                   {ESNT_DUMMY_TRANSFORMATION, "dummyTransformation"},
                                   {ESNT_CAMERA, "camera"},
                                   {ESNT_BILLBOARD, "billBoard"},
                                   {ESNT_ANIMATED_MESH, "animatedMesh"},
                                   {ESNT_PARTICLE_SYSTEM, "particleSystem"},
                                   {ESNT_CAMERA_MAYA, "cameraMaya"},
                                   {ESNT_CAMERA_FPS, "cameraFPS"}};

/// Position, Normal, Color0 and TexCoord0.
constexpr std::uint32_t ShapeAttributeMask = 0x60003;

const core::vector3d<float> Origin(0, 0, 0);
const core::vector3d<float> UnitScale(1, 1, 1);

/// Listed kinds whose node classes the engine does not have yet make nothing, each request with one log line;
/// grep for this function to find them.
ISceneNode* unbuiltNodeKind(E_SCENE_NODE_TYPE type)
{
    // Stays "?" if the kind is not in the table, so the log line always has a string to print.
    const char* name = "?";
    for (const SListedKind& kind : ListedKinds)
        if (kind.Type == type)
            name = kind.Name;
    os::Printer::logf(ELL_WARNING, "Scene node factory cannot create %s nodes: not supported", name);
    return nullptr;
}

} // namespace

CDefaultSceneNodeFactory::CDefaultSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : m_manager(manager), m_cursorControl(cursorControl), m_fileSystem(fileSystem)
{
    // Room for all the entries at once, 16 with the present table. The order is kept, so an index
    // into m_types equals the index into ListedKinds.
    m_types.reserve(sizeof(ListedKinds) / sizeof(ListedKinds[0]));
    for (const SListedKind& kind : ListedKinds)
        m_types.push_back(SSceneNodeTypePair{kind.Type, core::stringc(kind.Name)});
}

CDefaultSceneNodeFactory::~CDefaultSceneNodeFactory() = default;

// Builds the node for a kind, then attaches it if a parent is given. Without a parent the caller
// owns the returned reference; with one the parent holds the node and the returned pointer is
// merely borrowed. Null means that nothing was made and the parent is unchanged.
ISceneNode* CDefaultSceneNodeFactory::addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent)
{
    ISceneNode* node = nullptr;
    switch (type)
    {
    case ESNT_LIGHT:
        node = new CLightSceneNode(true);
        break;
    case ESNT_EMPTY:
        node = new CEmptySceneNode(-1);
        break;
    case ESNT_DUMMY_TRANSFORMATION:
        node = new CDummyTransformationSceneNode(-1);
        break;
    case ESNT_CAMERA:
    case ESNT_CAMERA_MAYA:
    case ESNT_CAMERA_FPS:
    {
        // All three camera kinds are the same node class, looking from the origin along +Z; they
        // differ in the attached animator. getType therefore reports ESNT_CAMERA for the Maya and
        // FPS kinds too.
        auto* camera =
            new CCameraSceneNode(-1, core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 100), false);
        ISceneNodeAnimator* animator = nullptr;
        if (type == ESNT_CAMERA_MAYA)
            animator = new CSceneNodeAnimatorCameraMaya(m_cursorControl, -1500.0f, 200.0f, 1500.0f);
        else if (type == ESNT_CAMERA_FPS)
            animator =
                new CSceneNodeAnimatorCameraFPS(m_cursorControl, 100.0f, 500.0f, 0.0f, nullptr, 0, false);
        if (animator)
        {
            camera->addAnimator(animator);
            // The camera holds its own reference from addAnimator, so the one from creation is
            // released and the animator lives as long as the camera keeps it.
            animator->drop();
        }
        // The new camera is made active even when it is not attached anywhere.
        if (m_manager)
            m_manager->setActiveCamera(camera);
        node = camera;
        break;
    }
    case ESNT_TERRAIN:
        // Texture coordinates of set 1 only; 17 levels, lowered at load to what a patch of 17 allows.
        node = new CTerrainSceneNode(m_fileSystem, -1, 1u << video::EVA_TEXCOORD1, 17, ETPS_17,
                                     core::vector3d<float>(0, 0, 0), core::quaternion(0, 0, 0, 1),
                                     core::vector3d<float>(1, 1, 1));
        break;
    case ESNT_CUBE:
    case ESNT_SPHERE:
    {
        // The factory works without a manager; the driver passed on is then null.
        video::IVideoDriver* driver = m_manager ? m_manager->getVideoDriver() : nullptr;
        // Both shapes share one attribute mask and end up in an ordinary mesh node, so a cube or
        // sphere differs from ESNT_MESH just in arriving with a mesh.
        const boost::intrusive_ptr<IMesh> mesh =
            type == ESNT_CUBE ? createCubeMesh(ShapeAttributeMask, driver, 1.0f)
                              : createSphereMesh(ShapeAttributeMask, driver, 5.0f, 16, 16);
        node = new CMeshSceneNode(mesh, -1, Origin, core::quaternion(), UnitScale);
        break;
    }
    case ESNT_MESH:
        // Created without a mesh, as is the animated kind below; the caller supplies one
        // afterwards.
        node = new CMeshSceneNode(nullptr, -1, Origin, core::quaternion(), UnitScale);
        break;
    case ESNT_ANIMATED_MESH:
        node = new CAnimatedMeshSceneNode(nullptr, -1, Origin, core::quaternion(), UnitScale);
        break;
    case ESNT_TEXT:
        // The collision manager comes from the scene manager when there is one. The text "example"
        // is a default for the caller to replace.
        node = new CTextSceneNode(-1, nullptr, m_manager ? m_manager->getSceneCollisionManager() : nullptr,
                                  Origin, L"example", video::SColor(255, 255, 255, 100));
        break;
    case ESNT_BILLBOARD:
        // The size given is 0 × 0, with white at top and bottom, so the caller is expected to call
        // setSize. A size of 6 × 3, for example, gives a bounding box reaching 1.5 each way.
        node = new CBillboardSceneNode(m_manager ? m_manager->getVideoDriver() : nullptr, -1, Origin,
                                       core::dimension2d<float>(0, 0), video::SColor(255, 255, 255, 255),
                                       video::SColor(255, 255, 255, 255));
        break;
    case ESNT_SKY_BOX:
    {
        // One null pointer stands in for all six face textures.
        const boost::intrusive_ptr<video::ITexture> none;
        node = new CSkyBoxSceneNode(m_manager ? m_manager->getVideoDriver() : nullptr, none, none, none, none,
                                    none, none, -1);
        break;
    }
    case ESNT_PARTICLE_SYSTEM:
        // The node class lives in the particle library above this one, which installs the hook.
        if (!getDeviceHooks().createParticleSystemSceneNode)
            return unbuiltNodeKind(type);
        // The hook must return a node carrying a reference for the caller, like the nodes made
        // with new above, because the shared code below drops one after attaching.
        node = getDeviceHooks().createParticleSystemSceneNode();
        // A hook may decline. Leaving here keeps a null node away from addChild and drop.
        if (!node)
            return nullptr;
        break;
    default:
        // Unlisted codes, and the listed shadow volume, make nothing without a message.
        return nullptr;
    }

    // addChild comes before drop: the parent must hold the node before the creation reference
    // goes, or the node would be destroyed while still in use.
    if (parent)
    {
        parent->addChild(node);
        node->drop();
    }
    return node;
}

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(const char* typeName, ISceneNode* parent)
{
    // A null or unlisted name becomes ESNT_UNKNOWN, which falls to the default case and returns
    // null without a log line.
    return addSceneNode(getTypeFromName(typeName), parent);
}

unsigned int CDefaultSceneNodeFactory::getCreatableSceneNodeTypeCount() const
{
    // Counts the listed kinds, including the shadow volume at index 5, for which addSceneNode
    // returns null.
    return static_cast<unsigned int>(m_types.size());
}

E_SCENE_NODE_TYPE CDefaultSceneNodeFactory::getCreateableSceneNodeType(unsigned int index) const
{
    // Index 0 gives ESNT_CUBE; with 16 entries, index 16 and above give ESNT_UNKNOWN.
    return index < m_types.size() ? m_types[index].Type : ESNT_UNKNOWN;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(unsigned int index) const
{
    // The pointer leads into the string held in m_types, so it must not be used after the factory
    // is gone.
    return index < m_types.size() ? m_types[index].TypeName.c_str() : nullptr;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const
{
    // A search is needed because enum values are not positions in this list. An unlisted kind
    // gives null.
    for (const SSceneNodeTypePair& pair : m_types)
        if (pair.Type == type)
            return pair.TypeName.c_str();
    return nullptr;
}

E_SCENE_NODE_TYPE CDefaultSceneNodeFactory::getTypeFromName(const char* name) const
{
    // Checked first so that the string comparison below never sees a null pointer.
    if (!name)
        return ESNT_UNKNOWN;
    for (const SSceneNodeTypePair& pair : m_types)
        if (pair.TypeName == name)
            return pair.Type;
    return ESNT_UNKNOWN;
}

} // namespace scene
} // namespace vitrel
