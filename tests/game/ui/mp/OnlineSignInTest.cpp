#include "game/mp/screens/OnlineLoggingInScrn.h"

#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/ITexture.h"
#include "flashrt/fill_style.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/sprite_instance.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/CServerConfig.h"
#include "game/ui/flash/bitmap_info_ogl.h"
#include "tests/engine/video/TextureTestDriver.h"
#include "tests/game/ui/mp/OnlineFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace online_test
{
namespace
{

class OnlineSignInTest : public OnlineFixture
{
protected:
    /// The function of every request that reached the web service, in order.
    Names Functions() const
    {
        Names out;
        for (const std::string& record : m_web.Requests())
            out.push_back(record.substr(0, record.find('|', record.find('|') + 1)));
        return out;
    }
    Menus::OnlineLoggingInScrn* SignInScreen() const
    {
        return static_cast<Menus::OnlineLoggingInScrn*>(State("OnlineLoggingInScrn"));
    }
    /// A fresh online manager (its configuration answered with `configReply`) with the
    /// credentials "player" / "secret", and the sign-in pushed over the main hub.
    void StartSignIn(const std::string& configReply)
    {
        CloseAll();
        m_online.reset();
        // The game starts again: neither the configuration read in this run nor the copy saved of
        // it is at hand, so the service is asked.
        ZentraSereverConfig::ResetLoadConfigForTest();
        std::remove("../../../data/serverConfig.sav");
        m_web.Reply("f|1", configReply);
        m_online = std::make_unique<ZentraManager>();
        // The configuration's outcome comes first, as it does long before a player signs in.
        ASSERT_TRUE(RunUntil(
            [this] {
                return !m_online->m_serverConfig ||
                       m_online->m_serverConfig->m_state == CServerConfig::STATE_IDLE;
            }));
        std::snprintf(m_online->m_userName, ZentraManager::kCredentialSize, "player");
        std::snprintf(m_online->m_password, ZentraManager::kCredentialSize, "secret");
        manager->PushMenu("MainMenu");
        manager->PushMenu("OnlineLoggingInScrn");
    }
    /// Releases the Flash manager and brings it up again with the movie, on the device the shell
    /// services give now.
    void RestartManager()
    {
        CloseAll();
        ReleaseManager();
        InitManager();
        OpenMovie();
        Frame();
    }
    /// The bitmap the clip `name` shows: the bitmap fill of the shape inside it.
    flashrt::bitmap_info_ogl* MoviePicture(const char* name) const
    {
        auto* clip = dynamic_cast<flashrt::sprite_instance*>(manager->FindElement(name));
        if (!clip || clip->get_display_list().size() != 1)
            return nullptr;
        auto* shape = dynamic_cast<flashrt::shape_character_def*>(
            clip->get_display_list().get_character(0)->get_character_def());
        if (!shape || shape->get_fill_styles().size() != 1 || !shape->get_fill_styles()[0].m_bitmap_character)
            return nullptr;
        return dynamic_cast<flashrt::bitmap_info_ogl*>(
            shape->get_fill_styles()[0].m_bitmap_character->get_bitmap_info());
    }
    std::string SavedProfile() const
    {
        std::ifstream file("../../../data/profile.sav", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
};

/// A device with a file system and a driver that draws nothing but makes textures of any size, for
/// the avatar's texture.
class AvatarDevice : public vitrel::IDevice
{
public:
    AvatarDevice() : IDevice(vitrel::SCreationParameters())
    {
        FileSystem = vitrel::io::createFileSystem();
        m_driver = new vitrel::test::CTextureTestDriver();
        VideoDriver = m_driver.get();
    }
    ~AvatarDevice() override { VideoDriver = nullptr; }
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool isFullscreen() const override { return false; }
    std::int32_t getColorFormat() const override { return 5; }
    void closeDevice() override {}
    bool runImpl() override { return true; }

    static vitrel::IDevice*& Installed()
    {
        static vitrel::IDevice* s_device = nullptr;
        return s_device;
    }

private:
    boost::intrusive_ptr<vitrel::test::CTextureTestDriver> m_driver;
};

// A 4 x 2 red PNG in Base64, made by ImageMagick:
//   convert -size 4x2 xc:'#ff0000' -define png:exclude-chunks=date,time PNG32:avatar.png
//   base64 -w0 avatar.png
const char* const kAvatarPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAYAAAB/qH1jAAAABGdBTUEAALGPC/xhBQAAACBjSFJNAAB6JgAAgIQAAPoAAACA6AAAdTAA"
    "AOpgAAA6mAAAF3CculE8AAAABmJLR0QA/wD/AP+gvaeTAAAAE0lEQVQI12P8z8DwnwEJMDGgAQA/"
    "JwIC1QieiQAAAABJRU5ErkJggg==";

// The lobby login of user id "UID42" for game 777 with the version "1.0.0o" (1000015).
const char* const kLobbyLogin = "01 02 00 00 00 86 00 00 03 09 00 05 55 49 44 34 32 00 00 0F 42 4F";

TEST_F(OnlineSignInTest, TouchesAndTypedTextLeadFromTheMultiplayerMenuToTheOnlineHub)
{
    StartOnline(true);
    ScriptSignIn();
    m_shop.progressChanged = true;
    manager->PushMenu("MainMenu");
    manager->PushMenu("MultiplayerMenu");
    Steps(10);
    TapAt(kOnline);
    ASSERT_EQ(Top(), "OnlineLogin");
    TapAt(kUserNameField);
    m_keyboard.Type("player");
    Step();
    TapAt(kPasswordField);
    m_keyboard.Type("secret");
    Step();
    TapAt(kLogin, 0);
    ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineGameMenu"; }));

    EXPECT_EQ(Screens(), (Names{"MainMenu", "MultiplayerMenu", "OnlineLogin", "OnlineGameMenu"}));
    EXPECT_EQ(m_mp->m_transportKind, 1);
    EXPECT_EQ(goOnlineRequest(), 0);
    // The account, the player announced online, the lobby server, the friends, the own ranking,
    // the reconciled progress uploaded, the avatar's address and the avatar.
    EXPECT_EQ(Functions(),
              (Names{"f|1", "f|15", "f|97", "f|107", "f|61", "g|112", "g|101", "f|70", "f|101"}));
    EXPECT_EQ(m_web.RequestsOf("f|15"),
              Names{"f|15|i|777|u|player|p|secret|o|1|un|1|n|1|l|EN|qvlive|1|ver|1.0.4|"});
    EXPECT_EQ(m_web.RequestsOf("g|112"), Names{"g|112|i|777|u|UID42|p|0|x|0|ob|0|"});
    EXPECT_EQ(m_web.RequestsOf("f|70"), Names{"f|70|i|777|u|UID42|n|player|"});
    EXPECT_EQ(m_web.RequestsOf("f|101"), Names{"f|101|i|777|u|UID42|d|AVKEY|"});
    EXPECT_EQ(m_shop.syncedTags, Names{"player"});
    ASSERT_EQ(m_lobby.Packets().size(), 2u);
    EXPECT_EQ(ToHex(m_lobby.Packets()[1]), kLobbyLogin);
    ASSERT_NE(m_online->m_online, nullptr);
    ASSERT_NE(m_online->m_lobby, nullptr);
    EXPECT_EQ(m_online->m_lobby->m_OnlineSubState, ONLINE_SUB_DONE);
    // The user name is saved once the account is in; the password never is.
    EXPECT_EQ(SavedProfile(), "player\n");

    // The hub shows the record the own ranking gave.
    Steps(2);
    EXPECT_EQ(Text("txt_player_name"), "player");
    EXPECT_EQ(Text("txt_position_data"), "12");
    EXPECT_EQ(Text("txt_xp_data"), "40");
    EXPECT_EQ(Text("txt_kdratio_data"), "33%");
}

// How the sign-in goes on after the own ranking: with or without an upload of the reconciled
// progress, and whatever becomes of the avatar, it ends on the hub.
TEST_F(OnlineSignInTest, TheUploadAndTheAvatarAreStepsThatEndOnTheHub)
{
    struct Case
    {
        const char* what;
        bool upload;
        const char* avatarInfo;
        const char* avatarData;
        Names functions;
    };
    const Case cases[] = {
        {"upload and avatar",
         true,
         "f|70|r|s|n|player|d|AVKEY|t|2024",
         "f|101|r|s|xQUJD",
         {"f|1", "f|15", "f|97", "f|107", "f|61", "g|112", "g|101", "f|70", "f|101"}},
        {"nothing to upload",
         false,
         "f|70|r|s|n|player|d|AVKEY|t|2024",
         "f|101|r|s|xQUJD",
         {"f|1", "f|15", "f|97", "f|107", "f|61", "g|112", "f|70", "f|101"}},
        {"no avatar",
         false,
         "f|70|r|e|5",
         "f|101|r|s|xQUJD",
         {"f|1", "f|15", "f|97", "f|107", "f|61", "g|112", "f|70"}},
        {"avatar not downloaded",
         true,
         "f|70|r|s|n|player|d|AVKEY|t|2024",
         "f|101|r|e|5",
         {"f|1", "f|15", "f|97", "f|107", "f|61", "g|112", "g|101", "f|70", "f|101"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::size_t before = m_web.Requests().size();
        m_shop.progressChanged = c.upload;
        ScriptSignIn();
        m_web.Reply("f|70", c.avatarInfo);
        m_web.Reply("f|101", c.avatarData);
        StartSignIn(ConfigReply(m_web));
        ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineGameMenu"; }));
        EXPECT_EQ(Screens(), (Names{"MainMenu", "OnlineGameMenu"}));
        Names functions = Functions();
        functions.erase(functions.begin(), functions.begin() + static_cast<long>(before));
        EXPECT_EQ(functions, c.functions);
    }
}

// While the avatar's information is on its way, a time-out of the login's keep-alive is no
// failure of the avatar: the sign-in waits for it and ends on the hub with the avatar asked for.
TEST_F(OnlineSignInTest, AKeepAliveErrorDoesNotEndTheWaitForTheAvatar)
{
    ScriptSignIn();
    m_web.Silence("f|70");
    StartSignIn(ConfigReply(m_web));
    ASSERT_TRUE(RunUntil([this] { return !m_web.RequestsOf("f|70").empty(); }));
    CQVLive* live = m_online->m_live;
    ASSERT_NE(live, nullptr);
    live->OnRequestTimeout(16);
    ASSERT_EQ(live->m_subState, 3);
    ASSERT_EQ(live->m_errorID, 41);
    Steps(10);
    EXPECT_EQ(Top(), "OnlineLoggingInScrn");
    m_web.Reply("f|70", "f|70|r|s|n|player|d|AVKEY|t|2024");
    ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineGameMenu"; }));
    EXPECT_EQ(m_web.RequestsOf("f|101"), Names{"f|101|i|777|u|UID42|d|AVKEY|"});
}

// Each failure shows its dialog; the account's errors forget what was wrong and ask for the
// credentials again when going online was requested.
TEST_F(OnlineSignInTest, FailuresShowTheirDialogAndForgetWrongCredentials)
{
    struct Case
    {
        const char* what;
        std::string configReply;
        const char* loginReply;
        const char* ownRankingReply;
        int kind;
        const char* userName;
        const char* password;
        int request;
    };
    const std::string configured = ConfigReply(m_web);
    const Case cases[] = {
        {"account error", configured, "f|15|r|e|27", nullptr, 16, "player", "secret", 2},
        {"wrong password", configured, "f|15|r|e|49", nullptr, 18, "player", "", 3},
        {"unknown user", configured, "f|15|r|e|67", nullptr, 17, "", "", 3},
        {"other account error", configured, "f|15|r|e|5", nullptr, 15, "player", "secret", 2},
        {"version refused", "f|1|r|e|101", nullptr, nullptr, 13, "player", "secret", 2},
        {"configuration refused", "f|1|r|e|7", nullptr, nullptr, 15, "player", "secret", 2},
        {"own ranking failed", configured, "f|15|r|s|u|UID42|t|5|un|31337|", "g|112|r|e|3", 15, "player",
         "secret", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptSignIn(40, c.ownRankingReply != nullptr);
        if (c.loginReply)
            m_web.Reply("f|15", c.loginReply);
        if (c.ownRankingReply)
            m_web.Reply("g|112", c.ownRankingReply);
        goOnlineRequest() = 2;
        StartSignIn(c.configReply);
        ASSERT_TRUE(RunUntil([this] { return Top() == "MainMenuConfirm"; }));
        EXPECT_EQ(ConfirmKind(), c.kind);
        EXPECT_STREQ(m_online->m_userName, c.userName);
        EXPECT_STREQ(m_online->m_password, c.password);
        EXPECT_EQ(goOnlineRequest(), c.request);
    }
}

TEST_F(OnlineSignInTest, TheDownloadedAvatarBecomesThePlayersLeaderboardAvatarAndTheHubsPicture)
{
    AvatarDevice device;
    AvatarDevice::Installed() = &device;
    SUiShellServices ui = UI_GetShellServices();
    ui.getDevice = []() { return AvatarDevice::Installed(); };
    UI_InstallShellServices(ui);
    // The manager comes up again on the device's driver: the movie's bitmaps become its textures.
    RestartManager();
    flashrt::bitmap_info_ogl* picture = MoviePicture("avatar");
    ASSERT_NE(picture, nullptr);
    picture->layout();
    const boost::intrusive_ptr<vitrel::video::ITexture> own = picture->get_texture();
    ASSERT_TRUE(own);

    StartOnline(true);
    ScriptSignIn();
    // The avatar's data: one character, then the picture in Base64.
    m_web.Reply("f|101", std::string("f|101|r|s|x") + kAvatarPng);
    std::snprintf(m_online->m_userName, ZentraManager::kCredentialSize, "player");
    std::snprintf(m_online->m_password, ZentraManager::kCredentialSize, "secret");
    manager->PushMenu("MainMenu");
    manager->PushMenu("OnlineLoggingInScrn");
    ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineGameMenu"; }));
    boost::intrusive_ptr<vitrel::video::ITexture> avatar = Board()->getCurrentPlayerLeaderboardAvatar();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->getWidth(), 4u);
    EXPECT_EQ(avatar->getHeight(), 2u);
    // The hub's "avatar" clip shows the downloaded picture at the movie's own size.
    EXPECT_EQ(picture->get_texture(), avatar);
    EXPECT_NE(picture->get_texture(), own);
    EXPECT_EQ(picture->get_width(), 8);
    EXPECT_EQ(picture->get_height(), 8);

    // The avatar's texture and the movie's refer to the driver: the signed-in objects and the
    // manager's movie go first.
    CloseAll();
    m_online.reset();
    ui.getDevice = nullptr;
    UI_InstallShellServices(ui);
    RestartManager();
    AvatarDevice::Installed() = nullptr;
}

TEST_F(OnlineSignInTest, BackWhileConnectingToTheLobbyDropsItsClientAndALaterSignInStartsAfresh)
{
    StartOnline(true);
    // The lobby server takes the connection but answers nothing yet.
    ScriptSignIn(40, false);
    std::snprintf(m_online->m_userName, ZentraManager::kCredentialSize, "player");
    std::snprintf(m_online->m_password, ZentraManager::kCredentialSize, "secret");
    manager->PushMenu("MainMenu");
    manager->PushMenu("OnlineLoggingInScrn");
    ASSERT_TRUE(RunUntil([this] { return SignInScreen()->GetStep() == 3 && m_lobby.Packets().size() == 1; }));
    ASSERT_NE(m_online->m_lobby, nullptr);
    goOnlineRequest() = 2;
    calls().clear();

    BackKey();
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    EXPECT_EQ(m_online->m_lobby, nullptr);
    EXPECT_EQ(m_online->m_online, nullptr);
    EXPECT_EQ(goOnlineRequest(), 0);
    EXPECT_EQ(CallsStarting("play"), Names{"play sfx_menu_back"});

    m_lobby.AnswerLogin("player");
    manager->PushMenu("OnlineLoggingInScrn");
    ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineGameMenu"; }));
    EXPECT_EQ(m_lobby.Accepted(), 2);
    ASSERT_EQ(m_lobby.Packets().size(), 3u);
    EXPECT_EQ(ToHex(m_lobby.Packets()[2]), kLobbyLogin);
}

} // namespace
} // namespace online_test
