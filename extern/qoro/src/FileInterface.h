#pragma once

#include "extern/qoro/src/QoroString.h"

namespace qoro
{

/// Mode of an open, mapped by the back end to a buffered-file mode string: 0 "r", 1 "w", 2 "a",
/// 3 "r+", 4 "w+", 5 "a+", 6 "rb", 7 "wb", 8 "ab", 9 "r+b", 10 "w+b", 11 "a+b". Any other value
/// opens nothing.
enum QoroFileAccessMode
{
    QORO_FILE_R = 0,
    QORO_FILE_W = 1,
    QORO_FILE_A = 2,
    QORO_FILE_RPLUS = 3,
    QORO_FILE_WPLUS = 4,
    QORO_FILE_APLUS = 5,
    QORO_FILE_RB = 6,
    QORO_FILE_WB = 7,
    QORO_FILE_AB = 8,
    QORO_FILE_RPLUSB = 9,
    QORO_FILE_WPLUSB = 10,
    QORO_FILE_APLUSB = 11
};

/// Origin of a file seek.
enum QoroFileSeekOrigin
{
    QORO_SEEK_SET = 0,
    QORO_SEEK_CUR = 1,
    QORO_SEEK_END = 2
};

/// An open plain file of the audio file system. Every call goes through the file system's table
/// of platform callbacks. Used by one thread at a time; released through `CloseFile`.
class FileInterface
{
public:
    FileInterface() = default;
    FileInterface(void* filePtr, const char* filePath);
    /// Releases the name only; `CloseFile` closes the handle before this runs.
    virtual ~FileInterface() = default;
    FileInterface(const FileInterface&) = delete;
    FileInterface& operator=(const FileInterface&) = delete;

    /// Whole items of `size` bytes read; 0 without a destination, handle or callback.
    virtual int Read(void* dst, int size, int count);
    /// 0 on success; −1 without a handle or callback.
    virtual int Seek(int offset, QoroFileSeekOrigin origin);
    /// Byte position; −1 without a handle or callback.
    virtual int Tell();
    /// Whole items written.
    virtual int Write(const void* src, int size, int count);
    virtual const char* GetFilePath() { return m_filePath.c_str(); }
    virtual void* GetFilePtr() { return m_filePtr; }

protected:
    QoroString m_filePath;
    void* m_filePtr = nullptr;
};

} // namespace qoro
