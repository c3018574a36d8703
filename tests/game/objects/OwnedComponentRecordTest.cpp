// A component's own record and the library's: which one it plays from and who frees it when the
// record is loaded again, fails to load or gives way to the library's.
#include "engine/io/CMemoryStream.h"
#include "game/objects/OwnedComponentRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

/// A record of one int; counts the live records so a leak or a double free shows.
struct CountedRecord : IComponentBase
{
    CountedRecord() { ++live; }
    ~CountedRecord() override { --live; }
    bool Load(CMemoryStream* stream)
    {
        if (stream->GetSize() - stream->GetPos() < 4)
            return false;
        value = stream->ReadInt();
        return true;
    }
    int value = 0;
    static int live;
};
int CountedRecord::live = 0;

struct OtherRecord : IComponentBase
{
};

std::vector<unsigned char> intBytes(int value)
{
    CMemoryStream out(4);
    out.WriteInt(value);
    return std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + out.GetSize());
}

TEST(OwnedComponentRecord, OwnRecordsReplaceEachOtherAndGiveWayToTheLibrarysWithoutLeakOrDoubleFree)
{
    {
        CountedRecord library;
        library.value = 7;
        const int baseline = CountedRecord::live;
        const CountedRecord* record = nullptr;
        bool owned = false;

        const std::vector<unsigned char> first = intBytes(1);
        CMemoryStream a(first.data(), static_cast<unsigned int>(first.size()), false);
        ASSERT_TRUE(LoadOwnedComponentRecord(&a, &library, record, owned));
        EXPECT_TRUE(owned);
        EXPECT_EQ(record->value, 1);
        EXPECT_EQ(CountedRecord::live, baseline + 1);

        // A second own record frees the first.
        const std::vector<unsigned char> second = intBytes(2);
        CMemoryStream b(second.data(), static_cast<unsigned int>(second.size()), false);
        ASSERT_TRUE(LoadOwnedComponentRecord(&b, &library, record, owned));
        EXPECT_EQ(record->value, 2);
        EXPECT_EQ(CountedRecord::live, baseline + 1);

        // A failed read keeps the record the component had.
        CMemoryStream cut(second.data(), 2, false);
        EXPECT_FALSE(LoadOwnedComponentRecord(&cut, &library, record, owned));
        EXPECT_TRUE(owned);
        EXPECT_EQ(record->value, 2);
        EXPECT_EQ(CountedRecord::live, baseline + 1);

        // Without a stream the own record is freed and the library's is used, not owned: a
        // component deleting what it owns must not delete the library's record.
        ASSERT_TRUE(LoadOwnedComponentRecord(nullptr, &library, record, owned));
        EXPECT_FALSE(owned);
        EXPECT_EQ(record, &library);
        EXPECT_EQ(CountedRecord::live, baseline);

        // A library record of another type gives none.
        OtherRecord other;
        ASSERT_TRUE(LoadOwnedComponentRecord(nullptr, &other, record, owned));
        EXPECT_EQ(record, nullptr);
        EXPECT_FALSE(owned);
    }
    EXPECT_EQ(CountedRecord::live, 0);
}

} // namespace
