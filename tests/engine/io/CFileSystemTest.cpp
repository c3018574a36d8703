/*
 * Checks how CFileSystem finds, opens and writes files, working on real files below the fixture's
 * data folder. TestFileSystem swaps the zip, pak and folder readers for tiny text-based ones, so a
 * test can write an archive as a plain string while the look-up code stays the engine's own. A
 * typical test writes its files, mounts archives on m_fs and compares what is served with what was
 * stored. The working directory, the trace switch and the file-name map are not held per object,
 * so the order of construction, change and reset matters. Files, readers and writers handed out by
 * the create calls are released with drop().
 */
#include "DiskFixture.h"

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CReadFile.h"
#include "engine/io/IFileArchive.h"
#include "engine/io/IAttributes.h"
#include "engine/io/IFileList.h"
#include "engine/io/IWriteFile.h"
#include "engine/io/IXMLWriter.h"

#include <cstring>

#include <map>
#include <memory>
#include <sys/stat.h>

using namespace vitrel::io;
using vitrel::core::stringc;

namespace
{

/// A minimal archive format for driving the file system: "ARC:" and the kind letter, then a separator
/// character, then "name=content" entries each ended by that separator. An entry may hold an archive
/// that uses another separator. Entries are served as memory files named by the entry.
class TestArchive : public IFileArchive
{
public:
    // Returns null when the text is not an archive of this kind, which is how a mount gets
    // refused. The file is only read and its name copied: it is neither kept nor dropped here, so
    // it stays the caller's.
    static TestArchive* Open(IReadFile* file, char kind)
    {
        std::string text(static_cast<std::size_t>(file->getSize()), 0);
        // The caller may have read from the file already, so the parse starts from the beginning
        // whatever the position was.
        file->seek(0, false);
        if (file->read(&text[0], static_cast<unsigned>(text.size())) != static_cast<int>(text.size()))
            return nullptr;
        const std::string magic = std::string("ARC:") + kind;
        // Six characters are the least an archive can have: five of magic and the separator at
        // index 5. The size test also keeps text[5] within the string.
        if (text.size() < 6 || text.compare(0, magic.size(), magic) != 0)
            return nullptr;
        const char separator = text[5];
        TestArchive* archive = new TestArchive(file->getFileName());
        std::size_t pos = 6;
        // For "ARC:Z\na.txt=zip1\n" the first round has pos 6, eq 11 and end 16, giving the name
        // "a.txt" and the content "zip1"; pos then becomes 17, the text size, and the loop ends.
        // The last entry needs its closing separator as well, because the next start is computed
        // from it.
        while (pos < text.size())
        {
            std::size_t end = text.find(separator, pos);
            std::size_t eq = text.find('=', pos);
            // The first '=' ends the name, so the content may hold more of them, as a nested
            // archive does. A repeated name replaces the earlier content.
            archive->m_entries[text.substr(pos, eq - pos)] = text.substr(eq + 1, end - eq - 1);
            pos = end + 1;
        }
        return archive;
    }

