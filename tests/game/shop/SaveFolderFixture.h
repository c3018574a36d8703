/*
 * Gives save-file tests a disposable folder tree, helpers to read and write saves in it, and byte
 * builders and readers for composing or checking file contents. SetUp makes the folders, points
 * the process-wide services at them and moves into the data folder; TearDown detaches those
 * services, returns to the earlier directory and deletes the tree. Since the working directory and
 * the services are shared by the whole process, tests using the fixture must not run at the same
 * time in one process.
 */
#pragma once

#include "engine/io/CFileSystem.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "game/shop/ShopShellServices.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/// Runs a test in a fresh temporary folder laid out like the game's: the data folder
/// "app/native/data" (the working directory) and the save folder "data" beside "app". The engine
/// file system, the online library's file layer and the saved state's shell services all point
/// there; everything is restored afterwards.
class SaveFolderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        // The starting directory has to be noted before anything changes it, because TearDown must
        // return there before deleting the tree.
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        testsupport::TempPattern pattern{"vitrel-shop-"};
        // mkdtemp fills in the unique part of the pattern in place, so the root can be copied from
        // it only after this call succeeds.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_dataFolder = m_root + "/app/native/data";
        m_saveFolder = m_root + "/data";
        // Parents come before children, since mkdir creates one level at a time.
        for (const std::string& folder :
             {m_root + "/app", m_root + "/app/native", m_dataFolder, m_saveFolder})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        vitrel::io::CFileSystem::setFolders(m_dataFolder.c_str(), m_saveFolder.c_str());
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        // The path lives in a member so that its characters outlast SetUp; TearDown clears the
        // registered pointer while the string still exists.
        m_appPath = m_dataFolder + "/";
        ZT_API_SET_APP_PATH(m_appPath.c_str());
        SShopShellServices services;
        // The services receive a raw pointer and the fixture keeps the owning reference.
        services.fileSystem = m_fileSystem.get();
        SHOP_InstallShellServices(services);
        SHOP_SetLanguage(-1);
        SHOP_SetDebugCollision(false);
    }

    void TearDown() override
    {
        // Empty services go in before the file system is released below, so the shop never holds a
        // pointer to a destroyed object.
        SHOP_InstallShellServices(SShopShellServices());
        SHOP_SetLanguage(-1);
        SHOP_SetDebugCollision(false);
        ZT_API_SET_APP_PATH(nullptr);
        m_fileSystem.reset();
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        vitrel::io::CFileSystem::setFolders("", "");
        // The process has to leave the data folder before the tree containing it is removed.
        ASSERT_EQ(chdir(m_previousDirectory.c_str()), 0);
        std::string command = "rm -rf '" + m_root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string SavePath(const std::string& name) const { return m_saveFolder + "/" + name; }

    bool Exists(const std::string& name) const
    {
        struct stat info;
        return stat(SavePath(name).c_str(), &info) == 0;
    }

    // Returns the whole save in chunks of up to 512 bytes. A missing file gives an empty vector
    // just as an empty file does, so use Exists to tell them apart.
    std::vector<unsigned char> ReadSave(const std::string& name) const
    {
        std::vector<unsigned char> bytes;
        std::FILE* f = std::fopen(SavePath(name).c_str(), "rb");
        if (!f)
            return bytes;
        unsigned char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        return bytes;
    }

    // Replaces any earlier save of that name. An empty vector still creates a file of zero length.
    void WriteSave(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        std::FILE* f = std::fopen(SavePath(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty())
        {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }

    std::string m_previousDirectory;
    std::string m_root;
    std::string m_dataFolder;
    std::string m_saveFolder;
    std::string m_appPath;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

/// Little- and big-endian byte builders for expected file contents.
inline void PutLE(std::vector<unsigned char>& out, int value)
{
    // The bits are shifted as unsigned, which keeps negative values well defined: -1 becomes four
    // 0xFF bytes.
    const unsigned int v = static_cast<unsigned int>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The highest byte goes first: 0x01020304 becomes 01 02 03 04, where PutLE gives 04 03 02 01.
inline void PutBE(std::vector<unsigned char>& out, int value)
{
    const unsigned int v = static_cast<unsigned int>(value);
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Takes the float's bit pattern, not its value: pass 0x3F800000 for 1.0f to get the bytes 00 00 80
// 3F.
inline void PutFloatLE(std::vector<unsigned char>& out, unsigned int bits)
{
    PutLE(out, static_cast<int>(bits));
}

// Builds the value from the last of four bytes down to the first. A read past the end throws
// through at(), so a file that is too short fails the test instead of yielding stray data.
inline int GetLE(const std::vector<unsigned char>& bytes, std::size_t at)
{
    unsigned int v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes.at(at + i);
    return static_cast<int>(v);
}

// Same bounds rule as GetLE, but the byte at the given position is the highest.
inline int GetBE(const std::vector<unsigned char>& bytes, std::size_t at)
{
    unsigned int v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | bytes.at(at + i);
    return static_cast<int>(v);
}
