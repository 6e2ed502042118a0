// Presenting animation frames in the terminal, in each picture protocol
// (encoding only, into memory): a 256-colour photo-like picture of 640x480
// and 1024x768 in terminals of 160x50 and 240x67 cells, one frame after
// another, each changed all over ("whole") or in a quarter of it ("part").
// CPU time counts every thread of the process. Beside them chafa's command
// line showing one picture from a PNG file (skipped when it is not
// installed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "host/headless/shots.h"
#include "host/terminal/picture_painter.h"

// Measures how long one 640x480 picture takes to become terminal output: in this process through
// PicturePainter, and in a separate chafa process for comparison. Both sides use the same picture,
// built once, and the same terminal size. The chafa side finds the program on the path, saves the
// picture as a PNG and runs the program once per iteration with its output discarded, so its times
// include starting the process and loading the file. An initializer at the end registers all the
// benchmarks before main runs.
extern char** environ;

namespace {

using host::ColourDepth;
using host::Graphics;

const std::array<uint32_t, 256>& WavePalette() {
  static const std::array<uint32_t, 256> palette = [] {
    std::array<uint32_t, 256> p{};
    for (int i = 0; i < 256; ++i) {
      const auto wave = [i](double phase) { return uint32_t(127.5 + 127.5 * std::sin(i * 0.05 + phase)); };
      p[size_t(i)] = wave(0) << 16 | wave(2.1) << 8 | wave(4.2);
    }
    return p;
  }();
  return palette;
}

// A photo-like picture in 256 colours: smooth waves over a 256-entry
// palette, shifted by phase pixels; with part set only its top-left
// quarter is shifted.
pc::Frame Picture(int width, int height, int phase, bool part) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool moves = !part || (x < width / 2 && y < height / 2);
      const int sx = x + (moves ? phase : 0);
      const double v =
          std::sin(sx * 0.021) + std::sin(y * 0.017) + std::sin((sx + y) * 0.011) + 0.3 * std::sin(sx * y * 0.0003);
      f.pixels[size_t(y * width + x)] = WavePalette()[size_t(int((v + 3.3) * 38.0) & 0xFF)];
    }
  }
  return f;
}

// The frames of an animation: eight, each moved on by a few pixels.
const std::vector<pc::Frame>& Frames(int width, int height, bool part) {
  static std::map<std::tuple<int, int, bool>, std::vector<pc::Frame>> made;
  std::vector<pc::Frame>& frames = made[{width, height, part}];
  for (int i = int(frames.size()); i < 8; ++i) frames.push_back(Picture(width, height, i * 3, part));
  return frames;
}

struct Protocol {
  const char* name;
  host::PictureOptions options;
};
const Protocol kProtocols[] = {
    {"kitty", {Graphics::Kitty, ColourDepth::TrueColour, false}},
    {"sixels", {Graphics::Sixels, ColourDepth::TrueColour, false}},
    {"iterm2", {Graphics::Iterm2, ColourDepth::TrueColour, false}},
    {"symbols_truecolour", {Graphics::Symbols, ColourDepth::TrueColour, false}},
    {"symbols_256", {Graphics::Symbols, ColourDepth::Palette256, false}},
};

struct Screen {
  const char* name;
  int width, height;
  host::TerminalGeometry terminal;  // cells of 8x16 pixels
};
const Screen kScreens[] = {
    {"640x480/160x50", 640, 480, {160, 50, 8, 16}},
    {"1024x768/160x50", 1024, 768, {160, 50, 8, 16}},
    {"640x480/240x67", 640, 480, {240, 67, 8, 16}},
    {"1024x768/240x67", 1024, 768, {240, 67, 8, 16}},
};

// One iteration is one frame presented after the one before it.
void BM_Present(benchmark::State& state, const host::PictureOptions& options, const Screen& screen, bool part) {
  const std::vector<pc::Frame>& frames = Frames(screen.width, screen.height, part);
  host::PicturePainter painter(options);
  painter.Paint(frames.back(), screen.terminal);
  size_t bytes = 0, count = 0;
  for (auto _ : state) {
    const std::string out = painter.Paint(frames[count++ % frames.size()], screen.terminal);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(double(bytes) / double(count ? count : 1));
}

// chafa's command line on the path, empty when there is none.
std::string ChafaCommand() {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  // Takes one folder per turn: "/usr/bin:/bin" tries /usr/bin/chafa first, then /bin/chafa.
  // Without a colon, substr takes the whole remainder and the loop ends after it.
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "chafa";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return {};
}

// A terminal of 160x50 cells of 8x16 pixels, for the command line.
constexpr host::TerminalGeometry kTerminal{160, 50, 8, 16};

// The picture as a PNG file for chafa's command line, removed at exit.
class PictureFile {
 public:
  PictureFile()
      : path_(std::filesystem::temp_directory_path() / ("gifdesk-bench-" + std::to_string(::getpid()) + ".png")) {
    host::WritePng(Frames(640, 480, false).front(), path_);
  }
  ~PictureFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BM_ChafaCommandLine(benchmark::State& state, const char* format) {
  const std::string chafa = ChafaCommand();
  if (chafa.empty()) {
    state.SkipWithError("chafa's command line is not installed");
    return;
  }
  const host::PictureBox box = host::PictureBoxFor(kTerminal, Graphics::Kitty);
  static const PictureFile file;
  const std::string png = file.Path(), size = std::to_string(box.columns) + "x" + std::to_string(box.rows);
  const std::string formatArg = std::string("--format=") + format, sizeArg = "--size=" + size;
  std::array<const char*, 7> argv = {chafa.c_str(),   formatArg.c_str(), sizeArg.c_str(), "--stretch",
                                     "--animate=off", png.c_str(),       nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, chafa.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) {
      state.SkipWithError("chafa did not start");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}
// chafa's formats for the same protocols.
const std::pair<const char*, const char*> kChafaFormats[] = {
    {"kitty", "kitty"}, {"sixels", "sixels"}, {"iterm2", "iterm"}, {"symbols", "symbols"}};

const bool kRegistered = [] {
  for (const Protocol& p : kProtocols)
    for (const Screen& s : kScreens)
      for (const bool part : {false, true})
        benchmark::RegisterBenchmark(
            (std::string("BM_Present/") + p.name + "/" + s.name + (part ? "/part" : "/whole")).c_str(), BM_Present,
            p.options, s, part)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
  for (const auto& [name, format] : kChafaFormats)
    benchmark::RegisterBenchmark((std::string("BM_ChafaCommandLine/") + name).c_str(), BM_ChafaCommandLine, format)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  return true;
}();

}  // namespace
