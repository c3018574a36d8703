#pragma once

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// A four-character code with the first character in the lowest byte.
constexpr std::uint32_t makeSceneNodeTypeCode(char c0, char c1, char c2, char c3)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c0)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c1)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c2)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c3)) << 24;
}

/// The kind of a scene node as its four-character code. Node classes of other files define
/// further codes the same way.
enum E_SCENE_NODE_TYPE : std::uint32_t
{
    ESNT_CUBE = makeSceneNodeTypeCode('c', 'u', 'b', 'e'),
    ESNT_SPHERE = makeSceneNodeTypeCode('s', 'p', 'h', 'r'),
    ESNT_TEXT = makeSceneNodeTypeCode('t', 'e', 'x', 't'),
    ESNT_TERRAIN = makeSceneNodeTypeCode('t', 'e', 'r', 'r'),
    ESNT_SKY_BOX = makeSceneNodeTypeCode('s', 'k', 'y', '_'),
    ESNT_SHADOW_VOLUME = makeSceneNodeTypeCode('s', 'h', 'd', 'w'),
    ESNT_MESH = makeSceneNodeTypeCode('m', 'e', 's', 'h'),
    ESNT_BATCH = makeSceneNodeTypeCode('b', 'a', 's', 'n'),
    ESNT_LIGHT = makeSceneNodeTypeCode('l', 'g', 'h', 't'),
    ESNT_EMPTY = makeSceneNodeTypeCode('e', 'm', 't', 'y'),
    ESNT_DUMMY_TRANSFORMATION = makeSceneNodeTypeCode('d', 'm', 'm', 'y'),
    ESNT_CAMERA = makeSceneNodeTypeCode('c', 'a', 'm', '_'),
    ESNT_BILLBOARD = makeSceneNodeTypeCode('b', 'i', 'l', 'l'),
    ESNT_ANIMATED_MESH = makeSceneNodeTypeCode('a', 'm', 's', 'h'),
    ESNT_PARTICLE_SYSTEM = makeSceneNodeTypeCode('p', 't', 'c', 'l'),
    ESNT_CAMERA_MAYA = makeSceneNodeTypeCode('c', 'a', 'm', 'M'),
    ESNT_CAMERA_FPS = makeSceneNodeTypeCode('c', 'a', 'm', 'F'),
    /// The scene manager's root node.
    ESNT_SCENE_MANAGER = makeSceneNodeTypeCode('s', 'm', 'g', 'r'),
    /// The base node's answer.
    ESNT_UNKNOWN = makeSceneNodeTypeCode('u', 'n', 'k', 'n'),
    /// Never returned by a node; matches every node in the lookups by type.
    ESNT_ANY = makeSceneNodeTypeCode('a', 'n', 'y', '_')
};

/// Bits of a scene node's flags word.
enum E_SCENE_NODE_FLAG : std::uint32_t
{
    ESNF_VISIBLE = 0x001,
    /// Scale, rotation or position changed since the relative transformation was built.
    ESNF_SCALE_CHANGED = 0x002,
    ESNF_ROTATION_CHANGED = 0x004,
    ESNF_POSITION_CHANGED = 0x008,
    /// The relative transformation is newer than the absolute one.
    ESNF_RELATIVE_CHANGED = 0x010,
    /// The absolute transformation changed in the current animation pass; children follow.
    ESNF_ABSOLUTE_CHANGED = 0x020,
    ESNF_PARENT_CHANGED = 0x040,
    ESNF_DEBUG_OBJECT = 0x080,
    /// The cached transformed bounding box is stale. Subclasses set it when their local box changes.
    ESNF_BOX_CHANGED = 0x100,
    /// The node takes part in the animation and time-update passes.
    ESNF_ANIMATED = 0x200,
    /// The animation pass skips the node while it is invisible.
    ESNF_ANIMATE_ONLY_VISIBLE = 0x400,
    /// Mesh nodes cast shadows.
    ESNF_SHADOW_CASTER = 0x800
};

} // namespace scene
} // namespace vitrel
