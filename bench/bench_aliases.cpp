// DOS names in big folders: a folder of long names, each with its alias,
// against a folder of as many 8.3 names. Listing 65,000 files of a folder
// named for the first time in the run, and a tagged delete of 8,000: the
// folder listed once, then every file deleted through its DOS path.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/dos/drives.h"
#include "platform/dos.h"

namespace {

enum Naming { ShortNames, LongNames };

std::string HostName(Naming naming, int i) {
  char name[40];
  if (naming == ShortNames) std::snprintf(name, sizeof name, "P%07d.GIF", i);
  else std::snprintf(name, sizeof name, "holiday photo %07d.gif", i);
  return name;
}

// An empty folder of its own, removed with what is left in it at the end.
class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() / ("gifdesk-bench-aliases-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  void Fill(Naming naming, int count) const {
    for (int i = 0; i < count; ++i) close(open((path_ / HostName(naming, i)).c_str(), O_WRONLY | O_CREAT, 0644));
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> ListPaths() {
  std::vector<std::string> paths;
  dos::SearchRec rec;
  for (uint16_t result = dos::FindFirst("C:\\*.*", 0, rec); result == 0; result = dos::FindNext(rec))
    paths.push_back("C:\\" + rec.Name);
  return paths;
}

void BM_ListFolder(benchmark::State& state) {
  const auto naming = static_cast<Naming>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  Folder folder;
  folder.Fill(naming, count);
  size_t listed = 0;
  for (auto _ : state) {
    dos::ResetDosState();  // named for the first time, as in a fresh run
    dos::MapDrive('C', folder.Path());
    listed = ListPaths().size();
  }
  if (listed != static_cast<size_t>(count)) state.SkipWithError("not every file was listed");
  dos::ResetDosState();
}
BENCHMARK(BM_ListFolder)
    ->ArgNames({"long", "files"})
    ->Args({ShortNames, 65000})
    ->Args({LongNames, 65000})
    ->Unit(benchmark::kMillisecond);

void BM_TaggedDelete(benchmark::State& state) {
  const auto naming = static_cast<Naming>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  Folder folder;
  bool deletedAll = true;
  for (auto _ : state) {
    state.PauseTiming();
    folder.Fill(naming, count);
    dos::ResetDosState();
    dos::MapDrive('C', folder.Path());
    state.ResumeTiming();
    for (const std::string& path : ListPaths()) deletedAll &= dos::DeleteFile(path) == 0;
    state.PauseTiming();
    deletedAll &= std::filesystem::is_empty(folder.Path());
    state.ResumeTiming();
  }
  if (!deletedAll) state.SkipWithError("not every file was deleted");
  dos::ResetDosState();
}
BENCHMARK(BM_TaggedDelete)
    ->ArgNames({"long", "files"})
    ->Args({ShortNames, 8000})
    ->Args({LongNames, 8000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
