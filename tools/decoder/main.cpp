// tessalin-decoder: decodes the pictures a lesson hands it, in a process of its own, so that what
// a picture makes a decoder do stays here: its processor time, memory and threads are bounded by
// the system (past a limit the system ends this process, and the lesson, which waits on it,
// reports 481 and goes on), and once it has started it can do nothing but read its requests,
// decode and answer (confinement.h). It reads requests on its socket until the lesson closes it,
// and ends with the lesson however the lesson ends.
#include "confinement.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vb;

void limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit value{soft, hard};
  ::setrlimit(resource, &value);
}

// The work a picture's header declares, read before it is decoded, for the lesson to give it
// the processor time that work takes: its pixels, and for a JPEG the pixels its scans pass over
// (each scan passes over the whole frame). A format of no declared size (an SVG) declares none.
wire::Work declaredWork(const QByteArray& bytes) {
  wire::Work work;
  QByteArray format = pictureFormatOf(bytes);
  if (format.isEmpty() && (bytes.startsWith(QByteArray("\0\0\1\0", 4)) || bytes.startsWith(QByteArray("\0\0\2\0", 4))))
    format = "ico";
  if (format.isEmpty()) return work;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (!size.isValid()) return work;
  work.pixels = qMin(qint64(size.width()) * size.height(), PicturePixelLimit);
  if (format == "jpeg") work.scanPixels = work.pixels * bytes.count(QByteArrayView("\xFF\xDA"));
  return work;
}

// The picture's bytes, mapped from the lesson's memory file for as long as they are read.
struct Input {
  void* at = MAP_FAILED;
  size_t size = 0;
  QByteArray bytes() const { return QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(size)); }
  void release() {
    if (at != MAP_FAILED) ::munmap(at, size);
    at = MAP_FAILED;
  }
  ~Input() { release(); }
};

// The answer to one picture: its description, its pixels written into the lesson's memory file;
// or the error it is. Neither memory file is held once the answer goes.
void answer(Input& input, quint64 sequence, int output) {
  wire::Answer answer;
  int error = 0;
  try {
    if (!wire::describe(decodeHere(input.bytes()), &answer, output)) error = RuntimeError::outOfMemory().number;
  } catch (const RuntimeError& thrown) {
    error = thrown.number;
  }
  if (error != 0) {
    answer = {};
    answer.error = error;
  }
  input.release();
  ::close(output);
  answer.sequence = sequence;
  wire::send(wire::DecoderSocket, &answer, sizeof answer);
}

// One request: its bytes, the word of their work, the lesson's go with the answer's memory file,
// the answer. False when the lesson has gone or sent what it does not send.
bool serve() {
  wire::Request request;
  int input = -1;
  if (!wire::receive(wire::DecoderSocket, &request, sizeof request, &input)) return false;
  struct stat file{};
  Input bytes;
  if (input >= 0 && request.kind == wire::RequestKind && ::fstat(input, &file) == 0 && file.st_size > 0) {
    bytes.size = size_t(file.st_size);
    bytes.at = ::mmap(nullptr, bytes.size, PROT_READ, MAP_PRIVATE, input, 0);
  }
  if (input >= 0) ::close(input);
  if (bytes.at == MAP_FAILED) return false;
  wire::Work work = declaredWork(bytes.bytes());
  work.sequence = request.sequence;
  wire::Go go;
  int output = -1;
  const bool going = wire::send(wire::DecoderSocket, &work, sizeof work) &&
                     wire::receive(wire::DecoderSocket, &go, sizeof go, &output) && output >= 0 &&
                     go.kind == wire::GoKind && go.sequence == request.sequence;
  if (going) answer(bytes, request.sequence, output);
  else if (output >= 0) ::close(output);
  return going;
}

} // namespace

// Started by the lesson with its own process id: a decoder whose lesson has already ended (before
// the parent-death signal was set) ends at once.
int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc < 2 || ::getppid() != pid_t(std::atoll(argv[1]))) return 0;
  // Set before anything is read; an end past a limit leaves no core file behind. The lesson sets
  // the processor time of each picture below the hard limit, which nothing here can raise.
  limit(RLIMIT_CORE, 0, 0);
  limit(RLIMIT_DATA, wire::DecoderMemoryBytes, wire::DecoderMemoryBytes);
  limit(RLIMIT_AS, wire::DecoderAddressSpaceBytes, wire::DecoderAddressSpaceBytes);
  limit(RLIMIT_CPU, wire::DecoderBaseProcessorSeconds, wire::DecoderHardProcessorSeconds);
  // No file it writes grows past the largest answer's (which the lesson makes at its size).
  limit(RLIMIT_FSIZE, wire::MostAnswerBytes, wire::MostAnswerBytes);
  // What the kernel keeps for it beside its data: its stack (which grows down and is not data to
  // the system) and signals queued to it.
  limit(RLIMIT_STACK, wire::DecoderStackBytes, wire::DecoderStackBytes);
  limit(RLIMIT_SIGPENDING, wire::DecoderQueuedSignals, wire::DecoderQueuedSignals);
  // The first process the system ends when memory runs out, before any of the user's.
  if (FILE* score = std::fopen("/proc/self/oom_score_adj", "w")) {
    std::fputs("1000", score);
    std::fclose(score);
  }
  // Fonts for the text of SVG pictures, with no window system.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  int listener = -1;
  if (!confineToDecoding(pid_t(std::atoll(argv[1])), &listener)) return 1;
  const wire::Ready ready;
  if (!wire::send(wire::DecoderSocket, &ready, sizeof ready, listener)) return 0;
  if (listener >= 0) ::close(listener);
  while (serve()) {
  }
  return 0;
}
