#pragma once

#include "engine/core/vector3d.h"

#include <cfloat>
#include <cstdint>

class CCollisionBody;
class CGameObject;

/// One hit record of a targeting ray test: which object, where, on which hit body, and the body's
/// damage factors. Filled by `CTargetableComponent::CheckCollisionWithRay` and by the searches
/// that compare several objects' records.
struct TTarget
{
    TTarget() : screenX(s_screenWidth / 2), screenY(s_screenHeight / 2) {}

    CGameObject* object = nullptr;
    /// Squared distance from the ray's start to `hitPoint`.
    float distanceSq = FLT_MAX;
    vitrel::core::vector3d<float> hitPoint{0.0f, 0.0f, 0.0f};
    /// `hitPoint` minus the object's position.
    vitrel::core::vector3d<float> localHit{0.0f, 0.0f, 0.0f};
    /// Centre of the hit body (of the collision box for the mesh test).
    vitrel::core::vector3d<float> center{0.0f, 0.0f, 0.0f};
    /// The hit body's point nearest the ray (the hit point for the mesh test).
    vitrel::core::vector3d<float> bodyPoint{0.0f, 0.0f, 0.0f};
    float mpDamageFactor = 1.0f;
    float spDamageFactor = 1.0f;
    /// Index of the hit body in the component's list; −1 for the mesh test. Set only by a hit.
    std::int32_t bodyIndex = -1;
    /// Carried along; nothing reads it.
    float spareValue = -1.0f;
    /// 1 when the hit body follows the head bone.
    std::int32_t isHeadShot = 0;
    /// Carried along; nothing reads them. Half the screen size after construction.
    std::int32_t screenX;
    std::int32_t screenY;
    std::int32_t spareFlag = 0;
    /// Null for the mesh test.
    CCollisionBody* body = nullptr;

    /// The application's screen size in pixels, which new records take half of.
    static void SetScreenSize(int width, int height)
    {
        s_screenWidth = width;
        s_screenHeight = height;
    }

private:
    inline static int s_screenWidth = 1024;
    inline static int s_screenHeight = 600;
};
