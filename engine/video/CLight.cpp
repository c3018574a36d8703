/*
 * Creates, copies and serializes light records. What needs care is the matrix:
 * setUpTransformation, called by both allocate and clone, decides whether the light owns it, and
 * the destructor follows that decision.
 */
#include "engine/video/CLight.h"

#include "engine/io/IAttributes.h"
#include "engine/video/ERenderStates.h"

namespace vitrel
{
namespace video
{

// The count starts at 0; the intrusive pointer in allocate or clone takes the first reference.
CLight::CLight() : IReferenceCounted(0) {}

CLight::~CLight()
{
    // An external matrix belongs to someone else and must not be deleted here.
    if (!Transformation.External)
        delete Transformation.Matrix;
}

void CLight::setUpTransformation(STransformationSource** slot)
{
    if (slot)
    {
        // The matrix stays null until the caller sets it through the slot, and getPosition and
        // getTransformation dereference it unchecked.
        Transformation.External = true;
        *slot = &Transformation;
        return;
    }
    // Pooled matrices start as the identity.
    Transformation.Matrix = new core::CMatrix4<float>();
    Transformation.External = false;
}

boost::intrusive_ptr<CLight> CLight::allocate(STransformationSource** slot)
{
    boost::intrusive_ptr<CLight> light(new CLight());
    light->setUpTransformation(slot);
    return light;
}

boost::intrusive_ptr<CLight> CLight::clone(STransformationSource** slot) const
{
    boost::intrusive_ptr<CLight> light(new CLight());
    // Copied field by field, so a new light value must be added here and in both attribute
    // methods.
    light->AmbientColor = AmbientColor;
    light->DiffuseColor = DiffuseColor;
    light->SpecularColor = SpecularColor;
    light->Attenuation = Attenuation;
    light->Radius = Radius;
    light->InnerConeAngle = InnerConeAngle;
    light->OuterConeAngle = OuterConeAngle;
    light->Falloff = Falloff;
    light->Type = Type;
    light->CastShadows = CastShadows;
    light->setUpTransformation(slot);
    return light;
}

void CLight::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    // The null pointer serves only to choose the overload by its type.
    out->addEnum("Type", static_cast<int>(Type), getStringsInternal(static_cast<E_LIGHT_TYPE*>(nullptr)));
    out->addColorf("AmbientColor", AmbientColor);
    out->addColorf("DiffuseColor", DiffuseColor);
    out->addColorf("SpecularColor", SpecularColor);
    out->addVector3d("Attenuation", Attenuation);
    out->addFloat("Radius", Radius);
    out->addFloat("InnerConeAngle", InnerConeAngle);
    out->addFloat("OuterConeAngle", OuterConeAngle);
    out->addFloat("Falloff", Falloff);
    out->addBool("CastShadows", CastShadows);
}

void CLight::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    // An unknown name reads as -1, kept in 16 bits.
    Type = static_cast<std::uint16_t>(
        in->getEnum("Type", getStringsInternal(static_cast<E_LIGHT_TYPE*>(nullptr))));
    AmbientColor = in->getColorf("AmbientColor");
    DiffuseColor = in->getColorf("DiffuseColor");
    SpecularColor = in->getColorf("SpecularColor");
    Attenuation = in->getVector3d("Attenuation");
    Radius = in->getFloat("Radius");
    InnerConeAngle = in->getFloat("InnerConeAngle");
    OuterConeAngle = in->getFloat("OuterConeAngle");
    Falloff = in->getFloat("Falloff");
    CastShadows = in->getBool("CastShadows");
}

} // namespace video
} // namespace vitrel
