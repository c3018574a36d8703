/*
 * Checks the layers through which file bytes are read: a plain rt_file over memory or disk, a
 * buffering wrapper, an inflating wrapper, and the growing byte buffer that read_fully fills. A
 * wrapper reads from a source file that the test owns separately, so each wrapper is declared
 * after its source and destroyed before it. The layers answer seeks differently: a plain file
 * returns a status, 0 or 4, while the wrappers return the position reached. The log callback is
 * shared, so a test that replaces it puts the standard one back.
 */
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/membuf.h"
#include "flashrt/rt_file.h"
#include "flashrt/zlib_adapter.h"
#include "tools/TempFolder.h"
#include "tests/support/swf/MemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

using flashrt::rt_file;
using testsupport::MemoryFile;
using testsupport::SwfWriter;

namespace
{

// Makes repeatable noise with a linear congruential generator. The seed is fixed, so a shorter
// pattern is the start of a longer one. Unsigned arithmetic wraps by definition, and the byte
// comes from bits 16 to 23 because the low bits of such a generator repeat quickly. The result
// hardly compresses.
std::vector<std::uint8_t> pattern(int size)
{
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::uint32_t state = 12345;
    for (auto& byte : data)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return data;
}

// Destroys the wrapped file at the end of the scope, even when an assertion leaves the test early.
// It must not be copied, or the same file would be destroyed twice.
struct Owned
{
    explicit Owned(rt_file* f) : file(f) {}
    ~Owned() { flashrt::destruct(file); }
    rt_file* file;
};

void silent(bool, const char*) {}

// Silences the log for one test and restores the standard logger afterwards, so that later tests
// are not muted.
struct QuietLog : ::testing::Test
{
    void SetUp() override { flashrt::register_log_callback(silent); }
    void TearDown() override { flashrt::register_log_callback(flashrt::standard_logger); }
};

} // namespace

TEST(BufferedFile, ReadsInPiecesOf4096AndSeeksInsideTheWindow)
{
    const std::vector<std::uint8_t> data = pattern(20000);
    MemoryFile source(data);
    Owned buffered(flashrt::get_buffered_file(source.file()));

    std::vector<std::uint8_t> out(10000);
    EXPECT_EQ(buffered.file->read_bytes(out.data(), 10000), 10000);
    EXPECT_EQ(out, std::vector<std::uint8_t>(data.begin(), data.begin() + 10000));
    // Three pieces of 4096 make 12288 bytes, which covers the 10000 asked for. The last piece,
    // from 8192 on, stays as the window.
    EXPECT_EQ(source.readCalls, 3);
    EXPECT_EQ(buffered.file->get_position(), 10000);

    // Buffered seeks answer the position reached, not a 0/4 status.
    const int seeks = source.seekCalls;
    // Position 9900 lies inside that window, so neither a seek nor a read reaches the source.
    EXPECT_EQ(buffered.file->set_position(9900), 9900);
    std::uint8_t byte = 0;
    buffered.file->read_bytes(&byte, 1);
    EXPECT_EQ(byte, data[9900]);
    EXPECT_EQ(source.seekCalls, seeks);
    EXPECT_EQ(source.readCalls, 3);

    // Position 100 lies before the window, which costs one source seek. The next read fills a new
    // window from 100 and leaves the source at 4196.
    EXPECT_EQ(buffered.file->set_position(100), 100);
    buffered.file->read_bytes(&byte, 1);
    EXPECT_EQ(byte, data[100]);
    EXPECT_EQ(source.seekCalls, seeks + 1);
    EXPECT_EQ(buffered.file->get_position(), 101);

    // The source refuses a seek past its end: the answer is where the source stayed.
    EXPECT_EQ(buffered.file->set_position(30000), 100 + 4096);
    EXPECT_EQ(buffered.file->get_position(), 100 + 4096);

    // Going to the end answers 0 here, unlike the inflater, which answers the position.
    EXPECT_EQ(buffered.file->go_to_end(), 0);
    EXPECT_EQ(buffered.file->get_position(), 20000);
    EXPECT_TRUE(buffered.file->get_eof());
    EXPECT_EQ(buffered.file->read_bytes(&byte, 1), 0);
}