    IReadFile* openFile(const char* name) override
    {
        auto it = m_entries.find(name);
        if (it == m_entries.end())
            return nullptr;
        // The block is never freed here: the final true passes it on to the memory file. The file
        // works on its own copy, so it does not depend on the map entry. The extra byte is left
        // unset and is not counted in the size passed on.
        char* block = static_cast<char*>(::operator new(it->second.size() + 1));
        std::memcpy(block, it->second.data(), it->second.size());
        return createMemoryReadFile(block, static_cast<long>(it->second.size()), name, true);
    }
    // A hit is 0 here but 1 in TestFolder, while a miss is -1 in both, so the tests cover both
    // values as a found file.
    int findFile(const char* name) override { return m_entries.count(name) ? 0 : -1; }
    const char* getArchiveName() const override { return m_name.c_str(); }
    // A fixed 1 per archive turns the file system's total into a count of the archives it asked.
    int releaseUnusedPoolHandles() override { return 1; }

private:
    explicit TestArchive(const char* name) : m_name(name) {}
    std::string m_name;
    std::map<std::string, std::string> m_entries;
};

/// A folder archive: names open on the disk below the stored folder name.
class TestFolder : public IFileArchive
{
public:
    // The stored name ends in a separator whatever was passed: "sub" and "sub/" both become
    // "sub/", and an empty name becomes "/". Removal by name has to use this stored form.
    explicit TestFolder(const char* folder) : m_folder(folder)
    {
        if (m_folder.empty() || (m_folder.back() != '/' && m_folder.back() != '\\'))
            m_folder += '/';
    }
    IReadFile* openFile(const char* name) override { return createReadFile((m_folder + name).c_str()); }
    int findFile(const char* name) override
    {
        // There is no index to consult, so the name is opened for real and dropped at once. What
        // cannot be opened as a file, such as a folder, is therefore not found either.
        IReadFile* file = openFile(name);
        if (!file)
            return -1;
        file->drop();
        return 1;
    }
    const char* getArchiveName() const override { return m_folder.c_str(); }

private:
    std::string m_folder;
};

/// The engine file system with the test formats as its zip ('Z'), pak ('P') and folder readers.
class TestFileSystem : public CFileSystem
{
protected:
    // The engine calls these hooks when an archive is mounted or when a path leads through one.
    // The flags are ignored because the test formats have no use for them.
    IFileArchive* createZipReader(IReadFile* file, bool, bool, unsigned, bool) override
    {
        return TestArchive::Open(file, 'Z');
    }
    IFileArchive* createPakReader(IReadFile* file, bool, bool) override
    {
        return TestArchive::Open(file, 'P');
    }
    IFileArchive* createFolderReader(const char* folder, bool, bool) override
    {
        // Nothing is checked on the disk, so even a folder that does not exist yields an archive.
        return new TestFolder(folder);
    }
};

// Gives each test a new file system whose working directory is the data folder, so "p.pak" in a
// test is the file written as "app/p.pak".
class CFileSystemTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because m_dataFolder is used below.
        DiskFixture::SetUp();
        // Creating a file system clears the shared working directory, so the change of directory
        // has to follow it.
        m_fs.reset(new TestFileSystem());
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_dataFolder.c_str()));
    }

    /// The content of the file the file system serves for `name`, or "<null>".
    std::string Open(const char* name)
    {
        // An empty file gives an empty string, so a failed open needs the separate marker to be
        // told apart from it.
        IReadFile* file = m_fs->createAndOpenFile(name);
        if (!file)
            return "<null>";
        std::string content(static_cast<std::size_t>(file->getSize()), 0);
        file->read(&content[0], static_cast<unsigned>(content.size()));
        file->drop();
        return content;
    }

    boost::intrusive_ptr<CFileSystem> m_fs;
};

// Zip archives are asked first, in the order they were mounted, then the pak, then the disk.
// Removing or clearing archives uncovers the next holder of the same name.
TEST_F(CFileSystemTest, ArchivesAreAskedInOrderBeforeTheDisk)
{
    WriteFile("app/first.zip", "ARC:Z\na.txt=zip1\n");
    WriteFile("app/second.zip", "ARC:Z\na.txt=zip2\nz.txt=only2\n");
    WriteFile("app/p.pak", "ARC:P\na.txt=pak\nb.txt=pakb\n");
    WriteFile("app/a.txt", "disk");
    WriteFile("app/c.txt", "diskc");
    // The pak is mounted before both zips and still loses "a.txt" to them: the kind of archive
    // counts before the time of mounting.
    ASSERT_TRUE(m_fs->addPakFileArchive("p.pak"));
    ASSERT_TRUE(m_fs->addZipFileArchive("first.zip"));
    ASSERT_TRUE(m_fs->addZipFileArchive("second.zip"));
    EXPECT_FALSE(m_fs->addZipFileArchive("p.pak")); // not a zip archive
    EXPECT_FALSE(m_fs->addZipFileArchive("missing.zip"));

    struct Case
    {
        const char* name;
        const char* expected;
    };
    // "a.txt" exists in all four places and comes from the first zip. Each further name drops out
    // of one more stage: "z.txt" is only in the second zip, "b.txt" only in the pak, "c.txt" only
    // on the disk.
    const Case cases[] = {
        {"a.txt", "zip1"}, {"z.txt", "only2"}, {"b.txt", "pakb"}, {"c.txt", "diskc"}, {"none.txt", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.name), c.expected) << c.name;
    EXPECT_TRUE(m_fs->existFile("b.txt"));
    EXPECT_TRUE(m_fs->existFile(stringc("c.txt")));
    EXPECT_FALSE(m_fs->existFile("none.txt"));

    // Three archives are mounted and each would answer 1, so a total of 2 shows that only the zips
    // are asked. Naming the pak gives 0 for the same reason.
    EXPECT_EQ(m_fs->releaseUnusedPoolHandles(), 2);
    EXPECT_EQ(m_fs->releaseUnusedPoolHandles("second.zip"), 1);
    EXPECT_EQ(m_fs->releaseUnusedPoolHandles("p.pak"), 0);

    EXPECT_TRUE(m_fs->removeFileArchive("first.zip"));
    // The name was mounted once, so the second removal finds nothing.
    EXPECT_FALSE(m_fs->removeFileArchive("first.zip"));
    EXPECT_EQ(Open("a.txt"), "zip2");
    // clear() unmounts the remaining zip and the pak together, which leaves the file on the disk
    // as the only "a.txt".
    m_fs->clear();
    EXPECT_EQ(Open("a.txt"), "disk");
}

