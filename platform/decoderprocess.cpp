#include "platform/decoderprocess.h"
#include "platform/decoderlife.h"
#include "platform/decodersearch.h"
#include "platform/decoderwatch.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picturewire.h"
#include "platform/waitingwindows.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vb {
namespace {

// The processor time a picture's declared work may take: the base beside its pixels and its scans'
// passes, priced so that the costliest pictures within the bounds (progressive JPEGs of 48
// megapixels with their colours in full, at a camera's quality) take at most a quarter of it on
// an idle machine, and a decoder that spins on the most work a picture may declare ends within
// 15 seconds there. A scan's pass costs little beside a pixel's decoding into colours. Within the
// pixel bound; the decoder's word of its work is taken no further than the bounds allow.
int processorSeconds(const wire::Work& work) {
  constexpr double PixelSeconds = 2.0e-7, ScanPixelSeconds = 0.2e-9;
  const qint64 pixels = qBound<qint64>(0, work.pixels, PicturePixelLimit);
  const qint64 scanPixels = qBound<qint64>(0, work.scanPixels, 64 * pixels);
  return wire::DecoderBaseProcessorSeconds + int(std::ceil(pixels * PixelSeconds + scanPixels * ScanPixelSeconds));
}

// The most a picture may have: a decoder that has used more than its hard limit less this is
// ended before its next picture, so that each picture has its whole budget.
const int MostProcessorSeconds = processorSeconds({wire::WorkKind, 0, PicturePixelLimit, 64 * PicturePixelLimit});

// A decoder at work wants the processor: its processor time grows, or the kernel shows one of its
// threads running or waiting to run (on a busy machine too). A thread waiting for the kernel itself
// (memory, the disk) counts only this long after its processor time last grew: a decoder can put a
// thread in that state for good. One that wants nothing for the stall's time (stopped, asleep,
// waiting for nothing the lesson sends) is given up.
constexpr qint64 StallMilliseconds = 2000, KernelWaitMilliseconds = 3000;
constexpr double LeastStepSeconds = 0.01;

// The load of a picture by the decoder: the request, the decoder's word of its work, the go with
// the answer's file, the answer, and the search after it. The process's life, the watch over it
// and the search each have a home of their own; this waits for the answer.
class Decoder {
public:
  // The picture the decoder makes of the bytes. Error 481 when it makes none, gives no answer in
  // time, ends, or answers anything but this request in the form asked for (the decoder is ended
  // then); 7 when it answers that the picture is whole but too large. A decoder that ended before
  // it took the request in hand (ended from outside while it waited for work) is started again
  // for it, once.
  Picture decode(const QByteArray& bytes) {
    const QDeadlineTimer deadline(qint64(wire::DecoderAnswerSeconds) * 1000);
    WaitingWindows windows;
    m_windows = &windows;
    const struct Done {
      Decoder* decoder;
      ~Done() {
        decoder->m_windows = nullptr;
        decoder->m_watch.loading(false);
      }
    } done{this};
    m_watch.begin();
    m_watch.loading(true);
    const int input = wire::sealedMemoryFile("picture-bytes", bytes);
    if (input < 0) throw RuntimeError::invalidPicture();
    const wire::Request request{wire::RequestKind, ++m_sequence};
    if (m_life.pid() != 0 &&
        (!m_life.running() || m_life.socket() < 0 ||
         m_life.processorSeconds() + MostProcessorSeconds > wire::DecoderHardProcessorSeconds ||
         m_life.threads() > wire::DecoderThreads))
      end();
    m_grew.setRemainingTime(KernelWaitMilliseconds);
    m_used = m_life.processorSeconds();
    wire::Work work;
    Heard heard = Ended;
    for (int attempt = 0; attempt < 2 && heard == Ended; ++attempt) {
      if (attempt > 0) end();
      if (m_life.pid() == 0 && !start()) break;
      heard = m_ready ? Got : hearReady(deadline);
      if (heard == Got)
        heard = m_watch.allow(wire::DecoderBaseProcessorSeconds) ? tell(&request, sizeof request, deadline, input)
                                                                  : Ended;
      if (heard == Got) heard = hear(&work, sizeof work, deadline);
      if (heard == Got && (work.kind != wire::WorkKind || work.sequence != request.sequence)) heard = Wrong;
    }
    ::close(input);
    wire::Answer answer;
    const int seconds = m_lastSeconds = processorSeconds(work);
    const wire::Go go{wire::GoKind, request.sequence};
    const int output = heard == Got ? wire::answerFile(work) : -1;
    if (heard == Got) heard = output >= 0 && m_watch.allow(seconds) ? tell(&go, sizeof go, deadline, output) : Ended;
    if (heard == Got) heard = hear(&answer, sizeof answer, deadline);
    // It makes no memory file, and lets go of the bytes and the answer's file before it answers:
    // one it still holds would keep memory past the picture.
    if (heard == Got && searchKeeps(deadline)) heard = Wrong;
    Picture picture;
    const bool ours = heard == Got && answer.kind == wire::AnswerKind && answer.sequence == request.sequence;
    if (ours && answer.error == 0) picture = wire::pictureOf(answer, output);
    // Its own refusals leave nothing in the answer's file; anything else is a decoder not to be
    // heard again.
    const bool emptied = picture.isEmpty() && output >= 0 && ::ftruncate(output, 0) == 0;
    if (output >= 0) ::close(output);
    if (!picture.isEmpty()) return picture;
    if (ours && emptied && answer.error == RuntimeError::invalidPicture().number) throw RuntimeError::invalidPicture();
    if (ours && emptied && answer.error == RuntimeError::outOfMemory().number) throw RuntimeError::outOfMemory();
    end();
    throw RuntimeError::invalidPicture();
  }
  qint64 pid() const { return m_life.pid(); }
  int lastSeconds() const { return m_lastSeconds; }

private:
  bool start() {
    if (!m_life.start()) return false;
    m_used = 0; // its time is its own from its start, so its first picture is waited for as any other
    // Until its first word, the processor time a start may take (the limit it sets on itself), its own.
    m_watch.started(wire::DecoderBaseProcessorSeconds);
    return true;
  }

