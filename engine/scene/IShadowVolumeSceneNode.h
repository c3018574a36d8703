#pragma once

#include "engine/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CMaterial;
}
namespace scene
{

/// A node that draws a shadow volume into the stencil buffer. All of them share one material; the
/// scene manager darkens the stencilled area with a full-screen quad drawn with it.
class IShadowVolumeSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The shared material; null until shadow volumes are set up (then no quad is drawn).
    static boost::intrusive_ptr<video::CMaterial> Material;
    /// The technique of `Material` that draws the quad.
    static std::uint8_t TechniqueDraw;
};

} // namespace scene
} // namespace vitrel