TEST_F(CFileSystemTest, LookUpsPrintTraceLinesOnlyWhenAskedTo)
{
    WriteFile("app/p.pak", "ARC:P\nin.txt=x\n");
    WriteFile("app/disk.txt", "d");
    ASSERT_EQ(::mkdir((m_dataFolder + "/sub").c_str(), 0755), 0);
    ASSERT_TRUE(m_fs->addPakFileArchive("p.pak"));
    // Runs the same three look-ups each time, an archive hit, a disk file and a folder, and
    // returns what they printed. The two rounds thus differ in nothing but the trace switch.
    const auto lookUps = [this]()
    {
        testing::internal::CaptureStdout();
        IReadFile* inArchive = m_fs->createAndOpenFile("in.txt");
        IReadFile* onDisk = m_fs->createAndOpenFile("disk.txt");
        IReadFile* folder = m_fs->createAndOpenFile("sub");
        const std::string out = testing::internal::GetCapturedStdout();
        // The checks wait until the capture has ended, since a failure message printed to stdout
        // would otherwise end up in the captured text.
        EXPECT_NE(inArchive, nullptr);
        EXPECT_NE(onDisk, nullptr);
        EXPECT_EQ(folder, nullptr);
        for (IReadFile* file : {inArchive, onDisk, folder})
            if (file)
                file->drop();
        return out;
    };
    ASSERT_FALSE(CFileSystem::getLookupTrace()) << "quiet by default";
    EXPECT_EQ(lookUps(), "");
    CFileSystem::setLookupTrace(true);
    // The "exists" lines speak of the archives alone: disk.txt "doesn't exists" there and is then
    // opened by fopen. For the folder the fopen line comes out too, before the result is turned
    // down as not being a file.
    EXPECT_EQ(lookUps(), "createAndOpenFile(in.txt)\n"
                         "The file in.txt exists!\n"
                         "createAndOpenFile(disk.txt)\n"
                         "The file disk.txt doesn't exists!\n"
                         "fopen(disk.txt)\n"
                         "createAndOpenFile(sub)\n"
                         "The file sub doesn't exists!\n"
                         "fopen(sub)\n"
                         "Not a file: sub\n");
    // The switch is static and would stay on for every later test in the process.
    CFileSystem::setLookupTrace(false);
}

TEST_F(CFileSystemTest, NestedZipArchives)
{
    // The inner archive separates with '|', so the outer parser, which cuts at newlines, takes
    // "ARC:Z|house.vdae=H|" as the one content of town.zip.
    WriteFile("app/maps.zip", "ARC:Z\ntown.zip=ARC:Z|house.vdae=H|\nb.txt=inside\n");
    WriteFile("app/plain.txt", "not an archive");
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // No archive is mounted at this point. "maps.zip/town.zip/house.vdae" opens maps.zip from the
    // disk, town.zip from inside it and house.vdae from inside that. If a step is missing or is
    // not an archive, the whole name yields null.
    const Case cases[] = {
        {"maps.zip/b.txt", "inside"},
        {"maps.zip/town.zip/house.vdae", "H"},
        {"maps.zip/town.zip/missing", "<null>"},
        {"maps.zip/missing.txt", "<null>"},
        {"maps.zip/b.txt/x", "<null>"}, // b.txt is not an archive
        {"plain.txt/b.txt", "<null>"},
        {"nothing/b.txt", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.name), c.expected) << c.name;
    // existFile does not follow a path into an unmounted archive, although createAndOpenFile has
    // just served the same name.
    EXPECT_FALSE(m_fs->existFile("maps.zip/b.txt"));

    // The outer archive may itself come from a mounted archive.
    WriteFile("app/p.pak", "ARC:P\nin.zip=ARC:Z|x=X|\n");
    ASSERT_TRUE(m_fs->addPakFileArchive("p.pak"));
    EXPECT_EQ(Open("in.zip/x"), "X");
}

