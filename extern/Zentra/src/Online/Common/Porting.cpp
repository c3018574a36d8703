/*
 * Wraps the C library for the rest of the online code: time, strings, separated fields, files,
 * trace lines and a URL-friendly text encoding. Files are known by small handles that index a
 * process-wide table, and their names are joined to one data folder, so that folder must be set
 * before the first file is opened by a relative name. The clock can be replaced by a function.
 * Functions that return new text allocate it with new[], and the caller releases it with delete[].
 */
#include "extern/Zentra/src/Online/Common/Porting.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/time.h>

namespace
{

const int kFileSlots = 8;
const std::size_t kPathBufferSize = 1024;
const std::size_t kDebugLineSize = 81920;

// A null entry is a free slot. Handles are slot numbers plus one, so 0 is left over to mean
// failure.
FILE* s_files[kFileSlots];
bool s_randomSeeded = false;
ZT_TimeSource s_timeSource = nullptr;
const char* s_appPath = nullptr;

long long wallClockMs()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

// Counts from its own first call, which returns about 0. Milliseconds since the system's epoch
// would not fit an int.
int builtInTime()
{
    static const long long start = wallClockMs();
    return static_cast<int>(wallClockMs() - start);
}

FILE* fileOf(int handle)
{
    if (handle < 1 || handle > kFileSlots)
        return nullptr;
    return s_files[handle - 1];
}

// Finds field n of the text: its start offset and length, or false when the text ends first.
bool findField(const char* text, int n, char separator, std::size_t& start, std::size_t& length)
{
    if (!text || n < 0)
        return false;
    std::size_t i = 0;
    // Skips n separators and stops just after the last one. For "a|bc|d" and n = 1 it stops at
    // offset 2, and the field found is "bc" with length 2.
    for (; n > 0 && text[i]; ++i)
    {
        if (text[i] == separator)
            --n;
    }
    if (n > 0)
        return false;
    // An empty field still counts as found: field 1 of "a|" starts at 2 with length 0.
    start = i;
    while (text[i] && text[i] != separator)
        ++i;
    length = i - start;
    return true;
}

} // namespace

// Null goes back to the built-in clock. The two clocks need not share a zero point, so do not
// compare times taken on either side of the switch.
void ZT_API_SET_TIME_SOURCE(ZT_TimeSource source)
{
    s_timeSource = source;
}

// Only the pointer is kept, so the text must outlive every file call. No slash is added when
// joining: "/data" and "a.bin" give "/dataa.bin".
void ZT_API_SET_APP_PATH(const char* path)
{
    s_appPath = path;
}

void* ZT_API_MEMSET(void* destination, int value, std::size_t count)
{
    return std::memset(destination, value, count);
}

void* ZT_API_MEMCPY(void* destination, const void* source, std::size_t count)
{
    return std::memcpy(destination, source, count);
}

