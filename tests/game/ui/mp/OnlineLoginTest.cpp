#include "game/mp/screens/OnlineLogin.h"

#include "tests/game/ui/mp/OnlineFixture.h"

#include <cstdio>

namespace online_test
{
namespace
{

/// The login form over the main hub; the configuration request stays pending, so a login that
/// goes through waits on the logging-in screen.
class OnlineLoginTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        StartOnline(false);
        Menus::OnlineLogin::SetPortalAddress("");
        Menus::OnlineLogin::SetRussianPage("");
    }
    void TearDown() override
    {
        Menus::OnlineLogin::SetPortalAddress("");
        Menus::OnlineLogin::SetRussianPage("");
        OnlineFixture::TearDown();
    }

    void Open()
    {
        CloseAll();
        manager->PushMenu("MainMenu");
        manager->PushMenu("OnlineLogin");
        Steps(10);
    }
    Menus::OnlineLogin* Login() const { return static_cast<Menus::OnlineLogin*>(State("OnlineLogin")); }
    RecordingField* UserName() const { return static_cast<RecordingField*>(Login()->GetUserNameField()); }
    RecordingField* Password() const { return static_cast<RecordingField*>(Login()->GetPasswordField()); }
    /// The player types `text`; one frame shows it.
    void Type(const std::string& text)
    {
        m_keyboard.Type(text);
        Step();
    }
    /// The profile as a previous run left it: the user name on disk, a remembered password in
    /// memory for the run.
    void Remember(const char* userName, const char* password, bool remember)
    {
        std::snprintf(m_online->m_userName, ZentraManager::kCredentialSize, "%s", userName);
        std::snprintf(m_online->m_password, ZentraManager::kCredentialSize, "%s", password);
        m_online->m_rememberPassword = remember;
        ASSERT_TRUE(m_online->SaveProfile());
    }
    Names SignInOpened() const { return Names{"MainMenu", "OnlineLogin", "OnlineLoggingInScrn"}; }
};

TEST_F(OnlineLoginTest, TypedCredentialsGoToTheOnlineManagerAndOpenTheSignIn)
{
    Open();
    ASSERT_NE(UserName(), nullptr);
    EXPECT_EQ(UserName()->flashName, "txt_username_login");
    EXPECT_EQ(UserName()->backgroundName, "username_login_bg");
    EXPECT_FALSE(UserName()->masked);
    EXPECT_EQ(Password()->flashName, "txt_password_login");
    EXPECT_EQ(Password()->backgroundName, "password_login_bg");
    EXPECT_TRUE(Password()->masked);
    EXPECT_TRUE(m_keyboard.active);
    EXPECT_EQ(Text("txt_username_login_title"), "s186");
    EXPECT_EQ(Text("txt_password_login_title"), "s187");

    TapAt(kUserNameField);
    EXPECT_TRUE(m_keyboard.shown);
    EXPECT_TRUE(UserName()->selected);
    EXPECT_FALSE(Password()->selected);
    Type("player_1");
    EXPECT_EQ(UserName()->text, "player_1");

    // The password field starts from its own text; the user name keeps what was typed.
    TapAt(kPasswordField);
    EXPECT_TRUE(Password()->selected);
    EXPECT_FALSE(UserName()->selected);
    EXPECT_EQ(m_keyboard.typed, "");
    Type("se.cret");
    EXPECT_EQ(Password()->text, "se.cret");
    EXPECT_EQ(UserName()->text, "player_1");

    calls().clear();
    TapAt(kLogin);
    EXPECT_STREQ(m_online->m_userName, "player_1");
    EXPECT_STREQ(m_online->m_password, "se.cret");
    EXPECT_FALSE(UserName()->selected);
    EXPECT_FALSE(Password()->selected);
    EXPECT_EQ(m_mp->m_transportKind, 1);
    EXPECT_EQ(Screens(), SignInOpened());
    EXPECT_EQ(CallsStarting("play").front(), "play sfx_menu_confirm");
}

