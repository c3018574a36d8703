#pragma once

// Temporary folders and files of tests and benchmarks go under TMPDIR when it is set (and not
// empty), else under /tmp, as other programs' temporary files do.

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace testsupport
{

/// The folder temporary files go under: TMPDIR when set and not empty, else "/tmp".
inline const char* TempRoot()
{
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && *root != '\0' ? root : "/tmp";
}

/// A `mkdtemp`/`mkstemp` pattern "<TempRoot()>/<name>XXXXXX" in a buffer the call rewrites in place.
/// It converts to the buffer, so it stands where a `char[]` pattern stood: `mkdtemp(pattern)`,
/// `std::string(pattern)`. Pass `pattern.path` (not the pattern) to printf-style functions.
struct TempPattern
{
    explicit TempPattern(const char* name)
    {
        if (std::snprintf(path, sizeof path, "%s/%sXXXXXX", TempRoot(), name) >=
            static_cast<int>(sizeof path))
            path[0] = '\0'; // too long: mkdtemp refuses an empty pattern
    }
    operator char*() { return path; }
    operator const char*() const { return path; }

    char path[PATH_MAX];
};

} // namespace testsupport
