#pragma once

#include "extern/qoro/src/QoroString.h"
#include "extern/qoro/src/StreamInterface.h"

#include <cstdint>

namespace qoro
{

class FileInterface;
class FileSystemInterface;
class StreamCFile;

/// A reading position over a file stream, with its own open file. The position is a cache of the
/// file's: −1 (unset) after creation and after a failed seek, fetched from the file when needed.
class StreamCFileCursor : public StreamCursorInterface
{
public:
    explicit StreamCFileCursor(StreamCFile* stream) : m_stream(stream) {}
    /// Runs `Shutdown`.
    ~StreamCFileCursor() override;

    /// Opens the stream's file (read-only) unless one is open; prints a level-2 line on failure.
    void Init() override;
    /// Closes the file.
    void Shutdown() override;
    /// Origin 0 start, 1 current, 2 `Size() − 1 − offset`, other values the current position. A
    /// target outside 0..Size() forgets the position and returns −1.
    int32_t Seek(int offset, int origin) override;
    bool IsSeekable() override { return true; }
    /// −1 without a file.
    int32_t Tell() override;
    int32_t Read(unsigned char* dst, int size) override;
    /// True without a file, or once every byte has been read.
    bool EndOfStream() override;

    StreamCFile* m_stream;
    FileInterface* m_file = nullptr;
    int32_t m_position = -1;

private:
    /// The position, fetched from the file when unset.
    int32_t Position();
};

/// Sound data read from a file through the audio file system. The file is measured once at
/// construction and not held open; each cursor opens it for itself. Type id 1.
class StreamCFile : public StreamInterface
{
public:
    /// Stores `path` and, when there is one, measures the file (`Init`).
    explicit StreamCFile(const char* path);

    /// Measures the file; a file that cannot be opened prints a level-1 line and leaves size 0.
    void Init() override;
    /// Null when the stream has no data; otherwise a cursor, even when it failed to open the file.
    StreamCursorInterface* CreateNewCursor() override;
    void DestroyCursor(StreamCursorInterface* cursor) override;
    int32_t GetType() override { return 1; }

    const char* GetPath() const { return m_path.c_str(); }
    FileSystemInterface* GetFileSystem() const { return m_fileSystem; }

    QoroString m_path;
    FileSystemInterface* m_fileSystem = nullptr;
};

/// Builds a file stream from a NUL-terminated path.
StreamInterface* StreamCFileFactory(void* params);

} // namespace qoro
