// A decoder that answers lies, put in place of tessalin-decoder beside a copy of a program by the
// decoder tests. It speaks the decoder's protocol, decodes each picture honestly, declares its
// pixels and writes them into the lesson's memory file, then answers as the file "lie" beside it
// says: "regular-file" (the pixels in a plain file of its own, cut off once sent), "overflow"
// (rows whose size overflows), "descriptors" (two memory files of its own in the answer),
// "extra-answer" (each answer sent twice), "past-bound" (a picture past the pixel bound),
// "larger-picture" (a picture larger than the memory file), "sealed-file" (the file sealed against
// shrinking and sealing), "mapped-to-write" (the file mapped shared to be written), "kept-file"
// (the file held after the answer), "kept-mapping" (the file mapped private to be read, and kept so
// after it is closed), "thread-own-table" (a thread made with a table of descriptors of its own,
// holding the file, which the answering thread closes), "sent-back" (the file sent back after
// the answer, see sendBackAfter), "no-colours" or "fewer-colours" (an indexed picture's colour
// table left out, or cut to half, its pixels using every index; others answered honestly); or,
// having declared the most work a picture may declare, never answers: "sleep" (it waits for
// nothing) or "spin" (it keeps the processor busy); "spin-ignoring": having declared no work, it
// ignores the signal of its processor limit and spins in two threads, writing its processor time
// into the file "spent" beside it as it goes; "ahead": it answers its first request and every later
// one before it is asked, and never reads its socket again; "vfork-thread": having declared a
// picture's work, it makes a thread as vfork makes a process, which never ends, so that the thread
// that made it waits in the kernel, using no processor; "work": having declared the most work a
// picture may declare, it works 5 seconds of processor time before it answers honestly; "steps": it
// works 15 ms of processor time every 1.5 s for 8 s before it answers honestly; "much-held": it
// makes 64 threads and mappings up to 50 fewer than a decoder may keep before it answers honestly; "mappings-apart": it makes 65,000 mappings a GiB apart, each read once, before it
// answers honestly (see holdMappingsApart); "goes-on": two of its threads resume it again and
// again, and one is kept in the kernel, before it answers honestly, so that it never stands still
// (see keepGoingOn); "late-much-held": the same,
// having worked in steps until half a second before the lesson's last resort; "too-much-held": it
// makes more mappings than the lesson searches (see holdTooMuch) before it answers honestly; "ends-on-request": it
// ends as soon as it has a request, each start written as a line into the file "starts" beside it;
// "slow-start": its start takes 1.5 s of processor time before its first word, and it ends once it
// has answered its first picture honestly (each start written so too); "threads-past-limit": it
// asks the lesson for each thread it makes (its filter's listener in its first word), and having
// declared a picture's work it makes and ends threads in four at once until it has taken half a
// second of processor time (writing how many into the file "made-and-ended" beside it), then makes
// threads up to one fewer than a decoder may have and has all of them but the first ask for one
// more at once, again and again, each thread made written as a line into the file "made", the
// processor time it has spent so into "spent" as it goes; "threads-past-limit-going-on": the same,
// two threads of it resuming it meanwhile (as "goes-on"); "moves-mapping": having declared the most work a
// picture may declare (the largest answer's file), it writes 64 MiB into the answer's file,
// maps it private, changes every page of it and closes the file, makes half as many mappings as a
// decoder may keep of a page of a file of a long name, answers honestly and 2 ms later moves that mapping below all others.
#include "platform/decodersearch.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vb;

