#include "engine/collada/CResFileManager.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/core/SDeviceHooks.h"

namespace vitrel
{
namespace collada
{

CResFileManager* CResFileManager::Inst = nullptr;

CResFileManager::CResFileManager(IDevice* device) : Device(device)
{
    Inst = this;
}

CResFileManager::~CResFileManager()
{
    ResFiles.clear();
    if (Inst == this)
        Inst = nullptr;
}

void installDeviceHooks()
{
    SDeviceHooks& hooks = getDeviceHooks();
    hooks.createResFileManager = [](IDevice* device) { return new CResFileManager(device); };
    hooks.dropResFileManager = [](CResFileManager* manager) { manager->drop(); };
    hooks.createAnimationStreamingManager = [] { return new CAnimationStreamingManager(); };
    hooks.deleteAnimationStreamingManager = [](CAnimationStreamingManager* manager) { delete manager; };
}

} // namespace collada
} // namespace vitrel