TEST(BufferedFile, StartsAtTheSourcePosition)
{
    MemoryFile source(pattern(100));
    source.file()->set_position(8);
    Owned buffered(flashrt::get_buffered_file(source.file()));
    // Positions are the source's own, not counted from where the wrapper was put on.
    EXPECT_EQ(buffered.file->get_position(), 8);
    std::uint8_t byte = 0;
    buffered.file->read_bytes(&byte, 1);
    EXPECT_EQ(buffered.file->get_position(), 9);
}

TEST(Inflater, DeliversTheInflatedBytesAcrossBufferBoundariesAndSeeks)
{
    const std::vector<std::uint8_t> plain = pattern(30000);
    // The first eight bytes of a compressed movie are stored plain, and the zlib stream begins
    // after them.
    std::vector<std::uint8_t> file = {'C', 'W', 'S', 10, 0, 0, 0, 0};
    const std::vector<std::uint8_t> packed = SwfWriter::compress(plain);
    file.insert(file.end(), packed.begin(), packed.end());
    MemoryFile source(file);
    // The inflater starts at the source's current position, so the header must be skipped first.
    source.file()->set_position(8);
    Owned inflater(flashrt::zlib_adapter::make_inflater(source.file()));

    // Odd-sized reads straddle both the 4096-byte input pieces and the output.
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> piece(777);
    int count;
    // The loop gets 38 full pieces, then 474 bytes, then 0. A short count is therefore normal
    // before the end.
    while ((count = inflater.file->read_bytes(piece.data(), 777)) > 0)
    {
        out.insert(out.end(), piece.begin(), piece.begin() + count);
    }
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(inflater.file->get_eof());
    // Positions count inflated bytes from the start of the stream, so the eight header bytes are
    // not included.
    EXPECT_EQ(inflater.file->get_position(), 30000);

    // Deflate data can only be decoded from the front, so a step back needs either output that was
    // kept or a fresh start.
    EXPECT_EQ(inflater.file->set_position(5), 5);
    std::uint8_t byte = 0;
    inflater.file->read_bytes(&byte, 1);
    EXPECT_EQ(byte, plain[5]);
    EXPECT_EQ(inflater.file->set_position(10006), 10006);
    inflater.file->read_bytes(&byte, 1);
    EXPECT_EQ(byte, plain[10006]);
    EXPECT_EQ(inflater.file->go_to_end(), 30000);
    // A seek past the end stops at the end and says so in its answer.
    EXPECT_EQ(inflater.file->set_position(40000), 30000);
}

TEST(Inflater, MixedReadsAndSeeksOverALongBodyDeliverThePlainBytes)
{
    // Several times what any read-ahead holds, so that seeks land both near and far from the
    // bytes last inflated, backwards as well as forwards.
    const int size = 400000;
    // Noise barely shrinks, so the compressed form is also long and the input has to be refilled
    // many times.
    const std::vector<std::uint8_t> plain = pattern(size);
    MemoryFile source(SwfWriter::compress(plain));
    Owned inflater(flashrt::zlib_adapter::make_inflater(source.file()));
    struct Step
    {
        int seek;  // -1: read on from where the last step ended
        int bytes; // read after the seek
    };
    // The steps go back a few bytes (70006 to 70001), about a thousand (70006 to 69000) and nearly
    // to the start (69100 to 10). The read at 399990 asks for 100 bytes where 10 are left, and the
    // seek to 1000 then has to leave the end-of-file state.
    const Step steps[] = {
        {-1, 1},       {-1, 3},      {-1, 70000},   {-1, 2},        {70001, 5},
        {69000, 100},  {10, 200000}, {150000, 1},   {149999, 2},    {-1, 65536},
        {300000, 300}, {5, 7},       {399990, 100}, {1000, 131072}, {-1, 1},
    };
    int position = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "seek " << step.seek << ", read " << step.bytes);
        if (step.seek >= 0)
        {
            ASSERT_EQ(inflater.file->set_position(step.seek), step.seek);
            position = step.seek;
        }
        std::vector<std::uint8_t> out(static_cast<std::size_t>(step.bytes));
        // A read across the end delivers what is left: min(100, 400000 - 399990) = 10.
        const int expected = std::min(step.bytes, size - position);
        ASSERT_EQ(inflater.file->read_bytes(out.data(), step.bytes), expected);
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + expected, plain.begin() + position));
        position += expected;
        ASSERT_EQ(inflater.file->get_position(), position);
        EXPECT_EQ(inflater.file->get_eof(), position == size);
    }
    EXPECT_EQ(inflater.file->go_to_end(), size);
    EXPECT_TRUE(inflater.file->get_eof());
}

