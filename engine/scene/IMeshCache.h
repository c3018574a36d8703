#pragma once

#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace scene
{

class IAnimatedMesh;
class IMesh;

/// Meshes loaded so far, by file name, shared between scene managers.
class IMeshCache : public virtual IReferenceCounted
{
public:
    /// The cached mesh of that file name, or null.
    virtual IAnimatedMesh* getMeshByFilename(const char* fileName) = 0;
    virtual void addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    /// The file name the cache holds `mesh` under; empty when not cached.
    virtual const char* getMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh) const = 0;
};

} // namespace scene
} // namespace vitrel
