#pragma once

namespace qoro
{

class StreamCursorInterface;

/// What `CheckOggVorbisHeaders` found.
enum OggVorbisHeaderCheck
{
    OGG_VORBIS_HEADERS_OK = 0,
    OGG_VORBIS_NOT_OGG,   ///< no Ogg page where one must begin
    OGG_VORBIS_CUT,       ///< the stream ends before the three header packets
    OGG_VORBIS_BAD_HEADER ///< a header packet whose sizes or codebooks do not hold together
};

/// Reads the Ogg pages of the stream's first three packets (identification, comment and setup)
/// and checks every size and count in them against the bytes that are really there, the setup
/// packet's codebooks included (each length table, Huffman tree and lookup table), so that a
/// damaged stream is refused before the Vorbis library loops over sizes it takes from the data or
/// gives up its setup half-way with memory still held. The cursor is returned to where it stood.
/// `reason` receives a short description of the first problem found.
OggVorbisHeaderCheck CheckOggVorbisHeaders(StreamCursorInterface* cursor, const char*& reason);

} // namespace qoro
