/*
 * Makes a light of zero radius and later derives its reach from two range values.
 */
#include "game/fx/CCustomLightSceneNode.h"

#include <cmath>

CCustomLightSceneNode::CCustomLightSceneNode(int id, const vitrel::video::SColorf& colour)
    : vitrel::scene::CLightSceneNode(id, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), colour, 0.0f)
{
}

CCustomLightSceneNode::~CCustomLightSceneNode() = default;

void CCustomLightSceneNode::SetRange(float a, float b)
{
    vitrel::video::CLight& light = *getLight();
    light.Attenuation = vitrel::core::vector3d<float>(a, b, 0.0f);
    // `b` must not be negative; 50 gives a radius of 10. Set before the recalculation that depends
    // on it.
    light.Radius = sqrtf(b + b);
    doLightRecalc();
}
