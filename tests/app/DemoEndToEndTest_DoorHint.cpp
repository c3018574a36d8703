// The hint in front of the demo level's door, as a player meets it: the subtitle line that says to
// open the door stands clear of the HUD's controls beside it, and goes once the door is open.
#include "engine/core/rect.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

const int kDoorId = 2001;
const int kInteract[2] = {850, 410};

TEST(DemoEndToEndDoorHint, TheHintStandsClearOfTheControlsAndGoesOnceTheDoorIsOpen)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    FlashManager* flash = FlashManager::GetInstance();
    CGameObject* player = CLevel::GetLevel()->GetPlayer();
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [&] { return player->GetPosition().X >= 900.0f; }));
    run.Frames(5);
    ASSERT_TRUE(ClipShown("txt_dialogue"));
    ASSERT_EQ(FieldText("txt_dialogue"), "Open the door to the yard.");

    // The line, lifted over the bottom band above the sprint button's row, shares that row with the
    // move stick's ring on its left and the sprint button on its right: it meets neither, nor any
    // other control of the HUD's bottom.
    vitrel::core::rect<int> line;
    ASSERT_TRUE(flash->GetBounds(line, "txt_dialogue"));
    for (const char* control :
         {"btn_joystick_bg", "btn_sprint", "btn_stand", "btn_weapon_bg", "btn_primary", "slomo_icon"})
    {
        vitrel::core::rect<int> bounds;
        ASSERT_TRUE(flash->GetBounds(bounds, control)) << control;
        EXPECT_FALSE(line.isRectCollided(bounds))
            << control << " (" << bounds.UpperLeftCorner.X << ", " << bounds.UpperLeftCorner.Y << ")-("
            << bounds.LowerRightCorner.X << ", " << bounds.LowerRightCorner.Y << ") meets the line ("
            << line.UpperLeftCorner.X << ", " << line.UpperLeftCorner.Y << ")-(" << line.LowerRightCorner.X
            << ", " << line.LowerRightCorner.Y << ")";
    }

    // Opened at once, well within the line's four seconds: the line goes with it.
    auto* door = dynamic_cast<CDoorComponent*>(
        CLevel::GetLevel()->FindObject(kDoorId)->GetComponent(CDoorComponent::Id));
    ASSERT_NE(door, nullptr);
    run.Tap(kInteract[0], kInteract[1], 30);
    ASSERT_TRUE(door->IsOpened());
    // A third of a second later, still within them.
    run.Frames(10);
    EXPECT_FALSE(ClipShown("txt_dialogue")) << FieldText("txt_dialogue");
    EXPECT_FALSE(ClipShown("txt_bgspot_down"));

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
