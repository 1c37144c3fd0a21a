#include "confinement.h"
#include "platform/picturewire.h"
#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QImageReader>
#include <cerrno>
#include <csignal>
#include <grp.h>
#include <fcntl.h>
#include <initializer_list>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <linux/sched.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Loaded on first use, so loaded while the decoder may still read them: the image plugins of
// every format it decodes, and the font database (fontconfig's configuration and caches).
void loadWhatDecodingLoadsLater() {
  for (const char* format : {"bmp", "png", "gif", "ico", "jpeg", "svg"}) {
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader(&nothing, format).canRead();
  }
  QFontDatabase::families();
}

// What decoding still reads once those are loaded: the fonts of SVG text, and fontconfig's
// configuration and caches, which it reads again when they change.
constexpr const char* ReadFolders[] = {"/usr/share/fonts", "/usr/local/share/fonts", "/etc/fonts",
                                       "/usr/share/fontconfig", "/var/cache/fontconfig"};

// Landlock's rights, networks and scopes by the version that brought them: the system's header
// may be older than the running kernel.
constexpr __u64 ReadFile = 1ull << 2, ReadDir = 1ull << 3;
__u64 fileRights(long version) {
  const int rights = version >= 5 ? 16 : version >= 3 ? 15 : version >= 2 ? 14 : 13;
  return (1ull << rights) - 1;
}
struct Ruleset {
  __u64 files = 0;
  __u64 network = 0; // binding and connecting TCP, from version 4
  __u64 scopes = 0;  // abstract sockets and signals to processes outside, from version 6
};

// Reads only beneath those folders, writes nothing, and (from version 6) signals and reaches no
// process outside. A kernel without Landlock leaves the filter alone to stand.
bool confineFiles() {
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (version < 1) return errno == ENOSYS || errno == EOPNOTSUPP;
  const Ruleset ruleset{fileRights(version), version >= 4 ? 3ull : 0, version >= 6 ? 3ull : 0};
  const size_t size = version >= 6 ? sizeof ruleset : version >= 4 ? 2 * sizeof(__u64) : sizeof(__u64);
  const int rules = int(::syscall(SYS_landlock_create_ruleset, &ruleset, size, 0));
  if (rules < 0) return false;
  bool ok = true;
  for (const char* folder : ReadFolders) {
    const int fd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue; // not on this system
    const landlock_path_beneath_attr beneath{ReadFile | ReadDir, fd};
    ok = ok && ::syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
    ::close(fd);
  }
  ok = ok && ::syscall(SYS_landlock_restrict_self, rules, 0) == 0;
  ::close(rules);
  return ok;
}

// Every capability gone, also for a decoder started by root: the bounding set (where the decoder
// may drop it), the ambient, inheritable, permitted and effective sets.
bool dropCapabilities() {
  for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EPERM) return false;
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, none) == 0;
}

// An int argument as the kernel reads it: its low 32 bits, whatever the high ones hold.
constexpr scmp_datum_t Int = 0xffffffffu;
scmp_arg_cmp intArg(unsigned arg, scmp_datum_t value) {
  return {arg, SCMP_CMP_MASKED_EQ, Int, value};
}
// Of the argument's bits in mask, exactly those of value are set.
scmp_arg_cmp bits(unsigned arg, scmp_datum_t mask, scmp_datum_t value) {
  return {arg, SCMP_CMP_MASKED_EQ, mask, value};
}

// The calls decoding makes whatever their arguments: reading, memory, threads' waits, time, its
// own signals' handling, and ending (an abort's included).
constexpr int AllowedCalls[] = {
    SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(write), SCMP_SYS(close), SCMP_SYS(lseek),
    SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(fstatfs), SCMP_SYS(access),
    SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(getdents64), SCMP_SYS(fadvise64),
    SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(futex),
    SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_yield),
    SCMP_SYS(sysinfo), SCMP_SYS(getrandom), SCMP_SYS(eventfd2), SCMP_SYS(getpid), SCMP_SYS(gettid),
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),
    SCMP_SYS(restart_syscall), SCMP_SYS(exit), SCMP_SYS(exit_group),
};