TEST_F(CFileSystemTest, FolderArchives)
{
    ASSERT_EQ(mkdir((m_dataFolder + "/sub").c_str(), 0700), 0);
    WriteFile("app/sub/f.txt", "in folder");
    // The check for a repeated mount goes by the text passed in, compared with the stored names.
    // "sub/" equals the stored "sub/" and is refused the second time, while "sub" never equals it
    // and is mounted again on every call.
    EXPECT_TRUE(m_fs->addFolderFileArchive("sub/"));
    EXPECT_FALSE(m_fs->addFolderFileArchive("sub/"));
    EXPECT_TRUE(m_fs->addFolderFileArchive("sub"));
    EXPECT_TRUE(m_fs->addFolderFileArchive("sub"));
    // Mounting succeeds without the folder because the reader merely stores the name; look-ups
    // below it just find nothing.
    EXPECT_TRUE(m_fs->addFolderFileArchive("missing"));
    EXPECT_EQ(Open("f.txt"), "in folder");
    EXPECT_TRUE(m_fs->existFile("f.txt"));
    // Removal compares names in the same way, so the spelling without the slash matches no
    // archive.
    EXPECT_FALSE(m_fs->removeFileArchive("sub"));
    // The mounts as "sub/", "sub" and "sub" left three archives called "sub/", and each call
    // removes one of them.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_fs->removeFileArchive("sub/"));
    EXPECT_FALSE(m_fs->removeFileArchive("sub/"));
    EXPECT_EQ(Open("f.txt"), "<null>");
}

TEST_F(CFileSystemTest, PathHelpers)
{
    struct Case
    {
        const char* name;
        const char* dir;
        const char* baseKeep;
        const char* baseCut;
    };
    // Both '/' and '\\' separate, and the last of either kind splits the name. The extension
    // starts at the last dot of the base name: "b.tar.gz" becomes "b.tar", while the dot in
    // "dir.x/file" belongs to the folder and cuts nothing. Without a separator the folder is ".";
    // with a trailing one the base name is empty.
    const Case cases[] = {
        {"file.txt", ".", "file.txt", "file"},
        {"a/b\\c.txt", "a/b", "c.txt", "c"},
        {"a/b.tar.gz", "a", "b.tar.gz", "b.tar"},
        {"dir.x/file", "dir.x", "file", "file"},
        {"a\\b/", "a\\b", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_fs->getFileDir(c.name), c.dir);
        EXPECT_EQ(m_fs->getFileBasename(c.name, true), c.baseKeep);
        EXPECT_EQ(m_fs->getFileBasename(c.name, false), c.baseCut);
    }
    EXPECT_EQ(m_fs->getAbsolutePath("x.bin"), stringc(m_dataFolder.c_str()) + "/x.bin");
    // With a working directory that ends in a slash, the joined path must still have one slash,
    // not two.
    ASSERT_TRUE(m_fs->changeWorkingDirectoryTo((m_dataFolder + "/").c_str()));
    EXPECT_EQ(m_fs->getAbsolutePath("x.bin"), stringc(m_dataFolder.c_str()) + "/x.bin");
    EXPECT_EQ(m_fs->getAbsolutePath("/tmp/x"), "/tmp/x");
}

