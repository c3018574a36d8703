/*
 * Runs external programs and handles the scratch folders and whole files that go with them.
 * RunCommand() starts a child, waits for it and turns each way of failing into false.
 * TemporaryFolder owns a folder such programs can write to, and the two file functions move
 * complete contents between disk and memory. Failures are reported by return value or an empty
 * path, so callers have to check them.
 */
#include "tools/demodata/sound/RunCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace demodata
{

bool RunCommand(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    // These pointers borrow the caller's strings, which outlive the spawn call. The cast only
    // satisfies its signature; the strings are not changed.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools must never wait for a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // The spawn functions return the error number instead of setting errno, hence strerror(error)
    // below.
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        std::fprintf(stderr, "demodata: cannot run %s: %s\n", argv[0], std::strerror(error));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs; only then is it repeated.
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            std::fprintf(stderr, "demodata: lost %s: %s\n", argv[0], std::strerror(errno));
            return false;
        }
    }
    // A child ended by a signal has no exit status and is shown as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "demodata: %s failed (status %d)\n", argv[0],
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    return true;
}

TemporaryFolder::TemporaryFolder(const char* prefix)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // `m_path` stays empty, which tells the caller that there is no folder and the destructor that
    // there is nothing to remove.
    if (error)
        return;
    // mkdtemp replaces the six X in place, so it needs a writable buffer, which then holds the
    // real name.
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(&pattern[0]) != nullptr)
        m_path = pattern;
    else
        std::fprintf(stderr, "demodata: cannot make a temporary folder: %s\n", std::strerror(errno));
}

TemporaryFolder::~TemporaryFolder()
{
    if (m_path.empty())
        return;
    // The error_code form does not throw on a file system error, which matters in a destructor; a
    // failed removal is ignored.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    out = buffer.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& data)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closing flushes the buffered bytes, so a full disk shows in the check below. A failed
        // open ends up there too.
        out.close();
        if (!out)
        {
            std::fprintf(stderr, "demodata: cannot write %s\n", part.c_str());
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "demodata: cannot rename %s: %s\n", part.c_str(), std::strerror(errno));
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace demodata
