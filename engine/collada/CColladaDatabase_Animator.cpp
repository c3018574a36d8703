/*
 * Turns a loaded resource into an animator, alone or attached to a freshly built scene. The static
 * overloads take a path or an open file, load it through the resource manager and build a
 * short-lived database over the result. All of them end in the const constructAnimator, which
 * collects tracks, clips and events from the root record. A null result covers both a failed load
 * and a resource with nothing to animate.
 */
#include "engine/collada/CColladaDatabase.h"

#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CEventsManager.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SMaterial.h"

namespace vitrel
{
namespace collada
{

namespace
{

CSceneNodeAnimator* animatorFromFile(CResFile* file, CColladaFactory* factory)
{
    CResFileManager* manager = CResFileManager::Inst;
    if (!file || !manager)
        return nullptr;
    // Declared before the database and so destroyed after it, which keeps the scope active for the
    // database's whole lifetime.
    SScopedAutoUnloadOff off(*manager);
    const CColladaDatabase database(file, factory ? factory : &CColladaDatabase::DefaultFactory);
    return database.constructAnimator();
}

} // namespace

CSceneNodeAnimator* CColladaDatabase::constructAnimator() const
{
    SCollada* root = getRoot();
    if (!root || !Factory)
        return nullptr;
    std::uint32_t imageLists = 0;
    for (const SImage& image : root->Images)
        if (image.Kind == SImage::EK_ANIMATED)
            ++imageLists;
    // Any one source is enough: with no animations and no events but one animated image,
    // imageLists is 1 and an animator without tracks is still created.
    if (root->Animations.Count == 0 && imageLists == 0 && !root->Events)
        return nullptr;
    CSceneNodeAnimator* animator = Factory->createAnimator(*this, &root->AnimationClips);
    if (!animator)
        return nullptr;
    // Iterates by reference because the animator is given the record's address; a copy would leave
    // it pointing at a dead loop variable. Animations whose track object is not found are skipped.
    for (SAnimation& animation : root->Animations)
        if (File->getFile().getObject(animation.Track))
            animator->addAnimationTrack(&animation);
    // Cleared first, so the animator has no events manager when there are no events or create
    // fails.
    animator->setEventsManager(nullptr);
    if (root->Events)
    {
        if (CEventsManager* events = CEventsManager::create(root->Events.get(), getFileName()))
        {
            events->m_callback = animator->getEventsCallback();
            events->m_userData = animator->getEventsCallbackUserData();
            events->m_lastDispatchedKey = -1;
            animator->setEventsManager(events);
        }
    }
    return animator;
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, bool withAnimator) const
{
    CRootSceneNode* root = constructScene(driver);
    if (root && withAnimator)
    {
        if (CSceneNodeAnimator* animator = constructAnimator())
        {
            // The root is given the animator before drop releases the reference held here; the
            // other order could destroy it first.
            root->addAnimator(animator);
            animator->drop();
        }
    }
    return root;
}

CSceneNodeAnimator* CColladaDatabase::constructAnimator(const char* path, CColladaFactory* factory)
{
    CResFileManager* manager = CResFileManager::Inst;
    return animatorFromFile(manager ? manager->load(path, false, nullptr) : nullptr, factory);
}

CSceneNodeAnimator* CColladaDatabase::constructAnimator(io::IReadFile* file, bool inPlace,
                                                        CColladaFactory* factory)
{
    CResFileManager* manager = CResFileManager::Inst;
    return animatorFromFile(manager ? manager->load(file, false, nullptr, inPlace) : nullptr, factory);
}

CSceneNodeAnimator* CColladaDatabase::constructAnimator(io::IReadFile* file, CColladaFactory* factory)
{
    return constructAnimator(file, false, factory);
}

} // namespace collada
} // namespace vitrel
