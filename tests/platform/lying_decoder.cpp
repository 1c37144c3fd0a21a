// A decoder that answers lies, put in place of tessalin-decoder beside a copy of a program by the
// decoder tests. It speaks the decoder's protocol and decodes each picture honestly, then answers
// as the file "lie" beside it says: "regular-file" (the pixels in a plain file, cut off once sent),
// "overflow" (rows whose size overflows), "descriptors" (two memory files more in the answer),
// "extra-answer" (each answer sent twice), "past-bound" (a picture past the pixel bound) or
// "larger-file" (a memory file larger than its picture); or, having declared the most work a picture
// may declare, never answers: "sleep" (it waits for nothing) or "spin" (it keeps the processor busy);
// "spin-ignoring": having declared no work, it ignores the signal of its processor limit and
// spins in two threads, writing its processor time into the file "spent" beside it as it goes;
// "ahead": it answers its first request and every later one before it is asked, and never reads
// its socket again.
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vb;

namespace {

QByteArray lie;

// An answer with several descriptors in one message.
void sendWith(const wire::Answer& answer, const QList<int>& fds) {
  iovec part{const_cast<wire::Answer*>(&answer), sizeof answer};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
  message.msg_control = control;
  message.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
  std::memcpy(CMSG_DATA(header), fds.constData(), fds.size() * sizeof(int));
  ::sendmsg(wire::DecoderSocket, &message, MSG_NOSIGNAL);
}

void answer(const Picture& picture, quint64 sequence) {
  wire::Answer answer;
  int pixels = wire::describe(picture, &answer);
  answer.sequence = sequence;
  if (lie == "regular-file") {
    char name[] = "/tmp/lying-decoder-XXXXXX";
    const int file = ::mkstemp(name);
    ::unlink(name);
    answer.format = QImage::Format_RGB32;
    answer.width = answer.height = 256;
    answer.bytesPerLine = 1024;
    answer.colours = 0;
    ::ftruncate(file, 256 * 1024);
    wire::send(wire::DecoderSocket, &answer, sizeof answer, file);
    ::usleep(200'000);
    ::ftruncate(file, 0); // the pixels taken away beneath the picture
    ::close(file);
  } else if (lie == "overflow") {
    answer.format = QImage::Format_Indexed8;
    answer.width = 1;
    answer.height = 4;
    answer.bytesPerLine = (qint64(1) << 62) - (qint64(1) << 38);
    answer.colours = 256;
    wire::send(wire::DecoderSocket, &answer, sizeof answer, pixels);
  } else if (lie == "descriptors") {
    const int more[] = {wire::sealedMemoryFile("more", QByteArray(1 << 20, 'x')),
                        wire::sealedMemoryFile("more", QByteArray(1 << 20, 'y'))};
    sendWith(answer, {pixels, more[0], more[1]});
    for (const int fd : more) ::close(fd);
  } else if (lie == "extra-answer") {
    wire::send(wire::DecoderSocket, &answer, sizeof answer, pixels);
    wire::send(wire::DecoderSocket, &answer, sizeof answer, pixels);
  } else if (lie == "past-bound") {
    ::close(pixels);
    answer.format = QImage::Format_RGB32;
    answer.width = 4097;
    answer.height = int(PicturePixelLimit / 4097 + 1);
    answer.bytesPerLine = 4097 * 4;
    answer.colours = 0;
    const int file = ::memfd_create("past", MFD_ALLOW_SEALING);
    ::ftruncate(file, answer.bytesPerLine * answer.height);
    ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    pixels = file;
    wire::send(wire::DecoderSocket, &answer, sizeof answer, pixels);
  } else if (lie == "larger-file") {
    const QImage& image = picture.image;
    ::close(pixels);
    pixels = wire::sealedMemoryFile("larger", QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                                    QByteArray(64 << 20, '\0'));
    wire::send(wire::DecoderSocket, &answer, sizeof answer, pixels);
  } else {
    wire::send(wire::DecoderSocket, &answer, sizeof answer, pixels);
  }
  ::close(pixels);
}

} // namespace

// Spins in two threads past its processor limit, its processor time written beside it.
[[noreturn]] void spinIgnoringTheLimit(const QDir& beside) {
  std::signal(SIGXCPU, SIG_IGN);
  for (int i = 0; i < 2; ++i)
    std::thread([] {
      for (;;) asm volatile("" ::: "memory");
    }).detach();
  // Written over in place at a width that does not change, so that it never reads empty.
  const int file = ::open(QFile::encodeName(beside.filePath("spent")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  for (;;) {
    timespec spent{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    const QByteArray said = QByteArray::number(double(spent.tv_sec) + spent.tv_nsec / 1e9, 'f', 3).rightJustified(12);
    ::pwrite(file, said.constData(), size_t(said.size()), 0);
    ::usleep(20'000);
  }
}

// The work and the answer of each request from this one on, sent before any is asked, until the
// lesson has gone.
void answerAhead(const Picture& picture, quint64 sequence) {
  for (wire::Work work{wire::WorkKind, sequence, 0, 0}; wire::send(wire::DecoderSocket, &work, sizeof work);
       work.sequence = ++sequence)
    answer(picture, sequence);
}

int main(int, char**) {
  const QDir beside = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).dir();
  QFile said(beside.filePath("lie"));
  said.open(QIODevice::ReadOnly);
  lie = said.readAll().trimmed();
  for (;;) {
    wire::Request request;
    int input = -1;
    if (!wire::receive(wire::DecoderSocket, &request, sizeof request, &input) || input < 0) return 0;
    struct stat file{};
    ::fstat(input, &file);
    void* at = ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, input, 0);
    ::close(input);
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(file.st_size));
    if (lie == "ahead") {
      answerAhead(decodeHere(bytes), request.sequence);
      return 0;
    }
    const bool neverAnswers = lie == "sleep" || lie == "spin";
    const wire::Work work{wire::WorkKind, request.sequence, neverAnswers ? PicturePixelLimit : 0,
                          neverAnswers ? 64 * PicturePixelLimit : 0};
    wire::Go go;
    int none = -1;
    if (!wire::send(wire::DecoderSocket, &work, sizeof work) || !wire::receive(wire::DecoderSocket, &go, sizeof go, &none))
      return 0;
    while (lie == "sleep") ::pause();
    while (lie == "spin") asm volatile("" ::: "memory");
    if (lie == "spin-ignoring") spinIgnoringTheLimit(beside);
    try {
      answer(decodeHere(bytes), request.sequence);
    } catch (const RuntimeError&) {
      return 0;
    }
    ::munmap(at, size_t(file.st_size));
  }
}
