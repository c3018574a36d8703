#pragma once

#include "engine/io/CFileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace demodata_test
{

/// A fresh folder below the system's temporary folder, removed with everything in it on
/// destruction. `path()` is empty when it could not be made.
///
/// Cases make it the working folder of the process (a file system's `changeWorkingDirectoryTo`);
/// on destruction the working folder it found, and the file systems' record of it, are put back
/// before the folder goes, so the cases after it in the process do not start in a deleted folder.
class TempFolder
{
public:
    TempFolder()
    {
        std::error_code error;
        m_previousWorkingFolder = std::filesystem::current_path(error);
        m_previousWorkingDirectory = vitrel::io::CFileSystem::WorkingDirectory;
        std::string pattern = (std::filesystem::temp_directory_path() / "demodata-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_previousWorkingFolder.empty())
            std::filesystem::current_path(m_previousWorkingFolder, ignored);
        vitrel::io::CFileSystem::WorkingDirectory = m_previousWorkingDirectory;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    /// `name` inside the folder.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::filesystem::path m_previousWorkingFolder;
    vitrel::core::stringc m_previousWorkingDirectory;
};

} // namespace demodata_test
