#include "app/options.h"

#include <map>
#include <optional>
#include <string_view>

#include "names/case_fold.h"
#include "output/output_dir.h"
#include "version.h"

namespace morvik {
namespace {

enum class Name {
  Help,
  Version,
  Repack,
  Stdout,
  Overwrite,
  SkipExisting,
  OutputDir,
  List,
  Test,
  Json,
  Quiet,
  Include,
  Exclude,
  Charset,
  Output,
  NoNew,
  Remove,
  Prune,
  Force,
  DryRun
};

/// A set of modes, one bit each.
using Modes = unsigned;
constexpr Modes only(Mode mode) { return 1u << static_cast<unsigned>(mode); }
constexpr Modes kEveryMode = only(Mode::Extract) | only(Mode::List) | only(Mode::Test) |
                             only(Mode::ToStdout) | only(Mode::Repack);

/// Options that set one choice: two of a kind cannot go together.
enum class Choice {
  None,
  Mode,      // the option chooses its one mode
  Existing,  // what becomes of a file at an entry's name
};

struct OptionForm {
  std::string_view word;
  Name name;
  bool takesValue;
  Modes modes;  // the modes the option takes effect in
  Choice choice = Choice::None;
  bool oneInput = false;  // the option cannot go with more than one input
};

// In the order conflicts are told: of two options that cannot go together, the one earlier
// here is named first, "option 'A' cannot go with 'B'", and of several such pairs, the pair
// whose first is earliest, then whose second is.
constexpr OptionForm kOptionForms[] = {
    {"--help", Name::Help, false, kEveryMode},
    {"--version", Name::Version, false, kEveryMode},
    {"--repack", Name::Repack, true, only(Mode::Repack), Choice::Mode, true},
    {"--stdout", Name::Stdout, false, only(Mode::ToStdout), Choice::Mode, true},
    {"--overwrite", Name::Overwrite, false, only(Mode::Extract), Choice::Existing},
    {"--skip-existing", Name::SkipExisting, false, only(Mode::Extract), Choice::Existing},
    {"--output-dir", Name::OutputDir, true, only(Mode::Extract), Choice::None, true},
    {"--list", Name::List, false, only(Mode::List), Choice::Mode},
    {"--test", Name::Test, false, only(Mode::Test), Choice::Mode},
    // Standard output carries the entries' bytes alone.
    {"--json", Name::Json, false, kEveryMode & ~only(Mode::ToStdout)},
    {"--quiet", Name::Quiet, false, kEveryMode},
    {"--include", Name::Include, true, kEveryMode},
    {"--exclude", Name::Exclude, true, kEveryMode},
    {"--charset", Name::Charset, true, kEveryMode},
    {"--output", Name::Output, true, only(Mode::Repack)},
    {"--no-new", Name::NoNew, false, only(Mode::Repack)},
    {"--remove", Name::Remove, true, only(Mode::Repack)},
    {"--prune", Name::Prune, false, only(Mode::Repack)},
    {"--force", Name::Force, false, only(Mode::Repack)},
    {"--dry-run", Name::DryRun, false, only(Mode::Repack)},
};

/// An option that a mode cannot go without.
struct Needed {
  Mode mode;
  Name option;
};
constexpr Needed kNeeded[] = {{Mode::Repack, Name::Output}};

// Matches the whole word and its letter case, so neither "--out" nor "--LIST" is found. The
// pointer goes into the constant table and stays valid; null means that the option is unknown.
const OptionForm* findOptionForm(std::string_view word) {
  for (const OptionForm& form : kOptionForms) {
    if (form.word == word) return &form;
  }
  return nullptr;
}

const OptionForm& formOf(Name name) {
  for (const OptionForm& form : kOptionForms) {
    if (form.name == name) return form;
  }
  return kOptionForms[0];  // every name has its form
}

/// The option that chooses the first of `modes` that one chooses (none chooses extraction).
const OptionForm& chooserOf(Modes modes) {
  for (const OptionForm& form : kOptionForms) {
    if (form.choice == Choice::Mode && (form.modes & modes) != 0) return form;
  }
  return kOptionForms[0];  // every mode but extraction has its option
}

// Adds the program's name that every message here begins with, and no line end, which is left to
// the caller.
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
  /// Whether an option that chooses one of `modes` is given.
  bool chooses(Modes modes) const {
    for (const OptionForm& form : kOptionForms) {
      if (form.choice == Choice::Mode && (form.modes & modes) != 0 && has(form.name)) return true;
    }
    return false;
  }

