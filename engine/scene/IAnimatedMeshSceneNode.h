/*
 * Declares the interface through which a caller gives an animated node its mesh, frame range,
 * speed and loop mode, and reads back the frame it shows.
 */
#pragma once

#include "engine/scene/IAnimatedMesh.h"
#include "engine/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{

// A forward declaration is enough for the pointer below; the callback's header forward-declares
// the node in turn, so neither has to include the other.
class IAnimationEndCallBack;

/// A node showing the frames of an animated mesh over time.
class IAnimatedMeshSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    virtual void setCurrentFrame(float frame) = 0;
    virtual bool setFrameLoop(std::int32_t begin, std::int32_t end) = 0;
    virtual void setAnimationSpeed(float framesPerSecond) = 0;
    virtual float getFrameNr() const = 0;
    virtual std::int32_t getStartFrame() const = 0;
    virtual std::int32_t getEndFrame() const = 0;
    virtual void setLoopMode(bool playAnimationLooped) = 0;
    virtual void setAnimationEndCallback(IAnimationEndCallBack* callback) = 0;
    virtual void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> getMesh() = 0;
    virtual void setRenderFromIdentity(bool on) = 0;
};

} // namespace scene
} // namespace vitrel
