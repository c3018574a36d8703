#pragma once

#include "engine/scene/CLightSceneNode.h"

/// The scene node of the game's dynamic lights: an engine light node made from an id and a
/// colour, whose attenuation and radius come from two range values. Light components put it on
/// rendering layer 20000, which the game scene manager treats as a dynamic light.
class CCustomLightSceneNode : public vitrel::scene::CLightSceneNode
{
public:
    /// A light at the origin with that colour and radius 0.
    CCustomLightSceneNode(int id, const vitrel::video::SColorf& colour);
    ~CCustomLightSceneNode() override;

    /// Attenuation (a, b, 0), radius √(2b); the node's box and culling follow the new radius.
    void SetRange(float a, float b);
};
