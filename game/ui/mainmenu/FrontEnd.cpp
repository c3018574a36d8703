/*
 * Collects small helpers that menus share, for sounds, the saved state, data files, web pages and
 * clip texts. They keep no state and fetch the service they need at each call, so a missing sound
 * service just means silence, while a missing shop is logged as an error.
 */
#include "game/ui/mainmenu/FrontEnd.h"

#include "engine/os/Printer.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IShopServices.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/WebAddress.h"
#include "game/ui/widgets/WidgetText.h"

#include <cassert>

namespace Menus
{

void PlayMenuSound(const char* label)
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play(label, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

void StopMenuSound(const char* label)
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Stop(label, 0);
}

IShopServices& SavedState()
{
    IShopServices* installed = IShopServices::Get();
    if (installed == nullptr)
    {
        vitrel::os::Printer::log("menu asked for the saved state before the program installed the shop",
                                 vitrel::ELL_ERROR);
        assert(!"shop services not installed");
    }
    return *installed;
}

bool ExistsSave()
{
    // Level 0 already counts as a save; only a negative level means there is none.
    return SavedState().GetCurrentLevel() >= 0;
}

bool DataHasFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    vitrel::IDevice* device = UI_GetDevice();
    // Without a device or file system nothing can be checked, and the file is reported as present.
    if (!device || !device->getFileSystem())
        return true;
    return device->getFileSystem()->existFile(fileName);
}

void OpenWebPageOrSay(const char* address)
{
    // A null or empty address skips the platform call and ends in the same dialog as a page that
    // failed to open.
    if (address && *address && platform::OpenWebAddress(address))
        return;
    vitrel::os::Printer::log("front end: no web page to open; the player is told", vitrel::ELL_WARNING);
    MainMenuConfirm::Open(MainMenuConfirm::KIND_NO_WEB_PAGE);
}

void SetMenuText(const char* clip, int stringId, bool upper)
{
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, stringId, upper);
    FlashManager::GetInstance()->SetText(clip, text, false);
}

} // namespace Menus
