#include "app/options.h"

#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "names/case_fold.h"
#include "output/output_dir.h"
#include "version.h"

namespace morvik {
namespace {

enum class Name {
  Help, Version, List, Test, Json, Quiet, SkipExisting, Overwrite, Stdout, OutputDir, Include, Exclude,
  Charset, Repack, Output, NoNew, Remove, Prune, Force, DryRun
};

struct OptionForm {
  std::string_view word;
  Name name;
  bool takesValue;
};

constexpr OptionForm kOptionForms[] = {
    {"--help", Name::Help, false},
    {"--version", Name::Version, false},
    {"--list", Name::List, false},
    {"--test", Name::Test, false},
    {"--json", Name::Json, false},
    {"--quiet", Name::Quiet, false},
    {"--skip-existing", Name::SkipExisting, false},
    {"--overwrite", Name::Overwrite, false},
    {"--stdout", Name::Stdout, false},
    {"--output-dir", Name::OutputDir, true},
    {"--include", Name::Include, true},
    {"--exclude", Name::Exclude, true},
    {"--charset", Name::Charset, true},
    {"--repack", Name::Repack, true},
    {"--output", Name::Output, true},
    {"--no-new", Name::NoNew, false},
    {"--remove", Name::Remove, true},
    {"--prune", Name::Prune, false},
    {"--force", Name::Force, false},
    {"--dry-run", Name::DryRun, false},
};

const OptionForm* findOptionForm(std::string_view word) {
  for (const OptionForm& form : kOptionForms) {
    if (form.word == word) return &form;
  }
  return nullptr;
}

OptionError error(std::string_view text) { return {"morvik: " + std::string(text)}; }

std::string quoted(std::string_view text) {
  std::string quoted(1, '\'');  // appended, which GCC 12 does not misread (-Wrestrict)
  quoted.append(text).push_back('\'');
  return quoted;
}

/// The options given, each at most once however often it is.
class Given {
 public:
  void add(Name name) { bits_ |= 1u << static_cast<unsigned>(name); }
  bool has(Name name) const { return (bits_ & (1u << static_cast<unsigned>(name))) != 0; }

