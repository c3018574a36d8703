/*
 * Checks the info screen: the hidden unlock sequence on two code buttons, the handling of button
 * releases, the web page button and the marks shown only in Korean. SetUp replaces the platform's
 * address opener with one that records into OpenedAddresses, then loads the movie and pushes the
 * screen, so each test starts with it open. Code taps count on the press, while the other buttons
 * act on a release that waits for their animations; this is why the tests run several frames
 * before checking.
 */
#include "ExtrasScreenFixture.h"

#include "flashrt/character.h"
#include "game/ui/mainmenu/MainMenuInfo.h"
#include "platform/WebAddress.h"

#include <algorithm>

namespace
{

using extras_test::ExtrasScreenFixture;
using Menus::MainMenuInfo;

// Code buttons of the builder's movie: "btn_cheat1" at (0, 0), "btn_cheat2" at (944, 0), 80 × 80;
// "btn_about" at (400, 150) and "btn_twitter" at (400, 250), 220 × 60.
const int kCode1X = 40;
// Centre of the second code button: 944 + 80 / 2 = 984.
const int kCode2X = 984;
const int kCodeY = 40;

// Our unlock sequence of the two code buttons.
const int kUnlockSequence[] = {1, 1, 2, 1, 2, 2, 1, 2, 1};

// The list lives in a function static so that the opener can reach it without capturing the
// fixture. It outlasts a single test, which is why SetUp clears it.
std::vector<std::string>& OpenedAddresses()
{
    static std::vector<std::string> s_addresses;
    return s_addresses;
}

class MainMenuInfoTest : public ExtrasScreenFixture
{
protected:
    void SetUp() override
    {
        ExtrasScreenFixture::SetUp();
        OpenedAddresses().clear();
        // Returning true reports the address as opened, though it is only recorded.
        platform::SetWebAddressOpener(
            [](const char* address)
            {
                OpenedAddresses().push_back(address);
                return true;
            });
        OpenMovie();
        info = Get<MainMenuInfo>("MainMenuInfo");
        ASSERT_NE(info, nullptr);
        manager->PushMenu("MainMenuInfo");
        Frame();
    }
    void TearDown() override
    {
        // The opener is set outside the fixture object, so it is removed here to keep it from
        // serving later tests.
        platform::SetWebAddressOpener(nullptr);
        ExtrasScreenFixture::TearDown();
    }

    void TapCode(int code)
    {
        Tap(code == 1 ? kCode1X : kCode2X, kCodeY);
        Frames(4);
    }

    bool AllUnlocked() const
    {
        return std::all_of(std::begin(m_progress.m_levelUnlocked), std::end(m_progress.m_levelUnlocked),
                           [](unsigned char flag) { return flag == 1; });
    }

    MainMenuInfo* info = nullptr;
};

TEST_F(MainMenuInfoTest, TheUnlockSequenceCountsOnTheTailOfTheHistoryOnce)
{
    // Wrong taps first do not matter.
    for (int code : {2, 2, 1})
        TapCode(code);
    // Stops one short of the nine codes. After the stray 2, 2, 1 the history ends in eight
    // matching taps, and only the ninth may unlock.
    for (std::size_t i = 0; i + 1 < std::size(kUnlockSequence); ++i)
        TapCode(kUnlockSequence[i]);
    EXPECT_FALSE(m_settings.m_bCheatsEnabled);
    EXPECT_FALSE(AllUnlocked());
    TapCode(kUnlockSequence[std::size(kUnlockSequence) - 1]);
    EXPECT_TRUE(m_settings.m_bCheatsEnabled);
    EXPECT_TRUE(AllUnlocked());
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_start_game"), 1);

    // Once on, the sequence again changes nothing.
    m_progress.m_levelUnlocked[5] = 0;
    // One flag was cleared beforehand: a second unlock would set it back to 1 and play the start
    // sound again.
    for (int code : kUnlockSequence)
        TapCode(code);
    EXPECT_EQ(m_progress.m_levelUnlocked[5], 0);
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_start_game"), 1);
}

TEST_F(MainMenuInfoTest, ATapCountsOnTheFirstContactAndTheHistoryKeepsTwenty)
{
    Press(kCode1X, kCodeY);
    Frame();
    EXPECT_EQ(info->GetTapHistory(), std::deque<int>({1}));
    // Held, the finger adds nothing; lifting adds nothing.
    Frames(3);
    Release(kCode1X, kCodeY);
    Frames(4);
    EXPECT_EQ(info->GetTapHistory().size(), 1u);

    // With the 1 already stored this makes 25 taps: a 1, twenty 2s and four 1s. Keeping twenty
    // drops the first five, which leaves sixteen 2s followed by four 1s.
    for (int i = 0; i < 24; ++i)
        TapCode(i < 20 ? 2 : 1);
    ASSERT_EQ(info->GetTapHistory().size(), 20u);
    EXPECT_EQ(info->GetTapHistory().front(), 2);
    EXPECT_EQ(std::count(info->GetTapHistory().begin(), info->GetTapHistory().end(), 1), 4);
}

TEST_F(MainMenuInfoTest, AReleaseWaitsForTheButtonsAndASecondOneMeanwhileIsDropped)
{
    // The about button plays its release animation: the release is kept until every button is
    // ready again, and the web-page release that comes meanwhile is dropped.
    Press(500, 180);
    Frame();
    Release(500, 180);
    // Queued before the next frame, so the second button goes down in the same frame that handles
    // the first one's release.
    Press(500, 280);
    Frame();
    EXPECT_EQ(manager->GetCurrentMenuName(), "MainMenuInfo");
    Release(500, 280);
    Frames(10);
    EXPECT_EQ(manager->GetCurrentMenuName(), "MainMenuCredits");
    EXPECT_TRUE(OpenedAddresses().empty());
}

TEST_F(MainMenuInfoTest, TheWebPageButtonOpensOurPageAndBackLeaves)
{
    Tap(500, 280);
    Frames(10);
    ASSERT_EQ(OpenedAddresses().size(), 1u);
    // A backward search from position 0 can match only at the very start, so a result of 0 means
    // the address begins with the prefix.
    EXPECT_EQ(OpenedAddresses()[0].rfind("https://", 0), 0u) << OpenedAddresses()[0];
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_confirm"), 1);
    Tap(60, 560);
    Frames(10);
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_back"), 1);
}

TEST_F(MainMenuInfoTest, KoreanRatingMarksShowOnlyInKorean)
{
    const char* const infoMarks[] = {"korean_ratings", "grb_about", "grb_about1", "grb_about2"};
    const char* const creditMarks[] = {"korean_ratings", "grb_credits", "grb_credits1", "grb_credits2"};
    // Korean, index 6, comes first, so the later rounds also prove that marks already shown are
    // hidden again.
    for (int language : {6, 0, 1, 5})
    {
        extras_test::Shell().language = language;
        // Clears the screens left by SetUp or the previous round, so both are pushed anew under
        // the new language. No frame runs before the checks: the push itself must set the marks.
        manager->PopAll();
        manager->PushMenu("MainMenuInfo");
        for (const char* mark : infoMarks)
        {
            flashrt::character* c = manager->FindElement(mark);
            ASSERT_NE(c, nullptr) << mark;
            EXPECT_EQ(c->get_visible(), language == 6) << mark << " " << language;
        }
        manager->PushMenu("MainMenuCredits");
        for (const char* mark : creditMarks)
            EXPECT_EQ(manager->FindElement(mark)->get_visible(), language == 6) << mark << " " << language;
    }
}

} // namespace
