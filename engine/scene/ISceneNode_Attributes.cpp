// The scene node as data: lookups in its subtree, attribute reading and writing, member cloning
// and the diagnostic listing.

#include "engine/scene/ISceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNodeAnimator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <strings.h>

namespace vitrel
{
namespace scene
{

namespace
{

using Getter = const char* (ISceneNode::*)() const;

const ISceneNode* findByText(const ISceneNode* node, Getter getter, const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The call through the member pointer is still virtual, so a derived node's own override
    // supplies the text. The getter must not return null, since `strcasecmp` needs two strings.
    if (strcasecmp((node->*getter)(), text) == 0)
        return node;
    for (const ISceneNode& child : node->getChildren())
    {
        if (const ISceneNode* found = findByText(&child, getter, text))
            return found;
    }
    return nullptr;
}

const ISceneNode* findByType(const ISceneNode* node, E_SCENE_NODE_TYPE type)
{
    if (type == ESNT_ANY || node->getType() == type)
        return node;
    for (const ISceneNode& child : node->getChildren())
    {
        if (const ISceneNode* found = findByType(&child, type))
            return found;
    }
    return nullptr;
}

// Multiplies out the half-angle quaternions of the three axes as z * y * x. For (0, 0, 90) only
// `sz` and `cz` matter, both about 0.7071, which gives (0, 0, 0.7071, 0.7071).
core::quaternion quaternionFromEulerDegrees(const core::vector3d<float>& degrees)
{
    const float x = degrees.X * core::DEGTORAD_SPIN;
    const float y = degrees.Y * core::DEGTORAD_SPIN;
    const float z = degrees.Z * core::DEGTORAD_SPIN;
    const double sx = std::sin(x * 0.5);
    const double cx = std::cos(x * 0.5);
    const double sy = std::sin(y * 0.5);
    const double cy = std::cos(y * 0.5);
    const double sz = std::sin(z * 0.5);
    const double cz = std::cos(z * 0.5);
    core::quaternion q(
        static_cast<float>(sx * cy * cz - cx * sy * sz), static_cast<float>(cx * sy * cz + sx * cy * sz),
        static_cast<float>(cx * cy * sz - sx * sy * cz), static_cast<float>(cx * cy * cz + sx * sy * sz));
    // The product has unit length in exact arithmetic; normalizing removes the rounding left by
    // the narrowing to float.
    return q.normalize();
}

// Reader and writer share this test so that they agree on the optional keys. The flags are
// compared as a whole: a value of 3 does not qualify.
bool withRendererKeys(const io::SAttributeReadWriteOptions* options)
{
    return options != nullptr && options->Flags == 2;
}

} // namespace

// Lookups.

ISceneNode* ISceneNode::getSceneNodeFromName(const char* name)
{
    // The cast only takes back the const added by the shared search; the walk starts at this
    // non-const node.
    return const_cast<ISceneNode*>(findByText(this, &ISceneNode::getName, name));
}

const ISceneNode* ISceneNode::getSceneNodeFromName(const char* name) const
{
    return findByText(this, &ISceneNode::getName, name);
}

ISceneNode* ISceneNode::getSceneNodeFromUID(const char* uid)
{
    return const_cast<ISceneNode*>(findByText(this, &ISceneNode::getUID, uid));
}

const ISceneNode* ISceneNode::getSceneNodeFromUID(const char* uid) const
{
    return findByText(this, &ISceneNode::getUID, uid);
}

ISceneNode* ISceneNode::getSceneNodeFromScopeID(const char* scopeId)
{
    return const_cast<ISceneNode*>(findByText(this, &ISceneNode::getScopeID, scopeId));
}

const ISceneNode* ISceneNode::getSceneNodeFromScopeID(const char* scopeId) const
{
    return findByText(this, &ISceneNode::getScopeID, scopeId);
}

ISceneNode* ISceneNode::getSceneNodeFromType(E_SCENE_NODE_TYPE type)
{
    return const_cast<ISceneNode*>(findByType(this, type));
}

// Unlike the single lookups, a match does not end the walk: its children are searched as well. The
// pointers are stored without taking references.
void ISceneNode::getSceneNodesFromType(E_SCENE_NODE_TYPE type, NodeArray& out)
{
    if (type == ESNT_ANY || getType() == type)
        out.push_back(this);
    for (ISceneNode& child : m_children)
        child.getSceneNodesFromType(type, out);
}

// Attributes.

void ISceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (out == nullptr)
        return;
    out->addString("Name", m_name.c_str(), false);
    out->addInt("Id", m_id, false);
    // Position, rotation and scale go through virtual getters, so an override decides what is
    // written, whereas name and id come straight from the members.
    out->addVector3d("Position", getPosition(), false);
    out->addQuaternion("Rotation", getRotation(), false);
    out->addVector3d("Scale", getScale(), false);
    out->addBool("Visible", (m_flags & ESNF_VISIBLE) != 0, false);
    // Each culling value under its own literal, so that every value reads back as itself.
    out->addEnum("AutomaticCulling", getCullingTypeName(m_automaticCulling), AutomaticCullingNames, false);
    out->addBool("IsDebugObject", (m_flags & ESNF_DEBUG_OBJECT) != 0, false);
    if (withRendererKeys(options))
    {
        out->addFloat("Camera Offset", getCameraOffset(), false);
        out->addInt("Rendering Layer", getRenderingLayer(), false);
    }
}

void ISceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (in == nullptr)
        return;
    m_name = in->getString("Name");
    m_id = in->getInt("Id");
    setPosition(in->getVector3d("Position"));
    // The stored type decides how the value is read: a vector holds angles and needs converting,
    // while anything else, including a missing type string, is read as a quaternion.
    const wchar_t* rotationType = in->getAttributeTypeString("Rotation");
    if (rotationType != nullptr && std::wcscmp(rotationType, L"vector3d") == 0)
        setRotation(quaternionFromEulerDegrees(in->getVector3d("Rotation")));
    else
        setRotation(in->getQuaternion("Rotation"));
    setScale(in->getVector3d("Scale"));
    setVisible(in->getBool("Visible"));
    m_automaticCulling = static_cast<E_CULLING_TYPE>(getCullingTypeFromName(in->getEnum("AutomaticCulling")));
    setIsDebugObject(in->getBool("IsDebugObject"));
    if (withRendererKeys(options))
    {
        setCameraOffset(in->getFloat("Camera Offset"));
        setRenderingLayer(in->getInt("Rendering Layer"));
    }
    // Comes after the three placement setters so that one update covers them all; the children are
    // not forced along.
    updateAbsolutePosition(false);
}

