// tessalin-decoder: decodes the pictures a lesson hands it, in a process of its own, so that what
// a picture makes a decoder do (its processor time, its memory) is bounded by the system: past a
// limit the system ends this process, and the lesson, which waits on it, reports 481 and goes on.
// It reads requests on its socket until the lesson closes it.
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include <QGuiApplication>
#include <cmath>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit value{soft, hard};
  ::setrlimit(resource, &value);
}

// Each picture has its own processor time: the limit is set that far past what the process has
// taken so far (the system counts it in whole seconds). Past it the system ends the process.
void allowProcessorTime() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  const double seconds = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                         double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  limit(RLIMIT_CPU, rlim_t(std::ceil(seconds + vb::wire::DecoderProcessorSeconds)), RLIM_INFINITY);
}

// The answer to one request: the picture in its memory file, or none.
void answer(int input) {
  vb::wire::Answer answer{};
  int pixels = -1;
  struct stat file{};
  void* at = ::fstat(input, &file) == 0 && file.st_size > 0
                 ? ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, input, 0)
                 : MAP_FAILED;
  if (at != MAP_FAILED) {
    try {
      pixels = vb::wire::describe(
          vb::decodeHere(QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(file.st_size))), &answer);
    } catch (const vb::RuntimeError&) {
    }
    ::munmap(at, size_t(file.st_size));
  }
  if (pixels < 0) answer = {};
  vb::wire::send(vb::wire::DecoderSocket, &answer, sizeof answer, pixels);
  if (pixels >= 0) ::close(pixels);
}

} // namespace

int main(int argc, char** argv) {
  // Set before anything is read; an end past a limit leaves no core file behind.
  limit(RLIMIT_CORE, 0, 0);
  limit(RLIMIT_DATA, vb::wire::DecoderMemoryBytes, vb::wire::DecoderMemoryBytes);
  // Fonts for the text of SVG pictures, with no window system.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  for (;;) {
    char request = 0;
    int input = -1;
    if (!vb::wire::receive(vb::wire::DecoderSocket, &request, 1, &input)) return 0; // the lesson has gone
    allowProcessorTime();
    answer(input);
    if (input >= 0) ::close(input);
  }
}
