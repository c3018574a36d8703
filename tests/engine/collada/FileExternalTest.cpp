/*
 * Checks how a main file's references into a shared library are resolved when the main file is
 * loaded. A library is built with base 2^31, so its file addresses have the top bit set, and
 * loading it registers its image in slot 1 of the static tables in res::File. A main file may name
 * its library in an external-name record, which makes the loader request that library; with no
 * name, the references go through whatever slot 1 holds at that moment. The slot is shared between
 * files, so the order of loads and releases inside a test decides which library a reference
 * reaches.
 */
#include "engine/collada/File.h"
#include "engine/collada/SCollada.h"
#include "tests/engine/collada/VdaeTestUtil.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::collada;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

namespace
{

const std::uint32_t UpperHalf = 0x80000000u;

// A library of base 2^31 with one material; `materialAddress` receives its record's file address.
std::vector<std::uint8_t> library(const std::string& materialId, std::uint32_t* materialAddress)
{
    VdaeWriter w(UpperHalf);
    w.refStr(w.root(), "0,0,0,777");
    const VdaePlace material = w.array(w.root() + 92, 1, 36);
    w.refStr(material, materialId);
    // A base-2^31 file's external-name record is never read: this one would be refused.
    w.setExternalRecord(1000, {'x'});
    std::vector<std::uint8_t> bytes = w.build();
    if (materialAddress)
        *materialAddress = w.address(material);
    return bytes;
}

// A main file naming "lib.vdae" whose materials library is the library's material.
std::vector<std::uint8_t> mainFile(std::uint32_t materialAddress, const char* externalName = "lib.vdae")
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    if (externalName)
        w.setExternalName(externalName);
    w.put32(w.root() + 92, 1);
    // The record lies in another file, so count and pointer are written by hand instead of through
    // array(): a count of 1 and an absolute file address with the top bit set.
    w.ref(w.root() + 96, {VdaePlace::Address, 0, materialAddress});
    return w.build();
}

// Gives "(none)" when there is no root or not exactly one material, so a failed load shows up as a
// wrong string rather than a bad access.
std::string materialId(const res::File& file)
{
    const SCollada* root = file.getRoot();
    return root && root->Materials.size() == 1 ? root->Materials[0].Id.c_str() : "(none)";
}

} // namespace

TEST(ResFileExternal, ForeignReferencesResolveAgainstTheLibraryRegisteredAtRelocation)
{
    test::ExternalFiles externals;
    std::uint32_t address1 = 0;
    std::uint32_t address2 = 0;
    externals.add("lib.vdae", library("libmat", &address1));
    const std::vector<std::uint8_t> bytes1 = mainFile(address1);

    res::File main1;
    ASSERT_EQ(test::loadStreamed(main1, bytes1, "main1.vdae"), 0);
    ASSERT_EQ(externals.requests, std::vector<std::string>{"lib.vdae"});
    res::File* lib1 = externals.loaded("lib.vdae");
    ASSERT_NE(lib1, nullptr);
    EXPECT_EQ(res::File::ExternalFilePtr[1], lib1->getImageOffset());
    // Comparing addresses, not ids, shows that the main file points at the library's own record
    // and not at a copy.
    EXPECT_EQ(&main1.getRoot()->Materials[0], &lib1->getRoot()->Materials[0]);

    // A second library takes slot 1; files relocated before keep theirs.
    externals.add("lib.vdae", library("libma2", &address2));
    // Both ids have six characters, so the two libraries get the same layout and the same file
    // address. What differs between main1 and main2 is then just the library registered when they
    // were loaded.
    ASSERT_EQ(address2, address1);
    res::File main2;
    ASSERT_EQ(test::loadStreamed(main2, mainFile(address2), "main2.vdae"), 0);
    EXPECT_EQ(materialId(main2), "libma2");
    EXPECT_EQ(materialId(main1), "libmat");
    EXPECT_EQ(materialId(*lib1), "libmat");
}

