/*
 * Hands out program-less shaders, registering the named ones so that a second request for a name
 * returns the same object.
 */
#include "engine/video/CNullShaderManager.h"

#include "engine/video/CNullShader.h"

namespace vitrel
{
namespace video
{

boost::intrusive_ptr<IShader> CNullShaderManager::createShader(const char* name)
{
    if (!name)
        return nullptr;
    if (const boost::intrusive_ptr<IShader>& registered = get(getId(name)))
        return registered;
    // Checked before construction, so no shader is ever built with the invalid id.
    if (getNextId() == InvalidId)
        return nullptr;
    boost::intrusive_ptr<IShader> shader(new CNullShader(getNextId(), name, Driver));
    if (!addShader(shader))
        return nullptr;
    return shader;
}

boost::intrusive_ptr<IShader> CNullShaderManager::createEmptyShader(const char*)
{
    return boost::intrusive_ptr<IShader>(new CNullShader(Driver));
}

} // namespace video
} // namespace vitrel
