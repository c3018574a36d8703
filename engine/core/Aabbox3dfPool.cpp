#include "engine/core/Aabbox3dfPool.h"

namespace vitrel
{
namespace memory
{

CAabbox3dfPool Aabbox3dfPool __attribute__((init_priority(200))) (Aabbox3dfPoolFirstBlockChunks);

} // namespace memory
} // namespace vitrel
