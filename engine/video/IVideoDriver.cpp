#include "engine/video/IVideoDriver.h"

#include "engine/video/IShaderManager.h"

namespace vitrel
{
namespace video
{

IVideoDriver::IVideoDriver(IDevice* device, IShaderManager* shaderManager)
    : IReferenceCounted(0), Device(device), ShaderManager(shaderManager)
{
    if (ShaderManager)
        ShaderManager->init(this, true);
}

IVideoDriver::~IVideoDriver()
{
    delete ShaderManager;
    ShaderManager = nullptr;
}

void IVideoDriver::setOption(std::uint32_t bits, bool on)
{
    if (on)
        Options |= bits;
    else
        Options &= ~bits;
}

void IVideoDriver::onShaderDestroyed(IShader* shader)
{
    if (shader == LastCommittedShader)
        LastCommittedShader = nullptr;
}

} // namespace video
} // namespace vitrel