TEST(Inflater, CloseLeavesTheSourceAfterTheCompressedData)
{
    const std::vector<std::uint8_t> plain = pattern(500);
    std::vector<std::uint8_t> file = SwfWriter::compress(plain);
    const int compressed_size = static_cast<int>(file.size());
    // The trailer makes the file longer than one 4096-byte input piece, so the inflater is sure to
    // take bytes that are not its own.
    const std::vector<std::uint8_t> trailer = pattern(6000);
    file.insert(file.end(), trailer.begin(), trailer.end());
    MemoryFile source(file);
    {
        Owned inflater(flashrt::zlib_adapter::make_inflater(source.file()));
        std::vector<std::uint8_t> out(500);
        EXPECT_EQ(inflater.file->read_bytes(out.data(), 500), 500);
        EXPECT_EQ(out, plain);
        // The first input piece took more bytes than the compressed stream holds.
        std::uint8_t extra;
        EXPECT_EQ(inflater.file->read_bytes(&extra, 1), 0);
        EXPECT_GT(source.position(), compressed_size);
    }
    // Destroying the inflater moves the source back over the input it took but did not use, so a
    // reader can go on right after the stream.
    EXPECT_EQ(source.position(), compressed_size);
}

TEST(Inflater, ReportsACorruptBodyAndStops)
{
    // Compressible text, so that the damage hits Huffman-coded data rather than a stored block.
    std::vector<std::uint8_t> plain;
    const std::vector<std::uint8_t> noise = pattern(20000);
    const char* words[] = {"frame ", "sprite ", "button ", "shape ", "text ", "movie "};
    while (plain.size() < 20000)
    {
        // The word is picked by the noise byte at the current length, which the loop condition
        // keeps below 20000 and so inside the noise.
        const char* word = words[noise[plain.size()] % 6];
        plain.insert(plain.end(), word, word + std::strlen(word));
    }
    plain.resize(20000);
    std::vector<std::uint8_t> file = SwfWriter::compress(plain);
    // Damage the middle of the deflate data.
    for (std::size_t i = file.size() / 2; i < file.size() / 2 + 64; ++i)
    {
        // Exclusive-or with a value other than zero changes every one of the 64 bytes.
        file[i] ^= 0x5A;
    }
    MemoryFile source(file);
    Owned inflater(flashrt::zlib_adapter::make_inflater(source.file()));
    // A lambda without captures is needed to serve as a plain callback, and it can only reach a
    // variable that is static. The count is set to zero separately because a static is initialised
    // once, even if the test is repeated.
    static int errors;
    errors = 0;
    flashrt::register_log_callback([](bool error, const char*) { errors += error ? 1 : 0; });
    std::vector<std::uint8_t> out(20000);
    const int delivered = inflater.file->read_bytes(out.data(), 20000);
    flashrt::register_log_callback(flashrt::standard_logger);
    EXPECT_LT(delivered, 20000);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(inflater.file->read_bytes(out.data(), 100), 0);
    EXPECT_EQ(inflater.file->set_position(0), delivered); // an inflater in error does not move
    // A failed stream is not at its end, so a caller can tell damage from a complete read.
    EXPECT_FALSE(inflater.file->get_eof());
}

