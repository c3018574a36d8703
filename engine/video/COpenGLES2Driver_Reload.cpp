#include "engine/video/COpenGLES2Driver.h"

#include "engine/core/IDevice.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/ITexture.h"

#include <cstring>

namespace vitrel
{
namespace video
{

namespace
{

/// Textures whose names begin so are left to their owners by `reloadTexturesData`.
bool isSkippedByReload(const char* name)
{
    return std::strncmp(name, "Sprites/splash_", 15) == 0 ||
           std::strncmp(name, "Sprites/loading_", 16) == 0 || std::strncmp(name, "avatar", 6) == 0;
}

} // namespace

void COpenGLES2Driver::resetTexturesLoader()
{
    TexturesLoaderCount = 0;
    TexturesLoaderValid = TextureManager != nullptr;
    if (!TexturesLoaderValid)
    {
        TexturesLoaderTotal = 0;
        return;
    }
    TexturesLoaderPosition = TextureManager->getRegistry().idBegin();
    TexturesLoaderTotal = TextureManager->getRegistry().size();
}

bool COpenGLES2Driver::texturesLoaderAtEnd() const
{
    return !TexturesLoaderValid || TexturesLoaderPosition == TextureManager->getRegistry().idEnd();
}

bool COpenGLES2Driver::dropTexturesData()
{
    resetTexturesLoader();
    for (; !texturesLoaderAtEnd(); ++TexturesLoaderPosition, ++TexturesLoaderCount)
        TextureManager->dropTexture(TexturesLoaderPosition);
    return true;
}

void COpenGLES2Driver::reloadShaders()
{
    if (!ShaderManager)
        return;
    for (auto it = ShaderManager->idBegin(); it != ShaderManager->idEnd(); ++it)
    {
        // Every program of this driver's manager is a GLSL program; one without codes (the empty
        // program) has nothing to build.
        auto* shader = static_cast<CGLSLShader*>(ShaderManager->get(it->second.ID).get());
        if (shader && shader->getVertexCode() && shader->getFragmentCode())
            shader->rmRegenerateShader(this);
    }
}

bool COpenGLES2Driver::ReinitDriver()
{
    reloadShaders();
    // Render buffers are made again when a target next uses them; their old names died with the
    // old context.
    for (CRenderBufferBase* buffer : RenderBuffers)
        buffer->resetBind();
    // So are the targets' framebuffers: reusing a dead name could share, or later delete, a
    // framebuffer the new context gave to another target.
    for (CRenderTargetBase* target : RenderTargets)
        target->resetBind();
    if (!RenderTargetStack.empty())
        RenderTargetStack.front()->bind();
    core::dimension2d<int> window;
    if (Device)
        window = Device->getCreationParameters().WindowSize;
    else if (const IFramebuffer* screen = getScreenFramebuffer())
        window = core::dimension2d<int>(screen->getFullWidth(), screen->getFullHeight());
    GL.glViewport(0, 0, window.Width, window.Height);
    GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    driverInit();
    GL.glBindBuffer(GL_ARRAY_BUFFER, BoundBuffers[EBT_VERTEX]);
    GL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoundBuffers[EBT_INDEX]);
    // The current program was made again under a new name; the material committed last must be
    // committed whole again, its values being lost with the old programs.
    CurrentProgram = CurrentShader ? CurrentShader->getProgram() : 0;
    LastCommittedMaterial = nullptr;
    LastCommittedTechnique = 0xFF;
    LastCommittedShader = nullptr;
    restoreShadowState();
    clearBuffers(1);
    return true;
}

bool COpenGLES2Driver::reloadTexturesData()
{
    if (texturesLoaderAtEnd())
        return false;
    const auto& entry = *TexturesLoaderPosition;
    const boost::intrusive_ptr<ITexture> texture = TextureManager->getRegistry().get(entry.second.ID);
    if (texture)
    {
        const bool hasPath = !entry.second.Properties.Path.empty();
        if (texture->getData())
            texture->unbind();
        else if (hasPath)
        {
            const char* name = texture->getName().c_str();
            if (!isSkippedByReload(name))
            {
                texture->unbind();
                TextureManager->rmReloadDataTexture1(TexturesLoaderPosition, name);
                texture->bind(false);
                texture->setData(nullptr, true, false);
            }
        }
        else
            texture->unbind();
    }
    ++TexturesLoaderPosition;
    ++TexturesLoaderCount;
    return !texturesLoaderAtEnd();
}

bool COpenGLES2Driver::reloadTexturesData1()
{
    if (texturesLoaderAtEnd())
        return false;
    TextureManager->reloadTexture(TexturesLoaderPosition);
    ++TexturesLoaderPosition;
    ++TexturesLoaderCount;
    return !texturesLoaderAtEnd();
}

} // namespace video
} // namespace vitrel
