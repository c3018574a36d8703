/*
 * Picks one of three shared materials for screen-space drawing and passes the rectangles on to the
 * video driver. The static functions look up the device's instance through the driver and forward
 * to it, and the first selection creates the materials. A selection stores its texture in a shared
 * material and makes that material current, so a draw has to follow its own selection before
 * another one replaces the texture.
 */
#include "engine/video/C2DDriver.h"

#include "engine/core/IDevice.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace video
{

namespace
{

/// Built-in types of the three materials.
constexpr std::uint32_t ColorType = 4;
constexpr std::uint32_t AlphaTextureType = 10;
constexpr std::uint32_t TextureType = 7;

// Without a material or renderer the result is 0xFFFF, which storeTexture treats as no parameter
// to write.
std::uint16_t firstTextureParameter(const boost::intrusive_ptr<CMaterial>& material)
{
    if (!material || !material->getMaterialRenderer())
        return 0xFFFF;
    return material->getMaterialRenderer()->getParameterID(ESPT_TEXTURE);
}

// Writes element 0 of the parameter; a null texture empties it.
void storeTexture(const boost::intrusive_ptr<CMaterial>& material, std::uint16_t parameter,
                  const boost::intrusive_ptr<ITexture>& texture)
{
    if (material && parameter != 0xFFFF)
        material->setParameter(parameter, 0u, texture);
}

} // namespace

C2DDriver::C2DDriver(IVideoDriver* driver) : IReferenceCounted(1), Driver(driver) {}

C2DDriver::~C2DDriver()
{
    // Explicit resets keep the release order independent of the order in which the members are
    // declared.
    TextureMaterial.reset();
    AlphaTextureMaterial.reset();
    ColorMaterial.reset();
}

void C2DDriver::init()
{
    // Leaving here keeps Initialised false, so a later call tries again once the driver has a
    // renderer manager.
    if (Initialised || !Driver || !Driver->getMaterialRendererManager())
        return;
    CMaterialRendererManager* renderers = Driver->getMaterialRendererManager();
    ColorMaterial = renderers->createMaterialInstance(ColorType);
    AlphaTextureMaterial = renderers->createMaterialInstance(AlphaTextureType);
    TextureMaterial = renderers->createMaterialInstance(TextureType);
    AlphaTextureParameter = firstTextureParameter(AlphaTextureMaterial);
    TextureParameter = firstTextureParameter(TextureMaterial);
    // Set even if a material came back null, so creation runs once; users of the materials check
    // for null instead.
    Initialised = true;
}

boost::intrusive_ptr<CMaterial> C2DDriver::set2DTexture(const boost::intrusive_ptr<ITexture>& texture,
                                                        bool useAlphaChannel)
{
    init();
    boost::intrusive_ptr<CMaterial> material;
    if (!texture)
        material = ColorMaterial;
    else if (useAlphaChannel)
    {
        material = AlphaTextureMaterial;
        storeTexture(material, AlphaTextureParameter, texture);
    }
    else
    {
        material = TextureMaterial;
        storeTexture(material, TextureParameter, texture);
    }
    // A null material leaves the driver's current one in place. A non-null one implies that Driver
    // is set, because init creates nothing without it.
    if (material)
        Driver->setMaterial(material, material->getTechnique(), nullptr);
    return material;
}

void C2DDriver::freeTextures()
{
    // Pending geometry may still refer to these textures, so it has to be drawn before they are
    // taken out.
    if (Driver)
        Driver->flush();
    // Before init both materials are null and the two calls do nothing.
    const boost::intrusive_ptr<ITexture> none;
    storeTexture(AlphaTextureMaterial, AlphaTextureParameter, none);
    storeTexture(TextureMaterial, TextureParameter, none);
}

C2DDriver* C2DDriver::get(IVideoDriver* driver)
{
    IDevice* device = driver ? driver->getDevice() : nullptr;
    return device ? device->get2DDriver() : nullptr;
}

boost::intrusive_ptr<CMaterial> C2DDriver::set2DTexture(IVideoDriver* driver,
                                                        const boost::intrusive_ptr<ITexture>& texture,
                                                        bool useAlphaChannel)
{
    C2DDriver* driver2D = get(driver);
    return driver2D ? driver2D->set2DTexture(texture, useAlphaChannel) : nullptr;
}

void C2DDriver::draw2DRectangle(IVideoDriver* driver, const core::rect<int>& destination,
                                const core::rect<int>& source, const SColor* colours,
                                const core::rect<int>* clip)
{
    if (driver)
        driver->draw2DRectangle(destination, source, colours, clip);
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::rect<int>& destination, const core::rect<int>& source,
                            const core::rect<int>* clip, const SColor* colours, bool useAlphaChannel)
{
    C2DDriver* driver2D = get(driver);
    // A 2D driver is found only through a non-null driver, so the draw below can use the pointer
    // unchecked.
    if (!driver2D)
        return;
    driver2D->set2DTexture(texture, useAlphaChannel);
    const SColor white[4] = {SColor(255, 255, 255, 255), SColor(255, 255, 255, 255),
                             SColor(255, 255, 255, 255), SColor(255, 255, 255, 255)};
    driver->draw2DRectangle(destination, source, colours ? colours : white, clip);
}

} // namespace video
} // namespace vitrel
