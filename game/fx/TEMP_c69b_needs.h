#pragma once

// Calls of the cinematic component into the game camera and the custom camera node, written here
// until those classes have them; each stands for the member named beside it.

class CGameCamera;
class CGameObject;

namespace vitrel
{
namespace collada
{
class CCameraSceneNode;
} // namespace collada
} // namespace vitrel

/// `CGameCamera::InitCamera(other)`: gives `other` the game camera node's far value, then its
/// near value; nothing when either node is missing.
void TEMP_c69b_InitCamera(CGameCamera* camera, vitrel::collada::CCameraSceneNode* other);
/// `CGameCamera::SwitchToPlayerCamera()`: back to the player-camera state.
void TEMP_c69b_SwitchToPlayerCamera(CGameCamera* camera);
/// The character the game camera follows (`CGameCamera`'s target), or null.
CGameObject* TEMP_c69b_GetCameraTarget(CGameCamera* camera);
/// Clears the fixed-up-vector flag of a `CCustomCameraSceneNode`.
void TEMP_c69b_ClearFixedUpVector(vitrel::collada::CCameraSceneNode* camera);
