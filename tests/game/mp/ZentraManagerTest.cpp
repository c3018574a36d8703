#include "game/mp/Comms.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/ZentraManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

std::string s_saveFolder;

class ZentraManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/mp_profile_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        s_saveFolder = folder;
        SMpShellServices services;
        services.getSaveFilePath = [](char* buffer, int size, const char* name)
        { std::snprintf(buffer, size, "%s/%s", s_saveFolder.c_str(), name); };
        MP_InstallShellServices(services);
    }

    void TearDown() override
    {
        std::remove(path().c_str());
        rmdir(s_saveFolder.c_str());
        MP_InstallShellServices(SMpShellServices());
    }

    std::string path() const { return s_saveFolder + "/profile.sav"; }

    void writeProfile(const std::string& content)
    {
        FILE* file = std::fopen(path().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
};

TEST_F(ZentraManagerTest, LoadProfileReadsNameAndPassword)
{
    struct Case
    {
        std::string file;
        std::string name;
        std::string password;
        bool remember;
    };
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    const Case cases[] = {
        {"player\nsecret", "player", "secret", true},
        {"player\n", "player", "", false},
        {"player", "player", "", false},
        {"", "", "", false},
        // 31 bytes of the name; byte 32 is skipped, so the password starts with the rest of the name.
        {forty + "\npw", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", "ghijklmn", true},
        {"a\n" + forty, "a", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", true},
    };
    for (const Case& c : cases)
    {
        writeProfile(c.file);
        ZentraManager manager;
        manager.m_rememberPassword = !c.remember;
        EXPECT_TRUE(manager.LoadProfile()) << c.file;
        EXPECT_EQ(std::string(manager.GetUserName()), c.name) << c.file;
        EXPECT_EQ(std::string(manager.m_password), c.password) << c.file;
        EXPECT_EQ(manager.m_rememberPassword, c.remember) << c.file;
    }
}

TEST_F(ZentraManagerTest, MissingProfileLeavesCredentialsEmpty)
{
    ZentraManager manager;
    std::snprintf(manager.m_userName, sizeof manager.m_userName, "stale");
    manager.m_rememberPassword = true;
    EXPECT_FALSE(manager.LoadProfile());
    EXPECT_STREQ(manager.GetUserName(), "");
    EXPECT_TRUE(manager.m_rememberPassword);
    EXPECT_EQ(ZentraManager::Singleton, &manager);
}

TEST_F(ZentraManagerTest, EmptyLocalDeviceNameComesFromTheOnlineProfile)
{
    writeProfile("OnlinePlayerWithALongName\npw");
    std::unique_ptr<Comms> comms(new Comms());
    EXPECT_STREQ(comms->GetLocalDeviceName(), ""); // no online manager yet
    {
        ZentraManager manager;
        EXPECT_STREQ(comms->GetLocalDeviceName(), "OnlinePlayerWithALon"); // the 20 bytes of the wire
        comms->SetLocalDeviceName("nick");
        EXPECT_STREQ(comms->GetLocalDeviceName(), "nick"); // a set name stays
    }
    EXPECT_EQ(ZentraManager::Singleton, nullptr);
}

} // namespace
