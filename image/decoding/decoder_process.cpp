#include "image/decoding/decoder_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "image/decoder/decoded_plane_format.h"
#include "image/image_limits.h"
#include "platform/loadable_library.h"
#include "platform/posix_io.h"
#include "platform/processor_share.h"

extern char** environ;

namespace {

// How much of the decoder's standard error a reason may take.
constexpr std::size_t kLongestReason = 1000;
// The longest texts the trailer may announce: a kind, and a FITS header of the most blocks.
constexpr std::uint64_t kLongestKind = 200;
constexpr std::uint64_t kLongestHeader = std::uint64_t{32} << 20;

// What the system's libraries write when memory runs out where they cannot report it: the
// dynamic linker's for thread-local storage, GLib's allocators'.
constexpr std::string_view kFatalOutOfMemoryTexts[] = {"cannot allocate memory", "failed to allocate"};

// A descriptor closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) CloseDescriptor(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) CloseDescriptor(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Everything the decoder writes to standard error until it ends, up to kLongestReason bytes.
std::string ReadReason(int fd) {
  std::string text;
  char piece[512];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (text.size() < kLongestReason) text.append(piece, static_cast<std::size_t>(got));
  }
  return text.substr(0, kLongestReason);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool SaysOutOfMemory(const std::string& text) {
  for (std::string_view said : kFatalOutOfMemoryTexts)
    if (text.find(said) != std::string::npos) return true;
  return false;
}

std::string HowItEnded(const std::string& what, int status) {
  if (WIFSIGNALED(status)) {
    const char* name = sigdescr_np(WTERMSIG(status));
    return "the " + what + " crashed on it (signal " + std::to_string(WTERMSIG(status)) + ", " +
           (name != nullptr ? name : "unknown") + ")";
  }
  return "the " + what + " failed on it (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Runs the decoder with `arguments` on `input`, its output into `output`; answers the decoder's
// end as waitpid gives it, or a failure to start it or to see it end.
Outcome<int> RunDecoder(const std::string& decoder, const std::vector<std::string>& arguments, int input, int output,
                        std::string* said) {
  int reasons[2] = {-1, -1};
  if (::pipe2(reasons, O_CLOEXEC) != 0) return Failure{ErrnoText(errno)};
  Descriptor reasonRead(reasons[0]), reasonWrite(reasons[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, reasonWrite.Get(), STDERR_FILENO);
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
  std::vector<char*> argv{const_cast<char*>(decoder.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, decoder.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return Failure{decoder + ": " + ErrnoText(spawned)};
  reasonWrite.Close();
  *said = ReadReason(reasonRead.Get());
  int status = 0;
  pid_t waited = -1;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return Failure{"its end cannot be told: " + ErrnoText(errno)};
  return status;
}

// The plane in the decoder's output, checked against the file's size before any of it is taken.
Outcome<SamplePlane> TakePlane(int output) {
  struct stat file {};
  if (::fstat(output, &file) != 0) return Failure{"its output cannot be seen: " + ErrnoText(errno)};
  const auto size = static_cast<std::uint64_t>(file.st_size);
  DecodedPlaneTrailer trailer;
  const Failure malformed{"the decoder's output is malformed"};
  if (size < sizeof trailer || ::pread(output, &trailer, sizeof trailer, static_cast<off_t>(size - sizeof trailer)) !=
                                   static_cast<ssize_t>(sizeof trailer))
    return malformed;
  if (trailer.magic != kDecodedPlaneMagic || trailer.type > static_cast<std::uint8_t>(SampleType::F64) ||
      !ImportSizeFits(trailer.width, trailer.height) || trailer.kindBytes > kLongestKind || trailer.headerBytes > kLongestHeader)
    return malformed;
  const auto type = static_cast<SampleType>(trailer.type);
  const std::uint64_t sampleBytes = static_cast<std::uint64_t>(trailer.width) * static_cast<std::uint64_t>(trailer.height) *
                                    static_cast<std::uint64_t>(SampleBytes(type));
  if (trailer.sampleBytes != sampleBytes || sampleBytes + trailer.kindBytes + trailer.headerBytes + sizeof trailer != size)
    return malformed;
  std::string texts(trailer.kindBytes + trailer.headerBytes, '\0');
  if (!texts.empty() && ::pread(output, texts.data(), texts.size(), static_cast<off_t>(sampleBytes)) != static_cast<ssize_t>(texts.size()))
    return malformed;
  SamplePlane plane = SamplePlane::Zeroed(type, 0, 0, texts.substr(0, trailer.kindBytes));
  plane.width = trailer.width;
  plane.height = trailer.height;
  plane.header = texts.substr(trailer.kindBytes);
  plane.scale = trailer.scale;
  plane.zero = trailer.zero;
  if (trailer.hasBlank != 0) plane.blank = trailer.blank;
  plane.rowsFromBottom = trailer.rowsFromBottom != 0;
  // The samples where the decoder wrote them: a private mapping, so that a reader that changes a
  // sample changes its own copy of the page.
  void* mapping = ::mmap(nullptr, sampleBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, output, 0);
  if (mapping == MAP_FAILED) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return Failure{"the decoder's output cannot be mapped: " + ErrnoText(errno)};
  }
  plane.samples = SampleMemory::Mapped(mapping, sampleBytes);
  return plane;
}

// Runs the decoder (`what` names it for a reason: "tile decoder", "image decoder") and takes
// the plane it gives. A reason for a refusal or a crash begins with `refused`.
Outcome<SamplePlane> Decode(const std::string& what, const std::vector<std::string>& arguments, int input,
                            const std::string& refused) {
  static const Outcome<std::string> decoder = platform::InstalledFilePath(kDecoderName);
  if (!decoder) return Failure{"the " + what + " is missing: " + decoder.reason()};
  const Descriptor output(::memfd_create("korva-decoded-plane", MFD_CLOEXEC));
  if (output.Get() < 0) return Failure{"the " + what + "'s output cannot be made: " + ErrnoText(errno)};
  std::string said;
  const Outcome<int> ended = RunDecoder(*decoder, arguments, input, output.Get(), &said);
  if (!ended) return Failure{"the " + what + " cannot be run: " + ended.reason()};
  const int status = *ended;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return TakePlane(output.Get());
  if (WIFEXITED(status) && WEXITSTATUS(status) == kDecoderOutOfMemory) throw std::bad_alloc();
  if (WIFEXITED(status) && WEXITSTATUS(status) == kDecoderRefused && !FirstLine(said).empty())
    return Failure{refused + FirstLine(said)};
  if (SaysOutOfMemory(said)) throw std::bad_alloc();
  return Failure{refused + HowItEnded(what, status)};
}

}  // namespace

Outcome<SamplePlane> DecodeTilesInChild(int source, int hdu) {
  // The tile decoder decodes on as many threads as this process's share of the processors.
  const ProcessorShare share;
  return Decode("tile decoder", {"tiles", std::to_string(hdu), std::to_string(share.Threads())}, source,
                "damaged FITS file: ");
}

Outcome<SamplePlane> DecodeImageInChild(int source) { return Decode("image decoder", {"image"}, source, ""); }
