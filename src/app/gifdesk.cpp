#include <cstdlib>
#include <iomanip>
#include <memory>

#include "app/drives.h"
#include "app/options.h"
#include "app/run.h"
#include "host/headless/headless.h"
#include "host/terminal/terminal_host.h"
#include "platform/pc/pc.h"
#include "shell/shell.h"
#include "shell/startup.h"

namespace app {
namespace {

namespace fs = std::filesystem;

void ListAdapters(std::ostream& out) {
  const auto names = pc::Pc::AdapterNames();
  size_t width = 0;
  for (const auto& [name, line] : names) width = std::max(width, name.size());
  for (const auto& [name, line] : names) out << std::left << std::setw(int(width) + 2) << name << line << '\n';
}

std::optional<fs::path> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home);
}

// The host screen for the run.
struct Screen {
  std::unique_ptr<pc::Host> host;
  host::HeadlessHost* headless = nullptr;  // when it is the headless one
};

Screen MakeScreen(ScreenKind kind, const GifdeskOptions& options, pc::Pc& machine) {
  switch (kind) {
    case ScreenKind::Headless: {
      const fs::path folder = options.shots.value_or(".");
      std::error_code ec;
      fs::create_directories(folder, ec);
      auto headless = std::make_unique<host::HeadlessHost>(options.keys.value_or(""), folder);
      headless->Attach(machine);
      Screen screen{nullptr, headless.get()};
      screen.host = std::move(headless);
      return screen;
    }
    case ScreenKind::Terminal: {
      const std::string problem = host::TerminalHost::SizeProblem();
      if (!problem.empty()) throw UsageError(problem);
      Screen screen{std::make_unique<host::TerminalHost>()};
      machine.SetHost(screen.host.get());
      return screen;
    }
    case ScreenKind::Window:
      break;
  }
  throw UsageError("this build has no window screen yet; accepted: terminal, headless");
}

int Run(const GifdeskOptions& options, bool stdoutIsTerminal) {
  const ScreenKind kind = ChosenScreen(options, stdoutIsTerminal);
  pc::Pc machine(options.adapter);
  MapDrives(options.drives, options.folder, HomeFolder());
  pc::SetCurrent(&machine);
  const Screen screen = MakeScreen(kind, options, machine);
  const int status = shell::RunProgram();
  if (screen.headless && options.shots) screen.headless->WriteToneLog(machine);
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
  return status;
}

}  // namespace

int RunGifdesk(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  try {
    const GifdeskOptions options = ParseGifdeskOptions(args);
    switch (options.action) {
      case GifdeskOptions::Help: out << GifdeskUsage(); return 0;
      case GifdeskOptions::Version: out << "gifdesk " << shell::Version << '\n'; return 0;
      case GifdeskOptions::ListAdapters: ListAdapters(out); return 0;
      case GifdeskOptions::Run: return Run(options, stdoutIsTerminal);
    }
  } catch (const UsageError& e) {
    return Fail(err, "gifdesk", e, 2);
  } catch (const std::invalid_argument& e) {  // an unknown adapter
    return Fail(err, "gifdesk", e, 2);
  } catch (const host::ScriptError& e) {
    return Fail(err, "gifdesk", e, 2);
  } catch (const std::exception& e) {
    return Fail(err, "gifdesk", e, 1);
  }
  return 0;
}

}  // namespace app
