#include "game/ui/mainmenu/FrontEnd.h"

#include "engine/os/Printer.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IShopServices.h"
#include "game/ui/menus/FlashManager.h"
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
    return SavedState().GetCurrentLevel() >= 0;
}

void SetMenuText(const char* clip, int stringId, bool upper)
{
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, stringId, upper);
    FlashManager::GetInstance()->SetText(clip, text, false);
}

} // namespace Menus
