/*
 * Decides whether a mover may vault across the owner and counts down the jumps shown with the
 * cinematic camera. `Load` picks the record and refills that count, and `Init` builds the trigger
 * box, without which `CheckTarget` refuses everyone. A checkpoint holds only the count, so
 * `SaveLoad` has to follow `Load`, which would overwrite it.
 */
#include "game/actors/JumpZoneComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/level/CTriggerShape.h"
#include "game/level/Capsule.h"
#include "game/level/IBuiltinShapeSource.h"
#include "game/objects/CComponentJumpZone.h"
#include "game/objects/CGameObject.h"
#include "game/objects/OwnedComponentRecord.h"

namespace
{

constexpr int kBoxNodeComponentId = 64;

} // namespace

CJumpZoneComponent::CJumpZoneComponent(CGameObject* owner) : IComponent(owner) {}

CJumpZoneComponent::~CJumpZoneComponent()
{
    delete triggerShape;
    if (ownsTemplate)
        delete zoneTemplate;
}

void CJumpZoneComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), zoneTemplate, ownsTemplate))
        vitrel::os::Printer::log("jump zone: its record is cut off; the record held before is kept",
                                 vitrel::ELL_ERROR);
    // Reached after a failed read too, so the count restarts from whatever record is held, or at 0
    // with none.
    cinematicJumpsLeft = zoneTemplate ? zoneTemplate->m_cameraSwitches : 0;
}

void CJumpZoneComponent::Init()
{
    // The shape is owned here, so a second `Init` must not replace the pointer and leak the first
    // box.
    if (triggerShape != nullptr || m_owner == nullptr)
        return;
    auto* box = dynamic_cast<IBuiltinShapeSource*>(m_owner->GetComponent(kBoxNodeComponentId));
    if (box == nullptr || box->GetBuiltinBox() == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "jump zone %d: its object has no built-in box; nobody jumps here",
                                  m_owner->GetId());
        return;
    }
    triggerShape = new CTriggerShapeBox(m_owner, box->GetBuiltinBox());
}

void CJumpZoneComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteInt(cinematicJumpsLeft);
}

void CJumpZoneComponent::SaveLoad(CMemoryStream* stream)
{
    const int left = stream->ReadInt();
    if (!stream->HasError())
        cinematicJumpsLeft = left;
}

bool CJumpZoneComponent::CheckIntersection(const Capsule& capsule) const
{
    return triggerShape != nullptr && triggerShape->IntersectWith(capsule);
}

bool CJumpZoneComponent::CheckTarget(CGameObject* mover, vitrel::core::vector3d<float> velocity,
                                     vitrel::core::vector3d<float>& outDirection, bool& /*sprint*/)
{
    if (!m_enabled || triggerShape == nullptr || mover == nullptr || m_owner == nullptr)
        return false;
    vitrel::core::vector3d<float> across = m_owner->GetFront();
    // A positive product means the mover stands on the front side, so the direction is flipped to
    // lead through the zone. With front (0, 1, 0) and the mover 3 units ahead of the owner, the
    // jump goes along (0, -1, 0).
    if ((mover->GetPosition() - m_owner->GetPosition()).dotProduct(across) > 0.0f)
        across = -across;
    if (mover->GetFront().dotProduct(across) < kMinFacing)
        return false;
    // The negated comparison also refuses a NaN speed; exactly `kMinSpeed` is refused as well.
    if (!(velocity.dotProduct(across) > kMinSpeed))
        return false;
    const vitrel::core::vector3d<float> feet = mover->GetPosition();
    const Capsule body(feet, feet + vitrel::core::vector3d<float>(0.0f, 0.0f, mover->GetHeight()),
                       mover->GetRadius());
    if (!CheckIntersection(body))
        return false;
    outDirection = across;
    return true;
}

bool CJumpZoneComponent::CheckCinematicCamera()
{
    if (cinematicJumpsLeft <= 0)
        return false;
    --cinematicJumpsLeft;
    return true;
}