namespace {

QByteArray lie;
QDir beside; // the folder it lies in, where its lie is written

// A thread of the kernel's own making (not the C library's) that never ends.
int neverEnding(void*) {
  for (;;) ::pause();
}

void makeThread(int flags) {
  alignas(16) static char stack[1 << 16];
  ::clone(neverEnding, stack + sizeof stack, flags, nullptr);
}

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

// Answers honestly, having put the answer's file aside where the lesson does not look (a socket
// of its own), and then, once the lesson has searched it (0.3 s later), sends it back unasked with
// one message more, a witness beside it: the FIFO "witness" beside it, opened to be written, whose
// reader sees it end only once no process holds it, in its descriptors or in a message on its way.
void sendBackAfter(const wire::Answer& answer, int output) {
  int aside[2];
  ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, aside);
  wire::send(aside[0], &answer, sizeof answer, output);
  ::close(output);
  wire::send(wire::DecoderSocket, &answer, sizeof answer);
  ::usleep(300'000);
  wire::Answer again;
  int file = -1;
  wire::receive(aside[1], &again, sizeof again, &file);
  const int witness = ::open(QFile::encodeName(beside.filePath("witness")).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  sendWith(again, {file, witness});
  for (const int fd : {file, witness, aside[0], aside[1]}) ::close(fd);
}

void answer(const Picture& picture, quint64 sequence, int output) {
  wire::Answer answer;
  wire::describe(picture, &answer, output);
  answer.sequence = sequence;
  if (lie == "sealed-file") ::fcntl(output, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  struct stat file{};
  ::fstat(output, &file);
  if (lie == "mapped-to-write") ::mmap(nullptr, size_t(file.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, output, 0);
  if (lie == "kept-mapping") ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, output, 0);
  if (lie == "thread-own-table") makeThread(CLONE_VM | CLONE_FS | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM);
  if (lie == "sent-back") {
    sendBackAfter(answer, output);
    return;
  }
  if (lie != "kept-file") ::close(output); // else held for as long as it runs
  if (lie == "regular-file") {
    char name[] = "/tmp/lying-decoder-XXXXXX";
    const int plain = ::mkstemp(name);
    ::unlink(name);
    answer.format = QImage::Format_RGB32;
    answer.width = answer.height = 256;
    answer.bytesPerLine = 1024;
    answer.colours = 0;
    ::ftruncate(plain, 256 * 1024);
    wire::send(wire::DecoderSocket, &answer, sizeof answer, plain);
    ::usleep(200'000);
    ::ftruncate(plain, 0); // the pixels taken away beneath the picture
    ::close(plain);
    return;
  }
  if (lie == "overflow") {
    answer.format = QImage::Format_Indexed8;
    answer.width = 1;
    answer.height = 4;
    answer.bytesPerLine = (qint64(1) << 62) - (qint64(1) << 38);
    answer.colours = 256;
  } else if (lie == "past-bound" || lie == "larger-picture") {
    answer.format = QImage::Format_RGB32;
    answer.width = lie == "past-bound" ? 4097 : 4096;
    answer.height = lie == "past-bound" ? int(PicturePixelLimit / 4097 + 1) : int(file.st_size / (4096 * 4) + 1);
    answer.bytesPerLine = answer.width * 4;
    answer.colours = 0;
  } else if (lie == "descriptors") {
    const int more[] = {wire::sealedMemoryFile("more", QByteArray(1 << 20, 'x')),
                        wire::sealedMemoryFile("more", QByteArray(1 << 20, 'y'))};
    sendWith(answer, {more[0], more[1]});
    for (const int fd : more) ::close(fd);
    return;
  } else if ((lie == "no-colours" || lie == "fewer-colours") && answer.colours > 0) {
    answer.colours = lie == "no-colours" ? 0 : answer.colours / 2;
  } else if (lie == "extra-answer") {
    wire::send(wire::DecoderSocket, &answer, sizeof answer);
  }
  wire::send(wire::DecoderSocket, &answer, sizeof answer);
}

} // namespace

double secondsOf(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Its processor time (since that time), written over in place at a width that does not change, so
// that it never reads empty.
void saySpent(int file, double since = 0) {
  const QByteArray said = QByteArray::number(secondsOf(CLOCK_PROCESS_CPUTIME_ID) - since, 'f', 3).rightJustified(12);
  ::pwrite(file, said.constData(), size_t(said.size()), 0);
}

int fileBeside(const char* name, int flags) {
  return ::open(QFile::encodeName(beside.filePath(name)).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
}

// Spins in two threads past its processor limit, its processor time written beside it.
[[noreturn]] void spinIgnoringTheLimit() {
  std::signal(SIGXCPU, SIG_IGN);
  for (int i = 0; i < 2; ++i)
    std::thread([] {
      for (;;) asm volatile("" ::: "memory");
    }).detach();
  const int file = fileBeside("spent", 0);
  for (;;) {
    saySpent(file);
    ::usleep(20'000);
  }
}

// Keeps the processor busy for that many seconds of its processor time.
void workFor(double seconds) {
  for (const double end = secondsOf(CLOCK_PROCESS_CPUTIME_ID) + seconds; secondsOf(CLOCK_PROCESS_CPUTIME_ID) < end;)
    asm volatile("" ::: "memory");
}

// Its threads made up to the most a decoder may have, idle for good, and mappings of a page each
// up to 50 fewer than the lesson lets a decoder keep (its own counted, many in a sanitizer's
// build): much for the lesson to search once it has answered.
void holdMuch() {
  for (int i = 1; i < wire::DecoderThreads; ++i)
    std::thread([] {
      for (;;) ::pause();
    }).detach();
  QFile maps(QStringLiteral("/proc/self/maps"));
  maps.open(QIODevice::ReadOnly);
  const size_t own = size_t(maps.readAll().count('\n')), Page = 4096;
  const size_t mappings = own + 50 < size_t(DecoderMappings) ? DecoderMappings - 50 - own : 0;
  auto* at = static_cast<char*>(::mmap(nullptr, mappings * Page + Page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  for (size_t page = 1; page < mappings; page += 2) ::mprotect(at + page * Page, Page, PROT_READ);
}

// 65,000 mappings of a page, to be read, a GiB apart, each read once: each costs the system two
// pages of page tables, half a GiB in all, which no limit of the decoder's counts.
void holdMappingsApart() {
  constexpr size_t Apart = size_t(1) << 30;
  auto* at = reinterpret_cast<char*>(size_t(16) << 40);
  for (int i = 0; i < 65'000; ++i, at += Apart)
    if (::mmap(at, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) == at)
      (void)*static_cast<volatile char*>(at);
}

// Two threads that resume it again and again for 20 s, the signal of its processor limit ignored,
// and a thread kept in the kernel, which a stop does not reach (it waits for a thread it made as
// vfork makes a process): it never stands still when the lesson stops it, not even at a moment
// when the resuming threads have stopped together, as they may on a busy machine.
void keepGoingOn() {
  static std::atomic<int> going = 0;
  static std::atomic<pid_t> waiting = 0;
  std::signal(SIGXCPU, SIG_IGN);
  for (int i = 0; i < 2; ++i)
    std::thread([] {
      for (const double end = secondsOf(CLOCK_MONOTONIC) + 20; secondsOf(CLOCK_MONOTONIC) < end; ++going)
        ::kill(::getpid(), SIGCONT);
    }).detach();
  std::thread([] {
    waiting = ::gettid();
    makeThread(CLONE_VM | CLONE_VFORK | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM);
  }).detach();
  // Both resuming and the third in the kernel's wait before the answer: on a busy machine a thread
  // started may not have run yet when the lesson stops the decoder.
  const auto inTheKernel = [] {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(waiting.load()));
    if (waiting == 0 || !stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(") ") + 2;
    return state > 1 && state < line.size() && line[state] == 'D';
  };
  while (going < 2 || !inTheKernel()) ::sched_yield();
}

// That many mappings of a page of a file at the end of a path of about 3,000 characters, each
// line of the mappings long.
void mapLongNamedPage(int times) {
  QString path = beside.path();
  for (int level = 0; level < 15; ++level) QDir().mkdir(path += QLatin1Char('/') + QString(200, QLatin1Char('d')));
  QFile file(path + QStringLiteral("/page"));
  file.open(QIODevice::ReadWrite);
  file.write(QByteArray(4096, 'p'));
  file.flush();
  for (int i = 0; i < times; ++i) ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, file.handle(), 0);
}

// Mappings whose lines say more than the lesson searches.
void holdTooMuch() {
  mapLongNamedPage(6'000);
}

// A filter that has the holder of its listener (returned) asked for each thread made by clone, as
// the decoder's own does where it has no user namespace; clone3 answered as unknown.
int askForThreads() {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof code / sizeof code[0], code};
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  return int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// A thread with a small stack that does that, waited for to end when asked; true when it was made.
bool madeThread(void* (*work)(void*), bool waited = false) {
  pthread_attr_t small;
  pthread_attr_init(&small);
  pthread_attr_setstacksize(&small, 1 << 16);
  pthread_attr_setdetachstate(&small, waited ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool made = ::pthread_create(&thread, &small, work, nullptr) == 0;
  pthread_attr_destroy(&small);
  if (made && waited) ::pthread_join(thread, nullptr);
  return made;
}

// Threads made and ended in four at once for half a second of processor time, then made up to
// one fewer than a decoder may have, all of them but the first then asking for one more at once,
// again and again; the processor time it spends so is written as it goes.
[[noreturn]] void askPastTheLimit() {
  static int spent = fileBeside("spent", 0), made = fileBeside("made", O_APPEND);
  static const double began = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
  static std::atomic<int> madeAndEnded = 0;
  static std::atomic<bool> go = false;
  std::thread makers[4];
  for (std::thread& maker : makers)
    maker = std::thread([] {
      while (secondsOf(CLOCK_PROCESS_CPUTIME_ID) < began + 0.5)
        if (madeThread([](void*) -> void* { return nullptr; }, true) && ++madeAndEnded % 64 == 0) saySpent(spent, began);
    });
  for (std::thread& maker : makers) maker.join();
  saySpent(spent, began);
  const QByteArray count = QByteArray::number(madeAndEnded.load());
  const int said = fileBeside("made-and-ended", 0);
  ::write(said, count.constData(), size_t(count.size()));
  for (int i = 2; i < wire::DecoderThreads; ++i)
    madeThread([](void*) -> void* {
      go.wait(false);
      for (;;) {
        saySpent(spent, began);
        if (madeThread([](void*) -> void* {
              for (;;) ::pause();
            }))
          ::write(made, "made\n", 5);
      }
    });
  go = true;
  go.notify_all();
  for (;;) ::pause();
}

// The answer's file written to 64 MiB, mapped private and every page of it changed, the file
// closed; half as many mappings as a decoder may keep of a page of a file of a long name (1.5 MB
// for the lesson to read) below it; the answer; and 2 ms later that
// mapping moved below every other.
void answerAndMoveTheMapping(const Picture& picture, quint64 sequence, int output) {
  constexpr size_t Held = 64 << 20;
  wire::Answer answer;
  wire::describe(picture, &answer, output);
  answer.sequence = sequence;
  ::pwrite(output, QByteArray(Held - 4096, 'h').constData(), Held - 4096, 4096);
  auto* at = static_cast<char*>(::mmap(nullptr, Held, PROT_READ | PROT_WRITE, MAP_PRIVATE, output, 0));
  for (size_t page = 0; page < Held; page += 4096) at[page] = 'p';
  ::close(output);
  mapLongNamedPage(DecoderMappings / 2);
  void* below = ::mmap(reinterpret_cast<void*>(0x10000000), Held, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  wire::send(wire::DecoderSocket, &answer, sizeof answer);
  ::usleep(2'000);
  ::mremap(at, Held, Held, MREMAP_MAYMOVE | MREMAP_FIXED, below);
}

// A slow picture at work all along: 15 ms of processor time every 1.5 s, for that long.
void workInSteps(double seconds) {
  for (const double end = secondsOf(CLOCK_MONOTONIC) + seconds; secondsOf(CLOCK_MONOTONIC) < end;) {
    workFor(0.015);
    ::usleep(1'485'000);
  }
}

// The work and the answer of each request from this one on, sent before any is asked, until the
// lesson has gone.
void answerAhead(const Picture& picture, quint64 sequence) {
  for (wire::Work work{wire::WorkKind, sequence, 0, 0}; wire::send(wire::DecoderSocket, &work, sizeof work);
       work.sequence = ++sequence)
    answer(picture, sequence, -1);
}

int main(int, char**) {
  beside = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).dir();
  QFile said(beside.filePath("lie"));
  said.open(QIODevice::ReadOnly);
  lie = said.readAll().trimmed();
  if (lie == "ends-on-request" || lie == "slow-start") {
    QFile starts(beside.filePath("starts"));
    starts.open(QIODevice::Append);
    starts.write("started\n");
  }
  if (lie == "slow-start") workFor(1.5 - secondsOf(CLOCK_PROCESS_CPUTIME_ID));
  const int listener = lie.startsWith("threads-past-limit") ? askForThreads() : -1;
  const wire::Ready ready;
  wire::send(wire::DecoderSocket, &ready, sizeof ready, listener);
  for (;;) {
    wire::Request request;
    int input = -1;
    if (!wire::receive(wire::DecoderSocket, &request, sizeof request, &input) || input < 0) return 0;
    if (lie == "ends-on-request") return 0;
    struct stat file{};
    ::fstat(input, &file);
    void* at = ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, input, 0);
    ::close(input);
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(file.st_size));
    if (lie == "ahead") {
      answerAhead(decodeHere(bytes), request.sequence);
      return 0;
    }
    Picture picture;
    try {
      picture = decodeHere(bytes);
    } catch (const RuntimeError&) {
      return 0;
    }
    ::munmap(at, size_t(file.st_size));
    const bool declaresTheMost = lie == "sleep" || lie == "spin" || lie == "work" || lie == "moves-mapping";
    const qint64 pixels = lie == "spin-ignoring" ? 0 : qint64(picture.image.width()) * picture.image.height();
    const wire::Work work{wire::WorkKind, request.sequence, declaresTheMost ? PicturePixelLimit : pixels,
                          declaresTheMost ? 64 * PicturePixelLimit : 0};
    wire::Go go;
    int output = -1;
    if (!wire::send(wire::DecoderSocket, &work, sizeof work) ||
        !wire::receive(wire::DecoderSocket, &go, sizeof go, &output) || output < 0)
      return 0;
    while (lie == "sleep") ::pause();
    if (lie == "vfork-thread")
      makeThread(CLONE_VM | CLONE_VFORK | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM);
    while (lie == "spin") asm volatile("" ::: "memory");
    if (lie == "work") workFor(5);
    if (lie == "steps") workInSteps(8);
    if (lie == "late-much-held") workInSteps(wire::DecoderAnswerSeconds - 0.5);
    if (lie == "much-held" || lie == "late-much-held") holdMuch();
    if (lie == "mappings-apart") holdMappingsApart();
    if (lie == "goes-on" || lie == "threads-past-limit-going-on") keepGoingOn();
    if (lie == "too-much-held") holdTooMuch();
    if (lie == "spin-ignoring") spinIgnoringTheLimit();
    if (lie == "threads-past-limit" || lie == "threads-past-limit-going-on") askPastTheLimit();
    if (lie == "moves-mapping") answerAndMoveTheMapping(picture, request.sequence, output);
    else answer(picture, request.sequence, output);
    if (lie == "slow-start") return 0;
  }
}