TEST(ResFileExternal, WhenTheExternalNameRecordIsRead)
{
    struct Case
    {
        const char* name;
        std::int32_t length;
        std::vector<std::uint8_t> bytes;
        bool recordOutsideFile;
        std::vector<std::string> requests;
        int result;
    };
    const std::string longest(255, 'n');
    // A length of 254 rounds up to 256 and the name is still requested; the load then gives 1,
    // nothing having been added to `externals`. A length of 257 gives 1 with no request at all.
    // Lengths of 1 or less, and a record outside the file, count as no external file and load
    // normally.
    const std::vector<Case> cases = {
        {"only the terminator", 1, {0}, false, {}, 0},
        {"no name", 0, {}, false, {}, 0},
        {"negative length", -8, {}, false, {}, 0},
        {"record outside the file", 9, {}, true, {}, 0},
        {"256 bytes once rounded",
         254,
         std::vector<std::uint8_t>(longest.begin(), longest.begin() + 253),
         false,
         {std::string(253, 'n')},
         1},
        {"257 bytes", 257, std::vector<std::uint8_t>(257, 0), false, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::ExternalFiles externals;
        VdaeWriter w;
        testsupport::writeScene(w, {});
        std::vector<std::uint8_t> name = c.bytes;
        if (!name.empty())
            name.push_back(0);
        w.setExternalRecord(c.length, name);
        std::vector<std::uint8_t> bytes = w.build();
        // Word 36 holds the record's file offset. Two bytes before the end there is no room for
        // its four-byte length.
        if (c.recordOutsideFile)
            testsupport::setWord(bytes, 36, w.layout().size - 2);
        test::LogCapture log;
        res::File file;
        EXPECT_EQ(test::loadStreamed(file, bytes), c.result);
        EXPECT_EQ(externals.requests, c.requests);
    }
}

TEST(ResFileExternal, ALibraryNeverReadsItsExternalNameRecord)
{
    test::ExternalFiles externals;
    res::File lib;
    EXPECT_EQ(test::loadStreamed(lib, library("m", nullptr), "lib.vdae"), 0);
    EXPECT_TRUE(externals.requests.empty());
}

TEST(ResFileExternal, AChainBackToAFileBeingLoadedIsRefused)
{
    test::ExternalFiles externals;
    VdaeWriter a;
    testsupport::writeScene(a, {});
    a.setExternalName("b.vdae");
    VdaeWriter b;
    testsupport::writeScene(b, {});
    b.setExternalName("a.vdae");
    const std::vector<std::uint8_t> bytesA = a.build();
    // a.vdae is available too, so the refusal comes from the chain and not from a file that can't
    // be found.
    externals.add("a.vdae", bytesA);
    externals.add("b.vdae", b.build());

    test::LogCapture log;
    const std::uint64_t inUse = res::Arena::Instance().bytesInUse();
    res::File file;
    EXPECT_EQ(test::loadStreamed(file, bytesA, "a.vdae"), 1);
    EXPECT_EQ(externals.requests, std::vector<std::string>{"b.vdae"});
    bool chainLogged = false;
    for (const auto& entry : log.entries)
        chainLogged |= entry.text.find("chain of external files") != std::string::npos;
    EXPECT_TRUE(chainLogged);
    // `file` is still alive here, so the failed load itself must have given back its memory, along
    // with that of b.vdae.
    EXPECT_EQ(res::Arena::Instance().bytesInUse(), inUse);
}

TEST(ResFileExternal, SlotsFollowFailedLoadsAndFreedImages)
{
    std::uint32_t address = 0;
    const std::vector<std::uint8_t> good = library("libmat", &address);
    res::File lib;
    ASSERT_EQ(test::loadStreamed(lib, good, "lib.vdae"), 0);
    const std::uint32_t image = lib.getImageOffset();
    const std::uint32_t tableEnd = res::File::ExternalFileOffsetTableSize[1];

    // A library that fails its checks after registering itself leaves the slot as it was.
    std::vector<std::uint8_t> bad = good;
    // Entry 2 now names file offset 2, which is not a multiple of four.
    testsupport::setEntry(bad, 2, UpperHalf + 2);
    test::LogCapture log;
    res::File refused;
    EXPECT_EQ(test::loadStreamed(refused, bad, "bad.vdae"), 1);
    EXPECT_EQ(res::File::ExternalFilePtr[1], image);
    EXPECT_EQ(res::File::ExternalFileOffsetTableSize[1], tableEnd);

    res::File main;
    // With no external name nothing is requested, so the reference is resolved through slot 1 as
    // the earlier load left it.
    ASSERT_EQ(test::loadStreamed(main, mainFile(address, nullptr)), 0);
    EXPECT_EQ(materialId(main), "libmat");
    main.release();

    // Once the library is freed nothing resolves into it.
    lib.release();
    EXPECT_EQ(res::File::ExternalFilePtr[1], 0u);
    EXPECT_EQ(test::loadStreamed(main, mainFile(address, nullptr)), 1);
    EXPECT_FALSE(main.isLoaded());

    // The cache hands a loaded file out again by registering it anew.
    res::File again;
    ASSERT_EQ(test::loadStreamed(again, good, "lib.vdae"), 0);
    res::File other;
    ASSERT_EQ(test::loadStreamed(other, library("other", nullptr), "other.vdae"), 0);
    // Loading `other` took slot 1; without this call main's reference would resolve into that
    // library.
    again.registerAgain();
    EXPECT_EQ(res::File::ExternalFilePtr[1], again.getImageOffset());
    ASSERT_EQ(test::loadStreamed(main, mainFile(address, nullptr)), 0);
    EXPECT_EQ(materialId(main), "libmat");
}
