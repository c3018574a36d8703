/*
 * Turns a component type number into a loaded template record. One switch pairs the numbers with
 * record classes, and a shared helper creates the record, has it read itself from the stream and
 * hands it on as the common base pointer. The stream must already stand at the record, since
 * nothing here seeks or checks that the data matches the number. Null has two meanings: no class
 * was chosen and the stream was not touched, or the chosen class failed to load. No state is kept
 * between calls.
 */
#include "game/objects/GenerateComponentTemplate.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/objects/CComponentAIController.h"
#include "game/objects/CComponentActorsCollision.h"
#include "game/objects/CComponentAffectable.h"
#include "game/objects/CComponentAwareness.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentBuiltinCollisionBox.h"
#include "game/objects/CComponentBuiltinCollisionPlane.h"
#include "game/objects/CComponentBuiltinColors.h"
#include "game/objects/CComponentBuiltinCover.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CComponentBuiltinNavMesh.h"
#include "game/objects/CComponentBuiltinNavMeshAuto.h"
#include "game/objects/CComponentBuiltinPlane.h"
#include "game/objects/CComponentBuiltinSkyBox.h"
#include "game/objects/CComponentBuiltinTerrain.h"
#include "game/objects/CComponentBuiltinWaypointBox.h"
#include "game/objects/CComponentBullet.h"
#include "game/objects/CComponentCinematic.h"
#include "game/objects/CComponentCivilianAI.h"
#include "game/objects/CComponentCollision.h"
#include "game/objects/CComponentDebugDraw.h"
#include "game/objects/CComponentDecal.h"
#include "game/objects/CComponentDestroyable.h"
#include "game/objects/CComponentDogFight.h"
#include "game/objects/CComponentDoor.h"
#include "game/objects/CComponentDoorAI.h"
#include "game/objects/CComponentEnemyGroup.h"
#include "game/objects/CComponentEnemySounds.h"
#include "game/objects/CComponentFireTrailAI.h"
#include "game/objects/CComponentFollowWaypoint.h"
#include "game/objects/CComponentFootStepSoundsComponent.h"
#include "game/objects/CComponentGrenade.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CComponentHighway.h"
#include "game/objects/CComponentInteractive.h"
#include "game/objects/CComponentItemsDroppable.h"
#include "game/objects/CComponentJump.h"
#include "game/objects/CComponentJumpZone.h"
#include "game/objects/CComponentLensFlare.h"
#include "game/objects/CComponentLevelPool.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CComponentLight.h"
#include "game/objects/CComponentMeleeCombat.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CComponentMetaZone.h"
#include "game/objects/CComponentMotion.h"
#include "game/objects/CComponentNPCAnimated.h"
#include "game/objects/CComponentPickableItem.h"
#include "game/objects/CComponentPlayerAnimation.h"
#include "game/objects/CComponentPlayerBaseComponent.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CComponentPlayerControl.h"
#include "game/objects/CComponentPlayerObjective.h"
#include "game/objects/CComponentPortalList.h"
#include "game/objects/CComponentProjectile.h"
#include "game/objects/CComponentRemotePlayerComponent.h"
#include "game/objects/CComponentRollingBarrel.h"
#include "game/objects/CComponentRunScript.h"
#include "game/objects/CComponentScriptThread.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CComponentSoundPortal.h"
#include "game/objects/CComponentSpawnManager.h"
#include "game/objects/CComponentSpotTrigger.h"
#include "game/objects/CComponentTargetable.h"
#include "game/objects/CComponentThrowMotion.h"
#include "game/objects/CComponentThrowable.h"
#include "game/objects/CComponentTrigger.h"
#include "game/objects/CComponentTutorial.h"
#include "game/objects/CComponentWaypoint.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CComponentZonesLink.h"
#include "game/objects/CComponentZonesOcclusion.h"

namespace
{

// Creates a `Record` and lets it fill itself from `stream`. `Record` needs a constructor without
// arguments, a `Load` that takes the stream and whose result tests false on failure, and a pointer
// that converts to `IComponentBase*`. Its header must be included above, because a forward
// declaration is enough neither for `new` nor for that conversion. A record whose `Load` reports
// failure does not reach the caller.
template <class Record>
IComponentBase* Make(CMemoryStream* stream)
{
    // Held as the concrete type until the return, so `Load` and `delete` work on the real class
    // whatever `IComponentBase` declares virtual.
    Record* record = new Record();
    if (!record->Load(stream))
    {
        // Ownership has not passed to the caller yet, so the record would leak if it were not
        // freed here. The stream is not rewound: it stays where the failed read left it.
        delete record;
        return nullptr;
    }
    return record;
}

} // namespace