TEST_F(CFileSystemTest, WorkingDirectory)
{
    // A failed change must leave the stored directory as it was.
    EXPECT_FALSE(m_fs->changeWorkingDirectoryTo((m_root + "/missing").c_str()));
    EXPECT_EQ(std::string(m_fs->getWorkingDirectory()), m_dataFolder);

    // A directory path far longer than the old fixed buffers.
    std::string deep = m_root;
    // Twelve levels of a slash and 100 letters add 1212 characters to the root, while each single
    // folder name stays short enough for common file systems. The folders are made one by one
    // since mkdir creates only the last part of a path.
    for (int i = 0; i < 12; ++i)
    {
        deep += "/" + std::string(100, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(deep.c_str()));
    EXPECT_EQ(std::string(m_fs->getWorkingDirectory()), deep);
    // The stored text alone would not prove the change; the process itself has to be in the new
    // directory too.
    EXPECT_EQ(CurrentDirectory(), deep);

    // A new file system clears the shared working directory.
    boost::intrusive_ptr<IFileSystem> other(createFileSystem());
    // Nothing was called on m_fs in between, so the empty result shows that the text is shared by
    // the objects.
    EXPECT_STREQ(m_fs->getWorkingDirectory(), "");
}

TEST_F(CFileSystemTest, AFailedChangeKeepsTheDirectoryFilesAreOpenedFrom)
{
    // A file system whose working directory was never set: its files come from the process's
    // current directory, and a failed change leaves that so.
    WriteFile("app/strings.qva", "texts");
    // Construction empties the stored directory but does not move the process, which SetUp left in
    // m_dataFolder. The two therefore differ on purpose in this test.
    boost::intrusive_ptr<IFileSystem> fresh(new TestFileSystem());
    ASSERT_STREQ(fresh->getWorkingDirectory(), "");
    EXPECT_FALSE(fresh->changeWorkingDirectoryTo((m_root + "/missing").c_str()));
    EXPECT_STREQ(fresh->getWorkingDirectory(), "");
    EXPECT_EQ(CurrentDirectory(), m_dataFolder);
    IReadFile* file = fresh->createAndOpenFile("strings.qva");
    ASSERT_NE(file, nullptr) << "opened from the disk's root instead";
    EXPECT_EQ(file->getSize(), 5);
    file->drop();
    // With nothing stored, the absolute path is built from the process's current directory.
    EXPECT_EQ(fresh->getAbsolutePath("strings.qva"), stringc(m_dataFolder.c_str()) + "/strings.qva");
}

TEST_F(CFileSystemTest, EmptyNamesAndFoldersAreNoFiles)
{
    ASSERT_EQ(mkdir((m_dataFolder + "/states").c_str(), 0700), 0);
    // With this mount the names below are also tried inside an archive: the empty name becomes
    // "states/", the folder itself, which the disk may open but which must not pass as a file.
    m_fs->addFolderFileArchive("states/");
    for (const char* name : {"", "states", "states/", ".", m_dataFolder.c_str()})
    {
        SCOPED_TRACE(name);
        IReadFile* file = m_fs->createAndOpenFile(name);
        EXPECT_EQ(file, nullptr) << "size " << (file ? file->getSize() : 0);
        if (file)
            file->drop();
        EXPECT_FALSE(m_fs->existFile(name));
    }
    // A plain file is still one.
    WriteFile("app/states/a.graphml", "<g/>");
    // The mounted folder looks for "states/states/a.graphml" and misses, so this one comes from
    // the disk.
    EXPECT_EQ(Open("states/a.graphml"), "<g/>");
}

TEST_F(CFileSystemTest, SmallOperations)
{
    // A null block is refused even though a length of 4 is given.
    EXPECT_EQ(m_fs->createMemoryReadFile(nullptr, 4, "x", false), nullptr);
    char block[3] = {'a', 'b', 'c'};
    // The block lives on the stack, so false is needed: the memory file must not free it.
    IReadFile* memory = m_fs->createMemoryReadFile(block, 3, "m", false);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->getSize(), 3);
    memory->drop();

    IFileList* list = m_fs->createFileList();
    EXPECT_EQ(list->getFileCount(), 0u);
    // Index 0 is already out of range in an empty list and gets null and false as answers.
    EXPECT_EQ(list->getFileName(0), nullptr);
    EXPECT_FALSE(list->isDirectory(0));
    list->drop();

    IWriteFile* out = m_fs->createAndWriteFile("w.txt");
    ASSERT_NE(out, nullptr);
    out->write("w", 1);
    out->drop();
    EXPECT_EQ(ReadDiskFile("app/w.txt"), "w");
}

