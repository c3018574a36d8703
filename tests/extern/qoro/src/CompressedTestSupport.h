#pragma once

// Ogg Vorbis and Musepack fixtures made at test time by the format's own tools, and a decoder under
// test over bytes held in memory.
#include "QoroFileFixtures.h"
#include "WavTestSupport.h"

#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qoro_test
{

/// Runs a shell command quietly; true on success.
inline bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// A sox tone of `frames` frames at 44.1 kHz, encoded by the format's tool, with the tool's own
/// decoding of it as 16-bit samples.
struct EncodedTone
{
    std::vector<uint8_t> file;
    std::vector<int16_t> reference;
    bool ok = false;
};

/// `kind` "ogg" (oggenc -q 3, oracle oggdec) or "mpc" (mpcenc --standard, oracle mpcdec).
inline EncodedTone MakeTone(const TempDir& dir, const std::string& kind, int channels, int frames)
{
    EncodedTone tone;
    const std::string src = dir.File("src.wav"), enc = dir.File("tone." + kind), ref = dir.File("ref.wav"),
                      raw = dir.File("ref.raw");
    const std::string synth = channels == 2 ? "sine 440 sine 660" : "sine 440";
    if (!Run("sox -r 44100 -n -c " + std::to_string(channels) + " -b 16 '" + src + "' synth " +
             std::to_string(frames) + "s " + synth + " vol 0.8"))
        return tone;
    const std::string encode = kind == "ogg" ? "oggenc -Q -q 3 -o '" + enc + "' '" + src + "'"
                                             : "mpcenc --silent --standard '" + src + "' '" + enc + "'";
    const std::string decode =
        kind == "ogg" ? "oggdec -Q -o '" + ref + "' '" + enc + "'" : "mpcdec '" + enc + "' '" + ref + "'";
    if (!Run(encode) || !Run(decode) || !Run("sox '" + ref + "' -t raw -e signed -b 16 '" + raw + "'"))
        return tone;
    tone.file = ReadFile(enc);
    tone.reference = AsSamples(ReadFile(raw));
    tone.ok = !tone.file.empty() && !tone.reference.empty();
    return tone;
}

/// One decoder with cursors over a private copy of `bytes`.
class DecoderUnderTest
{
public:
    DecoderUnderTest(qoro::DecoderFactory factory, const std::vector<uint8_t>& bytes, void* param = nullptr)
    {
        qoro::StreamMemoryBufferParams params{const_cast<uint8_t*>(bytes.data()),
                                              static_cast<int32_t>(bytes.size()), true, false};
        m_stream = qoro::StreamMemoryBufferFactory(&params);
        m_decoder = factory(param);
    }
    ~DecoderUnderTest()
    {
        for (auto& c : m_cursors)
        {
            m_decoder->DestroyCursor(c.first);
            m_stream->DestroyCursor(c.second);
        }
        qoro::QoroDelete(m_decoder);
        qoro::QoroDelete(m_stream);
    }
    DecoderUnderTest(const DecoderUnderTest&) = delete;
    DecoderUnderTest& operator=(const DecoderUnderTest&) = delete;

    qoro::DecoderCursorInterface* NewCursor()
    {
        qoro::StreamCursorInterface* s = m_stream->CreateNewCursor();
        qoro::DecoderCursorInterface* c = m_decoder->CreateNewCursor(s);
        m_cursors.push_back({c, s});
        return c;
    }

private:
    qoro::StreamInterface* m_stream;
    qoro::DecoderInterface* m_decoder;
    std::vector<std::pair<qoro::DecoderCursorInterface*, qoro::StreamCursorInterface*>> m_cursors;
};

} // namespace qoro_test
