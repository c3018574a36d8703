#pragma once

#include <string>
#include <vector>

namespace demodata
{

/// Runs the program `arguments[0]` (searched on PATH) with the rest as its arguments, without a
/// shell, so paths and names are passed as they are; its standard input is /dev/null. True when it
/// ran and ended with status 0; otherwise false with a line on stderr naming the program.
bool RunCommand(const std::vector<std::string>& arguments);

/// A fresh, empty folder below the system's temporary folder, removed with everything in it when
/// the object goes. `Path()` is empty when it could not be made.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const char* prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_path; }
    /// `name` inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// Reads the whole file at `path` into `out`; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);
/// Writes `data` to `path` through a neighbouring temporary file renamed into place, so a reader
/// never sees a half-written file; false (with a line on stderr) when it cannot be written whole.
bool WriteWholeFile(const std::string& path, const std::string& data);

} // namespace demodata
