#pragma once

#include "engine/io/CFileSystem.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/// Runs a test inside a fresh temporary directory laid out like the game's: the data folder "app"
/// (the working directory) and the save folder "data" beside it. Restores the process's directory
/// and the file system's shared state afterwards.
class DiskFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        testsupport::TempPattern pattern{"vitrel-io-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_dataFolder = m_root + "/app";
        m_saveFolder = m_root + "/data";
        ASSERT_EQ(mkdir(m_dataFolder.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(m_saveFolder.c_str(), 0700), 0);
        vitrel::io::CFileSystem::setFolders(m_dataFolder.c_str(), m_saveFolder.c_str());
    }

    void TearDown() override
    {
        vitrel::io::CFileSystem::ObfuscationMap.clear();
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        vitrel::io::CFileSystem::setFolders("", "");
        ASSERT_EQ(chdir(m_previousDirectory.c_str()), 0);
        std::string command = "rm -rf '" + m_root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    /// Writes `content` to `path` (relative to the temporary root).
    void WriteFile(const std::string& path, const std::string& content)
    {
        std::FILE* f = std::fopen((m_root + "/" + path).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    std::string ReadDiskFile(const std::string& path)
    {
        std::string content;
        std::FILE* f = std::fopen((m_root + "/" + path).c_str(), "rb");
        if (!f)
            return "<missing>";
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            content.append(buffer, n);
        std::fclose(f);
        return content;
    }

    std::string CurrentDirectory()
    {
        char cwd[4096];
        return getcwd(cwd, sizeof cwd) ? cwd : "";
    }

    std::string m_previousDirectory;
    std::string m_root;
    std::string m_dataFolder;
    std::string m_saveFolder;
};
