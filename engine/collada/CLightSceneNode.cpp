/*
 * Turns a light record into engine light settings once, in the constructor: the colour is scaled
 * by the intensity, then the record's type decides which colour, attenuation and cone fields are
 * filled before the light recalculates.
 */
#include "engine/collada/CLightSceneNode.h"

#include "engine/collada/SCamera.h"

namespace vitrel
{
namespace collada
{

CLightSceneNode::CLightSceneNode(const CColladaDatabase& database, SLight& record)
    : scene::CLightSceneNode(true), collada::IObject(database, record.Id.c_str()), m_record(&record)
{
    video::CLight& light = *getLight();
    // One factor covers both the byte range and the intensity: byte 255 at intensity 2 gives about
    // 2.0, so channels can exceed 1.
    const float k = record.intensity() * 0.003921569f;
    const std::uint8_t* c = record.colorBytes();
    const video::SColorf color(c[0] * k, c[1] * k, c[2] * k, c[3] * k);
    const float* params = record.params();
    light.SpecularColor = color;
    switch (record.type())
    {
    case 0:
        light.Type = 3;
        light.AmbientColor = color;
        light.DiffuseColor = video::SColorf(0, 0, 0, 0);
        light.SpecularColor = video::SColorf(0, 0, 0, 0);
        break;
    case 1:
    case 2:
        light.Type = record.type() == 1 ? 0 : 1;
        light.DiffuseColor = color;
        // Without parameters the attenuation and cone values stay as the light node's base
        // constructor left them.
        if (params)
        {
            light.Attenuation = core::vector3d<float>(params[0], params[1], params[2]);
            if (record.type() == 2)
            {
                light.OuterConeAngle = params[3];
                light.Falloff = params[4];
            }
        }
        break;
    case 3:
        light.Type = 2;
        light.DiffuseColor = color;
        break;
    default:
        break;
    }
    doLightRecalc();
}

CLightSceneNode::~CLightSceneNode() = default;

} // namespace collada
} // namespace vitrel
