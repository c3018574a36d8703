#include "game/objects/GenerateComponentTemplate.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CComponentZonesOcclusion.h"
#include "game/objects/CComponentDogFight.h"
#include "game/objects/CComponentLight.h"
#include "game/objects/CComponentRunScript.h"
#include "game/objects/CComponentAIController.h"
#include "game/objects/CComponentThrowable.h"
#include "game/objects/CComponentBullet.h"
#include "game/objects/CComponentEnemyGroup.h"
#include "game/objects/CComponentPlayerBaseComponent.h"
#include "game/objects/CComponentDecal.h"
#include "game/objects/CComponentDebugDraw.h"
#include "game/objects/CComponentLensFlare.h"
#include "game/objects/CComponentCivilianAI.h"
#include "game/objects/CComponentScriptThread.h"
#include "game/objects/CComponentFollowWaypoint.h"
#include "game/objects/CComponentAffectable.h"
#include "game/objects/CComponentPortalList.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentBuiltinPlane.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/CComponentBuiltinSkyBox.h"
#include "game/objects/CComponentBuiltinNavMesh.h"
#include "game/objects/CComponentBuiltinNavMeshAuto.h"
#include "game/objects/CComponentBuiltinTerrain.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CComponentBuiltinCollisionBox.h"
#include "game/objects/CComponentBuiltinCollisionPlane.h"
#include "game/objects/CComponentBuiltinColors.h"
#include "game/objects/CComponentBuiltinWaypointBox.h"
#include "game/objects/CComponentBuiltinCover.h"
namespace
{

template <class Record>
IComponentBase* Make(CMemoryStream* stream)
{
    Record* record = new Record();
    if (!record->Load(stream))
    {
        delete record;
        return nullptr;
    }
    return record;
}

} // namespace

IComponentBase* GenerateComponentTemplate(int type, CMemoryStream* stream)
{
    switch (type)
    {
    case 0:
        return Make<CComponentBase>(stream);
    case 1:
        return Make<CComponentMesh>(stream);
    case 3:
        return Make<CComponentZonesOcclusion>(stream);
    case 11:
        return Make<CComponentDogFight>(stream);
    case 15:
        return Make<CComponentLight>(stream);
    case 20:
        return Make<CComponentRunScript>(stream);
    case 22:
        return Make<CComponentAIController>(stream);
    case 23:
        return Make<CComponentThrowable>(stream);
    case 26:
        return Make<CComponentBullet>(stream);
    case 27:
        return Make<CComponentEnemyGroup>(stream);
    case 29:
        return Make<CComponentPlayerBaseComponent>(stream);
    case 31:
        return Make<CComponentDecal>(stream);
    case 36:
        return Make<CComponentDebugDraw>(stream);
    case 40:
        return Make<CComponentLensFlare>(stream);
    case 44:
        return Make<CComponentCivilianAI>(stream);
    case 48:
        return Make<CComponentScriptThread>(stream);
    case 51:
        return Make<CComponentFollowWaypoint>(stream);
    case 53:
        return Make<CComponentAffectable>(stream);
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
    case 76:
        return Make<CComponentBuiltinCover>(stream);
    default:
        break;
    }
    if (type >= 0 && type <= 76 && type != 2)
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "GenerateComponentTemplate: no record class for type %d yet", type);
    return nullptr;
}