 private:
  unsigned bits_ = 0;
};

/// What the words set, before the mode is known: the common fields and each mode's own.
struct Read {
  Request request;
  ExtractRequest extract;
  RepackRequest repack;
  Given given;
};

void apply(Read& read, Name name, std::string value) {
  Request& options = read.request;
  read.given.add(name);
  switch (name) {
    case Name::Help: options.action = Request::Action::Help; break;
    case Name::Version: options.action = Request::Action::Version; break;
    case Name::List:
    case Name::Test:
    case Name::Stdout: break;  // the mode, once all are read
    case Name::Json: options.json = true; break;
    case Name::Quiet: options.quiet = true; break;
    case Name::SkipExisting: read.extract.existing = Extraction::Existing::Keep; break;
    case Name::Overwrite: read.extract.existing = Extraction::Existing::Replace; break;
    case Name::OutputDir: read.extract.outputDir = std::move(value); break;
    case Name::Include: options.include.push_back(std::move(value)); break;
    case Name::Exclude: options.exclude.push_back(std::move(value)); break;
    case Name::Charset: options.charset = std::move(value); break;
    case Name::Repack: read.repack.tree = std::move(value); break;
    case Name::Output: read.repack.output = std::move(value); break;
    case Name::NoNew: read.repack.noNew = true; break;
    case Name::Remove: read.repack.remove.push_back(std::move(value)); break;
    case Name::Prune: read.repack.prune = true; break;
    case Name::Force: read.repack.force = true; break;
    case Name::DryRun: read.repack.dryRun = true; break;
  }
}

/// Whether two options cannot take effect together: they share no mode, or set one choice.
bool clash(const OptionForm& a, const OptionForm& b) {
  return (a.modes & b.modes) == 0 || (a.choice != Choice::None && a.choice == b.choice);
}

/// The first of the options given that cannot take effect together, if any, or that lack the
/// option they need. An option of modes that only options choose needs one of them; then come
/// the pairs that clash; then an option of one input given several; then a mode's needs.
std::optional<OptionError> conflict(const Read& read) {
  const Given& given = read.given;
  for (const OptionForm& form : kOptionForms) {
    if (given.has(form.name) && (form.modes & only(Mode::Extract)) == 0 &&
        !given.chooses(form.modes)) {
      return error("option " + quoted(form.word) + " needs " + quoted(chooserOf(form.modes).word));
    }
  }
  for (const OptionForm* a = std::begin(kOptionForms); a != std::end(kOptionForms); ++a) {
    if (!given.has(a->name)) continue;
    for (const OptionForm* b = a + 1; b != std::end(kOptionForms); ++b) {
      if (given.has(b->name) && clash(*a, *b)) {
        return error("option " + quoted(a->word) + " cannot go with " + quoted(b->word));
      }
    }
  }
  if (read.request.inputs.size() > 1) {
    for (const OptionForm& form : kOptionForms) {
      if (form.oneInput && given.has(form.name)) {
        return error("option " + quoted(form.word) + " cannot go with more than one input file");
      }
    }
  }
  for (const Needed& needed : kNeeded) {
    if (given.chooses(only(needed.mode)) && !given.has(needed.option)) {
      return error("option " + quoted(chooserOf(only(needed.mode)).word) + " needs " +
                   quoted(formOf(needed.option).word));
    }
  }
  return std::nullopt;
}

/// The mode's settings from the options read, once none conflict: at most one chose a mode.
Request::ModeSettings settingsOf(Read& read) {
  for (const OptionForm& form : kOptionForms) {
    if (form.choice != Choice::Mode || !read.given.has(form.name)) continue;
    if (form.modes == only(Mode::Repack)) return std::move(read.repack);
    if (form.modes == only(Mode::ToStdout)) return ToStdoutRequest{};
    if (form.modes == only(Mode::List)) return ListRequest{};
    if (form.modes == only(Mode::Test)) return TestRequest{};
  }
  return std::move(read.extract);
}

}  // namespace

std::variant<Request, OptionError> parseOptions(const std::vector<std::string>& words) {
  Read read;
  Request& options = read.request;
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
    apply(read, form->name, std::move(value));
    if (options.action != Request::Action::Run) return std::move(options);
  }

  if (options.inputs.empty()) return error("no input file given");
  if (std::optional<OptionError> refused = conflict(read)) return *refused;
  options.settings = settingsOf(read);
  // Only an extraction makes a directory for each input.
  if (options.mode() != Mode::Extract) return std::move(options);
  // Each input's entries go to a directory named after it: no two may share one.
  std::map<std::string, const std::string*> outputs;
  for (const std::string& input : options.inputs) {
    const auto [known, added] = outputs.emplace(foldCase(outputDirFor(input)), &input);
    if (!added) {
      return error("input files " + quoted(*known->second) + " and " + quoted(input) +
                   " would share the output directory " + quoted(outputDirFor(input)));
    }
  }
  return std::move(options);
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

// MORVIK_VERSION has to be a string literal, as it is joined to its neighbours when compiled.
std::string versionText() {
  return "morvik " MORVIK_VERSION
         "\n"
         "Copyright (C) 2026 The MORVIK developers\n"
         "License MIT: the LICENSE file that comes with the program\n";
}

}  // namespace morvik
