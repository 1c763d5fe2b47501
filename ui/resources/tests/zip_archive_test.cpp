// Our own ZIP reader: the checks it makes on every field the archive supplies.
#include "ui/resources/zip_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/resources/zip_writer.h"

namespace ui {
namespace {

// Two entries, the first stored, with where their records lie.
struct Fixture {
  // Two entries: a.txt stored, so its local header is at offset 0 and its data is the plain
  // "alpha", and b.txt deflated.
  std::string bytes = BuildZip({{"a.txt", "alpha", false}, {"b.txt", "beta"}});
  // With no archive comment, the end record fills exactly the last 22 bytes.
  size_t end = bytes.size() - 22;
  // Only the low two bytes of the directory-offset field at end + 16 are read; that is enough
  // because the fixture is a few hundred bytes long, so the high bytes are zero.
  size_t directory = static_cast<unsigned char>(bytes[end + 16]) | static_cast<unsigned char>(bytes[end + 17]) << 8;
};

// One field of the fixture damaged, and part of the error that must follow.
struct Case {
  const char* name;
  std::function<void(Fixture&)> damage;
  // A substring that the error message must contain.
  const char* says;
};

// These damages make Open itself fail, because they are checked while the end record and the
// directory are read, before any entry is touched.
TEST(ZipArchiveTest, RefusesArchivesItCannotTrust) {
  const Case cases[] = {
      {"ZIP64 entry count", [](Fixture& f) { Put16(f.bytes, f.end + 8, 0xFFFF), Put16(f.bytes, f.end + 10, 0xFFFF); },
       "ZIP64"},
      {"ZIP64 locator", [](Fixture& f) { Put32(f.bytes, f.end - 20, 0x07064b50); }, "ZIP64"},
      {"second disk", [](Fixture& f) { Put16(f.bytes, f.end + 4, 1); }, "several disks"},
      {"directory past the end", [](Fixture& f) { Put32(f.bytes, f.end + 16, 0x7FFFFFF0); }, "outside"},
      {"more entries than the directory holds",
       [](Fixture& f) { Put16(f.bytes, f.end + 8, 50), Put16(f.bytes, f.end + 10, 50); }, "entry count"},
      {"name running past the directory", [](Fixture& f) { Put16(f.bytes, f.directory + 28, 0xFFFF); }, "damaged"},
      {"directory record signature", [](Fixture& f) { f.bytes[f.directory] = 'X'; }, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so the damage from one case never carries into the next.
    Fixture fixture;
    c.damage(fixture);
    ZipArchive archive;
    EXPECT_FALSE(archive.Open(fixture.bytes));
    EXPECT_NE(archive.error().find(c.says), std::string::npos) << archive.error();
    // Fail clears the entries, so a refused archive lists none. For example, an entry count of 50
    // fails because the 102-byte directory holds at most 102 / 46 = 2 records.
    EXPECT_EQ(archive.EntryCount(), 0u);
  }
}

// These damages still let Open succeed, because only Read checks an entry's ZIP64 fields, its
// local header, its method and its data. Entry 0 is the stored a.txt.
TEST(ZipArchiveTest, RefusesEntriesItCannotTrust) {
  const Case cases[] = {
      {"ZIP64 sizes", [](Fixture& f) { Put32(f.bytes, f.directory + 20, 0xFFFFFFFF); }, "ZIP64"},
      {"ZIP64 offset", [](Fixture& f) { Put32(f.bytes, f.directory + 42, 0xFFFFFFFF); }, "ZIP64"},
      {"local header past the data", [](Fixture& f) { Put32(f.bytes, f.directory + 42, 0x00FFFFFF); }, "missing"},
      {"local header at a wrong place", [](Fixture& f) { Put32(f.bytes, f.directory + 42, 1); }, "missing"},
      {"data past the directory",
       [](Fixture& f) { Put32(f.bytes, f.directory + 20, 0x0FFFFFFF), Put32(f.bytes, f.directory + 24, 0x0FFFFFFF); },
       "outside"},
      {"local method differs", [](Fixture& f) { Put16(f.bytes, 8, 8); }, "does not match"},
      {"stored sizes differ", [](Fixture& f) { Put32(f.bytes, f.directory + 24, 4); }, "sizes differ"},
      {"unknown method", [](Fixture& f) { Put16(f.bytes, 8, 12), Put16(f.bytes, f.directory + 10, 12); }, "method 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture;
    c.damage(fixture);
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(fixture.bytes)) << archive.error();
    // The limit of 1 GiB is above every damaged size, such as the 0x0FFFFFFF claimed for "data
    // past the directory", so the limit check is never the one that fails.
    ArchiveRead read = archive.Read(0, size_t{1} << 30);
    EXPECT_FALSE(read.bytes.has_value());
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    // Damaging entry 0 leaves entry 1 readable.
    EXPECT_EQ(archive.Read(1, 1000).bytes, "beta");
  }
  Fixture fixture;
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(fixture.bytes));
  // The undamaged fixture reads back. Index 2 is past the two entries, and a limit of 4 is below
  // the 5 bytes of "alpha".
  EXPECT_EQ(archive.Read(0, 1000).bytes, "alpha");
  EXPECT_FALSE(archive.Read(2, 1000).bytes.has_value());
  EXPECT_NE(archive.Read(0, 4).error.find("limit"), std::string::npos);
}

}  // namespace
}  // namespace ui
