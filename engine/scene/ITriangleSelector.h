#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/line3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/triangle3d.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// A source of collision triangles in world space. Reference-counted; a node holds one reference
/// on its selector. Each `getTriangles` writes at most `capacity` triangles to `out`, each
/// transformed by `transform` when one is given, and sets `outCount` to the number written.
class ITriangleSelector : public virtual IReferenceCounted
{
public:
    ~ITriangleSelector() override = default;

    /// The number of triangles the selector holds.
    virtual std::int32_t getTriangleCount() const = 0;

    /// Every triangle.
    virtual void getTriangles(core::triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                              const core::CMatrix4<float>* transform = nullptr) const = 0;

    /// The triangles that `box` selects.
    virtual void getTriangles(core::triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                              const core::aabbox3d<float>& box,
                              const core::CMatrix4<float>* transform = nullptr) const = 0;

    /// The triangles that `line` selects.
    virtual void getTriangles(core::triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                              const core::line3d<float>& line,
                              const core::CMatrix4<float>* transform = nullptr) const = 0;
};

} // namespace scene
} // namespace vitrel
