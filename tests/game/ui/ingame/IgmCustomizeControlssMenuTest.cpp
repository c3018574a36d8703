#include "tests/game/ui/ingame/IgmOptionsFixture.h"

#include "game/fx/CGameCamera.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/ingame/IgmCustomizeControlssMenu.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

namespace igm_test
{
namespace
{

using Pos = vitrel::core::position2d<int>;

// The HUD movie's buttons (top-left origin): fire 80 × 80 at (900, 500), slow motion 60 × 60 at
// (820, 380), stance at (620, 520), sprint at (700, 450), melee at (950, 200). The editor centres
// their touch rectangles on those points: the fire button takes touches in (860..940, 460..540).
// The editor's back button is 120 × 40 at (160, 20), reset 120 × 40 at (300, 20).
constexpr int kFireX = 910;
constexpr int kFireY = 510;
constexpr int kBackX = 220;
constexpr int kResetX = 360;
constexpr int kTopRowY = 40;

/// "interface.dat" as the editor writes it: version 1, count 7, then the seven pairs, all int32
/// little-endian.
std::vector<unsigned char> InterfaceFile(const std::vector<Pos>& slots)
{
    std::vector<int> words = {1, 7};
    for (const Pos& p : slots)
    {
        words.push_back(p.X);
        words.push_back(p.Y);
    }
    std::vector<unsigned char> bytes;
    for (int w : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(w) >> shift));
    return bytes;
}

class IgmCustomizeControlssMenuTest : public IgmOptionsFixture
{
protected:
    Menus::IgmCustomizeControlssMenu* Editor()
    {
        return Get<Menus::IgmCustomizeControlssMenu>("IgmCustomizeControlsMenu");
    }
    void OpenEditor() { Open("IgmCustomizeControlsMenu"); }
    Pos HudFire() { return Hud()->GetButton(1)->GetPos(); }
    /// A finger on the fire button dragged to (x, y) and lifted there.
    void DragFire(int fromX, int fromY, int x, int y)
    {
        Down(fromX, fromY);
        MoveTo(x, y);
        Up(x, y);
        Frames(6);
    }
};

TEST_F(IgmCustomizeControlssMenuTest, AButtonMayGoWhereHalfItsBoundsStillFitOnTheScreen)
{
    OpenEditor();
    struct Case
    {
        int x;
        int y;
        bool valid;
    };
    // Bounds 80 × 60 on the 1024 × 600 screen: half sizes 40 and 30.
    const Case cases[] = {{40, 30, true},   {39, 30, false},   {40, 29, false},
                          {984, 570, true}, {985, 570, false}, {984, 571, false}};
    vitrel::core::rect<int> bounds(0, 0, 80, 60);
    for (const Case& c : cases)
        EXPECT_EQ(Editor()->CheckIfForValidPos(c.x, c.y, &bounds), c.valid) << c.x << ", " << c.y;
}

TEST_F(IgmCustomizeControlssMenuTest, DraggingAButtonMovesTheHudButtonAndStopsAtTheScreenEdge)
{
    OpenEditor();
    DragFire(kFireX, kFireY, 500, 300);
    EXPECT_EQ(HudFire(), Pos(500, 300));
    // The HUD's own fire button took its touch rectangle from the moved clip.
    EXPECT_EQ(*Hud()->GetButton(1)->GetBounds(), vitrel::core::rect<int>(500, 300, 580, 380));
    ASSERT_EQ(Editor()->GetEditedPositions().size(), 7u);
    EXPECT_EQ(Editor()->GetEditedPositions()[0], Pos(500, 300));

    // Its half size is 40: (10, 10) would put it partly off the screen, (40, 40) does not.
    Down(510, 310);
    MoveTo(10, 10);
    EXPECT_EQ(m_flash->GetEvManager()->GetObject(1)->GetPos(), Pos(500, 300));
    MoveTo(40, 40);
    Up(40, 40);
    EXPECT_EQ(HudFire(), Pos(40, 40));
    EXPECT_TRUE(Shell().interfaceFiles.empty()) << "nothing is written before the editor is left";
}

TEST_F(IgmCustomizeControlssMenuTest, BackWritesSevenEntriesWithTheDefaultsForUntouchedSlots)
{
    OpenEditor();
    DragFire(kFireX, kFireY, 500, 300);
    Sounds().clear();
    Click(kBackX, kTopRowY);
    EXPECT_EQ(Top(), "Hud");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_dealer_int_wrong_answer"});
    // Slot 0 as dragged; slots 1 to 4 are the movie's positions of the buttons ("btn_slomo" marks
    // slow motion's home); the zoom slots, never edited, keep their defaults (0, 0).
    const std::vector<Pos> expected = {{500, 300}, {820, 380}, {620, 520}, {700, 450},
                                       {950, 200}, {0, 0},     {0, 0}};
    const std::vector<unsigned char> file = {
        0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // version 1, 7 entries
        0xF4, 0x01, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, // fire (500, 300)
        0x34, 0x03, 0x00, 0x00, 0x7C, 0x01, 0x00, 0x00, // slow motion (820, 380)
        0x6C, 0x02, 0x00, 0x00, 0x08, 0x02, 0x00, 0x00, // stance (620, 520)
        0xBC, 0x02, 0x00, 0x00, 0xC2, 0x01, 0x00, 0x00, // sprint (700, 450)
        0xB6, 0x03, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, // melee (950, 200)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // zoom in (0, 0)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // zoom out (0, 0)
    };
    ASSERT_EQ(Shell().interfaceFiles.size(), 1u);
    EXPECT_EQ(Shell().interfaceFiles[0], file);
    EXPECT_EQ(m_level->GetInterfacePositions(), expected);
}

TEST_F(IgmCustomizeControlssMenuTest, BackSlidOffOnlyUnpressesButTheDeviceKeyAlwaysSaves)
{
    OpenEditor();
    DragFire(kFireX, kFireY, 500, 300);
    Down(kBackX, kTopRowY);
    MoveTo(600, 300);
    Up(600, 300);
    Frames(6);
    EXPECT_EQ(Top(), "IgmCustomizeControlsMenu");
    EXPECT_EQ(m_flash->GetEvManager()->GetObject(52)->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_TRUE(Shell().interfaceFiles.empty());
    Key(442);
    EXPECT_EQ(Top(), "Hud");
    EXPECT_EQ(Shell().interfaceFiles.size(), 1u);
}

TEST_F(IgmCustomizeControlssMenuTest, ResetPutsTheDefaultsBackOrTheMirroredLayoutWhenLeftHanded)
{
    for (bool leftHanded : {false, true})
    {
        SCOPED_TRACE(leftHanded ? "left-handed" : "right-handed");
        m_settings.m_bLeftHanded = leftHanded;
        Shell().interfaceFiles.clear();
        OpenEditor();
        const Pos from = HudFire();
        DragFire(from.X + 10, from.Y + 10, 500, 300);
        ASSERT_EQ(HudFire(), Pos(500, 300));
        Sounds().clear();
        Click(kResetX, kTopRowY);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
        EXPECT_EQ(Top(), "IgmCustomizeControlsMenu");
        if (leftHanded)
        {
            // Mirrored around the middle of the 1024 px screen, and saved at once; the edited list
            // keeps what was dragged.
            EXPECT_EQ(HudFire(), Pos(124, 500));
            EXPECT_EQ(Shell().interfaceFiles.size(), 1u);
            EXPECT_EQ(Editor()->GetEditedPositions()[0], Pos(500, 300));
        }
        else
        {
            EXPECT_EQ(HudFire(), Pos(900, 500));
            EXPECT_EQ(Editor()->GetEditedPositions(), m_flash->GetBtnInitialPos());
            EXPECT_TRUE(Shell().interfaceFiles.empty());
        }
        Key(442);
        Frames(6);
        Hud()->GetButton(1)->SetPos(900, 500);
    }
}

TEST_F(IgmCustomizeControlssMenuTest, TheEditorHoldsTheLayoutFlagAndKeepsTheCarouselHidden)
{
    EXPECT_FALSE(m_settings.m_bCustomizingControls);
    OpenEditor();
    EXPECT_TRUE(m_settings.m_bCustomizingControls);
    for (const char* clip :
         {"btn_igmback", "btn_skip", "btn_igm", "btn_weapon_bg", "btn_zoomin", "btn_zoomout"})
        EXPECT_FALSE(ClipVisible(clip)) << clip;
    EXPECT_TRUE(ClipVisible("btn_primary"));
    EXPECT_EQ(Hud()->GetButton(3)->GetState(), FlashEventableObject::STATE_HIDDEN);
    // The HUD asking the carousel to show does not bring it back while the editor is open.
    Hud()->GetButton(3)->SetState(FlashEventableObject::STATE_NORMAL);
    Frame();
    EXPECT_FALSE(ClipVisible("btn_weapon_bg"));
    // The editor's buttons join the customisable list after the HUD's seven, and leave it again.
    EXPECT_EQ(m_flash->GetSetList().size(), 12u);
    Key(442);
    EXPECT_FALSE(m_settings.m_bCustomizingControls);
    EXPECT_EQ(m_flash->GetSetList().size(), 7u);
}

TEST_F(IgmCustomizeControlssMenuTest, ASuspensionMidDragSavesWhereTheButtonsStand)
{
    OpenEditor();
    Down(kFireX, kFireY);
    MoveTo(500, 300);
    // What the application does before it suspends while the editor is the current menu.
    ASSERT_EQ(m_flash->GetCustomizeControls(), Editor());
    m_flash->GetCustomizeControls()->CrititcalSave();
    const std::vector<Pos> expected = {{500, 300}, {820, 380}, {620, 520}, {700, 450},
                                       {950, 200}, {0, 0},     {0, 0}};
    ASSERT_EQ(Shell().interfaceFiles.size(), 1u);
    EXPECT_EQ(Shell().interfaceFiles[0], InterfaceFile(expected));
    EXPECT_EQ(HudFire(), Pos(500, 300));
    EXPECT_EQ(*Hud()->GetButton(1)->GetBounds(), vitrel::core::rect<int>(500, 300, 580, 380));
}

TEST_F(IgmCustomizeControlssMenuTest, TheKillCameraRedrawsTheEditorsButtonsAndLeavingItHidesTheHudExtras)
{
    OpenEditor();
    CGameCamera camera;
    // Entering the death view hides the HUD's controls; the editor redraws its own, which share the
    // HUD's clips.
    camera.SetState(2);
    Frame();
    EXPECT_TRUE(ClipVisible("btn_primary"));
    EXPECT_TRUE(ClipVisible("btn_controlsback"));
    camera.SetState(0);
    Frame();
    for (const char* clip : {"btn_igmback", "btn_skip", "btn_igm", "btn_weapon_bg", "btn_zoomin"})
        EXPECT_FALSE(ClipVisible(clip)) << clip;
}

} // namespace
} // namespace igm_test
