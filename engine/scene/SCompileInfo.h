#pragma once

#include "engine/video/CMeshBuffer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class CMaterial;
}
namespace scene
{

class CAppendMeshBuffer;
class CBatchMesh;
class CSceneManager;

/// The draw, or the piece of a draw, that the batch driver reports while compiling.
struct SCompileInfo
{
    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
    const video::CPrimitiveStream* PrimitiveStream = nullptr;
    boost::intrusive_ptr<CMeshBuffer> MeshBuffer;
    /// Set in the copies handed to a user's segment callback.
    CSceneManager* SceneManager = nullptr;
};

/// Told of every piece baked while compiling; the batch driver passes no mesh and no user data.
class ISegmentCompileCallback
{
public:
    virtual ~ISegmentCompileCallback() = default;
    virtual void operator()(CBatchMesh* mesh, void* userData, const SCompileInfo& info) = 0;
};

/// Asked whether a draw may be split into spatial clusters; false keeps it whole.
class ISplitSegmentChoiceCallback
{
public:
    virtual ~ISplitSegmentChoiceCallback() = default;
    virtual bool operator()(CBatchMesh* mesh, void* userData, const SCompileInfo& info) = 0;
};

/// Receives every filled compile batch with its batch material.
class IEndOfBatchCallback
{
public:
    virtual ~IEndOfBatchCallback() = default;
    virtual void operator()(const CAppendMeshBuffer& buffer,
                            const boost::intrusive_ptr<video::CMaterial>& material) = 0;
};

} // namespace scene
} // namespace vitrel
