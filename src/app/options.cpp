/*
 * Turns the argument lists of the two commands into option structs, driven by one table of rules
 * per command. ParseArguments walks the arguments once, left to right: an option runs its rule's
 * function on the struct, and other arguments go to a callback that collects the picture paths or
 * the input and output file. A rejected argument throws UsageError, so a caller gets a finished
 * struct or none. ChosenScreen works on such a finished struct, because --screen, --keys and
 * --shots may come in any order.
 */
#include "app/options.h"

#include <charconv>
#include <type_traits>

namespace app {
namespace {

// One option of a command: its name, the name of its value ("" for a flag)
// and what it does to the options.
template <class Options>
struct OptionRule {
  std::string_view name;
  std::string_view value;
  void (*apply)(Options&, std::string_view);
};

template <class Options>
std::string Accepted(std::span<const OptionRule<Options>> table) {
  std::string list;
  for (const OptionRule<Options>& o : table) {
    list += (list.empty() ? "" : ", ") + std::string(o.name);
    if (!o.value.empty()) list += " " + std::string(o.value);
  }
  return list;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Applies every option of args through table and hands every other argument,
// and every one after "--", to positional.
template <class Options, class Positional>
void ParseArguments(Options& options, std::span<const std::string_view> args,
                    std::type_identity_t<std::span<const OptionRule<Options>>> table, Positional positional) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {  // the end of the options: a name after it may begin with '-'
      for (++i; i < args.size(); ++i) positional(args[i]);
      return;
    }
    if (!arg.starts_with("-") || arg == "-") {
      positional(arg);
      continue;
    }
    // Splits at the first '=' only: --drive=C=/games gives the name --drive and the value
    // C=/games. Without '=', find returns npos and substr takes the whole argument.
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionRule<Options>* rule = nullptr;
    for (const OptionRule<Options>& o : table)
      if (o.name == name) rule = &o;
    if (!rule) throw UsageError("unknown option " + Quoted(arg) + "; accepted: " + Accepted(table));
    if (rule->value.empty()) {
      if (equals != std::string_view::npos) throw UsageError("option " + std::string(name) + " takes no value");
      rule->apply(options, {});
    } else if (equals != std::string_view::npos) {
      rule->apply(options, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like: --adapter --help asks for an
      // adapter named --help. The increment keeps the loop from reading it again.
      rule->apply(options, args[++i]);
    } else {
      throw UsageError("option " + std::string(name) + " needs " + std::string(rule->value));
    }
  }
}

ScreenKind ScreenByName(std::string_view name) {
  constexpr std::pair<std::string_view, ScreenKind> kScreens[] = {
      {"terminal", ScreenKind::Terminal}, {"window", ScreenKind::Window}, {"headless", ScreenKind::Headless}};
  for (const auto& [n, kind] : kScreens)
    if (n == name) return kind;
  throw UsageError("unknown screen " + Quoted(name) + "; accepted: terminal, window, headless");
}

std::pair<char, std::filesystem::path> DriveMapping(std::string_view text) {
  // Clearing bit 5 makes an ASCII letter upper case: 'c' is 63h and becomes 43h, 'C'. Bytes that
  // are no letters stay outside A to Z and fail the range test below.
  const char letter = text.empty() ? '\0' : char(uint8_t(text[0]) & 0xDF);
  // The length test comes first, so text[1] exists when it is read; it also refuses C= with no
  // folder.
  if (text.size() < 3 || text[1] != '=' || letter < 'A' || letter > 'Z') {
    throw UsageError("option --drive needs L=DIR (L a drive letter A to Z), not " + Quoted(text));
  }
  return {letter, std::filesystem::path(text.substr(2))};
}

// One folder per letter: a second --drive for a letter would silently win.
void AddDrive(GifdeskOptions& options, std::pair<char, std::filesystem::path> mapping) {
  // DriveMapping has already made the letters upper case, so c=DIR and C=DIR count as the same
  // drive.
  for (const auto& [letter, folder] : options.drives)
    if (letter == mapping.first) throw UsageError("option --drive given twice for drive " + std::string(1, letter));
  options.drives.push_back(std::move(mapping));
}

std::string NonEmpty(std::string_view option, std::string_view value) {
  if (value.empty()) throw UsageError("option " + std::string(option) + " needs a value");
  return std::string(value);
}

uint32_t FrameNumber(std::string_view text) {
  uint32_t number = 0;
  // from_chars stops at the first character that is no digit, so end must be the end of the text:
  // 12x is refused. 4294967296 overflows and sets error, as does empty text, which is thus refused
  // before text[0] is read.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number == 0 || text[0] == '+') {
    throw UsageError("option --frame needs a frame number from 1, not " + Quoted(text));
  }
  return number;
}

// Most rows set a plain field, so the last one given wins: --help --version leaves Version.
// --drive adds to a list instead. --keys takes an empty script, which still counts as given in
// ChosenScreen.
constexpr OptionRule<GifdeskOptions> kGifdeskTable[] = {
    {"--adapter", "NAME", [](GifdeskOptions& o, std::string_view v) { o.adapter = NonEmpty("--adapter", v); }},
    {"--screen", "terminal|window|headless", [](GifdeskOptions& o, std::string_view v) { o.screen = ScreenByName(v); }},
    {"--drive", "L=DIR", [](GifdeskOptions& o, std::string_view v) { AddDrive(o, DriveMapping(v)); }},
    {"--no-trash", "", [](GifdeskOptions& o, std::string_view) { o.noTrash = true; }},
    {"--keys", "SCRIPT", [](GifdeskOptions& o, std::string_view v) { o.keys = std::string(v); }},
    {"--shots", "DIR", [](GifdeskOptions& o, std::string_view v) { o.shots = NonEmpty("--shots", v); }},
    {"--list-adapters", "", [](GifdeskOptions& o, std::string_view) { o.action = GifdeskOptions::ListAdapters; }},
    {"--help", "", [](GifdeskOptions& o, std::string_view) { o.action = GifdeskOptions::Help; }},
    {"-h", "", [](GifdeskOptions& o, std::string_view) { o.action = GifdeskOptions::Help; }},
    {"--version", "", [](GifdeskOptions& o, std::string_view) { o.action = GifdeskOptions::Version; }},
};

// --svga= stores an empty text, which Render puts into the environment; without the option the
// variable stays as it was.
constexpr OptionRule<RenderOptions> kRenderTable[] = {
    {"--adapter", "NAME", [](RenderOptions& o, std::string_view v) { o.adapter = NonEmpty("--adapter", v); }},
    {"--svga", "VALUE", [](RenderOptions& o, std::string_view v) { o.svga = std::string(v); }},
    {"--aspect", "", [](RenderOptions& o, std::string_view) { o.aspect = true; }},
    {"--frame", "K", [](RenderOptions& o, std::string_view v) { o.frame = FrameNumber(v); }},
    {"--help", "", [](RenderOptions& o, std::string_view) { o.help = true; }},
    {"-h", "", [](RenderOptions& o, std::string_view) { o.help = true; }},
};

}  // namespace

