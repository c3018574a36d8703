#include "engine/core/Matrix4Pool.h"

#include "engine/core/matrix4.h"

namespace vitrel
{
namespace memory
{

// The priority puts construction ahead of the default-priority static initialisers of every
// other file (and destruction after them), which may already create pooled matrices.
CMatrix4Pool Matrix4Pool
    __attribute__((init_priority(200))) (sizeof(core::CMatrix4<float>), Matrix4PoolFirstBlockChunks);

} // namespace memory
} // namespace vitrel
