#include "engine/collada/CAnimationStreamingManager.h"

namespace vitrel
{
namespace collada
{

CAnimationStreamingManager* CAnimationStreamingManager::Instance = nullptr;

CAnimationStreamingManager::CAnimationStreamingManager()
{
    Instance = this;
}

CAnimationStreamingManager::~CAnimationStreamingManager()
{
    Blocks.clear();
    if (Instance == this)
        Instance = nullptr;
}

} // namespace collada
} // namespace vitrel