TEST_F(OnlineLoginTest, MissingCredentialsShowWhatIsMissingAndForgetTheRememberFlag)
{
    struct Case
    {
        const char* userName;
        const char* password;
        int kind;
    };
    const Case cases[] = {{"", "pw", 11}, {"", "", 11}, {"someone", "", 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.userName) + "/" + c.password);
        Open();
        m_online->m_rememberPassword = true;
        UserName()->setText(c.userName);
        Password()->setText(c.password);
        TapAt(kLogin);
        EXPECT_EQ(ConfirmKind(), c.kind);
        EXPECT_FALSE(m_online->m_rememberPassword);
        EXPECT_EQ(m_mp->m_transportKind, 0);
        EXPECT_EQ(Screens(), (Names{"MainMenu", "OnlineLogin", "MainMenuConfirm"}));
    }
}

TEST_F(OnlineLoginTest, ALoginTurnsAWaitingGoOnlineRequestIntoARequest)
{
    Open();
    goOnlineRequest() = 3;
    UserName()->setText("someone");
    Password()->setText("pw");
    TapAt(kLogin);
    EXPECT_EQ(goOnlineRequest(), 2);
    EXPECT_EQ(Screens(), SignInOpened());
}

// What the form does by itself on focus, by the remembered profile, the transport kind and the
// go-online request.
TEST_F(OnlineLoginTest, AutomaticLoginOnFocus)
{
    struct Case
    {
        const char* what;
        const char* userName;
        const char* password;
        bool remember;
        int transport;
        int request;
        // Expected: 0 the form stays, -1 the sign-in opens, else the dialog's kind.
        int outcome;
        int requestAfter;
        bool rememberAfter;
    };
    const Case cases[] = {
        {"remembered", "player", "pw", true, 0, 0, -1, 0, true},
        {"back from online play", "player", "pw", true, 1, 0, 0, 0, true},
        {"going online requested from online play", "player", "pw", true, 1, 2, -1, 2, true},
        {"not remembered", "player", "pw", false, 0, 0, 0, 0, false},
        // Without the remember flag the password is not shown, so it is missing.
        {"going online requested, password not remembered", "player", "pw", false, 0, 2, 12, 3, false},
        // A profile that ends after its line feed clears the remember flag, so the form neither
        // logs in nor asks.
        {"remembered without a password", "player", "", true, 0, 0, 0, 0, false},
        {"remembered without a user name", "", "pw", true, 0, 0, 11, 3, false},
        // A user name of one character is not shown.
        {"remembered one-letter user name", "p", "pw", true, 0, 0, 11, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CloseAll();
        Remember(c.userName, c.password, c.remember);
        m_mp->m_transportKind = c.transport;
        goOnlineRequest() = c.request;
        Open();
        if (c.outcome == -1)
        {
            EXPECT_EQ(Screens(), SignInOpened());
            EXPECT_EQ(m_mp->m_transportKind, 1);
        }
        else if (c.outcome == 0)
        {
            EXPECT_EQ(Top(), "OnlineLogin");
            EXPECT_EQ(m_mp->m_transportKind, c.transport);
        }
        else
        {
            EXPECT_EQ(Top(), "MainMenuConfirm");
            EXPECT_EQ(ConfirmKind(), c.outcome);
        }
        EXPECT_EQ(goOnlineRequest(), c.requestAfter);
        EXPECT_EQ(m_online->m_rememberPassword, c.rememberAfter);
    }
}

TEST_F(OnlineLoginTest, AFailedAutomaticLoginIsNotRetriedAndBackLeavesOffline)
{
    Remember("player", "", true);
    goOnlineRequest() = 2;
    Open();
    ASSERT_EQ(ConfirmKind(), 12);
    // OK closes the dialog only; the form, back on top, does not try again.
    TapAt(kOk);
    EXPECT_EQ(Top(), "OnlineLogin");
    EXPECT_EQ(goOnlineRequest(), 3);
    EXPECT_FALSE(m_online->m_rememberPassword);

    calls().clear();
    TapAt(kBack);
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    EXPECT_EQ(goOnlineRequest(), 0);
    EXPECT_EQ(m_mp->m_transportKind, 0);
    EXPECT_EQ(CallsStarting("play").front(), "play sfx_menu_back");
}

TEST_F(OnlineLoginTest, BackFromTheSignInReturnsToTheFormWhichBackLeavesOffline)
{
    Remember("player", "pw", true);
    Open();
    ASSERT_EQ(Screens(), SignInOpened());
    // The configuration is still on its way: the sign-in waits in its first step.
    Steps(5);
    EXPECT_EQ(Top(), "OnlineLoggingInScrn");
    BackKey();
    // Online already: the form does not sign in again by itself.
    EXPECT_EQ(Top(), "OnlineLogin");
    BackKey();
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    EXPECT_EQ(m_mp->m_transportKind, 0);
}

TEST_F(OnlineLoginTest, RememberedCredentialsShortOrWithoutTheFlagAreNotShown)
{
    struct Case
    {
        const char* userName;
        const char* password;
        const char* shownName;
    };
    const Case cases[] = {{"ab", "pw", "ab"}, {"a", "pw", ""}, {"ab", "p", "ab"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.userName) + "/" + c.password);
        CloseAll();
        Remember(c.userName, c.password, false);
        Open();
        EXPECT_EQ(UserName()->text, c.shownName);
        EXPECT_EQ(Password()->text, "");
    }
}

