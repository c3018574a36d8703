#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace io
{
class IReadFile;
}
namespace scene
{

class IAnimatedMesh;

/// Reads meshes of some file kinds for the scene manager.
class IMeshLoader : public virtual IReferenceCounted
{
public:
    /// Whether the loader reads files of this (lower-case) name.
    virtual bool isALoadableFileExtension(const char* lowerCaseName) const = 0;
    /// A new mesh read from `file`, or null.
    virtual IAnimatedMesh* createMesh(io::IReadFile* file) = 0;
};

} // namespace scene
} // namespace vitrel
