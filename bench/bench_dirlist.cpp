// Reading a folder of 10,000 GIF files into the browser's list (sorted, the
// first page drawn) against a bare readdir and stat loop over the same folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/commands.h"

namespace {

constexpr int FileCount = 10000;

// The folder, made once per run and removed at exit.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("gifdesk-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    for (int i = 0; i < FileCount; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "P%05d.GIF", (i * 7919) % FileCount);
      std::ofstream(path / name) << "GIF89a";
    }
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return path;
  }();
  return folder;
}

void BM_BareReaddirStat(benchmark::State& state) {
  const std::string folder = Folder().string();
  for (auto _ : state) {
    DIR* dir = opendir(folder.c_str());
    size_t total = 0;
    while (dirent* entry = readdir(dir)) {
      struct stat info;
      if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) total += size_t(info.st_size);
    }
    closedir(dir);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_BareReaddirStat)->Unit(benchmark::kMillisecond);

void BM_DirListRead(benchmark::State& state) {
  pc::Pc machine("vga");
  pc::SetCurrent(&machine);
  machine.UseVirtualClock(true);
  dos::MapDrive('C', Folder());
  dos::SetCurrentDrive('C');
  shell::BuildCommandMap();
  shell::CreateDirList();
  shell::ConfigureDirList();
  for (auto _ : state) {
    shell::DirList->SetMask("*.GIF", 0x3F);
    shell::DirList->Draw();
  }
  if (shell::DirList->Count() != FileCount) state.SkipWithError("not every file was listed");
  shell::DirList.reset();
  dos::ResetDosState();
}
BENCHMARK(BM_DirListRead)->Unit(benchmark::kMillisecond);

// The DOS search alone, the part of the list's reading that is the folder's.
void BM_DosSearchOnly(benchmark::State& state) {
  dos::MapDrive('C', Folder());
  for (auto _ : state) {
    dos::SearchRec rec;
    size_t n = 0;
    for (uint16_t result = dos::FindFirst("C:\\*.*", 0x3F, rec); result == 0; result = dos::FindNext(rec)) ++n;
    benchmark::DoNotOptimize(n);
  }
  dos::ResetDosState();
}
BENCHMARK(BM_DosSearchOnly)->Unit(benchmark::kMillisecond);

}  // namespace
