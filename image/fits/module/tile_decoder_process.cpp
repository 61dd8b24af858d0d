/*
 * Decompresses tiles in a separate program, which gets the FITS file as standard input, an
 * anonymous memory file as standard output, a pipe as standard error and the HDU number as its
 * argument. DecodeTilesInChild spawns it, drains the pipe to its end, then waits for it and judges
 * its exit status. That order matters: waiting first could hang on a decoder blocked by a full
 * pipe. Descriptors closes what is still held on each return.
 */
#include "image/fits/module/tile_decoder_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "image/fits/decoder/tile_decoder_main.h"
#include "platform/posix_io.h"

extern char** environ;

namespace {

// How much of the decoder's standard error a reason may take.
constexpr std::size_t kLongestReason = 1000;

// Starts from the running executable's own location, so the working directory plays no part; empty
// when no candidate can be executed.
std::string DecoderPath() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return {};
  const std::filesystem::path folder = program.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / kTileDecoderName, folder / ".." / "libexec" / "korvalumetrika" / kTileDecoderName})
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  return {};
}

// Descriptors closed when the object goes.
class Descriptors {
 public:
  ~Descriptors() {
    for (int fd : fds_)
      if (fd >= 0) CloseDescriptor(fd);
  }
  int& operator[](int index) { return fds_[index]; }
  // Passes ownership to the caller; the slot becomes -1, so the destructor leaves the descriptor
  // open.
  int Release(int index) {
    const int fd = fds_[index];
    fds_[index] = -1;
    return fd;
  }

 private:
  int fds_[3] = {-1, -1, -1};
};

// Everything the decoder writes to standard error until it ends, up to kLongestReason bytes.
std::string ReadReason(int fd) {
  std::string text;
  char piece[512];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Past the limit the text is dropped but the reading goes on, so the decoder never blocks on
    // the pipe. The text can overshoot, for example 999 + 512 bytes, and is cut below.
    if (text.size() < kLongestReason) text.append(piece, static_cast<std::size_t>(got));
  }
  // Keeps the first line; without a newline find gives npos and the limit decides.
  return text.substr(0, std::min(text.find('\n'), kLongestReason));
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = sigdescr_np(WTERMSIG(status));
    return "the tile decoder crashed on it (signal " + std::to_string(WTERMSIG(status)) + ", " +
           (name != nullptr ? name : "unknown") + ")";
  }
  return "the tile decoder failed on it (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace

int DecodeTilesInChild(int source, int hdu, std::string* error) {
  // Looked up once per process, a failed search included, and initialised safely when threads
  // arrive together.
  static const std::string decoder = DecoderPath();
  if (decoder.empty()) {
    *error = std::string("its tiles cannot be decompressed: ") + kTileDecoderName + " is not installed beside the program";
    return -1;
  }
  enum { kOutput, kReasonRead, kReasonWrite };
  Descriptors fds;
  // Close-on-exec here and on the pipe keeps these from other programs started meanwhile; a stray
  // copy of the pipe's write end would hold off the end of file ReadReason waits for.
  fds[kOutput] = ::memfd_create("korva-decoded-tiles", MFD_CLOEXEC);
  int reasons[2] = {-1, -1};
  if (fds[kOutput] < 0 || ::pipe2(reasons, O_CLOEXEC) != 0) {
    *error = "its tiles cannot be decompressed: " + ErrnoText(errno);
    return -1;
  }
  fds[kReasonRead] = reasons[0];
  fds[kReasonWrite] = reasons[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, source, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[kOutput], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[kReasonWrite], STDERR_FILENO);
  // Has to follow the three dup2 actions, since it closes the originals they copy from.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // The decoder starts with no signal blocked and every signal at its default, whatever the
  // program's handlers and masks (a signal handler of ours would mean nothing to it).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string hduText = std::to_string(hdu);
  char* const arguments[] = {const_cast<char*>(decoder.c_str()), const_cast<char*>(hduText.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, decoder.c_str(), &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawned != 0) {
    *error = "its tiles cannot be decompressed: " + decoder + ": " + ErrnoText(spawned);
    return -1;
  }
  // While the parent held its own write end, the read below would never meet the end of the pipe.
  CloseDescriptor(fds.Release(kReasonWrite));
  const std::string reason = ReadReason(fds[kReasonRead]);
  int status = 0;
  pid_t waited = -1;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Can happen with ECHILD, for instance, when SIGCHLD is ignored and the system reaps the child
  // itself.
  if (waited != child) {
    *error = "the tile decoder's end cannot be told: " + ErrnoText(errno);
    return -1;
  }
  // The descriptor shares its file offset with the decoder's standard output, so it stands where
  // the decoder left it, not necessarily at the start.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return fds.Release(kOutput);
  *error = WIFEXITED(status) && WEXITSTATUS(status) == kRefusedExitCode && !reason.empty() ? reason : HowItEnded(status);
  return -1;
}
