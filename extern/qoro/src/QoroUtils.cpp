/*
 * Turns a file name into a data source handle, by streaming, by reading the whole file into
 * memory, by decoding it to raw data, or asynchronously. LoadDataSourceFromFileEx picks the way
 * from the loading flags, and the auto-detect functions first derive the decoder type from the
 * extension. The engine does the actual loading, and an empty handle is returned when a check here
 * fails.
 */
#include "extern/qoro/src/QoroUtils.h"

#include "extern/qoro/src/FileInterface.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <strings.h>

#include <cstring>

namespace qoro
{

namespace
{

constexpr int kReadPiece = 65536;

QoroEngine* Engine()
{
    return QoroEngine::GetQoroEngine();
}

} // namespace

DataHandle QoroUtils::LoadDataSourceFromFile(const char* filename, int decoderType, int group)
{
    QoroEngine* engine = Engine();
    if (!engine)
        return DataHandle();
    // The first argument tells the engine how to read the second: 1 goes with a file name, 0 with
    // the memory buffer parameters used below.
    return engine->LoadDataSource(1, const_cast<char*>(filename), decoderType, nullptr, group);
}

DataHandle QoroUtils::LoadDataSourceFromFileToRAM(const char* filename, int decoderType, int group)
{
    FileSystemInterface* fileSystem = FileSystemInterface::GetInstance();
    QoroEngine* engine = Engine();
    if (!fileSystem || !engine)
        return DataHandle();
    FileInterface* file = fileSystem->OpenFile(filename, QORO_FILE_RB);
    if (!file)
        return DataHandle();
    // The size is the position at the end of the file, so the file must be rewound before reading.
    // An empty file or a failed size query gives no handle.
    file->Seek(0, QORO_SEEK_END);
    const int size = file->Tell();
    if (size <= 0)
    {
        fileSystem->CloseFile(file);
        return DataHandle();
    }
    file->Seek(0, QORO_SEEK_SET);
    unsigned char* buffer =
        static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(size), QORO_MEM_DEFAULT));
    if (!buffer)
    {
        fileSystem->CloseFile(file);
        return DataHandle();
    }
    int64_t total = 0;
    for (;;)
    {
        // Never past the buffer, even when the file grew since its size was taken.
        const int64_t left = size - total;
        // A file of 150000 bytes is requested as 65536, 65536 and 18928 bytes, then 0 once the
        // buffer is full.
        const int piece = static_cast<int>(left < kReadPiece ? left : kReadPiece);
        const int count = file->Read(buffer + total, 1, piece);
        // End of data and a read error both end the loop here.
        if (count <= 0)
            break;
        total += count;
    }
    fileSystem->CloseFile(file);
    if (total > size)
        QORO_ASSERT_FAILED_AT("LoadDataSourceFromFileToRAM", 115, "Read more data from file then size\n");
    // The stream adopts the buffer; bytes not read stay zero.
    StreamMemoryBufferParams params{buffer, size, false, true};
    return engine->LoadDataSource(0, &params, decoderType, nullptr, group);
}

DataHandle QoroUtils::LoadDataSourceFromFileAsRAW(const char* filename, int decoderType, int group)
{
    QoroEngine* engine = Engine();
    if (!engine)
        return DataHandle();
    // The streamed source is an intermediate step, and its handle goes to the conversion without a
    // check of its own.
    DataHandle streamed = LoadDataSourceFromFile(filename, decoderType, group);
    return engine->ConvertToRawSource(streamed);
}

DataHandle QoroUtils::LoadDataSourceFromFileEx(const char* filename, int decoderType,
                                               QoroSourceLoadingFlags flags, int group)
{
    const int bits = static_cast<int>(flags);
    // The order of the tests sets the precedence: async wins over loading to RAM, which wins over
    // decoding. Only the low 16 bits of the flags are passed on to the async load.
    if (bits & QORO_SOURCE_ASYNC)
    {
        QoroEngine* engine = Engine();
        if (!engine)
            return DataHandle();
        return engine->LoadDataSourceAsync(1, const_cast<char*>(filename), decoderType, nullptr, group,
                                           static_cast<QoroSourceLoadingFlags>(bits & 0xFFFF));
    }
    if (bits & QORO_SOURCE_LOAD_TO_RAM)
        return LoadDataSourceFromFileToRAM(filename, decoderType, group);
    // This compares the whole value, unlike the bit tests above, so decoding combined with another
    // flag does not match and may fall through to streaming.
    if (bits == QORO_SOURCE_LOAD_AND_DECODE)
        return LoadDataSourceFromFileAsRAW(filename, decoderType, group);
    return LoadDataSourceFromFile(filename, decoderType, group);
}

int QoroUtils::DecoderTypeFromExtension(const char* filename)
{
    if (!filename)
        return -1;
    // The last dot counts: "theme.v2.OGG" gives "OGG", which matches index 1 whatever its case and
    // returns 2, FORMAT_OGG. The table order must therefore follow FormatTypes from 1 up.
    // FORMAT_BCWAV has no entry, so its files need an explicit type.
    const char* dot = std::strrchr(filename, '.');
    if (!dot)
        return -1;
    const char* extension = dot + 1;
    static const char* const kExtensions[] = {"wav", "ogg", "mpc", "qrn"};
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(extension, kExtensions[i]) == 0)
            return i + 1;
    return -1;
}

DataHandle QoroUtils::LoadDataSourceFromFileAutoDetectDecoder(const char* filename, int group)
{
    const int type = DecoderTypeFromExtension(filename);
    // A missing or unknown extension gives an empty handle without asking the engine.
    return type < 0 ? DataHandle() : LoadDataSourceFromFile(filename, type, group);
}

// Detects the type in the same way but honours the loading flags; the last argument is ignored.
DataHandle QoroUtils::LoadDataSourceFromFileAutoDetectDecoderEx(const char* filename, int group,
                                                                QoroSourceLoadingFlags flags,
                                                                DataHandleUserData*)
{
    const int type = DecoderTypeFromExtension(filename);
    return type < 0 ? DataHandle() : LoadDataSourceFromFileEx(filename, type, flags, group);
}

} // namespace qoro
