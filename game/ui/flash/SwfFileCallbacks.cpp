// The Flash runtime's file callbacks over the engine file system. The handle the runtime carries is
// an engine read file; the stream owns one reference to it, dropped when the stream closes. Files
// are read-only through this layer.
#include "engine/io/CFileSystem.h"
#include "engine/io/IReadFile.h"
#include "flashrt/flashrt_host.h"
#include "game/ui/flash/SwfHostServices.h"

namespace
{

vitrel::io::IFileSystem* s_fileSystem = nullptr;
vitrel::io::IFileSystem* s_plainFileSystem = nullptr;

vitrel::io::IReadFile* as_file(void* file)
{
    return static_cast<vitrel::io::IReadFile*>(file);
}

} // namespace

void SwfSetFileSystem(vitrel::io::IFileSystem* fileSystem)
{
    if (fileSystem)
        fileSystem->grab();
    if (s_fileSystem)
        s_fileSystem->drop();
    s_fileSystem = fileSystem;
}

vitrel::io::IFileSystem* SwfGetFileSystem()
{
    if (s_fileSystem)
        return s_fileSystem;
    // Before the game installs the device's file system (tools, tests) files come from the disk.
    if (!s_plainFileSystem)
    {
        s_plainFileSystem = new vitrel::io::CFileSystem();
        s_plainFileSystem->grab();
    }
    return s_plainFileSystem;
}

void* fs_open_func(const char* name, const char* /*mode*/)
{
    if (name == nullptr)
        return nullptr;
    // Whatever the mode, the file is opened for reading.
    return SwfGetFileSystem()->createAndOpenFile(name);
}

int fs_read_func(void* dst, int bytes, void* file)
{
    if (bytes <= 0 || dst == nullptr)
        return 0;
    const int read = as_file(file)->read(dst, static_cast<unsigned int>(bytes));
    return read > 0 ? read : 0;
}

int fs_write_func(const void*, int, void*)
{
    return 0;
}

int fs_seek_func(int position, void* file)
{
    vitrel::io::IReadFile* f = as_file(file);
    if (position < 0 || position > f->getSize())
        return 4;
    return f->seek(position, false) ? 0 : 4;
}

int fs_seek_to_end_func(void* file)
{
    vitrel::io::IReadFile* f = as_file(file);
    return f->seek(f->getSize(), false) ? 0 : 4;
}

int fs_tell_func(const void* file)
{
    return static_cast<int>(static_cast<const vitrel::io::IReadFile*>(file)->getPos());
}

bool fs_get_eof_func(void* file)
{
    vitrel::io::IReadFile* f = as_file(file);
    return f->getPos() >= f->getSize();
}

int fs_close_func(void* file)
{
    if (file != nullptr)
        as_file(file)->drop();
    return 0;
}
