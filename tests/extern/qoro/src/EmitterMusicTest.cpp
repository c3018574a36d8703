// Emitters of interactive music (decoder type 4): state changes reach the cursor and make the
// emitter give back the voice's unheard buffers and rewind by their size.
#include "EmitterFixture.h"

#include <cstring>

namespace
{

using qoro_test::EmitterTest;
using qoro_test::FakeVoice;

/// A music cursor of one second of 16-bit mono at 8000 Hz that records what the emitter asks.
class MusicCursor : public qoro::DecoderCursorInterface
{
public:
    MusicCursor(qoro::DecoderInterface* decoder, qoro::StreamCursorInterface* stream)
        : DecoderCursorInterface(decoder, stream)
    {
        m_trackParams = {1, 8000, 16, 8000};
    }
    int32_t Decode(void* dst, int size) override
    {
        std::memset(dst, 0x11, static_cast<size_t>(size));
        return size;
    }
    bool HasData() override { return true; }
    int32_t Seek(unsigned int) override { return 0; }
    int32_t GetRewindLimit() override { return 6000; }
    void Rewind(int bytes) override { rewound += bytes; }
    void SetInteractiveMusicState(const char* name) override { states.push_back(name); }

    int rewound = 0;
    std::vector<std::string> states;
};

class MusicDecoder : public qoro::DecoderInterface
{
public:
    qoro::DecoderCursorInterface* CreateNewCursor(qoro::StreamCursorInterface* stream) override
    {
        return qoro::QoroNew<MusicCursor>(this, stream);
    }
    void DestroyCursor(qoro::DecoderCursorInterface* cursor) override { qoro::QoroDelete(cursor); }
    int32_t GetType() override { return 4; }
    void* GetParam() override { return nullptr; }
};

qoro::DecoderInterface* MusicFactory(void*)
{
    return qoro::QoroNew<MusicDecoder>();
}

TEST_F(EmitterTest, MusicStateChangeDropsUnheardBuffersAndRewinds)
{
    ASSERT_EQ(engine->RegisterDecoderType(&MusicFactory), 1);
    std::vector<uint8_t> bytes(64, 0);
    qoro::StreamMemoryBufferParams memory{bytes.data(), 64, true, false};
    qoro::DataHandle data = engine->LoadDataSource(0, &memory, 1, nullptr, 0);
    internal->UpdateSources();
    FakeVoice* voice = nullptr;
    qoro::EmitterHandle e = Create(data, voice);
    auto* emitter = static_cast<qoro::EmitterObj*>(e.GetObjectPointer());
    auto* cursor = static_cast<MusicCursor*>(emitter->m_decoderCursor);
    engine->Play(e, true, 0.0f);
    for (int i = 0; i < 3; ++i)
        Pass();
    ASSERT_EQ(voice->uploads, (std::vector<int>{4000, 4000, 4000})); // a quarter second each
    EXPECT_EQ(emitter->m_bufferIndex, 3);

    voice->freeBuffers = 2;
    voice->freeBytes = 8000;
    const std::string longName(100, 'x');
    engine->SetInteractiveMusicState(e, longName.c_str());
    ASSERT_EQ(cursor->states.size(), 1u);
    EXPECT_EQ(std::string(emitter->m_musicState), std::string(31, 'x')); // the copy is bounded
    Pass();
    EXPECT_EQ(cursor->rewound, 8000);
    // Two slots back, then the one decoded again: index 3 − 2 + 1.
    EXPECT_EQ(emitter->m_bufferIndex, 2);
    EXPECT_EQ(voice->uploads.size(), 4u);
    EXPECT_FALSE(emitter->m_musicStatePending);

    // A source that is not music ignores state changes.
    qoro::DataHandle plain = Load();
    FakeVoice* other = nullptr;
    qoro::EmitterHandle p = Create(plain, other);
    engine->SetInteractiveMusicState(p, "calm");
    EXPECT_FALSE(static_cast<qoro::EmitterObj*>(p.GetObjectPointer())->m_musicStatePending);
}

} // namespace
