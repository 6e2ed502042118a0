// libFuzzer target: the DOS names and aliases of one folder while another
// program changes it behind the program's back. The input is a list of
// steps over a small set of host names that collide by case and by alias
// (create, remove, rename, replace on the host; search, look up, delete
// through DOS). Every name a search handed out leads to the file it was
// listed for or to nothing; a delete removes exactly that file; a search
// gives each file of the folder one name.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "machine/dos/drives.h"
#include "platform/dos.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNames[] = {
    "A.GIF",         "a.gif",         "HOLIDA~1.GIF",    "holiday 1.gif", "holiday 2.gif", "Holiday 1.gif",
    "HOLIDA~2.GIF",  "holiday.gif",   ".hidden.gif",     "x y.z.gif",     "B.GIF",         "b.GIF",
    "LONGNAMEX.GIF", "longnamex.gif", "caf\xc3\xa9.gif", "~GD00001.TMP",  "A~1.GIF",       "a~1.gif",
};
constexpr size_t kNameCount = std::size(kNames);

const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "gifdesk-fuzz-names-XXXXXX").string();
    if (!mkdtemp(pattern.data())) __builtin_trap();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Folder(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

// The entry itself, a link not followed; 0 when there is none.
ino_t EntryInode(const fs::path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::map<std::string, ino_t> HostEntries() {
  std::map<std::string, ino_t> entries;
  for (const auto& entry : fs::directory_iterator(Folder()))
    entries[entry.path().filename()] = EntryInode(entry.path());
  return entries;
}

void Write(const fs::path& file, uint8_t byte) {
  std::ofstream(file, std::ios::binary) << std::string(1 + byte % 7, 'g');
}

// The names the latest search handed out, with the entry each was listed for.
std::map<std::string, ino_t> g_listed;

void Search() {
  g_listed.clear();
  std::map<ino_t, std::string> named;
  dos::SearchRec rec;
  for (uint16_t error = dos::FindFirst("C:\\*.*", 0x3F, rec); error == 0; error = dos::FindNext(rec)) {
    const ino_t inode = EntryInode(dos::HostPath("C:\\" + rec.Name));
    if (inode == 0 || g_listed.contains(rec.Name) || named.contains(inode)) __builtin_trap();  // one name per file
    g_listed[rec.Name] = inode;
    named[inode] = rec.Name;
  }
}

const std::string* Listed(uint8_t byte) {
  if (g_listed.empty()) return nullptr;
  auto it = g_listed.begin();
  std::advance(it, byte % g_listed.size());
  return &it->first;
}

// A name leads to its listed entry or to nothing.
void LookUp(const std::string& name) {
  const fs::path host = dos::HostPath("C:\\" + name);
  if (!host.empty() && EntryInode(host) != g_listed[name]) __builtin_trap();
}

// A delete removes that entry and nothing else, or nothing at all.
void Delete(const std::string& name) {
  const std::map<std::string, ino_t> before = HostEntries();
  const uint16_t error = dos::DeleteFile("C:\\" + name);
  std::map<std::string, ino_t> after = HostEntries();
  if (error != 0) {
    if (after != before) __builtin_trap();
    return;
  }
  std::map<std::string, ino_t> gone;
  for (const auto& [host, inode] : before)
    if (!after.contains(host)) gone[host] = inode;
  if (gone.size() != 1 || gone.begin()->second != g_listed[name] || after.size() + 1 != before.size()) __builtin_trap();
  g_listed.erase(name);  // the program takes a deleted entry out of its list
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& folder = Folder();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  dos::ResetDosState();
  dos::MapDrive('C', folder);
  g_listed.clear();
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t step = data[i] % 8, byte = data[i + 1];
    const fs::path name = folder / kNames[byte % kNameCount];
    const fs::path other = folder / kNames[(byte / kNameCount) % kNameCount];
    std::error_code ec;
    switch (step) {
      case 0: Write(name, byte); break;
      case 1: fs::remove(name, ec); break;
      case 2: fs::rename(name, other, ec); break;
      case 3:  // replaced: another file under the name
        Write(folder / "new", byte);
        fs::rename(folder / "new", name, ec);
        break;
      case 4: fs::create_symlink(other.filename(), name, ec); break;
      case 5: Search(); break;
      case 6:
        if (const std::string* listed = Listed(byte)) LookUp(*listed);
        break;
      case 7:
        if (const std::string* listed = Listed(byte)) Delete(*listed);
        break;
    }
  }
  for (const auto& [name, inode] : g_listed) LookUp(name);
  return 0;
}
