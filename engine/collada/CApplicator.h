#pragma once

#include "engine/collada/CApplicatorInfo.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNode.h"

#include <cstring>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// Copies the floats at `value` one by one: a value is written float by float, and reading it in
/// the same widths lets the processor forward each store to its load.
template <class... F>
inline void readFloats(const void* value, F*... out)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(value);
    ((std::memcpy(out, bytes, sizeof(float)), bytes += sizeof(float)), ...);
}

/// Applicator policies: what a track writes and reads back.
struct SSceneNodeRotation
{
};
struct SSceneNodePosition
{
};
struct SSceneNodeScale
{
};

template <class Policy>
class CApplicator;

/// Writes a quaternion as the scene node's relative rotation and reads it back.
template <>
class CApplicator<SSceneNodeRotation>
{
public:
    static void applyValueEx(const void* value, void* node, CApplicatorInfo*)
    {
        core::quaternion q;
        readFloats(value, &q.X, &q.Y, &q.Z, &q.W);
        static_cast<scene::ISceneNode*>(node)->setRotation(q);
    }
    static void retrieveValueEx(void* node, void* out)
    {
        const core::quaternion& q = static_cast<scene::ISceneNode*>(node)->getRotation();
        std::memcpy(out, &q, sizeof q);
    }
};

/// Writes three floats as the scene node's relative position and reads it back.
template <>
class CApplicator<SSceneNodePosition>
{
public:
    static void applyValueEx(const void* value, void* node, CApplicatorInfo*)
    {
        core::vector3d<float> v;
        readFloats(value, &v.X, &v.Y, &v.Z);
        static_cast<scene::ISceneNode*>(node)->setPosition(v);
    }
    static void retrieveValueEx(void* node, void* out)
    {
        const core::vector3d<float>& v = static_cast<scene::ISceneNode*>(node)->getPosition();
        std::memcpy(out, &v, sizeof v);
    }
};

/// Writes three floats as the scene node's scale and reads it back.
template <>
class CApplicator<SSceneNodeScale>
{
public:
    static void applyValueEx(const void* value, void* node, CApplicatorInfo*)
    {
        core::vector3d<float> v;
        readFloats(value, &v.X, &v.Y, &v.Z);
        static_cast<scene::ISceneNode*>(node)->setScale(v);
    }
    static void retrieveValueEx(void* node, void* out)
    {
        const core::vector3d<float>& v = static_cast<scene::ISceneNode*>(node)->getScale();
        std::memcpy(out, &v, sizeof v);
    }
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
