// Deletes into the desktop's trash: the freedesktop.org layout as a file
// manager reads it back, and the deletes for good where no trash takes the
// file. The tests' trash is the process's own (XDG_DATA_HOME, tests' main).
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>

#include "dos_fixture.h"

namespace {

namespace fs = std::filesystem;

class Trash : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    fs::remove_all(TrashFolder());
    dos::UseTrash(true);
  }

  static fs::path TrashFolder() { return fs::path(getenv("XDG_DATA_HOME")) / "Trash"; }
  static std::vector<std::string> Trashed() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(TrashFolder() / "files", error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The rest of the line of a trashinfo that begins with key.
  static std::string Line(const std::string& info, const std::string& key) {
    const size_t at = info.find("\n" + key);
    if (at == std::string::npos) return {};
    const size_t start = at + 1 + key.size();
    return info.substr(start, info.find('\n', start) - start);
  }
  // YYYY-MM-DDThh:mm:ss.
  static bool IsDate(const std::string& text) {
    const std::string shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
      if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
    return true;
  }
  // A trashinfo Path, its %XX escapes undone.
  static std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }
};

// Each file goes to files/ under its host name, with info/NAME.trashinfo
// naming its real path and the time; put back where the info says, it is
// the file it was, and DOS lists it again.
TEST_F(Trash, AFileDeletedIsInTheTrashAndPutBackIsTheOriginal) {
  struct Case {
    const char* host;  // under the drive's folder
    const char* dos;
  };
  const Case cases[] = {
      {"A.GIF", "C:\\A.GIF"}, {"holiday 1.gif", "C:\\HOLIDA~1.GIF"}, {"sub/deep.gif", "C:\\SUB\\DEEP.GIF"}};
  for (const Case& c : cases) {
    const std::string bytes = std::string("GIF89a ") + c.host + std::string(5000, 'x');
    WriteHostFile(c.host, bytes);
    const fs::path real = fs::canonical(root / c.host);
    EXPECT_TRUE(dos::DeleteKeepsInTrash(c.dos)) << c.dos;
    bool forGood = true;
    ASSERT_EQ(dos::DeleteFile(c.dos, &forGood), 0) << c.dos;
    EXPECT_FALSE(forGood) << c.dos;
    EXPECT_FALSE(fs::exists(real)) << c.dos;
    const std::string name = real.filename().string();
    EXPECT_EQ(Contents(TrashFolder() / "files" / name), bytes) << c.dos;
    const std::string info = Contents(TrashFolder() / "info" / (name + ".trashinfo"));
    ASSERT_TRUE(info.starts_with("[Trash Info]\nPath=")) << info;
    const std::string path = Line(info, "Path=");
    EXPECT_EQ(Unescaped(path), real.string());
    EXPECT_TRUE(IsDate(Line(info, "DeletionDate="))) << info;
    fs::rename(TrashFolder() / "files" / name, Unescaped(path));
    EXPECT_EQ(ReadHostFile(c.host), bytes);
    dos::SearchRec rec;
    EXPECT_EQ(dos::FindFirst(c.dos, dos::Archive, rec), 0) << c.dos;
  }
}

// Deleting a link puts the link in the trash; what it points to stays.
TEST_F(Trash, ALinkGoesToTheTrashItself) {
  WriteHostFile("A.GIF", "GIF89a target");
  fs::create_symlink("A.GIF", root / "LINK.GIF");
  ASSERT_EQ(dos::DeleteFile("C:\\LINK.GIF"), 0);
  EXPECT_TRUE(fs::is_symlink(TrashFolder() / "files" / "LINK.GIF"));
  EXPECT_EQ(ReadHostFile("A.GIF"), "GIF89a target");
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "LINK.GIF")));
}

// With the trash turned off, on a file system that has none (tmpfs under
// /dev/shm is one GIO does not trash on), or with a trash that refuses the
// file, the file is deleted for good, and the delete says so.
TEST_F(Trash, WhereNoTrashTakesTheFileItIsDeletedForGood) {
  struct Case {
    const char* what;
    bool expectedUsable;
    std::function<std::string()> prepare;  // the DOS path of the file to delete
  };
  std::string shm;
  const Case cases[] = {
      {"trash off", false,
       [&] {
         dos::UseTrash(false);
         WriteHostFile("OFF.GIF", "GIF89a");
         return std::string("C:\\OFF.GIF");
       }},
      {"no trash on the file system", false,
       [&] {
         std::string pattern = "/dev/shm/gifdesk-trash-XXXXXX";
         if (!fs::is_directory("/dev/shm") || !mkdtemp(pattern.data())) return std::string();
         shm = pattern;
         std::ofstream(fs::path(shm) / "SHM.GIF") << "GIF89a";
         dos::MapDrive('D', shm);
         return std::string("D:\\SHM.GIF");
       }},
      {"the trash refuses it", true,
       [&] {
         std::ofstream(TrashFolder()) << "not a folder";
         WriteHostFile("REFUSED.GIF", "GIF89a");
         return std::string("C:\\REFUSED.GIF");
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(TrashFolder());
    dos::UseTrash(true);
    const std::string path = c.prepare();
    if (path.empty()) continue;  // no tmpfs here
    const fs::path host = dos::HostPath(path);
    ASSERT_TRUE(fs::exists(host)) << c.what;
    EXPECT_EQ(dos::DeleteKeepsInTrash(path), c.expectedUsable) << c.what;
    bool forGood = false;
    ASSERT_EQ(dos::DeleteFile(path, &forGood), 0) << c.what;
    EXPECT_TRUE(forGood) << c.what;
    EXPECT_FALSE(fs::exists(host)) << c.what;
    EXPECT_TRUE(Trashed().empty()) << c.what;
  }
  fs::remove(TrashFolder());
  if (!shm.empty()) fs::remove_all(shm);
}

}  // namespace