 private:
  unsigned bits_ = 0;
};

std::string_view wordOf(Name name) {
  for (const OptionForm& form : kOptionForms) {
    if (form.name == name) return form.word;
  }
  return {};
}

void apply(Request& options, Given& given, Name name, std::string value) {
  given.add(name);
  switch (name) {
    case Name::Help: options.action = Request::Action::Help; break;
    case Name::Version: options.action = Request::Action::Version; break;
    case Name::List:
    case Name::Test:
    case Name::Stdout: break;  // the mode, once all are read
    case Name::Json: options.json = true; break;
    case Name::Quiet: options.quiet = true; break;
    case Name::SkipExisting: options.skipExisting = true; break;
    case Name::Overwrite: options.overwrite = true; break;
    case Name::OutputDir: options.outputDir = std::move(value); break;
    case Name::Include: options.include.push_back(std::move(value)); break;
    case Name::Exclude: options.exclude.push_back(std::move(value)); break;
    case Name::Charset: options.charset = std::move(value); break;
    case Name::Repack: options.tree = std::move(value); break;
    case Name::Output: options.output = std::move(value); break;
    case Name::NoNew: options.noNew = true; break;
    case Name::Remove: options.remove.push_back(std::move(value)); break;
    case Name::Prune: options.prune = true; break;
    case Name::Force: options.force = true; break;
    case Name::DryRun: options.dryRun = true; break;
  }
}

/// The run's mode from the options that choose one; of several, the first of these.
Mode modeOf(const Given& given) {
  if (given.has(Name::Repack)) return Mode::Repack;
  if (given.has(Name::Stdout)) return Mode::ToStdout;
  if (given.has(Name::List)) return Mode::List;
  if (given.has(Name::Test)) return Mode::Test;
  return Mode::Extract;
}

/// Options that cannot take effect together, in the order they are looked for: the first pair
/// given is told as "option 'A' cannot go with 'B'". An option that chooses the mode comes
/// first in its pairs, but for what --list and --test leave out, which is told as that
/// option's.
struct Conflict {
  Name option;
  Name other;
};
constexpr Conflict kRepackConflicts[] = {
    {Name::Repack, Name::List},      {Name::Repack, Name::Test},
    {Name::Repack, Name::Stdout},    {Name::Repack, Name::OutputDir},
    {Name::Repack, Name::SkipExisting}, {Name::Repack, Name::Overwrite},
};
constexpr Conflict kOtherConflicts[] = {
    {Name::List, Name::Test},           {Name::OutputDir, Name::List},
    {Name::OutputDir, Name::Test},      {Name::SkipExisting, Name::List},
    {Name::SkipExisting, Name::Test},   {Name::Stdout, Name::List},
    {Name::Stdout, Name::Test},         {Name::Stdout, Name::Json},
    {Name::Stdout, Name::OutputDir},    {Name::Stdout, Name::SkipExisting},
    {Name::Overwrite, Name::List},      {Name::Overwrite, Name::Test},
    {Name::Stdout, Name::Overwrite},    {Name::Overwrite, Name::SkipExisting},
};

std::optional<OptionError> firstOf(std::span<const Conflict> conflicts, const Given& given) {
  for (const Conflict& c : conflicts) {
    if (given.has(c.option) && given.has(c.other)) {
      return error("option " + quoted(wordOf(c.option)) + " cannot go with " +
                   quoted(wordOf(c.other)));
    }
  }
  return std::nullopt;
}

OptionError severalInputs(Name option) {
  return error("option " + quoted(wordOf(option)) + " cannot go with more than one input file");
}

/// The first of the options given that cannot take effect together, if any, or that lack the
/// option they need.
std::optional<OptionError> conflict(const Request& options, const Given& given) {
  const bool several = options.inputs.size() > 1;
  if (!given.has(Name::Repack)) {
    // Each of these acts on a repack alone.
    for (Name option : {Name::Output, Name::NoNew, Name::Remove, Name::Prune, Name::Force,
                        Name::DryRun}) {
      if (given.has(option)) {
        return error("option " + quoted(wordOf(option)) + " needs '--repack'");
      }
    }
  } else {
    if (std::optional<OptionError> refused = firstOf(kRepackConflicts, given)) return refused;
    if (several) return severalInputs(Name::Repack);
    if (!given.has(Name::Output)) return error("option '--repack' needs '--output'");
  }
  if (std::optional<OptionError> refused = firstOf(kOtherConflicts, given)) return refused;
  if (given.has(Name::Stdout) && several) return severalInputs(Name::Stdout);
  if (given.has(Name::OutputDir) && several) return severalInputs(Name::OutputDir);
  return std::nullopt;
}

}  // namespace

std::variant<Request, OptionError> parseOptions(const std::vector<std::string>& words) {
  Request options;
  Given seen;
  std::size_t next = 0;
  bool endMarked = false;
  while (next < words.size()) {
    const std::string& word = words[next++];
    // Options may stand anywhere, before the inputs or among them, until "--".
    if (endMarked || !word.starts_with("--")) {
      if (word.empty()) return error("an input file name is empty");
      options.inputs.push_back(word);
      continue;
    }
    if (word == "--") {
      endMarked = true;
      continue;
    }

    const std::size_t equals = word.find('=');
    const std::string_view given = std::string_view(word).substr(0, equals);
    const OptionForm* form = findOptionForm(given);
    if (!form) return error("unknown option " + quoted(given));
    std::string value;
    if (!form->takesValue) {
      if (equals != std::string::npos) return error("option " + quoted(given) + " takes no value");
    } else if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (next < words.size() && !words[next].starts_with("--")) {
      value = words[next++];
    }
    if (form->takesValue && value.empty()) {
      return error("option " + quoted(given) + " needs a value");
    }
    apply(options, seen, form->name, std::move(value));
    if (options.action != Request::Action::Run) return options;
  }

  if (options.inputs.empty()) return error("no input file given");
  if (std::optional<OptionError> refused = conflict(options, seen)) return *refused;
  options.mode = modeOf(seen);
  // Only an extraction makes a directory for each input.
  if (options.mode != Mode::Extract) return options;
  // Each input's entries go to a directory named after it: no two may share one.
  std::map<std::string, const std::string*> outputs;
  for (const std::string& input : options.inputs) {
    const auto [known, added] = outputs.emplace(foldCase(outputDirFor(input)), &input);
    if (!added) {
      return error("input files " + quoted(*known->second) + " and " + quoted(input) +
                   " would share the output directory " + quoted(outputDirFor(input)));
    }
  }
  return options;
}

std::string helpText() {
  return "Usage: morvik [-L] NAME\n"
         "       morvik [OPTION]... [--] PATH...\n"
         "       morvik --repack DIR --output FILE [OPTION]... PATH\n"
         "Lists and extracts the files inside DarkBasic classic executables, and puts\n"
         "edited ones back.\n"
         "\n"
         "Plain mode, as on DOS: everything after the program's name is one NAME,\n"
         "upper-cased, of a file in the current directory, without drive letter or \\\n"
         "(on Linux and macOS a path with / serves). Its files go to a directory named\n"
         "after it (GAME.EXE gives GAME.dir); -L lists them instead.\n"
         "\n"
         "Option mode, when the first word begins with \"--\": options and the PATH of\n"
         "each executable in any order; \"--\" ends the options. A value follows its\n"
         "option as --name=VALUE or as the next word. Several PATHs are taken in turn,\n"
         "each into a directory of its own.\n"
         "  --list               list the entries, write nothing\n"
         "  --test               read every entry and its data, write nothing, and report\n"
         "                       every problem: data that cannot be read or runs past the\n"
         "                       end, a negative length, a name that would not be placed\n"
         "                       or is too long for this system, two entries of one name,\n"
         "                       a name that is both a file and a directory\n"
         "  --output-dir DIR     write the entries straight into DIR (made when missing;\n"
         "                       its parent must exist)\n"
         "  --include PATTERN    take only entries whose stored name matches (repeatable)\n"
         "  --exclude PATTERN    leave out entries whose stored name matches (repeatable)\n"
         "  --skip-existing      keep a file that already exists at an entry's name\n"
         "                       without reading it\n"
         "  --overwrite          replace a file at an entry's name that differs from it\n"
         "                       (without it, such a file is kept and told, and one that\n"
         "                       holds the entry's bytes is left as it is)\n"
         "  --stdout             write the entries' bytes to standard output, one after\n"
         "                       the other, and make nothing\n"
         "  --repack DIR         write the input anew as --output FILE, each entry's data\n"
         "                       taken from its file in DIR (an extraction, edited),\n"
         "                       found where extraction places it; an entry without a\n"
         "                       file keeps its data, and files that no entry names\n"
         "                       are added at the end (--include and --exclude choose\n"
         "                       them too)\n"
         "  --output FILE        where --repack writes; it may be the input itself\n"
         "  --no-new             with --repack, add no files\n"
         "  --remove PATTERN     with --repack, take the entries whose stored name\n"
         "                       matches out of the game (repeatable)\n"
         "  --prune              with --repack, take out each entry whose file is gone\n"
         "                       from DIR, rather than keep its data\n"
         "  --force              with --repack, write the game even when no entry\n"
         "                       finds its file in DIR, or most names beyond ASCII\n"
         "                       find none and new ones are there (a tree extracted\n"
         "                       with another --charset, as a rule)\n"
         "  --dry-run            with --repack, plan, check and report all of it, and\n"
         "                       write nothing\n"
         "  --json               write the report as JSON Lines\n"
         "  --quiet              report only what went wrong; with --list, the names\n"
         "                       alone, one a line\n"
         "  --charset NAME       the code page the stored names are written in:\n"
         "                       windows-1250 to windows-1258 (windows-1252 is the\n"
         "                       default on Linux and macOS), cp874, cp932 (shift_jis),\n"
         "                       cp936 (gbk), cp949 (uhc), cp950 (big5), utf-8, raw;\n"
         "                       or a code page's number, such as 1251 or cp932\n"
         "  --help               show this text\n"
         "  --version            show the version\n"
         "In a PATTERN, * matches any run of characters and ? one character; letter case\n"
         "is ignored, and \\ and / are the same.\n"
         "\n"
         "Errors go to standard error as \"morvik: PATH: CAUSE\".\n"
         "On Windows, a game dropped on morvik.exe is extracted beside itself.\n"
         "\n"
         "Exit status, in both modes: 0 all done; 1 an entry not written or cut short,\n"
         "a problem that --test found, or an --include or --remove PATTERN that\n"
         "matched nothing; 2 trouble: a usage error, a refused or unreadable input, a\n"
         "failure, or a report that could not be written.\n";
}

std::string versionText() {
  return "morvik " MORVIK_VERSION
         "\n"
         "Copyright (C) 2026 The MORVIK developers\n"
         "License MIT: the LICENSE file that comes with the program\n";
}

}  // namespace morvik
