/*
 * Carries a node record of the file into the engine's scene graph. Name and transform are copied
 * at construction, while ids and user property are read from the record on request, so the record
 * has to stay loaded as long as the node. It may be null, as it is for a scene's root. Two
 * bounding box passes walk the children: one stores a box in each plain node, the other changes no
 * node and merges the transformed boxes of the meshes below.
 */
#include "engine/collada/CSceneNode.h"

#include "engine/collada/SNode.h"

namespace vitrel
{
namespace collada
{

const scene::E_SCENE_NODE_TYPE CSceneNode::ESNT_COLLADA_NODE =
    static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('d', 'a', 'e', 'n'));
const scene::E_SCENE_NODE_TYPE CSceneNode::ESNT_COLLADA_MESH =
    static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('d', 'a', 'e', 'm'));
const scene::E_SCENE_NODE_TYPE CSceneNode::ESNT_COLLADA_SKIN =
    static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('d', 'a', 'e', 's'));
// Case matters: the lower-case letter is the plain mesh, and the type tests below need distinct
// codes.
const scene::E_SCENE_NODE_TYPE CSceneNode::ESNT_COLLADA_MODULAR_SKIN =
    static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('d', 'a', 'e', 'M'));

namespace
{

bool isMeshType(scene::E_SCENE_NODE_TYPE type)
{
    return type == CSceneNode::ESNT_COLLADA_MESH || type == CSceneNode::ESNT_COLLADA_SKIN ||
           type == CSceneNode::ESNT_COLLADA_MODULAR_SKIN;
}

/// `box` carried by the affine matrix `m`: per output axis, the translation plus the smaller
/// and larger products over the three input axes.
core::aabbox3d<float> transformedBox(const core::aabbox3d<float>& box, const core::CMatrix4<float>& m)
{
    const float* a = m.pointer();
    const float mn[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const float mx[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    float lo[3], hi[3];
    for (int out = 0; out < 3; ++out)
    {
        // Elements 12 to 14 hold the translation, so both edges start there.
        lo[out] = hi[out] = a[12 + out];
        for (int in = 0; in < 3; ++in)
        {
            const float e = a[in * 4 + out];
            const float p = e * mn[in];
            const float q = e * mx[in];
            // Sorting each pair of products keeps the edges in order under negative factors. With
            // factor −2, translation 5 and an input range of 1 to 3, the products are −2 and −6,
            // giving −1 to 3.
            lo[out] += p < q ? p : q;
            hi[out] += p < q ? q : p;
        }
    }
    return core::aabbox3d<float>(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

} // namespace

CSceneNode::CSceneNode(const CColladaDatabase& database, SNode* node)
    : scene::CEmptySceneNode(-1), collada::IObject(database, nullptr), m_node(node)
{
    if (!node)
        return;
    setName(node->Name.c_str() ? node->Name.c_str() : "");
    m_position = node->Position;
    m_rotation = node->Rotation;
    m_scale = node->Scale;
    // The transform was written past the setters, so the change flags have to be raised by hand.
    m_flags |= scene::ESNF_POSITION_CHANGED | scene::ESNF_ROTATION_CHANGED | scene::ESNF_SCALE_CHANGED;
}

CSceneNode::~CSceneNode() = default;

const char* CSceneNode::getUID() const
{
    const char* id = m_node ? m_node->Id.c_str() : nullptr;
    return id ? id : "";
}

const char* CSceneNode::getScopeID() const
{
    const char* sid = m_node ? m_node->Sid.c_str() : nullptr;
    return sid ? sid : "";
}

const void* CSceneNode::getUserProperty() const
{
    return m_node ? m_node->UserProperty.get() : nullptr;
}

const char* CSceneNode::getUserPropertyStr() const
{
    const SUserProperty* property = m_node ? m_node->UserProperty.get() : nullptr;
    // Unlike the two ids above, a missing property stays null, and callers have to check for it.
    return property ? property->Text.c_str() : nullptr;
}

scene::E_SCENE_NODE_TYPE CSceneNode::getType() const
{
    return ESNT_COLLADA_NODE;
}

void CSceneNode::resetTransform(bool recursive)
{
    // A node without a record keeps its transform, but the recursion still reaches its children.
    if (m_node)
    {
        setPosition(m_node->Position);
        setRotation(m_node->Rotation);
        setScale(m_node->Scale);
    }
    if (recursive)
        for (ISceneNode& child : m_children)
            child.resetTransform(true);
}

void CSceneNode::computeBoundingBox()
{
    bool found = false;
    for (ISceneNode& item : m_children)
    {
        ISceneNode* child = &item;
        const scene::E_SCENE_NODE_TYPE type = child->getType();
        // Nested nodes go first, because their boxes are read just below.
        if (type == ESNT_COLLADA_NODE)
            if (CSceneNode* node = dynamic_cast<CSceneNode*>(child))
                node->computeBoundingBox();
        // A nested scene root has a type code of its own and is left out, like other foreign
        // nodes.
        if (type != ESNT_COLLADA_NODE && !isMeshType(type))
            continue;
        const core::aabbox3d<float> box =
            transformedBox(child->getBoundingBox(), child->getRelativeTransformation());
        // The first box replaces the stored one, so an earlier result cannot widen the new one.
        // With no matching child the old box stays.
        if (found)
            m_box.addInternalBox(box);
        else
            m_box = box;
        found = true;
    }
}

bool CSceneNode::computeBoundingBox(core::aabbox3d<float>& box) const
{
    bool found = false;
    for (const ISceneNode& item : m_children)
    {
        const ISceneNode* child = &item;
        const scene::E_SCENE_NODE_TYPE type = child->getType();
        core::aabbox3d<float> childBox;
        if (isMeshType(type))
            childBox = child->getTransformedBoundingBox();
        else if (type == ESNT_COLLADA_NODE)
        {
            const CSceneNode* node = dynamic_cast<const CSceneNode*>(child);
            // A branch without meshes reports false and is skipped, since merging its unset box
            // would distort the result.
            if (!node || !node->computeBoundingBox(childBox))
                continue;
        }
        else
            continue;
        // Nested results are merged without applying this node's transformation. If nothing was
        // found, the caller's box is left untouched.
        if (found)
            box.addInternalBox(childBox);
        else
            box = childBox;
        found = true;
    }
    return found;
}

} // namespace collada
} // namespace vitrel
