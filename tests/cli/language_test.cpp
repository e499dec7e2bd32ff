// The language of one ostrelo-batch run: Spanish unless the window's
// remembered choice or --lang says English, every text of the run in the one
// language, and a bad --lang refused as bad usage.
#include <gtest/gtest.h>

#include <unistd.h>

#include "cli_process.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

// Each table row pairs a settings-file value and --lang arguments with the texts expected back.
// The fixture writes the setting before the test body, which then runs the program three times:
// for its help, with too few file names and with a missing input. The rows share one settings
// file, so it is removed both before and after each of them. A separate test without the fixture
// covers the --lang values that are refused.
struct LanguageCase {
  const char* name;
  const char* remembered;  // the window's setting; null for none
  std::vector<std::string> language;
  const char* usage;
  const char* tryHelp;
  const char* missingFile;  // the reason, after the file's name
};

// The usage texts must open the help, while the tryHelp texts may stand anywhere in the error
// output and so stop before the closing quote. The %s is filled in by the test itself, not by a
// printf call.
const LanguageCase kCases[] = {
    {"NothingChosen", nullptr, {}, "Uso: ostrelo-batch", "Pruebe \xC2\xAB" "ostrelo-batch --help", "no se puede abrir \xC2\xAB%s\xC2\xBB: el fichero no existe\n"},
    {"AskedEnglish", nullptr, {"--lang", "en"}, "Usage: ostrelo-batch", "Try 'ostrelo-batch --help", "cannot open '%s': the file does not exist\n"},
    {"AskedSpanish", nullptr, {"--lang", "es"}, "Uso: ostrelo-batch", "Pruebe \xC2\xAB" "ostrelo-batch --help", "no se puede abrir \xC2\xAB%s\xC2\xBB: el fichero no existe\n"},
    {"RememberedEnglish", "en", {}, "Usage: ostrelo-batch", "Try 'ostrelo-batch --help", "cannot open '%s': the file does not exist\n"},
    {"AskedOverRememberedSpanish", "es", {"--lang", "en"}, "Usage: ostrelo-batch", "Try 'ostrelo-batch --help", "cannot open '%s': the file does not exist\n"},
    {"AskedOverRememberedEnglish", "en", {"--lang", "es"}, "Uso: ostrelo-batch", "Pruebe \xC2\xAB" "ostrelo-batch --help", "no se puede abrir \xC2\xAB%s\xC2\xBB: el fichero no existe\n"},
    {"RememberedUnknown", "fr", {}, "Uso: ostrelo-batch", "Pruebe \xC2\xAB" "ostrelo-batch --help", "no se puede abrir \xC2\xAB%s\xC2\xBB: el fichero no existe\n"},  // the default
};

class BatchLanguage : public testing::TestWithParam<LanguageCase> {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side out of each other's folder; the
    // rows within one process use it in turn.
    streams_ = fs::temp_directory_path() / ("ostrelo-language-test-" + std::to_string(::getpid()));
    fs::create_directories(streams_);
    // Removed before the null check, so that a row without a remembered choice does not see a
    // setting left from earlier.
    fs::remove(SettingsFile());
    if (const char* remembered = GetParam().remembered) {
      fs::create_directories(SettingsFile().parent_path());
      WriteText(SettingsFile(), std::string("[General]\nlanguage=") + remembered + "\n");
    }
  }
  void TearDown() override {
    fs::remove_all(streams_);
    fs::remove(SettingsFile());
  }

  Outcome Run(std::vector<std::string> args) {
    // The language goes in front of the other arguments, as in --lang en --help; an empty list
    // adds nothing.
    args.insert(args.begin(), GetParam().language.begin(), GetParam().language.end());
    return RunBatch(args, streams_);
  }

  fs::path streams_;
};

TEST_P(BatchLanguage, HelpUsageErrorsAndFileErrorsSpeakTheRunsLanguage) {
  const LanguageCase& c = GetParam();
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.out.rfind(c.usage, 0), 0u) << help.out;

  // One file name where two are needed gives exit code 2; the unreadable input further down gives
  // 1.
  const Outcome badUsage = Run({"only-one.bmp"});
  EXPECT_EQ(badUsage.exitCode, 2);
  EXPECT_NE(badUsage.err.find(c.tryHelp), std::string::npos) << badUsage.err;

  const fs::path missingFile = streams_ / "missing.bmp";
  const Outcome missing = Run({missingFile.string(), (streams_ / "out.bmp").string()});
  EXPECT_EQ(missing.exitCode, 1);
  std::string expected = std::string("ostrelo-batch: ") + c.missingFile;
  expected.replace(expected.find("%s"), 2, missingFile.string());
  // The whole error output is compared, so a second message or one in the other language fails
  // too.
  EXPECT_EQ(missing.err, expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, BatchLanguage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST(BatchLanguageOption, AnUnknownLanguageIsBadUsage) {
  const fs::path streams = fs::temp_directory_path() / ("ostrelo-language-bad-" + std::to_string(::getpid()));
  fs::create_directories(streams);
  // The second list ends in --lang with no value behind it. Neither list names a usable language,
  // and the hint is expected in Spanish.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--lang", "fr", "a.bmp", "b.bmp"},
                                               std::vector<std::string>{"a.bmp", "b.bmp", "--lang"}}) {
    const Outcome outcome = RunBatch(args, streams);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("Pruebe \xC2\xAB" "ostrelo-batch --help"), std::string::npos) << outcome.err;
  }
  fs::remove_all(streams);
}

}  // namespace
}  // namespace ostrelo::test
