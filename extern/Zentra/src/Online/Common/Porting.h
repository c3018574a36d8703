#pragma once

#include <cstddef>

// The online library's portability layer: every use of the C library, files, time, random numbers
// and debug output by the online code goes through these free functions. All functions may be
// called from the main thread and the ping worker; the file table and the random seed are main
// thread only.

/// Source of the millisecond clock read by ZT_API_GET_TIME: the application shell installs its
/// start-relative clock here; tests install a clock they advance by hand.
typedef int (*ZT_TimeSource)();

/// Installs the clock that ZT_API_GET_TIME reads; null restores the built-in clock (wall-clock time
/// of day in milliseconds since the first reading). Call before any online object exists.
void ZT_API_SET_TIME_SOURCE(ZT_TimeSource source);

/// Names the application's data folder text that ZT_API_FILE_OPEN puts in front of every file name
/// (it must end with a folder separator). The text is not copied: it belongs to the shell and must
/// outlive the online library. Null means the empty path (names relative to the working folder).
void ZT_API_SET_APP_PATH(const char* path);

void* ZT_API_MEMSET(void* destination, int value, std::size_t count);
void* ZT_API_MEMCPY(void* destination, const void* source, std::size_t count);
/// Length in bytes; 0 for a null text.
int ZT_API_STRLEN(const char* text);
char* ZT_API_STRCPY(char* destination, const char* source);
char* ZT_API_STRNCPY(char* destination, const char* source, std::size_t count);
char* ZT_API_STRCAT(char* destination, const char* source);
int ZT_API_STRCMP(const char* a, const char* b);
int ZT_API_ATOI(const char* text);
double ZT_API_ATOF(const char* text);

/// A new zero-filled array (delete[] by the caller) holding a copy of the text; null gives null.
char* ZT_API_STRNEW(const char* text);

/// Writes the value in the base (2 to 36, digits then capital letters) into the buffer, which must
/// hold 34 bytes for base 2. A base outside 2 to 36 writes the empty text. Returns the buffer.
char* ZT_API_ITOA(int value, char* buffer, int base);

/// Copies the source into the destination with A-Z turned into a-z; nothing when either is null.
void ZT_API_TOLOWER(const char* source, char* destination);

/// Removes leading blanks (0x20) in place; returns the text.
char* ZT_API_STRTRIM(char* text);

/// Copies field n of the separated text into the output (at most outSize - 1 bytes, always
/// terminated; a longer field is cut). Returns the offset of the field's first byte in the text,
/// or -1 when the field is absent or empty (the output is then empty).
int ZT_API_PARSE_DATA(const char* text, char* output, int n, char separator, std::size_t outSize);

/// The same for an output array, bounded by the array's size.
template <std::size_t N>
int ZT_API_PARSE_DATA(const char* text, char (&output)[N], int n, char separator)
{
    return ZT_API_PARSE_DATA(text, output, n, separator, N);
}

/// The same copy as ZT_API_PARSE_DATA; always returns 0.
int getValue(const char* text, char* output, int n, char separator, std::size_t outSize);

template <std::size_t N>
int getValue(const char* text, char (&output)[N], int n, char separator)
{
    return getValue(text, output, n, separator, N);
}

/// Stores a new zero-filled copy of field n (delete[] by the caller) through `result`; an absent
/// or empty field stores a new empty text. Returns the field's start offset, or -1.
int ZT_API_PARSE_DATA_NEW(const char* text, char** result, int n, char separator);

/// The next value of the C generator (seeded from the calendar time on the first call), plus the
/// sum of the text's bytes as signed 8-bit values when a non-empty text is given.
int ZT_API_GET_RANDOM(const char* text);

/// Milliseconds from the installed clock; only differences of two readings mean anything.
int ZT_API_GET_TIME();

/// Opens the data folder path followed by the name in the first free of 8 slots. Returns the handle
/// 1 to 8, or 0 when every slot is in use, the joined path is 1024 bytes or longer, or the open fails.
int ZT_API_FILE_OPEN(const char* name, const char* mode);
/// Closes and frees the slot of a handle from ZT_API_FILE_OPEN; other values are ignored.
void ZT_API_FILE_CLOSE(int handle);
/// fread on the handle's stream; 0 for a handle that holds no stream.
std::size_t ZT_API_FILE_READ(void* buffer, std::size_t itemSize, std::size_t itemCount, int handle);
/// fwrite on the handle's stream; 0 for a handle that holds no stream.
std::size_t ZT_API_FILE_WRITE(const void* data, std::size_t itemSize, std::size_t itemCount, int handle);
/// Length of the file in bytes; the file is positioned at its start afterwards.
long ZT_API_FILE_GET_LENGTH(int handle);
/// Renames a file, both names taken below the data folder like ZT_API_FILE_OPEN; an existing file
/// under the new name is replaced. Returns true on success.
bool ZT_API_FILE_RENAME(const char* from, const char* to);
/// Deletes a file named below the data folder; returns true on success.
bool ZT_API_FILE_REMOVE(const char* name);

/// Prints one line to standard output and flushes it. Understands "%d" (int) and "%s" (text; null
/// adds nothing); a "%" before any other byte is dropped and consumes no argument. A line longer
/// than 81919 bytes is cut there.
void ZT_DEBUG_OUT(const char* format, ...);

/// Encodes the bytes of the text (without its terminator), see SSEncDec_ByteArray2Blob.
char* SSEncDec_String2Blob(const char* text);

/// The request codec: the bytes as one little-endian bit string, cut into 6-bit groups (the first
/// bit of a group is its value's bit 0), each written as a character of the codec alphabet, plus one
/// value-0 character when the count is a non-zero multiple of 3. Returns a new zero-filled text
/// (delete[] by the caller). It is an encoding for the URL, not protection.
char* SSEncDec_ByteArray2Blob(const unsigned char* bytes, int count);

/// The codec alphabet's character for a value 0 to 63.
char SSEncDec_AlphabetChar(int value);
