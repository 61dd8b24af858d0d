#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "app/program.h"
#include "app/start_image.h"
#include "core/program_version.h"
#include "platform/backend.h"
#include "platform/ending_signals.h"
#include "platform/headless.h"
#include "platform/video_driver.h"

namespace {

constexpr const char* kUsage =
    "usage: korvalumetrika [IMAGE]           the program in its window\n"
    "       korvalumetrika --headless --keys FILE [--screenshot FILE.png] [IMAGE]\n"
    "                                        the program without a window, typing the key\n"
    "                                        script FILE; when the script runs out the\n"
    "                                        program ends cleanly and the screen is written\n"
    "                                        to FILE.png\n"
    "       korvalumetrika --help | --version\n"
    "Images and result files (.DAT) are read and written in the current directory (or IMAGE's).\n"
    "Keys: F filter, J profiles, L listing, S images, G graph, N new image, R rasters, O region,"
    " V count, Z A grids, P redraw, T test image, Q Esc quit, H histogram, W highlight,"
    " X full resolution, U take back the last measurement, ? F1 list of the keys\n"
    "Key scripts: printable characters type themselves; {Enter} {Esc} {Backspace} {Tab}\n"
    "{Del} {Ins} {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1}..{F12},\n"
    "{Byte N}, {Ext N}, {{ for '{'; {Click X,Y} is a left click at pixel (X, Y) of the 640 x 480\n"
    "screen, seen only by J, O and H; {Screenshot FILE.png} writes the screen when the program\n"
    "next waits for a key (one that cannot be written ends the run with exit code 1). Line\n"
    "breaks and lines starting with '#' are ignored.\n"
    "IMAGE: the program works in the image's folder and selects the image at the first\n"
    "prompt: its NAME.VLS when that exists (NAME: as `korvalumetrika import` names it), else\n"
    "the image is imported into NAME.VLS first. A name without a dot selects what N finds.\n";

struct Arguments {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string keysFile;
  std::string screenshotFile;
  std::string image;
};

// The options of the window program and of the headless driver: a flag, or an option that
// takes the next argument as its value.
struct Option {
  std::string_view name;
  bool Arguments::*flag;
  std::string Arguments::*value;
};
constexpr Option kOptions[] = {
    {"--help", &Arguments::help, nullptr},
    {"--version", &Arguments::version, nullptr},
    {"--headless", &Arguments::headless, nullptr},
    {"--keys", nullptr, &Arguments::keysFile},
    {"--screenshot", nullptr, &Arguments::screenshotFile},
};

// Fills `arguments`; returns what is wrong with them, or nothing.
std::string ParseArguments(int argc, char** argv, Arguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [&](const Option& o) { return o.name == argument; });
    if (option == std::end(kOptions)) {
      const bool looksLikeOption = argument.starts_with("-") && argument != "-";
      if (looksLikeOption) return "unknown option " + std::string(argument);
      if (!arguments->image.empty()) return "unexpected argument " + std::string(argument);
      arguments->image = argument;  // the one IMAGE
      continue;
    }
    if (option->flag != nullptr) {
      arguments->*option->flag = true;
    } else if (i + 1 < argc) {
      arguments->*option->value = argv[++i];
    } else {
      return "option " + std::string(argument) + " needs a value";
    }
  }
  if (arguments->help || arguments->version) return {};
  if (arguments->headless && arguments->keysFile.empty()) return "--headless needs --keys FILE";
  if (!arguments->headless && !(arguments->keysFile.empty() && arguments->screenshotFile.empty()))
    return "--keys and --screenshot need --headless";
  return {};
}

bool LoadScriptFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "korvalumetrika: cannot read the key script " << path << "\n";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  if (const Outcome<void> loaded = headless::LoadKeyScript(text.str()); !loaded) {
    std::cerr << "korvalumetrika: " << path << ": " << loaded.reason() << "\n";
    return false;
  }
  return true;
}

// The commands' names, for the report of a mistyped one: "import, count, dat and plot".
std::string CommandNames() {
  std::string names;
  const std::vector<CommandLineCommand>& commands = CommandLineCommands();
  for (std::size_t k = 0; k < commands.size(); ++k)
    names += (k == 0 ? "" : k + 1 == commands.size() ? " and " : ", ") + std::string(commands[k].name);
  return names;
}

// A first argument that is a plain word, neither a command nor the name of an image, is taken
// for a mistyped command rather than started as a window without an image.
bool IsMistypedCommand(const std::string& argument) {
  return !argument.empty() && argument.find_first_of("-./") != 0 && argument.find_first_of("./") == std::string::npos &&
         !NamesImage(argument);
}

}  // namespace

int main(int argc, char** argv) {
  // A file that reaches its size limit must fail its write, which the program and every command
  // report (and, for a result file, cut back), rather than kill the process halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc >= 2) {
    if (const CommandLineCommand* command = FindCommandLineCommand(argv[1]))
      return command->run(std::vector<std::string>(argv + 2, argv + argc));
  }
  if (argc >= 2 && IsMistypedCommand(argv[1])) {
    std::cerr << "korvalumetrika: unknown command " << argv[1] << " (the commands are " << CommandNames()
              << "), and no image of that name\n"
              << kUsage;
    return 2;
  }
  Arguments arguments;
  if (const std::string mistake = ParseArguments(argc, argv, &arguments); !mistake.empty()) {
    std::cerr << "korvalumetrika: " << mistake << "\n" << kUsage;
    return 2;
  }
  if (arguments.version) {
    std::cout << "korvalumetrika " << ProgramVersion() << "\n";
    return 0;
  }
  if (arguments.help) {
    std::cout << kUsage << "Commands (korvalumetrika COMMAND --help tells more):\n";
    for (const CommandLineCommand& command : CommandLineCommands()) std::cout << "  " << command.summary << "\n";
    return 0;
  }
  InstallEndingSignalHandlers();
  if (arguments.headless) {
    platform::SelectBackend(platform::BackendKind::Headless);
    if (!LoadScriptFile(arguments.keysFile)) return 1;
    // Named from where the program was started, even when it then works in the image's folder.
    headless::SetFinalScreenshot(arguments.screenshotFile.empty() ? "" : std::filesystem::absolute(arguments.screenshotFile).string());
  }
  if (!arguments.image.empty()) {
    if (const Outcome<void> start = StartWithImage(arguments.image); !start) {
      std::cerr << start.reason() << (start.exitCode() == 2 ? kUsage : "") << std::flush;
      return start.exitCode();
    }
  }
  // Without a display, the window's start says why in its own two lines and nothing else.
  std::optional<QuietWaylandProbe> quietProbe;
  if (!arguments.headless) quietProbe.emplace();
  const ProgramEnd end = RunProgram();
  quietProbe.reset();
  std::cerr << end.consoleLines << std::flush;
  return end.exitCode;
}
