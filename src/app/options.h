// The host options of gifdesk and gifdesk-render; the pictures given to gifdesk
// reach the program as its DOS command line.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// A command line that cannot be run; what() is the one line for the user.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ScreenKind { Terminal, Window, Headless };

struct GifdeskOptions {
  enum Action { Run, ListAdapters, Help, Version };
  Action action = Run;
  std::string adapter = "tseng4000";
  std::optional<ScreenKind> screen;
  std::vector<std::pair<char, std::filesystem::path>> drives;  // letter upper case
  bool noTrash = false;                                        // deletes for good instead of into the desktop's trash
  std::optional<std::string> keys;
  std::optional<std::filesystem::path> shots;
  // The arguments that are no options: a DIR, or pictures of one folder.
  std::vector<std::filesystem::path> paths;
};

struct RenderOptions {
  bool help = false;
  bool aspect = false;  // the PNG at the screen's displayed 4:3 shape
  std::string adapter = "tseng4000";
  std::optional<std::string> svga;
  std::optional<uint32_t> frame;  // of an animation, from 1
  std::filesystem::path file;
  std::filesystem::path out;
};

// Both throw UsageError. Options take their value as the next argument or
// after "=" (--adapter=ega).
GifdeskOptions ParseGifdeskOptions(std::span<const std::string_view> args);
RenderOptions ParseRenderOptions(std::span<const std::string_view> args);

// The screen asked for; else headless for a key script or shots, or when
// standard output is no terminal; else the terminal. Throws UsageError when a
// key script or shots are asked of another screen.
ScreenKind ChosenScreen(const GifdeskOptions& options, bool stdoutIsTerminal);

// The usage lines of gifdesk and of gifdesk-render, for --help.
std::string GifdeskUsage();
std::string RenderUsage();

}  // namespace app