// Flags a file may be opened with: for reading, nothing more (the kernel's O_LARGEFILE, which
// the C library's header leaves at 0 here, included).
constexpr scmp_datum_t ReadingFlags = O_CLOEXEC | O_NONBLOCK | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | 0100000;
// Exactly the flags the C library makes a thread with: nothing less (a table of descriptors or of
// files of its own, which the lesson would not see), nothing more (a vfork-like wait, a namespace).
constexpr scmp_datum_t ThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD |
                                     CLONE_SYSVSEM | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;
// The flags beside MAP_PRIVATE or MAP_SHARED a mapping may be made with: memory of the C library's
// (its heaps and threads' stacks) and files mapped to be read, at a place or anywhere.
constexpr scmp_datum_t PrivateMappingFlags = MAP_ANONYMOUS | MAP_FIXED | MAP_FIXED_NOREPLACE | MAP_NORESERVE | MAP_STACK;
constexpr scmp_datum_t SharedMappingFlags = MAP_FIXED | MAP_FIXED_NOREPLACE;

// The filter: the calls above, and these only with the arguments decoding gives them. Every other
// call fails with EPERM, so a taken-over decoder can try and fail; a call of another
// architecture's numbering ends the process. Asked to, each thread it makes is first asked of
// whoever holds the filter's listener (*listener; the decoder has one thread now, so the filter
// needs no synchronising with others).
bool filterCalls(bool askForThreads, int* listener) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!filter) return false;
  bool ok = seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 1) == 0 &&
            (askForThreads || seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0);
  const auto allow = [&](int call, std::initializer_list<scmp_arg_cmp> args = {}) {
    ok = ok && seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, unsigned(args.size()), args.begin()) == 0;
  };
  for (const int call : AllowedCalls) allow(call);
  const auto self = scmp_datum_t(::getpid());
  allow(SCMP_SYS(openat), {bits(2, Int & ~ReadingFlags, 0)});
  for (const int command : {F_GETFD, F_SETFD, F_GETFL})
    allow(SCMP_SYS(fcntl), {intArg(1, scmp_datum_t(command))});
  // Private memory, and files mapped shared only to be read: never code, never memory shared
  // with another process, and only with the flags the C library and the toolkit map with, so that
  // every writable mapping is data to the system's limit (none that grows down as a stack does,
  // none locked or of huge pages, which the limit does not count).
  allow(SCMP_SYS(mmap), {bits(2, PROT_EXEC, 0), bits(3, ~PrivateMappingFlags, MAP_PRIVATE)});
  allow(SCMP_SYS(mmap), {bits(2, PROT_EXEC | PROT_WRITE, 0), bits(3, ~SharedMappingFlags, MAP_SHARED)});
  allow(SCMP_SYS(mprotect), {bits(2, PROT_EXEC, 0)});
  // Threads, not processes: clone3 takes its flags in memory a filter cannot read, so it is
  // answered as unknown and the C library makes threads with clone, whose flags and exit signal
  // the kernel reads from the low 32 bits.
  const scmp_arg_cmp thread = intArg(0, ThreadFlags);
  ok = ok && seccomp_rule_add_array(filter, askForThreads ? SCMP_ACT_NOTIFY : SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                                    &thread) == 0;
  ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
  // Signals to itself only as the C library sends them: abort() raises SIGABRT in the thread that
  // aborts (tgkill, or kill on its way out). Never SIGCONT, which would undo the lesson's stop, nor
  // a real-time signal, which queues. Its threads named, its socket spoken on.
  allow(SCMP_SYS(kill), {intArg(0, self), intArg(1, SIGABRT)});
  allow(SCMP_SYS(tgkill), {intArg(0, self), intArg(2, SIGABRT)});
  allow(SCMP_SYS(prctl), {intArg(0, PR_SET_NAME)});
  allow(SCMP_SYS(recvmsg), {intArg(0, vb::wire::DecoderSocket)});
  allow(SCMP_SYS(sendmsg), {intArg(0, vb::wire::DecoderSocket)});
  ok = ok && seccomp_load(filter) == 0;
  *listener = ok && askForThreads ? seccomp_notify_fd(filter) : -1;
  ok = ok && (!askForThreads || *listener >= 0);
  seccomp_release(filter);
  return ok;
}

