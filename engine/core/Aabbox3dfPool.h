#pragma once

#include "engine/core/SAlignedMalloc.h"
#include "engine/core/aabbox3d.h"

#include <boost/pool/object_pool.hpp>

namespace vitrel
{
namespace memory
{

/// Object pool of float boxes, one box per chunk, a first block of 32 chunks; boxes are made
/// with `construct` and given back with `destroy`. Memory goes back to the engine allocator
/// only when the pool is destroyed at exit. Main thread only (no lock).
typedef boost::object_pool<core::aabbox3d<float>, core::SAlignedMalloc<4>> CAabbox3dfPool;

/// Number of chunks in the pool's first block.
constexpr unsigned Aabbox3dfPoolFirstBlockChunks = 32;

/// The process-wide box pool, built before and destroyed after the ordinary static objects.
extern CAabbox3dfPool Aabbox3dfPool;

} // namespace memory
} // namespace vitrel
