// Presenting one 640x480 256-colour frame in the terminal, in each picture
// protocol (encoding only, into memory), beside chafa's own command line
// showing the same picture from a PNG file (skipped when it is not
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
#include <string>

#include "host/headless/shots.h"
#include "host/terminal/picture_painter.h"

extern char** environ;

namespace {

using host::ColourDepth;
using host::Graphics;

// A photo-like picture in 256 colours: smooth waves over a 256-entry palette.
const pc::Frame& Picture() {
  static const pc::Frame frame = [] {
    std::array<uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
      const auto wave = [i](double phase) { return uint32_t(127.5 + 127.5 * std::sin(i * 0.05 + phase)); };
      palette[size_t(i)] = wave(0) << 16 | wave(2.1) << 8 | wave(4.2);
    }
    pc::Frame f;
    f.width = 640;
    f.height = 480;
    f.pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const double v =
            std::sin(x * 0.021) + std::sin(y * 0.017) + std::sin((x + y) * 0.011) + 0.3 * std::sin(x * y * 0.0003);
        f.pixels[size_t(y * 640 + x)] = palette[size_t(int((v + 3.3) * 38.0) & 0xFF)];
      }
    }
    return f;
  }();
  return frame;
}

// A terminal of 160x50 cells of 8x16 pixels.
constexpr host::TerminalGeometry kTerminal{160, 50, 8, 16};

struct Protocol {
  const char* name;
  host::PictureOptions options;
};
const Protocol kProtocols[] = {
    {"kitty", {Graphics::Kitty, ColourDepth::TrueColour, false, false}},
    {"kitty_compressed", {Graphics::Kitty, ColourDepth::TrueColour, true, false}},
    {"sixels", {Graphics::Sixels, ColourDepth::TrueColour, false, false}},
    {"iterm2", {Graphics::Iterm2, ColourDepth::TrueColour, false, false}},
    {"symbols_truecolour", {Graphics::Symbols, ColourDepth::TrueColour, false, false}},
    {"symbols_256", {Graphics::Symbols, ColourDepth::Palette256, false, false}},
};

void BM_Present(benchmark::State& state, const host::PictureOptions& options) {
  host::PicturePainter painter(options);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = painter.Paint(Picture(), kTerminal);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}

// chafa's command line on the path, empty when there is none.
std::string ChafaCommand() {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "chafa";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return {};
}

// The picture as a PNG file for chafa's command line, removed at exit.
class PictureFile {
 public:
  PictureFile()
      : path_(std::filesystem::temp_directory_path() / ("gifdesk-bench-" + std::to_string(::getpid()) + ".png")) {
    host::WritePng(Picture(), path_);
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
    benchmark::RegisterBenchmark((std::string("BM_Present/") + p.name).c_str(), BM_Present, p.options)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  for (const auto& [name, format] : kChafaFormats)
    benchmark::RegisterBenchmark((std::string("BM_ChafaCommandLine/") + name).c_str(), BM_ChafaCommandLine, format)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  return true;
}();

}  // namespace
