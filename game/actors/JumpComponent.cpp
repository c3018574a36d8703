/*
 * Picks the jump record an object uses, its own or its template's, and deletes it at the end only
 * when it is the object's own.
 */
#include "game/actors/JumpComponent.h"

#include "engine/os/Printer.h"
#include "game/objects/CComponentJump.h"
#include "game/objects/OwnedComponentRecord.h"

CJumpComponent::CJumpComponent(CGameObject* owner) : IComponent(owner) {}

CJumpComponent::~CJumpComponent()
{
    // A record from the template belongs to the template.
    if (ownsTemplate)
        delete jumpTemplate;
}

void CJumpComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), jumpTemplate, ownsTemplate))
        vitrel::os::Printer::log("jump: its record is cut off; the list held before is kept",
                                 vitrel::ELL_ERROR);
}

void CJumpComponent::Init()
{
    jumpState = 0;
}