TEST_F(OnlineLoginTest, RememberMeTogglesTheTickAndTheFlag)
{
    Open();
    EXPECT_FALSE(Visible("remember_me_ok"));
    TapAt(kRememberMe);
    EXPECT_TRUE(m_online->m_rememberPassword);
    EXPECT_TRUE(Visible("remember_me_ok"));
    TapAt(kRememberMe);
    EXPECT_FALSE(m_online->m_rememberPassword);
    EXPECT_FALSE(Visible("remember_me_ok"));
}

TEST_F(OnlineLoginTest, PortalButtonsOpenThePageOfTheLanguage)
{
    struct Case
    {
        int language;
        const char* page;
    };
    const Case cases[] = {
        {ELANG_EN, "https://portal.test/play?lg=EN&PXI=777"},
        {ELANG_FR, "https://portal.test/play?lg=FR&PXI=777"},
        {ELANG_DE, "https://portal.test/play?lg=DE&PXI=777"},
        {ELANG_IT, "https://portal.test/play?lg=IT&PXI=777"},
        {ELANG_SP, "https://portal.test/play?lg=ES&PXI=777"},
        {ELANG_JP, "https://portal.test/play?lg=JA&PXI=777"},
        {ELANG_KR, "https://portal.test/play?lg=KO&PXI=777"},
        {ELANG_CN, "https://portal.test/play?lg=CN&PXI=777"},
        {ELANG_SC, "https://portal.test/play?lg=EN&PXI=777"},
        {ELANG_TW, "https://portal.test/play?lg=EN&PXI=777"},
        {ELANG_BR, "https://portal.test/play?lg=BR&PXI=777"},
        {ELANG_RU, "https://social.test/ru"},
    };
    Menus::OnlineLogin::SetPortalAddress("https://portal.test/play");
    Menus::OnlineLogin::SetRussianPage("https://social.test/ru");
    Open();
    for (const Case& c : cases)
    {
        language() = c.language;
        for (const int* button : {kForgotPassword, kRegister})
        {
            calls().clear();
            TapAt(button);
            EXPECT_EQ(CallsStarting("open"), Names{std::string("open ") + c.page}) << c.language;
        }
    }
    // A portal address that already has a query gets the values added to it.
    Menus::OnlineLogin::SetPortalAddress("https://portal.test/p?x=1");
    EXPECT_EQ(Menus::OnlineLogin::PortalPageFor(ELANG_EN), "https://portal.test/p?x=1&lg=EN&PXI=777");
}

TEST_F(OnlineLoginTest, WithoutPortalSettingsNothingOpensAndTheDialogSaysSo)
{
    Open();
    for (int lang : {ELANG_EN, ELANG_RU})
    {
        for (const int* button : {kRegister, kForgotPassword})
        {
            language() = lang;
            calls().clear();
            TapAt(button);
            EXPECT_TRUE(CallsStarting("open").empty()) << lang;
            EXPECT_EQ(Screens(), (Names{"MainMenu", "OnlineLogin", "MainMenuConfirm"})) << lang;
            FlashManager::GetInstance()->PopMenu();
        }
    }
}

} // namespace
} // namespace online_test