  // Ends the decoder whatever it is doing; the next picture starts another.
  void end() {
    m_watch.forget();
    m_life.end();
    m_ready = false;
  }

  // Whether the kernel shows a thread of the decoder running or waiting to run, or waiting for
  // the kernel itself soon enough after its processor time grew. (Its time waiting to run, in
  // schedstat, grows only once it runs.)
  bool wantsProcessor() const {
    const QByteArray states = m_life.threadStates();
    return states.contains('R') || (states.contains('D') && !m_grew.hasExpired());
  }

  // What was heard of the decoder: a whole message, one of another size, with descriptors not
  // asked for or before it was asked, none in time, or the word that it ended.
  enum Heard { Got, Wrong, Late, Ended };

  // Waits for the socket to be ready for the events (POLLIN, POLLOUT) before the deadline, and
  // no longer once the decoder stalls. Anything the decoder sends while the lesson has yet to
  // send is a lie (it answers what was not asked).
  Heard wait(short events, const QDeadlineTimer& deadline) {
    const int socket = m_life.socket();
    pollfd ready{socket, short(events | POLLIN), 0};
    QDeadlineTimer stalled(StallMilliseconds);
    for (;;) {
      if (deadline.hasExpired() || stalled.hasExpired() || m_life.threads() > wire::DecoderThreads) return Late;
      const int look = int(qMin<qint64>(100, deadline.remainingTime()));
      const int polled = ::poll(&ready, 1, m_windows ? m_windows->lookWithin(look) : look);
      if (polled < 0 && errno != EINTR) return Ended;
      if (polled > 0) break;
      if (m_windows) m_windows->keepShown();
      if (const double now = m_life.processorSeconds(); now >= m_used + LeastStepSeconds) {
        m_used = now;
        m_grew.setRemainingTime(KernelWaitMilliseconds);
        stalled.setRemainingTime(StallMilliseconds);
      } else if (wantsProcessor()) {
        stalled.setRemainingTime(StallMilliseconds);
      }
    }
    if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
      char peek;
      const ssize_t peeked = ::recv(socket, &peek, 1, MSG_PEEK);
      if (peeked == 0 || (peeked < 0 && errno != EAGAIN)) return Ended; // its end closed, or reset
      if (peeked > 0) return events == POLLIN ? Got : Wrong;
    }
    return ready.revents & events ? Got : Ended;
  }

  // Sends one message (with a descriptor, when given) within the wait.
  Heard tell(const void* data, size_t size, const QDeadlineTimer& deadline, int fd = -1) {
    for (;;) {
      if (const Heard ready = wait(POLLOUT, deadline); ready != Got) return ready;
      if (wire::send(m_life.socket(), data, size, fd)) return Got;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return Ended;
    }
  }

