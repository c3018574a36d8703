/*
 * Loads the state templates that automata of one name share, and frees them again. The constructor
 * opens the file through the installed file system, copies it into memory and walks its records,
 * leaving the owner's callbacks to build each one. The file system therefore has to be installed
 * before the first automaton loads, or its file counts as missing. Loading is all or nothing: one
 * damaged record discards the templates already built.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "game/script/StateAutomat.h"
#include "game/script/StateAutomatStructs.h"

#include <climits>
#include <memory>

namespace
{

vitrel::io::IFileSystem* g_fileSystem = nullptr;

// The whole file, or null (logged) when it cannot be read whole.
unsigned char* ReadWholeFile(vitrel::io::IReadFile* file, const std::string& fileName, int& size)
{
    const long fileSize = file->getSize();
    if (fileSize < 0 || fileSize > INT_MAX)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: unusable size %ld", fileName.c_str(), fileSize);
        return nullptr;
    }
    // An empty file still gets one byte, so that a null result means failure and nothing else.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[fileSize > 0 ? fileSize : 1]);
    if (fileSize > 0 && file->read(buffer.get(), static_cast<unsigned int>(fileSize)) != fileSize)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: could not be read whole", fileName.c_str());
        return nullptr;
    }
    size = static_cast<int>(fileSize);
    return buffer.release();
}

} // namespace

void StateAutomat::SetFileSystem(vitrel::io::IFileSystem* fileSystem)
{
    // Just the pointer is stored, so the file system must stay alive as long as automata may still
    // be loaded.
    g_fileSystem = fileSystem;
}

vitrel::io::IFileSystem* StateAutomat::GetFileSystem()
{
    return g_fileSystem;
}

StateAutomat::Data::Data(const std::string& name, Interface& callbacks)
{
    const std::string fileName = name + ".graphml";
    vitrel::io::IReadFile* file =
        g_fileSystem != nullptr ? g_fileSystem->createAndOpenFile(fileName.c_str()) : nullptr;
    if (file == nullptr)
        return;
    int size = 0;
    unsigned char* buffer = ReadWholeFile(file, fileName, size);
    file->drop();
    if (buffer == nullptr)
        return;
    CMemoryStream stream(buffer, static_cast<unsigned int>(size), true);

    // With 40 bytes left after the count, at most 10 records can follow, so a count of 11 is
    // refused before anything is reserved.
    const int count = stream.ReadInt();
    // Every record begins with its 4-byte type.
    if (stream.HasError() || count < 0 || count > (stream.GetSize() - stream.GetPos()) / 4)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: state count %d does not fit the file; no states",
                                  fileName.c_str(), count);
        return;
    }
    templates.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const int start = stream.GetPos();
        const int type = stream.ReadInt();
        // The type is only peeked at; the record reader expects to start on it and reads it again.
        stream.SetPos(start);
        Structs::SA_State* tpl = stream.HasError() ? nullptr : callbacks.SA_CreateStateData(type, &stream);
        // A reader that knows no such type consumes nothing; one that consumed bytes and gave
        // nothing found the record damaged, and what follows cannot be trusted.
        if (stream.HasError() || (tpl == nullptr && stream.GetPos() != start))
        {
            delete tpl;
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: state record %d is damaged; no states",
                                      fileName.c_str(), i);
            for (Structs::SA_State* done : templates)
                delete done;
            templates.clear();
            return;
        }
        // A null entry is stored too, because transitions name their target by number and a gap
        // would shift every later state.
        templates.push_back(tpl);
    }
    // Set last, so each early return above leaves the count at 0.
    state_count = count;
}

StateAutomat::Data::~Data()
{
    for (Structs::SA_State* tpl : templates)
        delete tpl;
}
