#include <cctype>
#include <cstdlib>
#include <iomanip>
#include <memory>

#include "app/drives.h"
#include "app/options.h"
#include "app/run.h"
#include "host/headless/headless.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "toolkit/errors.h"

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

Screen MakeHeadless(const GifdeskOptions& options, pc::Pc& machine) {
  const fs::path folder = options.shots.value_or(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  auto headless = std::make_unique<host::HeadlessHost>(options.keys.value_or(""), folder);
  headless->Attach(machine);
  host::HeadlessHost* kept = headless.get();
  return Screen{std::move(headless), kept};
}

Screen MakeTerminal(pc::Pc& machine) {
  const std::string problem = host::TerminalHost::SizeProblem();
  if (!problem.empty()) throw UsageError(problem);
  Screen screen{std::make_unique<host::TerminalHost>()};
  machine.SetHost(screen.host.get());
  return screen;
}

// A window that cannot open ends the run at once with status 2, as a
// terminal too small does; without sound it runs silent, said once.
Screen MakeWindow(pc::Pc& machine, std::ostream& err) {
  std::unique_ptr<host::WindowHost> window;
  try {
    window = std::make_unique<host::WindowHost>();
  } catch (const std::runtime_error& e) {
    throw UsageError(e.what());
  }
  if (!window->HasSound()) err << "gifdesk: no sound device; the window runs silent\n";
  Screen screen{std::move(window)};
  machine.SetHost(screen.host.get());
  return screen;
}

Screen MakeScreen(ScreenKind kind, const GifdeskOptions& options, pc::Pc& machine, std::ostream& err) {
  if (kind == ScreenKind::Headless) return MakeHeadless(options, machine);
  if (kind == ScreenKind::Terminal) return MakeTerminal(machine);
  return MakeWindow(machine, err);
}

// Where the browser starts, and the pictures to show there first.
struct Start {
  fs::path folder = ".";
  std::vector<fs::path> pictures;
};

// Whether a name that is not there was meant as a picture: it ends in .gif.
bool NamesAPicture(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".gif";
}

// A single argument is the folder, unless it is a file, names a picture
// that is not there, or is there as neither a file nor a folder (a FIFO, a
// device); every other argument must be a picture, all in one folder: the
// folder that holds the name given, so that a link is browsed, and deleted,
// as itself.
Start StartOf(const std::vector<fs::path>& paths) {
  std::error_code ec;
  if (paths.empty()) return {};
  if (paths.size() == 1 && !fs::is_regular_file(paths[0], ec)) {
    const fs::file_status status = fs::status(paths[0], ec);
    if (fs::exists(status) && !fs::is_directory(status))
      throw UsageError("\"" + paths[0].string() + "\" is neither a picture file nor a folder");
    if (!fs::exists(status) && NamesAPicture(paths[0])) RequirePictureFile(paths[0]);
    return {paths[0], {}};
  }
  Start start{EntryPath(paths[0]).parent_path(), {}};
  for (size_t i = 0; i < paths.size(); ++i) {
    const fs::path& path = paths[i];
    if (fs::is_directory(path, ec)) {
      const fs::path& extra = paths[i == 0 ? 1 : i];  // a DIR first: what follows it is too many
      throw UsageError("unexpected argument \"" + extra.string() +
                       "\"; gifdesk takes one DIR or pictures of one folder");
    }
    RequirePictureFile(path);
    if (EntryPath(path).parent_path() != start.folder)
      throw UsageError("\"" + paths[0].string() + "\" and \"" + path.string() +
                       "\" lie in different folders; the pictures given must share one");
    start.pictures.push_back(path);
  }
  return start;
}

// The DOS paths of the pictures, on the drive whose folder holds them, as
// the program's command line.
std::string CommandTailOf(const std::vector<fs::path>& pictures) {
  const char drive = dos::CurrentDrive();
  const fs::path root = dos::HostPath(std::string(1, drive) + ":\\");
  std::string tail;
  for (const fs::path& picture : pictures) {
    const std::optional<std::string> path = DosPathOf(drive, root, picture);
    if (!path) throw UsageError("\"" + picture.string() + "\" has no DOS name");
    tail += (tail.empty() ? "" : " ") + *path;
  }
  return tail;
}

// The line that says why the program ended on its list's error.
std::string ListEndingText(uint16_t error) {
  std::string text = std::string("the list ended with Error ").append(std::to_string(error));
  if (error == toolkit::NoItemsToPick) text.append(": no picture, no folder and no \"..\" to pick");
  return text;
}

int Run(const GifdeskOptions& options, bool stdoutIsTerminal, std::ostream& err) {
  const ScreenKind kind = ChosenScreen(options, stdoutIsTerminal);
  pc::Pc machine(options.adapter);
  const Start start = StartOf(options.paths);
  MapDrives(options.drives, start.folder, HomeFolder());
  dos::UseTrash(!options.noTrash);
  dos::SetCommandTail(CommandTailOf(start.pictures));
  int status = 0;
  {
    const Screen screen = MakeScreen(kind, options, machine, err);
    pc::SetCurrent(&machine);
    status = shell::RunProgram();
    if (screen.headless && options.shots) screen.headless->WriteToneLog(machine);
    machine.SetHost(nullptr);
    pc::SetCurrent(nullptr);
  }
  // The program's last row is gone with its screen: an ending by the list's
  // error is said again where it stays, and is no success.
  if (shell::EndingError == 0) return status;
  err << "gifdesk: " << ListEndingText(shell::EndingError) << '\n';
  return 1;
}

}  // namespace

int RunGifdesk(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  return Guarded(err, "gifdesk", [&] {
    const GifdeskOptions options = ParseGifdeskOptions(args);
    if (options.action == GifdeskOptions::Help) out << GifdeskUsage();
    if (options.action == GifdeskOptions::Version) out << "gifdesk " << shell::Version << '\n';
    if (options.action == GifdeskOptions::ListAdapters) ListAdapters(out);
    return options.action == GifdeskOptions::Run ? Run(options, stdoutIsTerminal, err) : 0;
  });
}

}  // namespace app