  // One message of the decoder's within the wait, without a descriptor.
  Heard hear(void* data, size_t size, const QDeadlineTimer& deadline) {
    if (const Heard ready = wait(POLLIN, deadline); ready != Got) return ready;
    int received = -1;
    const bool whole = wire::receive(m_life.socket(), data, size, &received);
    if (received >= 0) ::close(received);
    return whole && received < 0 ? Got : Wrong;
  }

  // The decoder's first word, once it has confined itself: with the listener of its filter where
  // it asks for each thread, which the watcher then answers. Anything else is a lie.
  Heard hearReady(const QDeadlineTimer& deadline) {
    if (const Heard ready = wait(POLLIN, deadline); ready != Got) return ready;
    wire::Ready ready;
    int listener = -1;
    const bool whole = wire::receive(m_life.socket(), &ready, sizeof ready, &listener);
    char target[64] = {};
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(listener);
    const bool asks = listener >= 0 && ::readlink(link.constData(), target, sizeof target - 1) > 0 &&
                      QByteArrayView(target) == "anon_inode:seccomp notify";
    if (!whole || ready.kind != wire::ReadyKind || ready.sequence != 0 || (listener >= 0 && !asks)) {
      if (listener >= 0) ::close(listener);
      return Wrong;
    }
    if (listener >= 0) m_watch.listen(listener);
    m_ready = true;
    return Got;
  }

  // Whether it still holds anything of its answer once it has answered, or keeps more than it
  // may: searched while it stands still, so that nothing it holds can move out of sight meanwhile
  // (one that does not stand still at once is lying too), the windows kept shown; it goes on after.
  bool searchKeeps(const QDeadlineTimer& deadline) {
    if (!m_life.running()) return false;
    const DecoderLife::Stop stop(m_life, deadline, [this] {
      if (m_windows) m_windows->keepShown();
      return true;
    });
    if (stop.still()) m_watch.searched();
    return !stop.still() || keepsAfterAnswer(m_life, deadline);
  }

  DecoderLife m_life;
  DecoderWatch m_watch{m_life}; // after the life it watches, so that it ends first
  bool m_ready = false;         // its first word heard
  quint64 m_sequence = 0;
  int m_lastSeconds = 0;
  // The picture's: its processor time when last seen growing, and until when a thread waiting for
  // the kernel still counts as work; the lesson's windows while it waits.
  double m_used = 0;
  QDeadlineTimer m_grew;
  WaitingWindows* m_windows = nullptr;
};

QMutex decoderLock;
Decoder decoder;

} // namespace

Picture decodeApart(const QByteArray& bytes) {
  if (bytes.size() > FileReadLimit) throw RuntimeError::invalidPicture();
  QMutexLocker lock(&decoderLock);
  return decoder.decode(bytes);
}

qint64 decoderProcessId() {
  QMutexLocker lock(&decoderLock);
  return decoder.pid();
}

int lastPictureProcessorSeconds() {
  QMutexLocker lock(&decoderLock);
  return decoder.lastSeconds();
}

QImage decodeImage(const QByteArray& bytes) {
  try {
    return decodeApart(bytes).image;
  } catch (const RuntimeError&) {
    return {};
  }
}

Picture designPicture(const String& fileName) {
  const String local = QDir(drives::sampleDrive()).filePath(QStringLiteral("../design/") + fileName);
  // Installed with the programs, these are decoded here, as pictures built into them would be.
  try {
    Picture pic = decodeHere(readRegularFile(QDir::cleanPath(local), RuntimeError::invalidPicture()));
    pic.path = drives::toWindows(QDir::cleanPath(local));
    return pic;
  } catch (const RuntimeError&) {
    return {};
  }
}

Picture LoadPicture(const String& windowsPath) {
  if (windowsPath.isEmpty()) return {};
  WaitingWindows windows; // from the start: the file's reading is part of the wait
  const String local = drives::toLocal(windowsPath);
  // Held whole: the bytes read are the bytes decoded.
  Picture pic = decodeApart(readRegularFile(local, RuntimeError::invalidPicture(), FileReadLimit,
                                            [&windows] { windows.keepShown(); }));
  pic.path = drives::toWindows(local);
  return pic;
}

} // namespace vb
