// The zips of the page's server: a backup reads back whole, and a restore
// takes plain files at the top level only, unpacking nothing of a zip it
// refuses.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "temporary_place.h"
#include "zip_files.h"

namespace ui {
namespace {

// The refusal cases below are sized against these numbers: a 1001-byte file is over 1000, two
// 800-byte files make 1600, over 1500, and 11 entries are more than 10.
const ZipLimits kLimits{1000, 1500, 10};

// Reads in binary mode, so "\r\n", NUL and other control bytes come back exactly as they were
// written.
std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A zip made with libzip itself, entries as given, so that it can hold what
// the server never writes (paths, folders).
void MakeZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries)
{
    int code = 0;
    // ZIP_TRUNCATE replaces a zip left at the same path; on failure, code receives libzip's error.
    zip_t *archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, bytes] : entries) {
        // A name ending in '/' becomes a directory entry with no contents; every other name
        // becomes a file entry holding the given bytes.
        if (!name.empty() && name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // The entries outlive zip_close, which reads them.
        zip_source_t *source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // zip_close is what writes the archive to disk, so a failure here means the file on disk is
    // not the zip that was asked for.
    ASSERT_EQ(zip_close(archive), 0);
}

class ZipFiles : public ::testing::Test {
protected:
    // Every test gets a fresh temporary directory of its own under the tool's temporary root.
    ZipFiles() { m_work.Create(core::TemporaryRoot()); }

    core::TemporaryDirectory m_work;

    std::string Path(const std::string &name) const { return m_work.FilePath(name); }
    size_t FilesIn(const std::string &directory) const
    {
        // Counts every entry directly in the directory, so the refusal cases can prove that
        // nothing at all was unpacked.
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(directory), {}));
    }
};

TEST_F(ZipFiles, ABackupUnpacksAsItWasWritten)
{
    // An empty path would mean Create failed, and every Path() below would then point at the wrong
    // place.
    ASSERT_FALSE(m_work.Path().empty());
    std::ofstream(Path("a"), std::ios::binary) << "first file\r\n";
    std::ofstream(Path("b"), std::ios::binary) << std::string("\0\x1A\xFF", 3);
    std::ofstream(Path("c"), std::ios::binary) << "";
    // The sizes passed match the bytes written: "first file\r\n" is 12 bytes, the binary file is 3
    // and the empty one is 0. The second entry name carries non-ASCII bytes.
    ASSERT_EQ(WriteZip({{"A.TXT", Path("a"), 12}, {"\xE3\x83\xA1.BIN", Path("b"), 3}, {"EMPTY", Path("c"), 0}},
                       Path("backup.zip")),
              "");
    std::filesystem::create_directory(Path("out"));
    const UnpackedZip unpacked = UnpackZip(Path("backup.zip"), Path("out"), kLimits);
    ASSERT_EQ(unpacked.problem, "");
    // Members come back in the order they were written, so they can be checked by index.
    ASSERT_EQ(unpacked.members.size(), 3u);
    EXPECT_EQ(unpacked.members[0].entry, "A.TXT");
    EXPECT_EQ(unpacked.members[1].entry, "\xE3\x83\xA1.BIN");
    EXPECT_EQ(Contents(unpacked.members[0].path), "first file\r\n");
    EXPECT_EQ(Contents(unpacked.members[1].path), std::string("\0\x1A\xFF", 3));
    // The empty file is still a member, with size 0.
    EXPECT_EQ(unpacked.members[2].size, 0u);
}

TEST_F(ZipFiles, RefusesWhatIsNoPlainFileAtTheTopAndUnpacksNothing)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> entries;
        bool tooLarge;
    };
    // Most cases pair an acceptable GOOD.TXT with one bad entry. Refusing the bad one must
    // therefore happen before GOOD.TXT is written, or FilesIn would find it.
    const Case cases[] = {
        {"a path", {{"GOOD.TXT", "x"}, {"../evil.txt", "x"}}, false},
        {"a folder's file", {{"GOOD.TXT", "x"}, {"dir/inner.txt", "x"}}, false},
        {"a backslash path", {{"GOOD.TXT", "x"}, {"dir\\inner.txt", "x"}}, false},
        {"a folder", {{"GOOD.TXT", "x"}, {"dir/", ""}}, false},
        {"one file beyond the bound", {{"GOOD.TXT", "x"}, {"BIG.BIN", std::string(1001, 'b')}}, true},
        {"all files beyond the bound", {{"A", std::string(800, 'a')}, {"B", std::string(800, 'b')}}, true},
        {"more entries than taken", {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""},
                                     {"7", ""}, {"8", ""}, {"9", ""}, {"10", ""}, {"11", ""}}, false},
    };
    int index = 0;
    for (const Case &c : cases) {
        // Each case has its own zip and its own output directory, so files left behind by one case
        // cannot hide or fake a result in another.
        const std::string zip = Path("case" + std::to_string(index) + ".zip");
        const std::string out = Path("out" + std::to_string(index++));
        MakeZip(zip, c.entries);
        std::filesystem::create_directory(out);
        const UnpackedZip unpacked = UnpackZip(zip, out, kLimits);
        EXPECT_NE(unpacked.problem, "") << c.what;
        // tooLarge is expected only for the two size cases; a path, a folder or too many entries
        // is refused without it.
        EXPECT_EQ(unpacked.tooLarge, c.tooLarge) << c.what;
        // Even the good entry must be missing.
        EXPECT_EQ(FilesIn(out), 0u) << c.what << ": something was unpacked";
    }
}

TEST_F(ZipFiles, RefusesWhatIsNoZip)
{
    // The bytes begin like a zip's local header signature but hold no usable archive, so only
    // reading the zip can find it broken.
    std::ofstream(Path("not.zip"), std::ios::binary) << "PK\x03\x04 but nothing after";
    std::filesystem::create_directory(Path("out"));
    EXPECT_NE(UnpackZip(Path("not.zip"), Path("out"), kLimits).problem, "");
    EXPECT_EQ(FilesIn(Path("out")), 0u);
}

}  // namespace
}  // namespace ui