// Cloning.

void ISceneNode::cloneMembers(ISceneNode* source)
{
    // The matrices are copied as stored, even if out of date. Copying the flags further down
    // carries the source's pending changes over, so the copy still knows what to rebuild.
    m_name = source->m_name;
    m_absoluteTransformation = source->m_absoluteTransformation;
    m_relativeTransformation = source->m_relativeTransformation;
    m_position = source->m_position;
    m_rotation = source->m_rotation;
    m_scale = source->m_scale;
    m_id = source->m_id;
    // Goes through the setter because the selector is shared, not cloned, and this node needs its
    // own reference.
    setTriangleSelector(source->m_triangleSelector);
    m_automaticCulling = source->m_automaticCulling;
    // The cached world box is not copied, so the copy computes its own on first use even when
    // the source's was up to date.
    m_flags = source->m_flags | ESNF_BOX_CHANGED;
    // Must precede the `addChild` calls, because attaching a child hands it this node's manager.
    m_sceneManager = nullptr;
    for (ISceneNode& child : source->m_children)
    {
        // A child whose class returns null from `clone` is left out together with its subtree.
        if (ISceneNode* copy = child.clone())
        {
            addChild(copy);
            // The copy arrives with count 1 and `addChild` makes it 2; dropping the creation
            // reference leaves the parent's as the only one.
            copy->drop();
        }
    }
    for (ISceneNodeAnimator* animator : source->m_animators)
    {
        if (ISceneNodeAnimator* copy = animator->createClone())
        {
            // `onBind` runs here on the new node, whose placement and cloned children are already
            // in place.
            addAnimator(copy);
            copy->drop();
        }
    }
}

// Diagnostics.

void ISceneNode::logTree(int depth, int maxDepth) const
{
    // The limit applies to the depth passed in, not to levels below the starting node: (0, 2)
    // prints depths 0 and 1, while (3, 3) prints nothing.
    if (maxDepth != 0 && depth >= maxDepth)
        return;
    // The whole line, indentation included, stays within 255 characters however deep the node.
    char line[256];
    // At 255 the indentation leaves one byte, just enough for the terminator. At depth 10, 246
    // bytes remain, so the text is cut after 245 characters.
    const int indent = depth < 0 ? 0 : (depth > 255 ? 255 : depth);
    std::memset(line, ' ', static_cast<std::size_t>(indent));
    line[indent] = '\0';
    // The type code prints as four characters, lowest byte first: 0x64636261 appears as "abcd".
    const std::uint32_t type = getType();
    std::snprintf(line + indent, sizeof(line) - static_cast<std::size_t>(indent),
                  "uid=%s name=%s scope=%s type=%c%c%c%c", getUID(), getName(), getScopeID(),
                  static_cast<char>(type & 0xff), static_cast<char>((type >> 8) & 0xff),
                  static_cast<char>((type >> 16) & 0xff), static_cast<char>((type >> 24) & 0xff));
    // Passed as an argument, not as the format, so a percent sign in a node's name prints
    // literally.
    os::Printer::print("%s", line);
    for (const ISceneNode& child : m_children)
        child.logTree(depth + 1, maxDepth);
}

} // namespace scene
} // namespace vitrel
