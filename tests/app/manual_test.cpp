// The manual pages against the programs: every option a parser accepts is
// documented and no other, every adapter is named, every GIFDESK_ variable
// the program reads is in the environment section; --help names the options
// (but the ways to ask for it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/run.h"
#include "machine/pc/pc.h"

namespace {

namespace fs = std::filesystem;
using Words = std::set<std::string>;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The words of a text, blanks and the characters of cut between them.
std::vector<std::string> WordsOf(std::string text, std::string_view cut = "") {
  for (char& c : text)
    if (cut.find(c) != std::string_view::npos) c = ' ';
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The words of a roff text line: the request, font changes, quotes and the
// "\-" escape taken away ("\-\-adapter" reads as "--adapter").
std::vector<std::string> RoffWords(std::string_view line) {
  if (line.starts_with(".")) line.remove_prefix(std::min(line.find(' '), line.size()));
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char escape = line[++i];
      if (escape == '-') {
        text += '-';
      } else if (escape == 'f') {
        ++i;  // \fB, \fI, \fR, \fP
      } else if (escape != '&') {
        text += {'\\', escape};
      }
    } else {
      text += line[i];
    }
  }
  return WordsOf(text, "\"");
}

// A manual page's sections, each as its .TP entries: the words of the tag
// line and those of the paragraph under it.
struct Entry {
  std::vector<std::string> tag;
  Words body;
};
using Section = std::vector<Entry>;

std::map<std::string, Section> ReadManual(const fs::path& page) {
  std::map<std::string, Section> sections;
  std::istringstream in(Contents(page));
  Section* section = nullptr;
  bool tagNext = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH ")) {
      std::string name = line.substr(4);
      std::erase(name, '"');
      section = &sections[name];
    } else if (section && tagNext) {
      section->push_back({RoffWords(line), {}});
    } else if (section && !section->empty() && line != ".TP") {
      for (std::string& word : RoffWords(line)) section->back().body.insert(std::move(word));
    }
    tagNext = line == ".TP";
  }
  return sections;
}

Words OptionsDocumented(const Section& options) {
  Words names;
  for (const Entry& entry : options)
    for (const std::string& word : entry.tag)
      if (word.starts_with("-")) names.insert(word.substr(0, word.find('=')));
  return names;
}

using Command = std::function<int(std::span<const std::string_view>, std::ostream&, std::ostream&)>;

std::string Output(const Command& command, std::vector<std::string_view> args) {
  std::ostringstream out, err;
  command(args, out, err);
  return out.str() + err.str();
}

// The option names of the one line a parser gives for an unknown option.
Words OptionsAccepted(const Command& command) {
  const std::string line = Output(command, {"--no-such-option"});
  const size_t list = line.find("accepted: ");
  EXPECT_NE(list, std::string::npos) << line;
  Words names;
  std::istringstream in(line.substr(list + 10));
  for (std::string item; std::getline(in, item, ',');) {
    std::istringstream words(item);
    std::string name;
    words >> name;
    names.insert(name);
  }
  return names;
}

const struct Program {
  const char* name;
  Command command;
} Programs[] = {
    {"gifdesk", [](auto args, auto& out, auto& err) { return app::RunGifdesk(args, out, err, false); }},
    {"gifdesk-render", [](auto args, auto& out, auto& err) { return app::RunRender(args, out, err); }},
};

fs::path PageOf(const Program& p) { return fs::path("docs/man") / (std::string(p.name) + ".1"); }

TEST(Manual, DocumentsEveryOptionEachParserAcceptsAndNoOther) {
  for (const Program& p : Programs) {
    const auto sections = ReadManual(PageOf(p));
    ASSERT_TRUE(sections.contains("OPTIONS")) << PageOf(p);
    EXPECT_EQ(OptionsDocumented(sections.at("OPTIONS")), OptionsAccepted(p.command)) << PageOf(p);
  }
}

// The help options may go unnamed in the help they give.
TEST(Manual, HelpNamesEveryOption) {
  const std::string help = Output(Programs[0].command, {"--help"});
  const std::vector<std::string> words = WordsOf(help, "[]|=");
  for (const Program& p : Programs)
    for (const std::string& option : OptionsAccepted(p.command)) {
      if (option == "-h" || option == "--help") continue;
      EXPECT_NE(std::ranges::find(words, option), words.end()) << p.name << " " << option << " missing in\n" << help;
    }
}

TEST(Manual, NamesEveryAdapter) {
  const Section options = ReadManual("docs/man/gifdesk.1").at("OPTIONS");
  const auto adapter = std::ranges::find_if(options, [](const Entry& e) { return e.tag.at(0) == "--adapter"; });
  ASSERT_NE(adapter, options.end());
  for (const auto& [name, line] : pc::Pc::AdapterNames()) EXPECT_TRUE(adapter->body.contains(name)) << name;
}

TEST(Manual, EnvironmentHasEveryGifdeskVariableTheProgramReads) {
  Words read;
  constexpr std::string_view prefix = "GIFDESK_";
  for (const auto& entry : fs::recursive_directory_iterator("src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string source = Contents(entry.path());
    for (size_t at = source.find(prefix); at != std::string::npos; at = source.find(prefix, at + 1)) {
      size_t end = at + prefix.size();
      while (end < source.size() && (std::isupper(uint8_t(source[end])) || source[end] == '_')) ++end;
      read.insert(source.substr(at, end - at));
    }
  }
  ASSERT_FALSE(read.empty());
  Words documented;
  const auto sections = ReadManual("docs/man/gifdesk.1");
  for (const Entry& entry : sections.at("ENVIRONMENT"))
    for (const std::string& word : entry.tag)
      if (word.starts_with("GIFDESK_")) documented.insert(word);
  EXPECT_EQ(documented, read);
}

}  // namespace
