// A tagged copy of 1,000 small files out of a folder of 2,000 or 20,000
// through the browser (prompts answered, the destination picked in its tree,
// the copy service's temporary file, flush and rename per file) against a
// plain loop doing the same host steps for the same files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/commands.h"
#include "shell/fileops.h"

namespace {

namespace fs = std::filesystem;

constexpr int TaggedCount = 1000;
constexpr size_t FileSize = 2048;

// The benchmark's folders, removed when the run ends.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("gifdesk-bench-copy-" + std::to_string(getpid()));
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

const fs::path& Scratch() {
  static const ScratchFolder folder;
  return folder.path;
}

std::string FileName(int i) {
  char name[24];
  std::snprintf(name, sizeof name, "img_%05d.gif", i);
  return name;
}

// A folder of count files as a camera names them, made once per count.
const fs::path& Source(int count) {
  static std::map<int, fs::path> folders;
  auto [it, made] = folders.try_emplace(count, Scratch() / ("source" + std::to_string(count)));
  if (made) {
    fs::create_directories(it->second);
    const std::string bytes(FileSize, 'g');
    for (int i = 0; i < count; ++i) std::ofstream(it->second / FileName(i), std::ios::binary) << bytes;
  }
  return it->second;
}

// Every count / TaggedCount-th file: the ones both loops copy.
int Step(int count) { return count / TaggedCount; }

const fs::path& Destination() {
  static const fs::path folder = [] {
    fs::path path = Scratch() / "destination";
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// The copy service's host steps: a new temporary file beside the
// destination, the data in 4096-byte pieces, the source's time, a flush, a
// rename over the destination and a flush of its folder.
void PlainCopy(const fs::path& from, const fs::path& to) {
  std::array<char, 4096> buffer;
  int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const fs::path temp = to.parent_path() / "~GD00000.TMP";
  int target = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  for (ssize_t got; (got = read(source, buffer.data(), buffer.size())) > 0;)
    if (write(target, buffer.data(), size_t(got)) != got) break;
  struct stat status;
  fstat(source, &status);
  const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
  futimens(target, times);
  fsync(target);
  close(target);
  close(source);
  rename(temp.c_str(), to.c_str());
  int folder = open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fsync(folder);
  close(folder);
}

void BM_PlainCopyLoop(benchmark::State& state) {
  const int count = int(state.range(0));
  const fs::path& source = Source(count);
  for (auto _ : state)
    for (int i = 0; i < count; i += Step(count)) PlainCopy(source / FileName(i), Destination() / FileName(i));
  state.SetItemsProcessed(state.iterations() * TaggedCount);
}
BENCHMARK(BM_PlainCopyLoop)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_TaggedCopy(benchmark::State& state) {
  const int count = int(state.range(0));
  pc::Pc machine("vga");
  pc::SetCurrent(&machine);
  machine.UseVirtualClock(true);
  dos::MapDrive('C', Source(count));
  dos::MapDrive('D', Destination());
  dos::SetCurrentDrive('C');
  shell::BuildCommandMap();
  shell::CreateDirList();
  shell::ConfigureDirList();
  shell::CreatePathList();
  shell::ConfigurePathList();
  shell::DirList->SetMask("*.GIF", 0x3F);
  for (uint16_t n = 1; n <= shell::DirList->Count(); n = uint16_t(n + Step(count))) shell::DirList->Tag(n);
  for (auto _ : state) {
    for (uint16_t key : {uint16_t(0x1579), uint16_t(0x2064), uint16_t(0x1C0D)}) machine.PushKey(key);  // y, d, Enter
    shell::CopyOrMoveTagged(shell::CmdCopyTagged);
  }
  if (shell::CopyResult != 0 || machine.HasKey()) state.SkipWithError("the copy did not run through");
  state.SetItemsProcessed(state.iterations() * TaggedCount);
  shell::DirList.reset();
  shell::PathList.reset();
  dos::ResetDosState();
  pc::SetCurrent(nullptr);
}
BENCHMARK(BM_TaggedCopy)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