// Capabilities and Landlock hold for the thread that sets them: set while there is only one.
bool singleThreaded() {
  return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
}

// Its threads bounded by the system, which counts a user's processes in each user namespace apart
// and never counts root's: every decoder counts in a user namespace of its own, where its threads
// are all there is, and one started by root becomes user 65534 (nobody) there. Only a process of
// root's outside the namespace may map that user into it: a child made for that. The namespace
// stays root's, so that root's lesson still sets the decoder's limits. Where the system refuses
// user namespaces, the lesson watches its threads instead. A change of user takes away the
// parent-death signal: set again, the lesson checked to be there still. *own says whether it has
// a namespace of its own.
constexpr uid_t Nobody = 65534;

bool mapNobody(pid_t decoder, const char* map) {
  const int fd = ::open(QByteArray("/proc/" + QByteArray::number(decoder) + "/" + map).constData(), O_WRONLY);
  const QByteArray line = QByteArray::number(Nobody) + " " + QByteArray::number(Nobody) + " 1";
  const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
  if (fd >= 0) ::close(fd);
  return written;
}

bool boundThreads(pid_t lesson, bool* ownNamespace) {
  const bool root = ::getuid() == 0 || ::geteuid() == 0;
  int unshared[2];
  if (root) ::setgroups(0, nullptr); // refused only where root is root of a namespace that forbids it
  if (root && ::pipe2(unshared, O_CLOEXEC) != 0) return false;
  const pid_t decoder = ::getpid();
  const pid_t mapper = root ? ::fork() : 0;
  if (mapper == 0 && root) {
    char word;
    ::close(unshared[1]); // so that it reads the end of a decoder that ended first
    const bool mapped = ::read(unshared[0], &word, 1) == 1 && mapNobody(decoder, "uid_map") &&
                        mapNobody(decoder, "gid_map");
    ::_exit(mapped ? 0 : 1);
  }
  const bool own = *ownNamespace = ::unshare(CLONE_NEWUSER) == 0;
  const int refused = errno;
  if (root) {
    int mapped = -1;
    const bool told = ::write(unshared[1], "u", 1) == 1;
    ::close(unshared[0]);
    ::close(unshared[1]);
    if (mapper < 0 || ::waitpid(mapper, &mapped, 0) != mapper || !told) return false;
    // Not mapped where the namespace it started in has no such user: root of a namespace of
    // another user's, whose processes the system counts.
    if (own && mapped == 0 && (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0))
      return false;
  }
  const rlimit threads{vb::wire::DecoderThreads, vb::wire::DecoderThreads};
  if (own ? ::setrlimit(RLIMIT_NPROC, &threads) != 0
          : refused != EPERM && refused != ENOSPC && refused != EINVAL && refused != ENOSYS)
    return false;
  return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == lesson;
}

} // namespace

bool confineToDecoding(pid_t lesson, int* listener) {
  loadWhatDecodingLoadsLater();
  bool ownNamespace = false;
  if (!singleThreaded() || !boundThreads(lesson, &ownNamespace) || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      !confineFiles() || !dropCapabilities())
    return false;
  // Without a namespace of its own, its threads are asked for where the kernel lets the lesson
  // answer "make it" (libseccomp's level 6 needs Linux 5.7), else the lesson only looks at them.
  return (!ownNamespace && seccomp_api_get() >= 6 && filterCalls(true, listener)) || filterCalls(false, listener);
}
