#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/rect.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class CMaterial;
class ITexture;
class IVideoDriver;

/// Draws screen-space rectangles and images with ready-made materials of the built-in 2D types:
/// plain colour ("Unlit Non Textured Blend No Depth"), textured ("Unlit Textured Blend No Depth")
/// and textured with the texture's alpha ("Unlit Textured Blend Texture Alpha No Culling No
/// Depth"). One per device; the materials are shared by every caller, so a caller draws before the
/// next `set2DTexture`. Main thread only. The count starts at 1 (the device's reference).
class C2DDriver : public IReferenceCounted
{
public:
    /// No materials yet; `driver` is not owned.
    explicit C2DDriver(IVideoDriver* driver);
    /// Releases the texture, alpha-texture and colour materials, in that order.
    ~C2DDriver() override;

    /// Creates the three materials (built-in types 4, 10 and 7) and finds the texture parameter
    /// of each textured one; nothing once done.
    void init();
    /// Makes the colour material (no texture) or a textured one holding `texture` (with its alpha
    /// when `useAlphaChannel`) the driver's current material, and returns it; null when the
    /// material could not be made.
    boost::intrusive_ptr<CMaterial> set2DTexture(const boost::intrusive_ptr<ITexture>& texture,
                                                 bool useAlphaChannel);
    /// Draws the pending batch, then takes the texture out of the textured materials.
    void freeTextures();

    bool isInitialised() const { return Initialised; }
    const boost::intrusive_ptr<CMaterial>& getColorMaterial() const { return ColorMaterial; }
    const boost::intrusive_ptr<CMaterial>& getAlphaTextureMaterial() const { return AlphaTextureMaterial; }
    const boost::intrusive_ptr<CMaterial>& getTextureMaterial() const { return TextureMaterial; }
    std::uint16_t getAlphaTextureParameter() const { return AlphaTextureParameter; }
    std::uint16_t getTextureParameter() const { return TextureParameter; }

    /// The device's 2D driver of `driver`; null without a device or 2D driver.
    static C2DDriver* get(IVideoDriver* driver);
    /// `set2DTexture` on the device's 2D driver; null without one.
    static boost::intrusive_ptr<CMaterial>
    set2DTexture(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture, bool useAlphaChannel);
    /// The driver's `draw2DRectangle`, unchanged; the caller selects the material first.
    static void draw2DRectangle(IVideoDriver* driver, const core::rect<int>& destination,
                                const core::rect<int>& source, const SColor* colours,
                                const core::rect<int>* clip);
    /// `set2DTexture`, then `source` of `texture` (texture pixels) drawn over `destination`, clipped
    /// to `clip` when given; opaque white corners when `colours` is null.
    static void draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::rect<int>& destination, const core::rect<int>& source,
                            const core::rect<int>* clip, const SColor* colours, bool useAlphaChannel);

private:
    IVideoDriver* Driver;
    boost::intrusive_ptr<CMaterial> ColorMaterial;
    boost::intrusive_ptr<CMaterial> AlphaTextureMaterial;
    std::uint16_t AlphaTextureParameter = 0xFFFF;
    boost::intrusive_ptr<CMaterial> TextureMaterial;
    std::uint16_t TextureParameter = 0xFFFF;
    bool Initialised = false;
};

} // namespace video
} // namespace vitrel
