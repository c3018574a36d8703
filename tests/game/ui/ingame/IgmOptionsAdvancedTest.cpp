/*
 * Checks the advanced options screen in single player and in a match: which rows are shown, what a
 * tap stores in the settings record and what the captions then say. A test sets the state it needs
 * before opening the screen, taps through the fixture's touch path, and leaves with key 442 so
 * that the next round opens the screen afresh. The match state lives in m_mp, which holds a
 * manager only while a match is simulated.
 */
#include "tests/game/ui/ingame/IgmOptionsFixture.h"

#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/widgets/FlashMultiTextButton.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

#include <memory>

namespace igm_test
{
namespace
{

// The builder's switch rows: backgrounds 160 × 40 at x 600, y 100 (rotation), 160 (auto-level),
// 220 (aim assist), 280 (kill camera); the difficulty button 200 × 40 at (600, 360).
constexpr int kSwitchX = 680;
// The button's centre: 600 + 100 across and 360 + 20 down.
constexpr int kDifficultyX = 700;
constexpr int kDifficultyY = 380;

constexpr int kAimAssist = 46;
constexpr int kKillCamera = 47;
constexpr int kDifficulty = 49;

class IgmOptionsAdvancedTest : public IgmOptionsFixture
{
protected:
    void TearDown() override
    {
        // The match manager is destroyed first, while the rest of the fixture still stands.
        m_mp.reset();
        IgmOptionsFixture::TearDown();
    }

    /// Makes the game a multiplayer match (a transport exists) or single player.
    void SetMultiplayer(bool on)
    {
        if (!on)
        {
            m_mp.reset();
            return;
        }
        // The new manager is built before the assignment destroys an old one. The tests here ask
        // for a match only when m_mp is empty, so two managers do not overlap.
        m_mp = std::make_unique<MpManager>();
        m_mp->SetComms(new Comms());
        ASSERT_TRUE(m_mp->IsMultiplayerGame());
    }

    FlashEventableObject* Widget(int id) { return m_flash->GetEvManager()->GetObject(id); }

    std::unique_ptr<MpManager> m_mp;
};

TEST_F(IgmOptionsAdvancedTest, AimAssistAndDifficultyBelongToSinglePlayerTheKillCameraToMatches)
{
    for (bool match : {false, true})
    {
        SCOPED_TRACE(match ? "match" : "single player");
        SetMultiplayer(match);
        Open("IgmAdvancedMenu");
        EXPECT_EQ(TextOf("txt_title_advanced"), "S132");
        // Being hidden must equal `match` for aim assist and difficulty, and `!match` for the kill
        // camera, so each round checks both the shown and the hidden rows.
        EXPECT_EQ(Widget(kAimAssist)->GetState() == FlashEventableObject::STATE_HIDDEN, match);
        EXPECT_EQ(Widget(kKillCamera)->GetState() == FlashEventableObject::STATE_HIDDEN, !match);
        EXPECT_EQ(Widget(kDifficulty)->GetState() == FlashEventableObject::STATE_HIDDEN, match);
        EXPECT_EQ(ClipVisible("aimassist_igm_switch_bg"), !match);
        EXPECT_EQ(ClipVisible("killcam_igm_switch_bg"), match);
        EXPECT_EQ(ClipVisible("txt_selectdifficulty_title_igm"), !match);
        EXPECT_EQ(ClipVisible("txt_difficulty_select"), !match);
        if (!match)
        {
            EXPECT_EQ(TextOf("txt_selectdifficulty_title_igm"), "S125");
        }
        Key(442);
        EXPECT_EQ(Top(), "Hud");
        Frames(6);
    }
}

TEST_F(IgmOptionsAdvancedTest, ATappedSwitchStoresTheOppositeOfWhatItShowedAndItsCaptionFollows)
{
    struct Case
    {
        const char* name;
        bool match;
        int y;
        bool CGameSettings::*setting;
        const char* caption;
        /// The caption for off, then on; empty where a state word follows the text.
        const char* offText;
        const char* onText;
    };
    // A tap's y is the row's top plus half its 40 px height, so the row at 100 is tapped at 120.
    // The kill camera case needs a match, as its row is hidden in single player.
    const Case cases[] = {
        {"rotation", false, 120, &CGameSettings::m_bAutoRotate, "txt_orientation", "S1265", "S1264"},
        {"auto-level", false, 180, &CGameSettings::m_bAutoLevel, "txt_autolevel", "", ""},
        {"aim assist", false, 240, &CGameSettings::m_bAimAssist, "txt_aimassist_igm", "S1177", "S1176"},
        {"kill camera", true, 300, &CGameSettings::m_bKillCam, "txt_killcam_igm", "S1333", "S1332"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetMultiplayer(c.match);
        // Starting from true, the first tap must store false and the second true, so both captions
        // are seen.
        m_settings.*c.setting = true;
        Open("IgmAdvancedMenu");
        for (bool expected : {false, true})
        {
            Sounds().clear();
            Click(kSwitchX, c.y);
            EXPECT_EQ(m_settings.*c.setting, expected);
            if (*c.offText)
            {
                EXPECT_EQ(TextOf(c.caption), expected ? c.onText : c.offText);
            }
            EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
        }
        Key(442);
        Frames(6);
    }
}

TEST_F(IgmOptionsAdvancedTest, TheDifficultyCyclesAndSkipsHardcoreUntilItIsUnlocked)
{
    struct Case
    {
        bool unlocked;
        int start;
        std::vector<int> after;
    };
    // While locked, 2 wraps to 0; once unlocked, 3 comes between them. The last case locks again
    // after the unlocked one, so the short cycle has to return.
    const Case cases[] = {
        {false, 2, {0, 1, 2, 0}},
        {true, 0, {1, 2, 3, 0}},
        {false, 0, {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unlocked ? "unlocked" : "locked");
        m_settings.m_bHardcoreUnlocked = c.unlocked;
        m_settings.m_iDifficulty = c.start;
        Open("IgmAdvancedMenu");
        auto* button = static_cast<FlashMultiTextButton*>(Widget(kDifficulty));
        // The button must open on the stored difficulty, before any tap has moved it.
        EXPECT_EQ(button->GetContentIndex(), c.start);
        for (int expected : c.after)
        {
            Click(kDifficultyX, kDifficultyY);
            EXPECT_EQ(m_settings.m_iDifficulty, expected);
            EXPECT_EQ(button->GetContentIndex(), expected);
        }
        Key(442);
        Frames(6);
    }
}

} // namespace
} // namespace igm_test
