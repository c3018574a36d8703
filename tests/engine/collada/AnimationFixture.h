#pragma once

// Animations written as resource images by the test-support writer (at the format's offsets, not
// through the loader's records), loaded in place, with their key data as a prepared source table.

#include "engine/collada/AnimationTrackChoice.h"
#include "engine/collada/File.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/SCollada.h"
#include "engine/scene/ISceneNode.h"
#include "tools/vdae/VdaeAnimations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

using testsupport::bytesOf;

/// A further channel of an animation, with its own sampler of float keys at millisecond times.
struct FurtherChannel
{
    std::uint32_t type = 0;
    std::vector<std::int32_t> ms;
    std::vector<float> keys;
};

/// One animation as written: its first channel's type, one sampler, key times and key values.
struct AnimationSetup
{
    std::string id = "anim";
    std::uint32_t type = 1;
    std::uint32_t interpolation = 1;
    /// 1 8-bit frames, 3 16-bit frames, 4 milliseconds.
    std::uint32_t encoding = 4;
    std::vector<std::uint8_t> keyTimes;
    std::uint32_t keyCount = 0;
    std::vector<std::uint8_t> values;
    std::uint32_t valueCount = 0;
    std::uint32_t components = 1;
    /// −1: no offset-and-scale record.
    int storage = -1;
    std::vector<float> scales;
    std::vector<float> offsets;
    bool withScaleArrays = true;
    /// Empty: no default-value record.
    std::vector<float> defaultValue;
    std::uint32_t samplerCount = 1;
    std::uint32_t channelCount = 1;
    /// Output value kind: 1 unsigned byte, 6 float.
    std::uint32_t outputType = 6;
    /// Default-value record: mask, count (0: the number of default floats), and byte defaults
    /// (used instead of the floats when not empty; the count then must be given).
    std::uint32_t defaultMask = 15;
    std::uint32_t defaultCount = 0;
    std::vector<std::uint8_t> defaultBytes;
    /// Channels 1, 2, … with samplers 1, 2, … (their sources follow the first channel's).
    std::vector<FurtherChannel> further;

    AnimationSetup& msKeys(const std::vector<std::int32_t>& ms)
    {
        encoding = 4;
        keyTimes = bytesOf(ms);
        keyCount = static_cast<std::uint32_t>(ms.size());
        return *this;
    }
    AnimationSetup& frames16(const std::vector<std::uint16_t>& f)
    {
        encoding = 3;
        keyTimes = bytesOf(f);
        keyCount = static_cast<std::uint32_t>(f.size());
        return *this;
    }
    AnimationSetup& frames8(const std::vector<std::uint8_t>& f)
    {
        encoding = 1;
        keyTimes = f;
        keyCount = static_cast<std::uint32_t>(f.size());
        return *this;
    }
    template <class T>
    AnimationSetup& keys(const std::vector<T>& v)
    {
        values = bytesOf(v);
        valueCount = static_cast<std::uint32_t>(v.size());
        return *this;
    }
};

