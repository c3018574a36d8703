#pragma once

#include "engine/core/IReferenceCounted.h"

#include <cstdint>

namespace vitrel
{
namespace io
{
class IWriteFile;
}
namespace scene
{

class IMesh;

/// The kinds of mesh file a writer could produce. The engine has no writer of any kind.
enum EMESH_WRITER_TYPE : std::uint32_t
{
    EMWT_UNKNOWN = 0
};

/// Writes meshes to files of one kind.
class IMeshWriter : public virtual IReferenceCounted
{
public:
    virtual EMESH_WRITER_TYPE getType() const = 0;
    /// False when the mesh cannot be written.
    virtual bool writeMesh(io::IWriteFile* file, IMesh* mesh, std::int32_t flags) = 0;
};

} // namespace scene
} // namespace vitrel
