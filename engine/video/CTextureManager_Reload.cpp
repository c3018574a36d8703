/*
 * Brings textures back after their graphics objects are lost, using the source file recorded in
 * the registry. Dropping or clearing releases the graphics objects while the entries stay; the two
 * in-place reloads then refill the same texture objects, so pointers held elsewhere keep their
 * meaning. Each reload begins with `entryTexture`, which yields the texture and its path, and
 * holds the opened file for its own scope. `reloadTexture` instead builds a second texture and
 * leaves the registry as it was.
 */
#include "engine/video/CTextureManager.h"

#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace video
{

namespace
{

/// Drops a file reference at the end of a scope.
struct SOpenFile
{
    io::IReadFile* File;
    ~SOpenFile()
    {
        if (File)
            File->drop();
    }
};

} // namespace

// The path comes from the slot of the texture's own id when that slot really holds this texture,
// else from the entry itself. An empty path becomes null, so callers need a single test for a
// texture without a file.
ITexture* CTextureManager::entryTexture(const SIterator& entry, const char*& path) const
{
    ITexture* texture = m_registry.get(entry->second.ID).get();
    path = nullptr;
    if (texture && texture->getID() != ITexture::InvalidId &&
        m_registry.get(texture->getID()).get() == texture)
        path = m_registry.getProperties(texture->getID()).Path.c_str();
    else
        path = entry->second.Properties.Path.c_str();
    if (path && !*path)
        path = nullptr;
    return texture;
}

void CTextureManager::dropTexture(const SIterator& entry)
{
    ITexture* texture = m_registry.get(entry->second.ID).get();
    // A slot that holds no texture has nothing to give up.
    if (!texture)
        return;
    if (!entry->second.Properties.Path.empty())
        os::Printer::print("Dropping %s", texture->getName().c_str());
    else
        os::Printer::print("Dropping unnamed texture");
    texture->setData(nullptr, true, false);
    texture->unbind();
}

void CTextureManager::clearDriverSpecificResources()
{
    for (SIterator it = m_registry.idBegin(); it != m_registry.idEnd(); ++it)
        if (ITexture* texture = m_registry.get(it->second.ID).get())
            texture->unbind();
}

void CTextureManager::rmReloadDataTexture1(const SIterator& entry, const char* name)
{
    const char* path = nullptr;
    // The reference keeps the texture alive through the loader calls below.
    const boost::intrusive_ptr<ITexture> texture(entryTexture(entry, path));
    SOpenFile file{path && m_fileSystem ? m_fileSystem->createAndOpenFile(path) : nullptr};
    // From the first reload on, every texture gives up its client copy after upload.
    m_creationFlags &= ~static_cast<std::uint32_t>(ECF_KEEP_CLIENT_DATA);
    // The flag is already cleared here, so even a reload that finds no file changes how later
    // textures are treated.
    if (!texture || !file.File)
        return;
    boost::intrusive_ptr<IImageLoader> loader = getImageLoader(file.File);
    if (!loader)
        return;
    // A loader that can only produce an image is handed to the other method, which opens the file
    // again for itself.
    if (!loader->hasTextureLoadInterface())
    {
        rmReloadDataTexture(entry, name);
        return;
    }
    // Starting values, so that a field the loader does not set still has defined content.
    STextureDesc desc;
    desc.Type = ETT_2D;
    desc.PixelFormat = A8R8G8B8;
    desc.Layout = ETL_LINEAR;
    desc.Usage = EBU_STATIC;
    desc.Width = desc.Height = desc.Depth = 1;
    desc.HasMipmaps = false;
    desc.IsRenderTarget = false;
    if (!loader->loadTextureHeader(file.File, desc))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: corrupt header", file.File->getFileName());
        return;
    }
    // Applied after the header so that the creation flags override its usage. With both flags set
    // (0x30) the result is `EBU_SYSTEM`.
    if (m_creationFlags & ECF_USAGE_SYSTEM)
        desc.Usage = EBU_SYSTEM;
    else if (m_creationFlags & ECF_USAGE_DYNAMIC)
        desc.Usage = EBU_DYNAMIC;
    // The file must still describe the texture it once made: data of another size or format
    // would be written past or beside the texture's levels.
    if (desc.Width != texture->getWidth() || desc.Height != texture->getHeight() ||
        desc.Type != texture->getType())
    {
        os::Printer::logf(ELL_ERROR, "loading %s: the file no longer matches texture %s",
                          file.File->getFileName(), texture->getName().c_str());
        return;
    }
    if (!loader->loadTextureData(file.File, texture, desc))
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file.File->getFileName());
}

void CTextureManager::rmReloadDataTexture(const SIterator& entry, const char* name)
{
    const char* path = nullptr;
    ITexture* texture = entryTexture(entry, path);
    SOpenFile file{path && m_fileSystem ? m_fileSystem->createAndOpenFile(path) : nullptr};
    if (!texture || !file.File)
        return;
    boost::intrusive_ptr<IImageLoader> loader = getImageLoader(file.File);
    boost::intrusive_ptr<CImage> image = loader ? loader->loadImage(file.File) : nullptr;
    if (!image)
        return;
    // The texture keeps its size, so a 256x256 texture whose file now decodes to 128x128 is
    // refused before anything is written.
    if (image->getDimension().Width != static_cast<int>(texture->getWidth()) ||
        image->getDimension().Height != static_cast<int>(texture->getHeight()))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: the file no longer matches texture %s",
                          file.File->getFileName(), texture->getName().c_str());
        return;
    }
    fillTextureFromImage(*texture, *image, texture->getName().c_str());
}

boost::intrusive_ptr<ITexture> CTextureManager::reloadTexture(const SIterator& entry)
{
    const char* path = nullptr;
    boost::intrusive_ptr<ITexture> texture(entryTexture(entry, path));
    if (!texture)
        return nullptr;
    if (!path)
    {
        os::Printer::print("Could not find file to reload texture %s", texture->getName().c_str());
        texture->unbind();
        return nullptr;
    }
    const core::stringc name = texture->getName();
    texture->resetBind();
    SOpenFile file{m_fileSystem ? m_fileSystem->createAndOpenFile(path) : nullptr};
    if (!file.File)
    {
        os::Printer::print("Could not find texture file %s", path);
        return texture;
    }
    // Set before the load and not put back: an old texture with one level turns the option off,
    // one with nine levels turns it on, and that setting stays for whatever loads next.
    m_driver->setOption(EVDO_MIPMAPS, texture->getLevelCount() > 1);
    E_PIXEL_FORMAT sourceFormat = UNKNOWN;
    boost::intrusive_ptr<ITexture> reloaded = loadTextureFromFile(file.File, name.c_str(), sourceFormat);
    if (reloaded)
        os::Printer::print("Reloaded texture %s", file.File->getFileName());
    else
        os::Printer::print("Could not load texture %s", file.File->getFileName());
    return reloaded;
}

} // namespace video
} // namespace vitrel
