#include "tests/app/DemoPlay.h"

#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/level/CLevel.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "tools/demorun/DemoRun.h"

#include <algorithm>
#include <cmath>

namespace demorun
{

namespace
{

// The demo level's plan: the yard's two soldiers and the exit at the yard's far end.
const int kSoldierIds[2] = {6001, 6002};
const float kExitX = 1750.0f;
// The slow-motion button, which turns into the interact button near the door.
const int kInteract[2] = {850, 410};

CGameObject::vector3df PlayerAt()
{
    return CLevel::GetLevel()->GetPlayer()->GetPosition();
}

PlayerComponent* Control()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    return player != nullptr ? dynamic_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType))
                             : nullptr;
}

} // namespace

float YawTowards(const CGameObject::vector3df& from, const CGameObject::vector3df& to)
{
    return std::atan2(-(to.X - from.X), to.Y - from.Y) * 180.0f / 3.14159265f;
}

float WrapDegrees(float degrees)
{
    while (degrees > 180.0f)
        degrees -= 360.0f;
    while (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

float ViewYaw()
{
    PlayerComponent* control = Control();
    return control != nullptr ? control->GetAimYaw() : 0.0f;
}

float AimAt(DemoRun& run, const std::function<CGameObject::vector3df()>& target, float tolerance, int limit)
{
    CGameObject* player = CLevel::GetLevel()->GetPlayer();
    if (Control() == nullptr)
        return 180.0f;
    auto off = [&] { return WrapDegrees(YawTowards(player->GetPosition(), target()) - ViewYaw()); };
    const int kStartX = 760, kY = 260;
    int x = kStartX;
    DemoRun::Press(x, kY);
    run.Frame();
    // The view follows the finger smoothly, over a few frames: it counts as on target once it
    // has stayed there for three frames.
    int steady = 0;
    for (int i = 0; i < limit && steady < 3; ++i)
    {
        const float now = off();
        steady = std::fabs(now) <= tolerance ? steady + 1 : 0;
        // At least a pixel while off target, at most twelve.
        int step = std::max(-12, std::min(12, static_cast<int>(std::lround(-now * 0.3f))));
        if (step == 0 && std::fabs(now) > tolerance)
            step = now > 0.0f ? -1 : 1;
        if (x + step < 560 || x + step > 1000)
        {
            DemoRun::Release(x, kY);
            run.Frame();
            x = kStartX;
            DemoRun::Press(x, kY);
        }
        else
        {
            x += step;
            DemoRun::Move(x, kY);
        }
        run.Frame();
    }
    DemoRun::Release(x, kY);
    run.Frame();
    return off();
}

bool ShootDead(DemoRun& run, int id, int rounds, int* fired, int* hits)
{
    CGameObject* soldier = CLevel::GetLevel()->FindObject(id);
    if (soldier == nullptr)
        return false;
    auto* health = dynamic_cast<CHealthComponent*>(soldier->GetComponent(CHealthComponent::kType));
    if (health == nullptr)
        return false;
    const auto at = [soldier] { return soldier->GetPosition(); };
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    float seen = health->GetHealth();
    for (int shot = 0; shot < rounds && health->GetHealth() > 0.0f; ++shot)
    {
        // While the cross is on him, or red with the aim held on him, a player fires at once. The
        // aim assist holds the view on a locked soldier a little off the straight line to his
        // feet that `AimAt` turns to, so aiming again would only lose time under his fire.
        if (weapons == nullptr ||
            (weapons->crosshairTarget.object != soldier && weapons->lockedTarget.object != soldier))
            AimAt(run, at, 1.0f, 120);
        // A round flies for a few frames: it may land while the next one is being aimed, so his
        // health is looked at after the aim and after the tap.
        if (hits != nullptr && health->GetHealth() < seen)
            ++*hits;
        seen = health->GetHealth();
        const int loaded = weapons != nullptr ? weapons->GetLoadedAmmo() : 0;
        run.Tap(kFire[0], kFire[1], 6);
        // The rounds fired are those the magazine lost (a reload in between only adds).
        if (fired != nullptr && weapons != nullptr && weapons->GetLoadedAmmo() < loaded)
            *fired += loaded - weapons->GetLoadedAmmo();
        if (hits != nullptr && health->GetHealth() < seen)
            ++*hits;
        seen = health->GetHealth();
    }
    return health->GetHealth() <= 0.0f;
}

bool EnterYard(DemoRun& run, std::string& error)
{
    if (!run.HoldStickUntil(0, -40, 120, [] { return PlayerAt().X >= 900.0f; }))
        return error = "the door is not reached", false;
    run.Tap(kInteract[0], kInteract[1], 30);
    if (!run.HoldStickUntil(0, -40, 80, [] { return PlayerAt().X >= 1100.0f; }))
        return error = "the yard is not entered", false;
    return true;
}

bool WinLevel(DemoRun& run, std::string& error, Play& play)
{
    if (!EnterYard(run, error))
        return false;
    for (int id : kSoldierIds)
        if (ShootDead(run, id, 40, &play.fired, &play.hits))
            ++play.kills;
        else
        {
            CGameObject* player = CLevel::GetLevel()->GetPlayer();
            CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
            return error = "soldier " + std::to_string(id) + " still stands; the player's health is " +
                           std::to_string(player->GetHealth()) + ", rounds loaded " +
                           std::to_string(weapons != nullptr ? weapons->GetLoadedAmmo() : -1) + ", on top " +
                           run.TopScreen(),
                   false;
        }
    const auto exitAt = [] { return CGameObject::vector3df(1850.0f, 500.0f, 0.0f); };
    AimAt(run, exitAt, 2.0f, 120);
    if (!run.HoldStickUntil(0, -40, 200, [&] { return run.TopScreen() == "IgmSummaryScreen"; }))
        return error = "no summary at x " + std::to_string(PlayerAt().X), false;
    if (PlayerAt().X < kExitX)
        return error = "the summary came before the exit", false;
    return true;
}

bool ClipShown(const char* name)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindElement(name);
    return ch != nullptr && ch->get_visible();
}

std::string FieldText(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    return ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT)
               ? static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str()
               : "<missing>";
}

std::string ObjectiveShown(DemoRun& run)
{
    run.Tap(kPause[0], kPause[1]);
    if (!run.RunUntilScreen("InGameMenuState", 30))
        return "<no pause menu over " + run.TopScreen() + ">";
    run.Frames(5);
    std::string text = "<none>";
    FlashCharacter field("txt_objective", false);
    if (field.validate())
    {
        auto* edit = dynamic_cast<flashrt::edit_text_character*>(field.GetCharacter());
        if (edit)
            text = FlashManager::GetInstance()->IsVisible("txt_objective") ? edit->get_text().c_str()
                                                                           : "<hidden>";
    }
    run.Tap(kResume[0], kResume[1]);
    if (!run.RunUntilTop(Application::KIND_GAMEPLAY, 30))
        return "<the game did not resume>";
    return text;
}

} // namespace demorun