IComponentBase* GenerateComponentTemplate(int type, CMemoryStream* stream)
{
    // The numbers are the component ids that other headers mention too, such as 16 for actors
    // collision and 21 for awareness; renumbering a case would send records of that id to the
    // wrong class. Type 21, for example, runs `Make<CComponentAwareness>` and returns its result
    // directly, loaded record or null. A new type needs its include and its case here.
    switch (type)
    {
    case 0:
        return Make<CComponentBase>(stream);
    case 1:
        return Make<CComponentMesh>(stream);
    // Type 2 has no case before this one: it takes the default and, being exempt from the check
    // after the switch, gives null without a log line.
    case 3:
        return Make<CComponentZonesOcclusion>(stream);
    case 4:
        return Make<CComponentMetaZone>(stream);
    case 5:
        return Make<CComponentTrigger>(stream);
    case 6:
        return Make<CComponentSpotTrigger>(stream);
    case 7:
        return Make<CComponentWaypoint>(stream);
    case 8:
        return Make<CComponentPlayerObjective>(stream);
    case 9:
        return Make<CComponentMeleeCombat>(stream);
    case 10:
        return Make<CComponentHighway>(stream);
    case 11:
        return Make<CComponentDogFight>(stream);
    // Type 12 has no case, so it ends in the logged error after the switch.
    case 13:
        return Make<CComponentNPCAnimated>(stream);
    case 14:
        return Make<CComponentCollision>(stream);
    case 15:
        return Make<CComponentLight>(stream);
    case 16:
        return Make<CComponentActorsCollision>(stream);
    case 17:
        return Make<CComponentHealth>(stream);
    case 18:
        return Make<CComponentTargetable>(stream);
    case 19:
        return Make<CComponentMotion>(stream);
    case 20:
        return Make<CComponentRunScript>(stream);
    case 21:
        return Make<CComponentAwareness>(stream);
    case 22:
        return Make<CComponentAIController>(stream);
    case 23:
        return Make<CComponentThrowable>(stream);
    case 24:
        return Make<CComponentJump>(stream);
    case 25:
        return Make<CComponentGrenade>(stream);
    case 26:
        return Make<CComponentBullet>(stream);
    case 27:
        return Make<CComponentEnemyGroup>(stream);
    case 28:
        return Make<CComponentProjectile>(stream);
    case 29:
        return Make<CComponentPlayerBaseComponent>(stream);
    case 30:
        return Make<CComponentWeapon>(stream);
    case 31:
        return Make<CComponentDecal>(stream);
    case 32:
        return Make<CComponentPlayerAnimation>(stream);
    case 33:
        return Make<CComponentPlayerComponent>(stream);
    case 34:
        return Make<CComponentRemotePlayerComponent>(stream);
    case 35:
        return Make<CComponentPlayerControl>(stream);
    case 36:
        return Make<CComponentDebugDraw>(stream);
    case 37:
        return Make<CComponentThrowMotion>(stream);
    case 38:
        return Make<CComponentFireTrailAI>(stream);
    case 39:
        return Make<CComponentTutorial>(stream);
    case 40:
        return Make<CComponentLensFlare>(stream);
    case 41:
        return Make<CComponentCinematic>(stream);
    case 42:
        return Make<CComponentInteractive>(stream);
    case 43:
        return Make<CComponentDoor>(stream);
    case 44:
        return Make<CComponentCivilianAI>(stream);
    case 45:
        return Make<CComponentSoldierAI>(stream);
    case 46:
        return Make<CComponentEnemySounds>(stream);
    case 47:
        return Make<CComponentDestroyable>(stream);
    case 48:
        return Make<CComponentScriptThread>(stream);
    case 49:
        return Make<CComponentSoundPortal>(stream);
    case 50:
        return Make<CComponentLevelProperties>(stream);
    case 51:
        return Make<CComponentFollowWaypoint>(stream);
    case 52:
        return Make<CComponentFootStepSoundsComponent>(stream);
    case 53:
        return Make<CComponentAffectable>(stream);
    case 54:
        return Make<CComponentPickableItem>(stream);
    case 55:
        return Make<CComponentItemsDroppable>(stream);
    case 56:
        return Make<CComponentLevelPool>(stream);
    case 57:
        return Make<CComponentDoorAI>(stream);
    case 58:
        return Make<CComponentSpawnManager>(stream);
    // Type 59 has no case either and is logged in the same way as 12.
    case 60:
        return Make<CComponentJumpZone>(stream);
    case 61:
        return Make<CComponentRollingBarrel>(stream);
    case 62:
        return Make<CComponentZonesLink>(stream);
    case 63:
        return Make<CComponentPortalList>(stream);
    case 64:
        return Make<CComponentBuiltinBox>(stream);
    case 65:
        return Make<CComponentBuiltinPlane>(stream);
    case 66:
        return Make<CComponentBuiltinCylinder>(stream);
    case 67:
        return Make<CComponentBuiltinSkyBox>(stream);
    case 68:
        return Make<CComponentBuiltinNavMesh>(stream);
    case 69:
        return Make<CComponentBuiltinNavMeshAuto>(stream);
    case 70:
        return Make<CComponentBuiltinTerrain>(stream);
    case 71:
        return Make<CComponentBuiltinEffect>(stream);
    case 72:
        return Make<CComponentBuiltinCollisionBox>(stream);
    case 73:
        return Make<CComponentBuiltinCollisionPlane>(stream);
    case 74:
        return Make<CComponentBuiltinColors>(stream);
    case 75:
        return Make<CComponentBuiltinWaypointBox>(stream);
    // The highest number with a class. The check after the switch repeats this 76 as its upper
    // end, so a type added beyond it must raise both.
    case 76:
        return Make<CComponentBuiltinCover>(stream);
    // Leaves the switch instead of returning, so that the check below can tell the numbers to log
    // from the silent ones.
    default:
        break;
    }
    // Only numbers without a case arrive here, since each case returns. Inside 0 to 76, with 2
    // exempt, that leaves 12 and 59; numbers outside, such as -1 or 77, pass silently. A failed
    // load returns from its case, so this message does not point to damaged data.
    if (type >= 0 && type <= 76 && type != 2)
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "GenerateComponentTemplate: no record class for type %d yet", type);
    // Nothing was read on this path, so the stream still stands at the start of the record; a
    // caller that wants to go on must skip the record itself.
    return nullptr;
}