/// A loaded image holding the animations of `setups`, each with its own source table (sources 0:
/// key times, 1: key values) prepared in the arena.
class LoadedAnimations
{
public:
    explicit LoadedAnimations(const std::vector<AnimationSetup>& setups)
    {
        using testsupport::VdaePlace;
        testsupport::VdaeWriter w;
        const VdaePlace root = w.root();
        w.refStr(root, "0,0,0,777");
        const VdaePlace anims = w.array(root + 36, static_cast<std::uint32_t>(setups.size()), 32);
        std::vector<std::pair<VdaePlace, std::uint32_t>> tables;
        for (std::size_t i = 0; i < setups.size(); ++i)
        {
            const AnimationSetup& s = setups[i];
            const VdaePlace a = anims + static_cast<std::uint32_t>(32 * i);
            w.refStr(a, s.id);
            // Counts of 0 keep one zeroed record behind the reference.
            const std::uint32_t n = 1 + static_cast<std::uint32_t>(s.further.size());
            const VdaePlace sampler = w.array(a + 4, n, 28);
            w.put32(a + 4, s.further.empty() ? s.samplerCount : n);
            const VdaePlace channel = w.array(a + 12, n, 16);
            w.put32(a + 12, s.further.empty() ? s.channelCount : n);
            for (std::uint32_t c = 0; c < n; ++c)
            {
                const VdaePlace sc = sampler + 28 * c;
                const bool first = c == 0;
                w.put32(sc, s.interpolation);
                w.put32(sc + 4, s.encoding);
                w.put32(sc + 12, 2 * c);
                w.put32(sc + 16, first ? s.outputType : 6u);
                w.put32(sc + 20, first ? s.components : 1u);
                w.put32(sc + 24, 2 * c + 1);
                w.refStr(channel + 16 * c + 4, "node");
                w.put32(channel + 16 * c + 8, first ? s.type : s.further[c - 1].type);
            }
            if (!s.defaultValue.empty() || !s.defaultBytes.empty())
            {
                const VdaePlace record = w.alloc(12);
                w.put32(record, s.defaultMask);
                w.put32(record + 4,
                        s.defaultCount ? s.defaultCount : static_cast<std::uint32_t>(s.defaultValue.size()));
                const std::vector<std::uint8_t> bytes =
                    s.defaultBytes.empty() ? bytesOf(s.defaultValue) : s.defaultBytes;
                const VdaePlace value = w.alloc(static_cast<std::uint32_t>(bytes.size()));
                putBytes(w, value, bytes);
                w.ref(record + 8, value);
                w.ref(a + 24, record);
            }
            if (s.storage >= 0)
            {
                const VdaePlace record = w.alloc(12);
                w.put32(record, static_cast<std::uint32_t>(s.storage));
                if (s.withScaleArrays)
                {
                    w.ref(record + 4, floats(w, s.scales));
                    w.ref(record + 8, floats(w, s.offsets));
                }
                w.ref(a + 28, record);
            }
            // The source table: count, two entries a channel (key times, key values) with
            // self-relative offsets, then the elements.
            std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sources = {
                {s.keyCount, s.keyTimes}, {s.valueCount, s.values}};
            for (const FurtherChannel& f : s.further)
            {
                sources.push_back({static_cast<std::uint32_t>(f.ms.size()), bytesOf(f.ms)});
                sources.push_back({static_cast<std::uint32_t>(f.keys.size()), bytesOf(f.keys)});
            }
            const std::uint32_t header = 4 + 8 * static_cast<std::uint32_t>(sources.size());
            std::uint32_t size = header;
            for (const auto& src : sources)
                size += (static_cast<std::uint32_t>(src.second.size()) + 3) & ~3u;
            const VdaePlace table = w.alloc(size);
            w.put32(table, static_cast<std::uint32_t>(sources.size()));
            std::uint32_t at = header;
            for (std::uint32_t i = 0; i < sources.size(); ++i)
            {
                w.put32(table + 4 + 8 * i, sources[i].first);
                w.put32(table + 8 + 8 * i, at - (8 + 8 * i));
                putBytes(w, table + at, sources[i].second);
                at += (static_cast<std::uint32_t>(sources[i].second.size()) + 3) & ~3u;
            }
            tables.push_back({table, size});
        }
        const std::vector<std::uint8_t> bytes = w.build();
        EXPECT_EQ(m_file.Init(bytes.data(), bytes.size()), 0);
        collada::SCollada* r = m_file.getRoot();
        if (!r)
            return;
        m_root = r;
        for (const auto& t : tables)
        {
            void* data = reinterpret_cast<char*>(r) + t.first.offset;
            EXPECT_TRUE(collada::SAnimationData::prepare(data, t.second, "test"));
            m_data.push_back(static_cast<const collada::SAnimationData*>(data));
            m_sizes.push_back(t.second);
        }
    }

    const collada::SAnimation& animation(std::size_t i) const
    {
        return m_root->Animations[static_cast<std::uint32_t>(i)];
    }
    const collada::SAnimationData* data(std::size_t i) const { return m_data[i]; }
    std::uint32_t dataSize(std::size_t i) const { return m_sizes[i]; }
    /// The track the choice gives animation i, checked against its data.
    collada::IAnimationTrackEx* choose(std::size_t i) const
    {
        return collada::getAnimationTrackEx(&animation(i), m_data[i], m_sizes[i], "test");
    }
    /// An accessor on animation i with its chosen track and `cache`.
    collada::SAnimationAccessor accessor(std::size_t i, collada::SKeyFrameCache* cache) const
    {
        return collada::SAnimationAccessor{&animation(i), m_data[i], cache, choose(i)};
    }
    /// The table of animation i as a writable prepared table (for corrupting it in tests).
    collada::SAnimationData* mutableData(std::size_t i) const
    {
        return const_cast<collada::SAnimationData*>(m_data[i]);
    }

private:
    static testsupport::VdaePlace floats(testsupport::VdaeWriter& w, const std::vector<float>& v)
    {
        const testsupport::VdaePlace p = w.alloc(static_cast<std::uint32_t>(4 * (v.empty() ? 1 : v.size())));
        for (std::size_t c = 0; c < v.size(); ++c)
            w.putFloat(p + static_cast<std::uint32_t>(4 * c), v[c]);
        return p;
    }
    static void putBytes(testsupport::VdaeWriter& w, testsupport::VdaePlace at,
                         const std::vector<std::uint8_t>& b)
    {
        for (std::size_t i = 0; i < b.size(); i += 4)
        {
            std::uint32_t word = 0;
            std::memcpy(&word, b.data() + i, b.size() - i < 4 ? b.size() - i : 4);
            w.put32(at + static_cast<std::uint32_t>(i), word);
        }
    }

    res::File m_file;
    collada::SCollada* m_root = nullptr;
    std::vector<const collada::SAnimationData*> m_data;
    std::vector<std::uint32_t> m_sizes;
};

/// A plain scene node for applying tracks to.
class TestSceneNode : public scene::ISceneNode
{
public:
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

private:
    core::aabbox3d<float> m_box;
};

/// A node held for one test (the node's own reference is dropped at the end).
struct NodeHolder
{
    NodeHolder() : node(new TestSceneNode) {}
    ~NodeHolder() { node->drop(); }
    NodeHolder(const NodeHolder&) = delete;
    NodeHolder& operator=(const NodeHolder&) = delete;
    TestSceneNode* node;
};

/// A disabled key-search cache.
inline collada::SKeyFrameCache noCache()
{
    return collada::SKeyFrameCache{0.0f, -1, 0, 0, 0};
}

} // namespace test
} // namespace vitrel
