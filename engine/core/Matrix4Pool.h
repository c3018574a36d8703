#pragma once

#include "engine/core/SAlignedMalloc.h"

#include <boost/pool/pool.hpp>

namespace vitrel
{
namespace memory
{

/// Pool of the chunks behind `new CMatrix4<float>`: one matrix per chunk, a first block of 32
/// chunks, each further block twice the one before. Freed chunks go to the front of the free
/// list, so the most recently freed is reused first. Memory goes back to the engine allocator
/// only when the pool is destroyed at exit. Main thread only (no lock).
typedef boost::pool<core::SAlignedMalloc<4>> CMatrix4Pool;

/// Number of chunks in the pool's first block.
constexpr unsigned Matrix4PoolFirstBlockChunks = 32;

/// The process-wide matrix pool. It is built before any ordinary static initialiser and
/// destroyed after every ordinary static destructor, so matrices of static objects are safe.
extern CMatrix4Pool Matrix4Pool;

} // namespace memory
} // namespace vitrel
