#pragma once

#include "engine/scene/IMesh.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// The kind of an animated mesh; every mesh the engine wraps is 0.
enum E_ANIMATED_MESH_TYPE : std::uint32_t
{
    EAMT_UNKNOWN = 0
};

/// A mesh with frames.
class IAnimatedMesh : public IMesh
{
public:
    ~IAnimatedMesh() override = default;

    virtual std::uint32_t getFrameCount() const = 0;
    /// The mesh of `frame`; the loop arguments and the detail level are for meshes that blend.
    virtual boost::intrusive_ptr<IMesh> getMesh(std::int32_t frame, std::int32_t detailLevel = 255,
                                                std::int32_t startFrameLoop = -1,
                                                std::int32_t endFrameLoop = -1) = 0;
    virtual E_ANIMATED_MESH_TYPE getMeshType() const { return EAMT_UNKNOWN; }

protected:
    explicit IAnimatedMesh(std::int32_t initialCount = 1) : IMesh(initialCount) {}
};

} // namespace scene
} // namespace vitrel
