/*
 * Checks how parseOptions turns command-line words into a Request or a one-line error, and that
 * the help and version texts agree with the parser. Two helpers unpack the result: one expects a
 * request, the other returns the error's message. The tests go from single options and their
 * values to the rules on which may stand together, first through a table of exact messages and
 * then by trying each pair in both orders. The help test feeds the options it looks for back into
 * the parser, so the two cannot drift apart unnoticed.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "version.h"

namespace morvik {
namespace {

// Reports a refusal with ADD_FAILURE, since googletest's fatal assertions work only in functions
// that return void. The caller then goes on with a default Request.
Request parsed(const std::vector<std::string>& words) {
  auto result = parseOptions(words);
  if (const OptionError* error = std::get_if<OptionError>(&result)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<Request>(result);
}

// The counterpart of parsed(): a refusal is the expected outcome here. The parser's messages in
// these tests begin with "morvik: ", so "(accepted)" cannot be mistaken for one of them.
std::string refusal(const std::vector<std::string>& words) {
  auto result = parseOptions(words);
  if (const OptionError* error = std::get_if<OptionError>(&result)) return error->message;
  return "(accepted)";
}

TEST(Options, ReadsEveryOptionInBothValueForms) {
  // Repeated --include and --exclude add to their lists in the order given, whether the value
  // follows "=" or is the next word.
  const Request options =
      parsed({"--list", "--json", "--quiet", "--include=*.BMP", "--include", "media\\*",
              "--exclude", "*.WAV", "--exclude=x=y", "--charset", "cp437", "game.exe"});
  EXPECT_EQ(options.mode(), Mode::List);
  EXPECT_TRUE(options.json);
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.as<ExtractRequest>(), nullptr);  // nor an output directory, nor its files
  EXPECT_EQ(options.include, (std::vector<std::string>{"*.BMP", "media\\*"}));
  EXPECT_EQ(options.exclude, (std::vector<std::string>{"*.WAV", "x=y"}));  // first "=" only
  // The parser stores the charset without looking it up: nameCodecFor returns null for cp437, yet
  // the request is accepted here.
  EXPECT_EQ(options.charset, "cp437");
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"game.exe"}));
  EXPECT_EQ(options.action, Request::Action::Run);

  const Request extracting = parsed({"--output-dir", "out dir", "--skip-existing", "--", "--test"});
  EXPECT_EQ(extracting.mode(), Mode::Extract);  // after "--" it is the input
  // as() returns null when the settings are of another kind, so this has to end the test before
  // the pointer is dereferenced below.
  ASSERT_NE(extracting.as<ExtractRequest>(), nullptr);
  const ExtractRequest& extract = *extracting.as<ExtractRequest>();
  EXPECT_EQ(extract.outputDir, "out dir");
  EXPECT_EQ(extract.existing, Extraction::Existing::Keep);
  EXPECT_EQ(extracting.inputs, (std::vector<std::string>{"--test"}));
  EXPECT_EQ(std::get<ExtractRequest>(parsed({"--overwrite", "game.exe"}).settings).existing,
            Extraction::Existing::Replace);
  // With neither --overwrite nor --skip-existing, files that already exist are compared.
  EXPECT_EQ(std::get<ExtractRequest>(parsed({"game.exe"}).settings).existing,
            Extraction::Existing::Compare);

  const Request repacking = parsed({"--repack", "game.dir", "--output=new.exe", "--no-new", "g"});
  EXPECT_EQ(repacking.mode(), Mode::Repack);
  ASSERT_NE(repacking.as<RepackRequest>(), nullptr);
  const RepackRequest& repack = *repacking.as<RepackRequest>();
  EXPECT_EQ(repack.tree, "game.dir");
  EXPECT_EQ(repack.output, "new.exe");
  EXPECT_TRUE(repack.noNew);
  // The three flags share one expectation: if any of them is set without being asked for, it
  // fails.
  EXPECT_FALSE(repack.prune || repack.force || repack.dryRun);
  EXPECT_TRUE(repack.remove.empty());

  // --remove collects its patterns as --include does, in both value forms and with other options
  // in between.
  const Request removal = parsed({"--repack=t", "--output", "n", "--remove", "saves\\*", "--prune",
                                  "--remove=*.bak", "--force", "--dry-run", "g"});
  ASSERT_NE(removal.as<RepackRequest>(), nullptr);
  const RepackRequest& removing = *removal.as<RepackRequest>();
  EXPECT_EQ(removing.remove, (std::vector<std::string>{"saves\\*", "*.bak"}));
  EXPECT_TRUE(removing.prune);
  EXPECT_TRUE(removing.force);
  EXPECT_TRUE(removing.dryRun);
}

// Only words that begin with two dashes are read as options. A lone "-" can therefore even be the
// value of --output-dir, a place where "--list" would be refused.
TEST(Options, LeavesSingleDashWordsAndLaterWordsAlone) {
  EXPECT_EQ(parsed({"--list", "-L"}).inputs.front(), "-L");
  EXPECT_EQ(parsed({"--list", "-D GAME.EXE"}).inputs.front(), "-D GAME.EXE");
  EXPECT_EQ(std::get<ExtractRequest>(parsed({"--output-dir", "-", "a.exe"}).settings).outputDir,
            "-");
  // The first "--" ends the options; the second is then an ordinary input name.
  EXPECT_EQ(parsed({"--list", "--", "--"}).inputs.front(), "--");
}

// Parsing stops at the first --help or --version, so the unknown option and the two inputs after
// it are never judged. An error before it is still reported, and after "--" the word is just an
// input.
TEST(Options, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parsed({"--help"}).action, Request::Action::Help);
  EXPECT_EQ(parsed({"--version"}).action, Request::Action::Version);
  EXPECT_EQ(parsed({"--list", "--help", "--frob", "a", "b"}).action, Request::Action::Help);
  EXPECT_EQ(parsed({"--version", "--help"}).action, Request::Action::Version);
  // What comes before them is still read.
  EXPECT_EQ(refusal({"--frob", "--help"}), "morvik: unknown option '--frob'");
  EXPECT_EQ(refusal({"--help=yes"}), "morvik: option '--help' takes no value");
  EXPECT_EQ(refusal({"--", "--help"}), "(accepted)");
}

// Compares whole messages, so both the wording and the choice of which problem to tell are fixed.
// Where two options clash, the order in the message need not be that of the command line:
// "--skip-existing --stdout" is told as '--stdout' cannot go with '--skip-existing'.
TEST(Options, NamesTheProblemInOneLine) {
  struct Case {
    std::vector<std::string> words;
    std::string_view message;
  };
  // Some cases turn on what a value swallows: in "--output-dir a.exe" the file name becomes the
  // directory, which leaves no input. For a shared output directory, the input's folder, extension
  // and letter case make no difference: x/GAME.EXE and y/game.bin both lead to game.dir. An option
  // that belongs to --repack is told as needing it even when --list is there too.
  const Case cases[] = {
      {{"--frob", "a.exe"}, "morvik: unknown option '--frob'"},
      {{"--frob=1", "a.exe"}, "morvik: unknown option '--frob'"},
      {{"--lis", "a.exe"}, "morvik: unknown option '--lis'"},  // no abbreviations
      {{"--LIST", "a.exe"}, "morvik: unknown option '--LIST'"},
      {{"--list=yes", "a.exe"}, "morvik: option '--list' takes no value"},
      {{"--list", "--output-dir"}, "morvik: option '--output-dir' needs a value"},
      {{"--output-dir=", "a.exe"}, "morvik: option '--output-dir' needs a value"},
      {{"--include", "", "a.exe"}, "morvik: option '--include' needs a value"},
      // The next word is not taken as a value when it looks like an option.
      {{"--output-dir", "--list", "a.exe"}, "morvik: option '--output-dir' needs a value"},
      {{"--output-dir", "--", "a.exe"}, "morvik: option '--output-dir' needs a value"},
      {{"--list"}, "morvik: no input file given"},
      {{"--list", "--"}, "morvik: no input file given"},
      {{"--output-dir", "a.exe"}, "morvik: no input file given"},
      {{"--list", ""}, "morvik: an input file name is empty"},
      {{"--output-dir", "o", "a.exe", "b.exe"},
       "morvik: option '--output-dir' cannot go with more than one input file"},
      {{"--json", "x/GAME.EXE", "y/game.bin"},
       "morvik: input files 'x/GAME.EXE' and 'y/game.bin' would share the output directory "
       "'game.dir'"},
      {{"--list", "--test", "a.exe"}, "morvik: option '--list' cannot go with '--test'"},
      {{"--test", "--output-dir=o", "a.exe"},
       "morvik: option '--output-dir' cannot go with '--test'"},
      {{"--skip-existing", "--list", "a.exe"},
       "morvik: option '--skip-existing' cannot go with '--list'"},
      {{"--stdout", "--test", "a.exe"}, "morvik: option '--stdout' cannot go with '--test'"},
      {{"--stdout", "--json", "a.exe"}, "morvik: option '--stdout' cannot go with '--json'"},
      {{"--stdout", "--output-dir=o", "a.exe"},
       "morvik: option '--stdout' cannot go with '--output-dir'"},
      {{"--skip-existing", "--stdout", "a.exe"},
       "morvik: option '--stdout' cannot go with '--skip-existing'"},
      {{"--stdout", "a.exe", "b.exe"},
       "morvik: option '--stdout' cannot go with more than one input file"},
      {{"--overwrite", "--test", "a.exe"}, "morvik: option '--overwrite' cannot go with '--test'"},
      {{"--list", "--overwrite", "a.exe"}, "morvik: option '--overwrite' cannot go with '--list'"},
      {{"--overwrite", "--skip-existing", "a.exe"},
       "morvik: option '--overwrite' cannot go with '--skip-existing'"},
      {{"--stdout", "--overwrite", "a.exe"},
       "morvik: option '--stdout' cannot go with '--overwrite'"},
      {{"--repack", "t", "--output", "n", "--overwrite", "a.exe"},
       "morvik: option '--repack' cannot go with '--overwrite'"},
      {{"--repack", "t", "a.exe"}, "morvik: option '--repack' needs '--output'"},
      {{"--output", "n.exe", "a.exe"}, "morvik: option '--output' needs '--repack'"},
      {{"--no-new", "a.exe"}, "morvik: option '--no-new' needs '--repack'"},
      {{"--remove", "x", "a.exe"}, "morvik: option '--remove' needs '--repack'"},
      {{"--list", "--prune", "a.exe"}, "morvik: option '--prune' needs '--repack'"},
      {{"--force", "a.exe"}, "morvik: option '--force' needs '--repack'"},
      {{"--dry-run", "--output-dir", "o", "a.exe"}, "morvik: option '--dry-run' needs '--repack'"},
      {{"--repack", "t", "--output", "n", "a.exe", "--remove"},
       "morvik: option '--remove' needs a value"},
      {{"--repack", "t", "--output", "n", "--list", "a.exe"},
       "morvik: option '--repack' cannot go with '--list'"},
      {{"--repack", "t", "--output", "n", "--output-dir", "o", "a.exe"},
       "morvik: option '--repack' cannot go with '--output-dir'"},
      {{"--repack", "t", "--output", "n", "a.exe", "b.exe"},
       "morvik: option '--repack' cannot go with more than one input file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.words), c.message) << testing::PrintToString(c.words);
  }
}

// Every two options given together, in either order: the pairs that cannot take effect
// together are told by the same option first, and every other pair is taken.
TEST(Options, EachPairThatCannotGoTogetherIsToldTheSameInEitherOrder) {
  // The first word of each row is the option's name, used for lookup and in the message; the rest
  // are values. --repack brings --output along because it is refused without it, which would hide
  // the clash being tested.
  const std::vector<std::vector<std::string>> options = {
      {"--list"},         {"--test"},
      {"--stdout"},       {"--json"},
      {"--quiet"},        {"--skip-existing"},
      {"--overwrite"},    {"--output-dir", "o"},
      {"--include", "p"}, {"--exclude", "p"},
      {"--charset", "c"}, {"--repack", "t", "--output", "n"},
  };
  // The option told first, then the other.
  const std::set<std::pair<std::string, std::string>> refused = {
      {"--list", "--test"},
      {"--stdout", "--list"},
      {"--stdout", "--test"},
      {"--stdout", "--json"},
      {"--stdout", "--skip-existing"},
      {"--stdout", "--overwrite"},
      {"--stdout", "--output-dir"},
      {"--skip-existing", "--list"},
      {"--skip-existing", "--test"},
      {"--overwrite", "--list"},
      {"--overwrite", "--test"},
      {"--overwrite", "--skip-existing"},
      {"--output-dir", "--list"},
      {"--output-dir", "--test"},
      {"--repack", "--list"},
      {"--repack", "--test"},
      {"--repack", "--stdout"},
      {"--repack", "--skip-existing"},
      {"--repack", "--overwrite"},
      {"--repack", "--output-dir"},
  };
  // Twelve rows make 66 pairs. The table refuses 20 of them, and the other 46 must be accepted.
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Starting after i leaves out an option paired with itself and meets each pair once; the swap
    // below supplies the other order.
    for (std::size_t j = i + 1; j < options.size(); ++j) {
      const std::string& a = options[i].front();
      const std::string& b = options[j].front();
      std::string expected = "(accepted)";
      // The table holds a pair only in the order it is told, so both orders are looked up. For
      // --list and --stdout the first lookup finds nothing, the second finds {"--stdout",
      // "--list"}, and the message names --stdout first.
      for (const auto& [first, second] : {std::pair(a, b), std::pair(b, a)}) {
        if (refused.contains({first, second})) {
          expected = "morvik: option '" + first + "' cannot go with '" + second + "'";
        }
      }
      // The expected text is the same for both orders, so a parser that simply named whichever
      // option came first would fail one of them.
      for (const bool swapped : {false, true}) {
        // A copy, because the other row's words and the input are appended to it while the table
        // is still needed.
        std::vector<std::string> words = swapped ? options[j] : options[i];
        const std::vector<std::string>& other = swapped ? options[i] : options[j];
        words.insert(words.end(), other.begin(), other.end());
        // Exactly one input: none would be an error of its own, and two would be refused with
        // --stdout, --output-dir and --repack.
        words.push_back("a.exe");
        EXPECT_EQ(refusal(words), expected) << testing::PrintToString(words);
      }
    }
  }
}

// The three names differ only in folder, extension and letter case, so extracting them would be
// refused for sharing game.dir. Listing and testing write no such directory and take them all, in
// the given order.
TEST(Options, InputsThatWouldShareAnOutputDirectoryGoTogetherWhereNoneIsMade) {
  for (const std::string mode : {"--list", "--test"}) {
    const std::vector<std::string> words = {mode, "GAME.EXE", "game.exe", "x/Game.bin"};
    EXPECT_EQ(parsed(words).inputs, (std::vector<std::string>(words.begin() + 1, words.end())))
        << mode;
  }
}

// Options may stand between inputs. Only after "--" does --json become a file name, which is why
// the flag stays false and the word appears among the inputs.
TEST(Options, TakeOptionsAmongTheInputsUntilTheirEnd) {
  const Request request = parsed({"a.exe", "--list", "b.exe", "--", "--json", "c.exe"});
  EXPECT_EQ(request.mode(), Mode::List);
  EXPECT_FALSE(request.json);
  EXPECT_EQ(request.inputs, (std::vector<std::string>{"a.exe", "b.exe", "--json", "c.exe"}));
}

// A repeated single value replaces the earlier one, whichever form each was written in, unlike the
// patterns, which add up.
TEST(Options, LaterValueWins) {
  const Request options =
      parsed({"--output-dir=a", "--output-dir=b", "--charset", "x", "--charset=y", "in"});
  EXPECT_EQ(std::get<ExtractRequest>(options.settings).outputDir, "b");
  EXPECT_EQ(options.charset, "y");
}

TEST(HelpText, ShowsBothModesAndEveryOption) {
  const std::string help = helpText();
  EXPECT_NE(help.find("morvik [-L] NAME\n"), std::string::npos);
  EXPECT_NE(help.find("morvik [OPTION]... [--] PATH...\n"), std::string::npos);
  EXPECT_NE(help.find("morvik --repack DIR --output FILE [OPTION]... PATH\n"), std::string::npos);
  // These options are refused without --repack, so they cannot be tried one at a time as the loop
  // further down does; a single command line takes them all.
  EXPECT_EQ(refusal({"--repack", "d", "--output", "f", "--no-new", "--remove", "p", "--prune",
                     "--force", "--dry-run", "in"}),
            "(accepted)");
  for (std::string_view option : {"--repack DIR", "--output FILE", "--no-new", "--remove PATTERN",
                                  "--prune", "--force", "--dry-run"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  for (std::string_view option : {"--list", "--test", "--output-dir DIR", "--include PATTERN",
                                  "--exclude PATTERN", "--skip-existing", "--overwrite", "--stdout",
                                  "--json", "--quiet", "--charset NAME", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
    // Every option the help shows is one the parser takes.
    const std::string word(option.substr(0, option.find(' ')));
    // A space in the help's spelling marks an option with a value: "--charset NAME" is tried as
    // "--charset v in", "--list" as "--list in". Without the "v", the option would take "in" as
    // its value and leave no input.
    const bool takesValue = option.find(' ') != std::string_view::npos;
    EXPECT_EQ(refusal(takesValue ? std::vector<std::string>{word, "v", "in"}
                                 : std::vector<std::string>{word, "in"}),
              "(accepted)")
        << word;
  }
  // Lines fit the 80-column console without touching its last column.
  ASSERT_EQ(help.back(), '\n');
  std::size_t start = 0;
  // Measures each line without its newline, so 79 characters is the most allowed. The loop sees
  // only lines that end in a newline, hence the check on the last character before it; an
  // unfinished last line would go unmeasured.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
  }
}

TEST(VersionText, BeginsWithTheProgramAndTheProjectVersion) {
  // MORVIK_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  // The newline right after it means that nothing may follow the version on the first line.
  EXPECT_TRUE(versionText().starts_with("morvik " MORVIK_VERSION "\n")) << versionText();
}

}  // namespace
}  // namespace morvik