TEST_F(CFileSystemTest, XmlReadersComeFromTheLookUp)
{
    // The reader reads the file whole while it is made: the file may go before the reader is used.
    WriteFile("app/doc.xml", "<root a=\"1\"/>");
    // The archive is recognised by its content, not by the ending of its name, so "pack.arc"
    // mounts as a zip. One reader below takes its document from the disk, the other from this
    // archive.
    WriteFile("app/pack.arc", "ARC:Z|inner.xml=<entry/>|");
    ASSERT_TRUE(m_fs->addZipFileArchive("pack.arc"));

    IXMLReader* wide = m_fs->createXMLReader("doc.xml");
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(wide->read());
    EXPECT_STREQ(wide->getNodeName(), L"root");
    EXPECT_STREQ(wide->getAttributeValue(L"a"), L"1");
    wide->drop();

    IXMLReaderUTF8* narrow = m_fs->createXMLReaderUTF8("inner.xml");
    ASSERT_NE(narrow, nullptr);
    ASSERT_TRUE(narrow->read());
    EXPECT_STREQ(narrow->getNodeName(), "entry");
    narrow->drop();

    IReadFile* file = m_fs->createAndOpenFile("doc.xml");
    ASSERT_NE(file, nullptr);
    IXMLReaderUTF8* overFile = m_fs->createXMLReaderUTF8(file);
    // The caller gives up its reference before the first read(), which works because the document
    // is already in the reader.
    file->drop();
    ASSERT_NE(overFile, nullptr);
    ASSERT_TRUE(overFile->read());
    EXPECT_STREQ(overFile->getNodeName(), "root");
    overFile->drop();

    EXPECT_EQ(m_fs->createXMLReader("missing.xml"), nullptr);
    EXPECT_EQ(m_fs->createXMLReaderUTF8("missing.xml"), nullptr);
    // The cast selects the overload that takes a file; a missing file is reported as null there as
    // well.
    EXPECT_EQ(m_fs->createXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
    EXPECT_EQ(m_fs->createXMLReaderUTF8(static_cast<IReadFile*>(nullptr)), nullptr);
}

/// `text` as the XML writer stores it: four little-endian bytes per character.
std::string Utf32(const std::string& text)
{
    // "<a />" has 5 characters and becomes 20 bytes, 'a' being 61 00 00 00. This holds for plain
    // ASCII text, and no byte-order mark is put in front.
    std::string bytes;
    for (char c : text)
        bytes += std::string(1, c) + std::string(3, '\0');
    return bytes;
}

TEST_F(CFileSystemTest, XmlWriterTruncatesItsFile)
{
    // These 43 bytes are more than the 20 of the new content, so a file that was not cut would
    // show a leftover tail.
    WriteFile("app/out.xml", "old content that is longer than the new one");
    IXMLWriter* writer = m_fs->createXMLWriter("out.xml");
    ASSERT_NE(writer, nullptr);
    writer->writeElement(L"a", true);
    writer->drop();
    EXPECT_EQ(ReadDiskFile("app/out.xml"), Utf32("<a />"));

    // A writer over a given file holds its own reference to it.
    IWriteFile* file = m_fs->createAndWriteFile("given.xml");
    ASSERT_NE(file, nullptr);
    IXMLWriter* onFile = m_fs->createXMLWriter(file);
    // From here on the writer's reference is the only one, and its drop() below lets the file go
    // before it is read back.
    file->drop();
    onFile->writeText(L"x&y");
    onFile->drop();
    // Text is escaped on its way out, so '&' is stored as "&amp;".
    EXPECT_EQ(ReadDiskFile("app/given.xml"), Utf32("x&amp;y"));

    EXPECT_EQ(m_fs->createXMLWriter("no/such/folder/out.xml"), nullptr);
}

TEST_F(CFileSystemTest, EmptyAttributesAreIndependent)
{
    IAttributes* first = m_fs->createEmptyAttributes(nullptr);
    IAttributes* second = m_fs->createEmptyAttributes();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getAttributeCount(), 0u);
    first->addInt("n", 7);
    EXPECT_EQ(first->getInt("n"), 7);
    // The value added to the first object must not show up here, as it would if both shared their
    // storage.
    EXPECT_EQ(second->getAttributeCount(), 0u);
    first->drop();
    second->drop();
}