GifdeskOptions ParseGifdeskOptions(std::span<const std::string_view> args) {
  GifdeskOptions options;
  ParseArguments(options, args, kGifdeskTable, [&](std::string_view arg) { options.paths.emplace_back(arg); });
  return options;
}

RenderOptions ParseRenderOptions(std::span<const std::string_view> args) {
  RenderOptions options;
  ParseArguments(options, args, kRenderTable, [&](std::string_view arg) {
    // An empty path marks a free place, so the first argument becomes file and the second out. A
    // third throws even when --help is given.
    if (options.file.empty()) {
      options.file = arg;
    } else if (options.out.empty()) {
      options.out = arg;
    } else {
      throw UsageError("unexpected argument " + Quoted(arg) + "; gifdesk-render takes FILE.gif OUT.png");
    }
  });
  // Testing out is enough, because it is filled only after file.
  if (options.out.empty() && !options.help) throw UsageError("gifdesk-render needs FILE.gif and OUT.png");
  return options;
}

ScreenKind ChosenScreen(const GifdeskOptions& options, bool stdoutIsTerminal) {
  const bool scripted = options.keys || options.shots;
  if (!options.screen) return scripted || !stdoutIsTerminal ? ScreenKind::Headless : ScreenKind::Terminal;
  if (scripted && *options.screen != ScreenKind::Headless) {
    throw UsageError("--keys and --shots belong to --screen headless");
  }
  return *options.screen;
}

std::string GifdeskUsage() {
  // The seven characters "usage: " of the render line are overwritten with spaces to align it, so
  // RenderUsage must keep beginning with them.
  return "usage: gifdesk [--adapter NAME] [--screen terminal|window|headless] [--drive L=DIR]...\n"
         "               [--no-trash] [--keys SCRIPT] [--shots DIR] [DIR | PICTURE.gif...]\n"
         "       gifdesk --list-adapters | --help | --version\n" +
         RenderUsage().replace(0, 7, "       ");
}

std::string RenderUsage() {
  return "usage: gifdesk-render [--adapter NAME] [--svga VALUE] [--aspect] [--frame K] FILE.gif OUT.png\n";
}

}  // namespace app
