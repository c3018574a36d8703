#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace io

namespace video
{

/// A light record for the shaders: kind, colours, attenuation, range and cone, and the matrix
/// that places it. Shared through counted pointers; light attributes only hold references to it.
class CLight : public IReferenceCounted
{
public:
    /// Where the light is: its matrix, owned by the light (taken from the matrix pool) unless
    /// `External`, when it belongs to someone else (normally the light node's world matrix).
    struct STransformationSource
    {
        core::CMatrix4<float>* Matrix = nullptr;
        bool External = false;
    };

    /// A new light with the defaults. With `slot`, the light is external and `*slot` receives its
    /// transformation source, through which the caller points it at a matrix; without, the light
    /// owns an identity matrix.
    static boost::intrusive_ptr<CLight> allocate(STransformationSource** slot = nullptr);

    /// A new light with this light's values (not its transformation, which is set up from `slot`
    /// as `allocate` does).
    boost::intrusive_ptr<CLight> clone(STransformationSource** slot = nullptr) const;

    /// Writes "Type", the three colours, "Attenuation", "Radius", the cone angles, "Falloff" and
    /// "CastShadows", in that order.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Reads the same keys; the transformation is not touched. An unknown or missing type reads
    /// as 0xFFFF.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr);

    /// The translation of the light's matrix.
    core::vector3d<float> getPosition() const { return Transformation.Matrix->getTranslation(); }
    const core::CMatrix4<float>& getTransformation() const { return *Transformation.Matrix; }
    const STransformationSource& getTransformationSource() const { return Transformation; }

    SColorf AmbientColor = SColorf(0.0f, 0.0f, 0.0f, 1.0f);
    SColorf DiffuseColor = SColorf(1.0f, 1.0f, 1.0f, 1.0f);
    SColorf SpecularColor = SColorf(1.0f, 1.0f, 1.0f, 1.0f);
    /// Constant, linear and quadratic.
    core::vector3d<float> Attenuation = core::vector3d<float>(1.0f, 0.0f, 0.0f);
    float Radius = 3.40282347e38f;
    /// Degrees.
    float InnerConeAngle = 0.0f;
    float OuterConeAngle = 45.0f;
    float Falloff = 2.0f;
    /// `E_LIGHT_TYPE`; 0xFFFF when read from an unknown name.
    std::uint16_t Type = 0;
    bool CastShadows = true;

protected:
    ~CLight() override;

private:
    CLight();
    /// Sets up the transformation from `slot` as `allocate` describes.
    void setUpTransformation(STransformationSource** slot);

    STransformationSource Transformation;
};

} // namespace video
} // namespace vitrel