/// Writes a file-name map the way the map tool stores it: each plain byte scrambled with the
/// running key that the reader recomputes.
std::string ScrambleMap(const std::string& plain, unsigned char key)
{
    // The key must not be 0, as it is used as a divisor below. With key 37, 's' (115) is stored as
    // -104, since -104 - 37 + 256 = 115. Then r = 57 % 37 = 20 and the running key becomes 115 / 3
    // - 20 + 37 = 55, so a following '1' (49) is stored as 104.
    std::string stored(plain.size(), 0);
    int k = key;
    // Holds the last three plain bytes, zero until filled. They are signed, so bytes above 127
    // lower the mean.
    signed char history[3] = {0, 0, 0};
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        // Find the stored byte whose decoding gives the plain byte, and follow the same key path.
        for (int s = -128; s < 128; ++s)
        {
            // A single 256 does not always lift c above zero: s = -128 with k = 255 leaves -127.
            // The mask then compares it as 129, while r below is computed from -127.
            int c = s - k;
            if (c < 0)
                c += 256;
            if ((c & 0xFF) != static_cast<unsigned char>(plain[i]))
                continue;
            stored[i] = static_cast<char>(s);
            history[i % 3] = static_cast<signed char>(plain[i]);
            const int r = ((c / 2) * (c % 2)) % key;
            const int t = (history[0] + history[1] + history[2]) / 3 + (static_cast<int>(i % 3) - 1) * r + k;
            // t can be negative, and % keeps the sign in C++, so the second step brings the key
            // back into 0 to 255.
            k = ((t % 256) + 256) % 256;
            // The 256 candidates differ modulo 256, so exactly one of them matches.
            break;
        }
    }
    return stored;
}

TEST_F(CFileSystemTest, FileNameMap)
{
    // Each line reads "stored name:logical name". Two lines share "shown.bin", and the last entry
    // runs straight into the end marker without a newline.
    const std::string text = std::string("s1.bin:shown.bin\n") + "s2.bin:shown.bin\n" +
                             "s3.bin:dir/other.bin" + CFileSystem::MapEndMarker;
    WriteFile("app/names.map", ScrambleMap(text, 37));
    WriteFile("app/bad.map", ScrambleMap("s1.bin:x.bin\n<EOFX>", 37));
    WriteFile("app/tiny.map", "abc");
    ASSERT_EQ(mkdir((m_dataFolder + "/stored").c_str(), 0700), 0);
    WriteFile("app/stored/s2.bin", "\x02\x03\x04\x05rest");

    // Each call breaks one condition: a wrong end marker, too little data, key 0 and no file. None
    // may leave entries behind, which the empty map confirms.
    EXPECT_FALSE(m_fs->addObfuscationFileMap("bad.map", 37, "stored/"));
    EXPECT_FALSE(m_fs->addObfuscationFileMap("tiny.map", 37, "stored/"));
    EXPECT_FALSE(m_fs->addObfuscationFileMap("names.map", 0, "stored/"));
    EXPECT_FALSE(m_fs->addObfuscationFileMap("missing.map", 37, "stored/"));
    EXPECT_TRUE(CFileSystem::ObfuscationMap.empty());

    ASSERT_TRUE(m_fs->addObfuscationFileMap("names.map", 37, "stored/"));
    // Three lines give two entries because the later "s2.bin" replaces "s1.bin". The size is
    // checked first, as operator[] below would add a missing key. s3.bin gets its entry although
    // no such file was written.
    ASSERT_EQ(CFileSystem::ObfuscationMap.size(), 2u);
    EXPECT_EQ(CFileSystem::ObfuscationMap["shown.bin"], "stored/s2.bin");
    EXPECT_EQ(CFileSystem::ObfuscationMap["dir/other.bin"], "stored/s3.bin");

    // The logical name opens the stored file, descrambled; a name under the working directory or
    // with backslashes finds the same entry.
    for (const std::string& name : {std::string("shown.bin"), m_dataFolder + "/shown.bin"})
    {
        // This is the free function, not a call on m_fs, so the map takes effect below the archive
        // look-up.
        IReadFile* file = createReadFile(name.c_str());
        ASSERT_NE(file, nullptr) << name;
        char out[8];
        ASSERT_EQ(file->read(out, 8), 8);
        // The four leading bytes come back changed, while "rest" reads as it was stored.
        EXPECT_EQ(std::string(out, 8), std::string("\x01\x01\x01\x01rest", 8));
        // The file keeps the name it was asked for; the full path tells where the data came from.
        EXPECT_STREQ(file->getFileName(), name.c_str());
        EXPECT_STREQ(file->getFullPath(), "stored/s2.bin");
        file->drop();
    }
}

} // namespace
