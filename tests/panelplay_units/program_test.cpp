// The panelplay program's command line before any window: a bad option, a
// missing media file and a missing display end it with a clear message.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct TRun {
  int ExitCode = -1;
  std::string Output;
};

// Runs the program with `arguments` (shell words) and the environment
// change `environment`, collecting stdout and stderr.
TRun RunProgram(const std::string& environment, const std::string& arguments) {
  const std::string command =
      "env " + environment + " '" + std::string(PANELPLAY_PROGRAM) + "' " + arguments + " 2>&1";
  TRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.Output += buffer;
  const int status = ::pclose(pipe);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

TEST(PanelPlayProgramTest, BadOptionMissingFileOrNoDisplayEndsWithAClearMessage) {
  TRun run = RunProgram("-u DISPLAY", "--autoexit");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Output.find("panelplay: no X display: DISPLAY is not set"), std::string::npos)
      << run.Output;

  run = RunProgram("DISPLAY=:987654", "");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Output.find("panelplay: cannot open the X display \":987654\""), std::string::npos)
      << run.Output;

  run = RunProgram("-u DISPLAY", "/no/such/clip.mkv");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Output.find("panelplay: no such file: /no/such/clip.mkv"), std::string::npos)
      << run.Output;

  run = RunProgram("-u DISPLAY", "--size big");
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Output.find("usage: panelplay"), std::string::npos) << run.Output;
}