// Null counts as an empty text, which lets callers measure optional strings directly.
int ZT_API_STRLEN(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

char* ZT_API_STRCPY(char* destination, const char* source)
{
    return std::strcpy(destination, source);
}

char* ZT_API_STRNCPY(char* destination, const char* source, std::size_t count)
{
    return std::strncpy(destination, source, count);
}

char* ZT_API_STRCAT(char* destination, const char* source)
{
    return std::strcat(destination, source);
}

int ZT_API_STRCMP(const char* a, const char* b)
{
    return std::strcmp(a, b);
}

int ZT_API_ATOI(const char* text)
{
    return std::atoi(text);
}

double ZT_API_ATOF(const char* text)
{
    return std::atof(text);
}

// The array is zero-filled, and its extra last byte serves as the terminator.
char* ZT_API_STRNEW(const char* text)
{
    if (!text)
        return nullptr;
    std::size_t length = std::strlen(text);
    char* copy = new char[length + 1]();
    std::memcpy(copy, text, length);
    return copy;
}

// The buffer must hold the sign, the digits and the terminator: 12 bytes in base 10, for
// "-2147483648", and 34 in base 2.
char* ZT_API_ITOA(int value, char* buffer, int base)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Base 0 would divide by zero and base 1 would never end: such a base writes nothing.
    if (base < 2 || base > 36)
    {
        buffer[0] = '\0';
        return buffer;
    }
    if (value == 0)
    {
        buffer[0] = '0';
        buffer[1] = '\0';
        return buffer;
    }
    char* out = buffer;
    // The magnitude is taken unsigned so that the most negative value prints its true digits.
    unsigned int magnitude = static_cast<unsigned int>(value);
    if (value < 0)
    {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    // Digits come out lowest first, so 123 is written as "321" and then reversed. Starting after
    // the sign keeps the "-" in front.
    char* first = out;
    while (magnitude != 0)
    {
        *out++ = digits[magnitude % static_cast<unsigned int>(base)];
        magnitude /= static_cast<unsigned int>(base);
    }
    *out = '\0';
    for (char* last = out - 1; first < last; ++first, --last)
    {
        char swap = *first;
        *first = *last;
        *last = swap;
    }
    return buffer;
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 letters pass unchanged. Source
// and destination may be the same buffer, as each byte is read before it is written.
void ZT_API_TOLOWER(const char* source, char* destination)
{
    if (!source || !destination)
        return;
    std::size_t i = 0;
    for (; source[i]; ++i)
    {
        char c = source[i];
        destination[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    destination[i] = '\0';
}

// Removes leading spaces only; tabs and trailing spaces stay. The text moves down inside its
// buffer, so the returned pointer is the one passed in and its owner can still release it.
char* ZT_API_STRTRIM(char* text)
{
    if (!text)
        return text;
    std::size_t blanks = 0;
    while (text[blanks] == ' ')
        ++blanks;
    if (blanks > 0)
        std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
    return text;
}

// Returns the offset where the field starts, or -1 when it is absent or empty. A long field is cut
// to fit: field 1 of "a|bc|d" with outSize 2 stores "b" and returns 2.
int ZT_API_PARSE_DATA(const char* text, char* output, int n, char separator, std::size_t outSize)
{
    if (!output || outSize == 0)
        return -1;
    output[0] = '\0';
    std::size_t start = 0;
    std::size_t length = 0;
    if (!findField(text, n, separator, start, length) || length == 0)
        return -1;
    std::size_t copied = length < outSize - 1 ? length : outSize - 1;
    std::memcpy(output, text + start, copied);
    output[copied] = '\0';
    return static_cast<int>(start);
}

// The result is 0 in every case, so a missing field shows only as an empty output.
int getValue(const char* text, char* output, int n, char separator, std::size_t outSize)
{
    ZT_API_PARSE_DATA(text, output, n, separator, outSize);
    return 0;
}

// Stores a new array even when the field is missing, in which case it holds an empty text, so the
// caller releases *result either way. The previous value of *result is overwritten without being
// released.
int ZT_API_PARSE_DATA_NEW(const char* text, char** result, int n, char separator)
{
    std::size_t start = 0;
    std::size_t length = 0;
    bool found = findField(text, n, separator, start, length) && length > 0;
    if (!found)
        length = 0;
    char* copy = new char[length + 1]();
    if (found)
        std::memcpy(copy, text + start, length);
    if (result)
        *result = copy;
    else
        delete[] copy;
    return found ? static_cast<int>(start) : -1;
}

int ZT_API_GET_RANDOM(const char* text)
{
    if (!s_randomSeeded)
    {
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        s_randomSeeded = true;
    }
    int result = std::rand();
    if (text)
    {
        // The bytes are added as signed values, so a text has the same effect on platforms where
        // plain char is unsigned.
        for (const char* p = text; *p; ++p)
            result += static_cast<signed char>(*p);
    }
    return result;
}

int ZT_API_GET_TIME()
{
    return s_timeSource ? s_timeSource() : builtInTime();
}

namespace
{

// Puts the data folder in front of the name. The joined path must fit the 1024-byte path buffer
// with its terminator; a cut path could name a different file, so a longer one is refused.
bool joinDataPath(const char* name, char (&path)[kPathBufferSize])
{
    if (!name)
        return false;
    const char* folder = s_appPath ? s_appPath : "";
    std::size_t folderLength = std::strlen(folder);
    std::size_t nameLength = std::strlen(name);
    // One byte is kept for the terminator: 1023 bytes in total fit and 1024 are refused.
    if (folderLength + nameLength >= kPathBufferSize)
        return false;
    std::memcpy(path, folder, folderLength);
    std::memcpy(path + folderLength, name, nameLength + 1);
    return true;
}

} // namespace

int ZT_API_FILE_OPEN(const char* name, const char* mode)
{
    if (!name || !mode)
        return 0;
    // A free slot is looked for before the file is opened, so with eight files open a ninth
    // request returns 0 and touches nothing on disk.
    int slot = 0;
    while (slot < kFileSlots && s_files[slot])
        ++slot;
    if (slot == kFileSlots)
        return 0;
    char path[kPathBufferSize];
    if (!joinDataPath(name, path))
        return 0;
    FILE* stream = std::fopen(path, mode);
    if (!stream)
        return 0;
    s_files[slot] = stream;
    return slot + 1;
}

void ZT_API_FILE_CLOSE(int handle)
{
    FILE* stream = fileOf(handle);
    if (!stream)
        return;
    std::fclose(stream);
    // Frees the slot, so a second close does nothing. The next open may hand out the same number,
    // so an old handle must not be kept.
    s_files[handle - 1] = nullptr;
}

// Counts whole items, not bytes. A 0 can mean the end of the file, an error or a handle that is
// not open.
std::size_t ZT_API_FILE_READ(void* buffer, std::size_t itemSize, std::size_t itemCount, int handle)
{
    FILE* stream = fileOf(handle);
    return stream ? std::fread(buffer, itemSize, itemCount, stream) : 0;
}

std::size_t ZT_API_FILE_WRITE(const void* data, std::size_t itemSize, std::size_t itemCount, int handle)
{
    FILE* stream = fileOf(handle);
    return stream ? std::fwrite(data, itemSize, itemCount, stream) : 0;
}

bool ZT_API_FILE_RENAME(const char* from, const char* to)
{
    char fromPath[kPathBufferSize];
    char toPath[kPathBufferSize];
    if (!joinDataPath(from, fromPath) || !joinDataPath(to, toPath))
        return false;
    return std::rename(fromPath, toPath) == 0;
}

bool ZT_API_FILE_REMOVE(const char* name)
{
    char path[kPathBufferSize];
    return joinDataPath(name, path) && std::remove(path) == 0;
}

// Leaves the file positioned at its start, so a call in the middle of reading loses the position.
long ZT_API_FILE_GET_LENGTH(int handle)
{
    FILE* stream = fileOf(handle);
    if (!stream)
        return 0;
    std::fseek(stream, 0, SEEK_SET);
    long start = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long end = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    return end - start;
}

// Understands plain %d and %s only. Other forms take no argument: "%5d" prints "5d", and the next
// %d then receives the value meant for it.
void ZT_DEBUG_OUT(const char* format, ...)
{
    if (!format)
        return;
    std::string line;
    const std::size_t limit = kDebugLineSize - 1;
    auto append = [&](const char* text, std::size_t length)
    {
        if (line.size() >= limit)
            return;
        // Text past 81919 bytes is dropped, but the closing newline is still added.
        line.append(text, length < limit - line.size() ? length : limit - line.size());
    };
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            append(p, 1);
            continue;
        }
        char kind = p[1];
        if (kind == 'd')
        {
            char digits[16];
            ZT_API_ITOA(va_arg(args, int), digits, 10);
            append(digits, std::strlen(digits));
            ++p;
        }
        else if (kind == 's')
        {
            const char* text = va_arg(args, const char*);
            if (text)
                append(text, std::strlen(text));
            ++p;
        }
        // Any other byte after "%" goes through the loop as an ordinary format byte; only the
        // "%" is dropped.
    }
    va_end(args);
    // Each call ends its own line, so a format that ends in "\n" leaves a blank line after it.
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Only the low six bits count: 0 gives "a", 26 gives "A", 52 gives "0" and 63 gives "_".
char SSEncDec_AlphabetChar(int value)
{
    // Lower-case letters, upper-case letters, digits, then "-" and "_": none needs escaping in a
    // URL query.
    value &= 63;
    if (value < 26)
        return static_cast<char>('a' + value);
    if (value < 52)
        return static_cast<char>('A' + (value - 26));
    if (value < 62)
        return static_cast<char>('0' + (value - 52));
    return value == 62 ? '-' : '_';
}

char* SSEncDec_String2Blob(const char* text)
{
    return SSEncDec_ByteArray2Blob(reinterpret_cast<const unsigned char*>(text ? text : ""),
                                   ZT_API_STRLEN(text));
}

// Packs bits from the low end, unlike standard Base64, so a common decoder cannot read the result.
// The single byte 255 gives 63, then the remaining 3: "_d".
char* SSEncDec_ByteArray2Blob(const unsigned char* bytes, int count)
{
    if (!bytes || count <= 0)
        return new char[2]();
    std::size_t n = static_cast<std::size_t>(count);
    // The text takes n * 8 / 6 + 1 characters in integer division, which leaves room for the
    // terminator: 3 bytes give 5 characters in a buffer of 7.
    char* out = new char[n * 8 / 6 + 3]();
    std::size_t written = 0;
    unsigned int bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Bits enter at the top of the accumulator so that earlier bits stay the low bits.
        bits |= static_cast<unsigned int>(bytes[i]) << bitCount;
        bitCount += 8;
        while (bitCount >= 6)
        {
            out[written++] = SSEncDec_AlphabetChar(static_cast<int>(bits & 63u));
            bits >>= 6;
            bitCount -= 6;
        }
    }
    if (bitCount > 0)
        out[written++] = SSEncDec_AlphabetChar(static_cast<int>(bits & 63u));
    // A multiple of three bytes leaves no bits over, and an extra "a" is written in place of the
    // partial character.
    if (n % 3 == 0)
        out[written++] = SSEncDec_AlphabetChar(0);
    return out;
}