TEST(Membuf, GrowsInMultiplesOf256)
{
    // Sizes are rounded up to the next multiple of 256, with 256 as the smallest, so 256 stays 256
    // and 257 becomes 512.
    EXPECT_EQ(flashrt::membuf::capacity(0), 256);
    EXPECT_EQ(flashrt::membuf::capacity(257), 512);
    EXPECT_EQ(flashrt::membuf::capacity(256), 256);
    flashrt::membuf buffer;
    buffer.append(static_cast<unsigned char>(7));
    EXPECT_EQ(buffer.get_capacity(), 256);
    const std::vector<std::uint8_t> data = pattern(300);
    buffer.append(data.data(), 300);
    EXPECT_EQ(buffer.size(), 301);
    EXPECT_EQ(buffer.get_capacity(), 512);
    EXPECT_EQ(buffer[0], 7);
    // The single byte appended first shifts the block by one, so its last byte, 299, lands at 300.
    // The first byte must survive the growth.
    EXPECT_EQ(buffer[300], data[299]);
}

TEST_F(QuietLog, ReadFullyFillsTheBufferAndNeverWritesPastIt)
{
    const std::vector<std::uint8_t> data = pattern(1000);
    MemoryFile source(data);
    flashrt::membuf buffer;
    // The size must be set beforehand: read_fully fills the buffer as it is and does not grow it.
    // With -1 it reads as much as the buffer holds, 600 of the 1000 bytes here.
    buffer.resize(600);
    source.file()->read_fully(&buffer, -1);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.data(), buffer.data() + 600),
              std::vector<std::uint8_t>(data.begin(), data.begin() + 600));

    // More than the buffer holds: only its size is read.
    source.file()->set_position(0);
    flashrt::membuf small;
    small.resize(10);
    source.file()->read_fully(&small, 5000);
    EXPECT_EQ(source.position(), 10);

    // At the end nothing is read and the contents stay.
    source.file()->go_to_end();
    // A marker byte shows whether the read at the end touched the buffer.
    buffer[0] = 0xAB;
    source.file()->read_fully(&buffer, 100);
    EXPECT_EQ(buffer[0], 0xAB);
}

TEST(RtFileByName, OpensThroughTheHostOrReportsError1)
{
    {
        // A file that cannot be opened is still a usable object: it keeps the error, has no handle
        // and reads nothing.
        rt_file missing("/nonexistent/dir/movie.swf", "rb");
        EXPECT_EQ(missing.get_error(), 1);
        EXPECT_EQ(missing.get_handle(), nullptr);
        std::uint8_t byte;
        EXPECT_EQ(missing.read_bytes(&byte, 1), 0);
    }
    testsupport::TempPattern path{"flashrt_file_"};
    // mkstemp writes the chosen name back into the pattern, so the path can be opened by name
    // afterwards.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "0123456789";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    {
        rt_file file(path, "rb");
        ASSERT_EQ(file.get_error(), 0);
        char buffer[4] = {};
        EXPECT_EQ(file.read_bytes(buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "012");
        EXPECT_EQ(file.set_position(8), 0);
        EXPECT_EQ(file.get_position(), 8);
        // Position 11 lies past the 10 bytes, so the seek answers 4 and the position stays at 8.
        EXPECT_EQ(file.set_position(11), 4);
        EXPECT_EQ(file.get_position(), 8);
        EXPECT_EQ(file.go_to_end(), 0);
        EXPECT_EQ(file.get_position(), 10);
        EXPECT_TRUE(file.get_eof());
    }
    // The file object has left its scope by now, so the path is removed after it is closed.
    std::remove(path);
}
