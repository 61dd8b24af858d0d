#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "app/start_image.h"
#include "platform/backend.h"
#include "platform/headless.h"

namespace {

constexpr const char* kUsage =
    "usage: korvalumetrika [IMAGE]           the program in its window\n"
    "       korvalumetrika --headless --keys FILE [--screenshot FILE.png] [IMAGE]\n"
    "                                        the program without a window, typing the key\n"
    "                                        script FILE; when the script runs out the\n"
    "                                        program ends cleanly and the screen is written\n"
    "                                        to FILE.png\n"
    "       korvalumetrika --help\n"
    "Key scripts: printable characters type themselves; {Enter} {Esc} {Backspace} {Tab}\n"
    "{Del} {Ins} {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1}..{F12},\n"
    "{Byte N}, {Ext N}, {{ for '{'; {Screenshot FILE.png} writes the screen when the program\n"
    "next waits for a key. Line breaks and lines starting with '#' are ignored.\n"
    "IMAGE: the program works in the image's folder and selects it as if its name had\n"
    "been typed at the first prompt.\n";

struct Arguments {
  bool headless = false;
  std::string keysFile;
  std::string screenshotFile;
  std::string image;
};

bool ParseArguments(int argc, char** argv, Arguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--headless") arguments->headless = true;
    else if (argument == "--keys" && i + 1 < argc) arguments->keysFile = argv[++i];
    else if (argument == "--screenshot" && i + 1 < argc) arguments->screenshotFile = argv[++i];
    else if (argument.rfind("-", 0) != 0 && arguments->image.empty()) arguments->image = argument;
    else return false;
  }
  return arguments->headless ? !arguments->keysFile.empty()
                             : arguments->keysFile.empty() && arguments->screenshotFile.empty();
}

bool LoadScriptFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "korvalumetrika: cannot read the key script " << path << "\n";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::string error;
  if (!headless::LoadKeyScript(text.str(), &error)) {
    std::cerr << "korvalumetrika: " << path << ": " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    if (const CommandLineCommand* command = FindCommandLineCommand(argv[1]))
      return command->run(std::vector<std::string>(argv + 2, argv + argc));
  }
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  Arguments arguments;
  if (!ParseArguments(argc, argv, &arguments)) {
    std::cerr << kUsage;
    return 2;
  }
  // A file that reaches its size limit must fail its write, which the program reports, rather
  // than kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (arguments.headless) {
    platform::SelectBackend(platform::BackendKind::Headless);
    if (!LoadScriptFile(arguments.keysFile)) return 2;
    // Named from where the program was started, even when it then works in the image's folder.
    headless::SetFinalScreenshot(arguments.screenshotFile.empty() ? "" : std::filesystem::absolute(arguments.screenshotFile).string());
  }
  std::string imageProblem;
  if (!arguments.image.empty() && !StartWithImage(arguments.image, &imageProblem)) {
    std::cerr << "korvalumetrika: " << imageProblem << "\n";
    return 2;
  }
  const ProgramEnd end = RunProgram();
  std::cerr << end.consoleLines << std::flush;
  return end.exitCode;
}
