#pragma once

#include "engine/collada/RelPtr.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"

#include <cstddef>
#include <cstdint>

// Visual-scene, node and instance records of a loaded resource image, read in place.

namespace vitrel
{
namespace collada
{

struct SInstanceMaterial;
struct SBillboard;

/// An entry of a node's (or the scene's) instance list (8 bytes): the kind and its record.
struct SInstanceEntry
{
    enum E_TYPE : std::uint32_t
    {
        EIT_CAMERA = 1,
        EIT_CONTROLLER = 2,
        EIT_GEOMETRY = 3,
        EIT_LIGHT = 4,
        EIT_VISUAL_SCENE = 6,
        EIT_EMITTER = 9,
        EIT_VNPS_EMITTER = 10,
        EIT_CORONAS = 11,
        EIT_FORCE = 12,
        EIT_MODULAR_SKIN = 13
    };

    std::uint32_t Type;
    res::RelPtr<void> Record;

    template <class T>
    T* get() const
    {
        return Record.as<T>();
    }
};

/// The common head of every instance record (geometry, controller, camera, light, coronas, force,
/// modular skin; the emitter instances continue it).
struct SInstance
{
    /// The file the instanced record lies in; null: this file (read for geometry instances).
    res::String ExternalFile;
    /// '#' and the instanced record's id.
    res::String URL;
    std::uint32_t m_cell8;
    res::vector<SInstanceMaterial> BoundMaterials;
    std::int32_t RenderingLayer;
};

using SInstanceGeometry = SInstance;
using SInstanceController = SInstance;
using SInstanceCamera = SInstance;
using SInstanceLight = SInstance;
using SInstanceCoronas = SInstance;
using SInstanceForce = SInstance;

/// A module of a modular skin (8 bytes): the skin controller instance it shows.
struct SModularSkinModule
{
    std::uint32_t m_cell0;
    res::RelPtr<SInstance> Instance;
};

/// A category of a modular skin (16 bytes): its name, its default module's name and its modules.
struct SModularSkinCategory
{
    res::String Name;
    res::String DefaultModule;
    std::int32_t ModuleCount;
    res::RelPtr<SModularSkinModule> Modules;
};

/// A modular-skin instance (24 bytes): the categories, then the number of extra module slots
/// (filled from category records past the counted ones); the rendering layer sits where every
/// instance keeps it.
struct SInstanceModularSkin
{
    std::int32_t CategoryCount;
    res::RelPtr<SModularSkinCategory> Categories;
    std::int32_t ExtraSlotCount;
    std::uint32_t m_cell12[2];
    std::int32_t RenderingLayer;
};

static_assert(sizeof(SModularSkinModule) == 8 && sizeof(SModularSkinCategory) == 16 &&
                  sizeof(SInstanceModularSkin) == 24 &&
                  offsetof(SInstanceModularSkin, RenderingLayer) == offsetof(SInstance, RenderingLayer),
              "modular-skin records");

/// An instance of either kind of particle emitter: the common head, then the list of strings that
/// the emitter's node is given by address.
struct SInstanceEmitter
{
    res::String ExternalFile;
    res::String URL;
    std::uint32_t m_cell8;
    res::vector<SInstanceMaterial> BoundMaterials;
    std::int32_t RenderingLayer;
    res::vector<res::String> Strings;
};

using SInstanceVNPSEmitter = SInstanceEmitter;

/// The record a node's user property points to.
struct SUserProperty
{
    res::String Text;
};

/// A node of a visual scene (80 bytes).
struct SNode
{
    res::String Id;
    res::String Name;
    /// Scope id.
    res::String Sid;
    core::vector3d<float> Position;
    core::quaternion Rotation;
    core::vector3d<float> Scale;
    /// Non-zero: visible.
    std::uint32_t Visible;
    res::vector<SNode> Children;
    res::vector<SInstanceEntry> Instances;
    /// Handed unchanged to the mesh-node constructors.
    res::RelPtr<SUserProperty> UserProperty;
    /// Non-null makes the node a billboard.
    res::RelPtr<SBillboard> Billboard;
};

/// A visual scene (16 bytes): its top nodes.
struct SVisualScene
{
    res::String Id;
    res::String Name;
    res::vector<SNode> Nodes;
};

static_assert(sizeof(SInstanceEntry) == 8 && offsetof(SInstanceEntry, Record) == 4, "instance entry layout");
static_assert(sizeof(SInstance) == 24 && offsetof(SInstance, URL) == 4 &&
                  offsetof(SInstance, BoundMaterials) == 12 && offsetof(SInstance, RenderingLayer) == 20,
              "instance layout");
static_assert(sizeof(SInstanceEmitter) == 32 && offsetof(SInstanceEmitter, BoundMaterials) == 12 &&
                  offsetof(SInstanceEmitter, RenderingLayer) == 20 &&
                  offsetof(SInstanceEmitter, Strings) == 24,
              "emitter instance layout");
static_assert(sizeof(SNode) == 80 && offsetof(SNode, Sid) == 8 && offsetof(SNode, Position) == 12 &&
                  offsetof(SNode, Rotation) == 24 && offsetof(SNode, Scale) == 40 &&
                  offsetof(SNode, Visible) == 52 && offsetof(SNode, Children) == 56 &&
                  offsetof(SNode, Instances) == 64 && offsetof(SNode, UserProperty) == 72 &&
                  offsetof(SNode, Billboard) == 76,
              "SNode layout");
static_assert(sizeof(SVisualScene) == 16 && offsetof(SVisualScene, Nodes) == 8, "SVisualScene layout");

} // namespace collada
} // namespace vitrel
