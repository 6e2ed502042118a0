/*
 * Gives each test a temporary host folder mapped as drive C, with helpers that create and read
 * files on the host side and list them through the DOS search calls. TearDown resets the program
 * before it deletes the folder.
 */
#include "dos_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "machine/dos/beneath.h"
#include "support/reset.h"

void DosTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gifdesk-dos-XXXXXX").string();
  // Fills in the X's of the pattern in place, so root can be taken from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root = pattern;
  dos::MapDrive('C', root);
}

void DosTest::TearDown() {
  testsupport::ResetProgramAndMachine();  // closes what the test left open in the tree
  // With an error code these calls do not throw, so cleaning up goes on past a failure. A folder
  // gets its permissions back before the iterator steps into it.
  std::error_code error;
  // Give back every permission a test took away, so that the tree can go.
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (!it->is_symlink())
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   error);
  std::filesystem::remove_all(root, error);
}

void BothWalks::SetUp() {
  DosTest::SetUp();
  dos::LetTheKernelWalk(GetParam());
}

void BothWalks::TearDown() {
  // The setting outlasts the fixture, so it is put back for the tests that follow.
  dos::LetTheKernelWalk(true);
  DosTest::TearDown();
}

void DosTest::WriteHostFile(const std::filesystem::path& relative, const std::string& bytes) {
  std::filesystem::create_directories((root / relative).parent_path());
  std::ofstream(root / relative, std::ios::binary) << bytes;
}

void DosTest::MakeHostFolder(const std::filesystem::path& relative) {
  std::filesystem::create_directories(root / relative);
}

std::string DosTest::ReadHostFile(const std::filesystem::path& relative) {
  std::ifstream in(root / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<dos::SearchRec> DosTest::Search(const std::string& pathMask, uint8_t attributes) {
  std::vector<dos::SearchRec> found;
  dos::SearchRec rec;
  // Any nonzero code ends the list, so a failed search looks like an empty one.
  for (uint16_t error = dos::FindFirst(pathMask, attributes, rec); error == 0; error = dos::FindNext(rec))
    found.push_back(rec);
  return found;
}

std::vector<std::string> DosTest::SearchNames(const std::string& pathMask, uint8_t attributes) {
  std::vector<std::string> names;
  for (const dos::SearchRec& rec : Search(pathMask, attributes)) names.push_back(rec.Name);
  return names;
}
