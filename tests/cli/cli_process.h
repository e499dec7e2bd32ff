// Running ostrelo-batch as a separate process, its output streams caught.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace ostrelo::test {

// A settings folder of the tests' own (XDG_CONFIG_HOME), made before main()
// and removed at exit, so that no run reads the user's remembered language.
struct IsolatedSettings {
  std::filesystem::path home;
  IsolatedSettings() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrelo-settings-XXXXXX").string();
    if (::mkdtemp(pattern.data())) home = pattern;
    ::setenv("XDG_CONFIG_HOME", home.empty() ? "/nonexistent" : home.c_str(), 1);
  }
  ~IsolatedSettings() {
    std::error_code error;
    if (!home.empty()) std::filesystem::remove_all(home, error);
  }
};
inline const IsolatedSettings kIsolatedSettings;

// The settings file of the window, in that folder.
inline std::filesystem::path SettingsFile() { return kIsolatedSettings.home / "Ostrelo" / "Ostrelo.conf"; }

struct Outcome {
  bool exited = false;  // false: ended by a signal
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs `command` with its two output streams caught in files under `streams`.
inline Outcome Spawn(std::vector<std::string> command, const std::filesystem::path& streams) {
  const std::string outPath = (streams / "stdout").string();
  const std::string errPath = (streams / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);

  Outcome outcome;
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  int status = 0;
  waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.out = ReadAll(outPath);
  outcome.err = ReadAll(errPath);
  return outcome;
}

// Runs ostrelo-batch with `args`, its two output streams caught in files
// under `streams`.
inline Outcome RunBatch(const std::vector<std::string>& args, const std::filesystem::path& streams) {
  std::vector<std::string> command{OSTRELO_BATCH_PATH};
  command.insert(command.end(), args.begin(), args.end());
  return Spawn(command, streams);
}

// The same with the address space capped at `kilobytes`, so that whichever
// allocation comes first past the cap fails.
inline Outcome RunBatchWithin(std::int64_t kilobytes, const std::vector<std::string>& args,
                              const std::filesystem::path& streams) {
  std::vector<std::string> command{"/bin/sh", "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
                                   OSTRELO_BATCH_PATH};
  command.insert(command.end(), args.begin(), args.end());
  return Spawn(command, streams);
}

}  // namespace ostrelo::test
