#pragma once

#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/Handle.h"

namespace qoro
{

/// Data sources from sound files named by path, through the engine facade and the audio file
/// system. Every function returns the invalid handle (id −1) on failure; they keep no state and run
/// on the caller's thread.
class QoroUtils
{
public:
    /// Streamed from the file (stream type 1).
    static DataHandle LoadDataSourceFromFile(const char* filename, int decoderType, int group);
    /// The whole file read into memory (in pieces of at most 64 KiB) under a memory stream that owns it.
    static DataHandle LoadDataSourceFromFileToRAM(const char* filename, int decoderType, int group);
    /// The file's track decoded whole into a raw (type 0) data source.
    static DataHandle LoadDataSourceFromFileAsRAW(const char* filename, int decoderType, int group);
    /// Bit 0x10000 of `flags`: asynchronous; else bit 0: to RAM; else 2: decoded; else streamed.
    static DataHandle LoadDataSourceFromFileEx(const char* filename, int decoderType,
                                               QoroSourceLoadingFlags flags, int group);
    /// The decoder chosen from the extension ("wav" 1, "ogg" 2, "mpc" 3, "qrn" 4, any case).
    static DataHandle LoadDataSourceFromFileAutoDetectDecoder(const char* filename, int group);
    /// As above, then `LoadDataSourceFromFileEx`; `userData` is not used.
    static DataHandle LoadDataSourceFromFileAutoDetectDecoderEx(const char* filename, int group,
                                                                QoroSourceLoadingFlags flags,
                                                                DataHandleUserData* userData);
    /// The decoder type of a path's extension (the text after its last '.'); −1 when none matches.
    static int DecoderTypeFromExtension(const char* filename);
};

} // namespace qoro
