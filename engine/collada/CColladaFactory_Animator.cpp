/*
 * Creates the animator for a clip library; a null library gives null, because the constructor
 * takes it by reference.
 */
#include "engine/collada/CColladaFactory.h"

#include "engine/collada/CSceneNodeAnimator.h"

namespace vitrel
{
namespace collada
{

CSceneNodeAnimator* CColladaFactory::createAnimator(const CColladaDatabase& database,
                                                    SLibraryAnimationClips* clips)
{
    return clips ? new CSceneNodeAnimator(database, *clips) : nullptr;
}

} // namespace collada
} // namespace vitrel
