#include "game/fx/CCustomVitrelFactory.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/fx/PostEffects.h"
#include "game/level/ILevelPresentation.h"

namespace
{

/// What the level reaches of the game's presentation: its post effects, made on the game scene
/// manager.
class CLevelPresentation : public ILevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return new PostEffects(g_sceneManager); }
    void DestroyPostEffects(PostEffects* effects) override { delete effects; }
};

CLevelPresentation s_levelPresentation;

} // namespace

CCustomVitrelFactory g_CustomVitrelFactory;

// Nothing calls into this file by name: the factory acts through its constructor. The game
// library's link options ask for this symbol, which keeps the file (and so the factory) in every
// program that links the library.
extern "C" const int game_engine_hooks_anchor = 1;

CCustomVitrelFactory::CCustomVitrelFactory()
{
    ILevelPresentation::Set(&s_levelPresentation);
}

CCustomVitrelFactory::~CCustomVitrelFactory()
{
    if (ILevelPresentation::Get() == &s_levelPresentation)
        ILevelPresentation::Set(nullptr);
}

boost::intrusive_ptr<vitrel::io::IFileSystem> CCustomVitrelFactory::createFileSystem()
{
    return boost::intrusive_ptr<vitrel::io::IFileSystem>(new CCustomFileSystem());
}

vitrel::scene::CSceneManager* CCustomVitrelFactory::createSceneManager(
    vitrel::video::IVideoDriver* driver, const boost::intrusive_ptr<vitrel::io::IFileSystem>& fs,
    vitrel::gui::ICursorControl* cursor, vitrel::gui::IGUIEnvironment* gui)
{
    // The device releases its scene manager only through the engine's release hook: without it the
    // manager could never be freed, so none is made, as the engine's factory makes none then.
    if (!vitrel::getDeviceHooks().dropSceneManager)
        return nullptr;
    auto* manager = new CVeshSceneManager(driver, fs, cursor, nullptr, gui);
    g_sceneManager = manager;
    return manager;
}
