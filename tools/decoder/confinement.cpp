#include "confinement.h"
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Calls that reach beyond the process: made refused (EPERM) whatever their arguments.
constexpr int Refused[] = {
    // processes
    SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(process_madvise), SCMP_SYS(kcmp),
    SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd), SCMP_SYS(pidfd_send_signal), SCMP_SYS(setpgid), SCMP_SYS(setsid),
    // sockets and other ways to talk to others
    SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
    SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(shmget), SCMP_SYS(shmat), SCMP_SYS(msgget), SCMP_SYS(semget),
    SCMP_SYS(mq_open), SCMP_SYS(mq_timedsend), SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter),
    SCMP_SYS(io_uring_register), SCMP_SYS(userfaultfd), SCMP_SYS(bpf), SCMP_SYS(perf_event_open),
    SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(keyctl), SCMP_SYS(fanotify_init),
    // files: made, changed, named anew or taken off, or opened by handle
    SCMP_SYS(creat), SCMP_SYS(openat2), SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at),
    SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(link), SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat),
    SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2),
    SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(rmdir), SCMP_SYS(truncate), SCMP_SYS(chmod), SCMP_SYS(fchmod),
    SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(fchown), SCMP_SYS(lchown), SCMP_SYS(fchownat),
    SCMP_SYS(utime), SCMP_SYS(utimes), SCMP_SYS(utimensat), SCMP_SYS(futimesat), SCMP_SYS(setxattr),
    SCMP_SYS(lsetxattr), SCMP_SYS(fsetxattr), SCMP_SYS(removexattr), SCMP_SYS(lremovexattr),
    SCMP_SYS(fremovexattr), SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot),
    SCMP_SYS(fsopen), SCMP_SYS(fsmount), SCMP_SYS(fsconfig), SCMP_SYS(move_mount), SCMP_SYS(open_tree),
    SCMP_SYS(acct), SCMP_SYS(swapon), SCMP_SYS(swapoff), SCMP_SYS(quotactl),
    // limits, identity, privileges and the machine
    SCMP_SYS(setrlimit), SCMP_SYS(setpriority), SCMP_SYS(setuid), SCMP_SYS(setgid), SCMP_SYS(setreuid),
    SCMP_SYS(setregid), SCMP_SYS(setresuid), SCMP_SYS(setresgid), SCMP_SYS(setfsuid), SCMP_SYS(setfsgid),
    SCMP_SYS(setgroups), SCMP_SYS(capset), SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(personality),
    SCMP_SYS(sethostname), SCMP_SYS(setdomainname), SCMP_SYS(settimeofday), SCMP_SYS(clock_settime),
    SCMP_SYS(clock_adjtime), SCMP_SYS(adjtimex), SCMP_SYS(reboot), SCMP_SYS(kexec_load),
    SCMP_SYS(kexec_file_load), SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module),
    SCMP_SYS(iopl), SCMP_SYS(ioperm), SCMP_SYS(syslog), SCMP_SYS(vhangup), SCMP_SYS(lookup_dcookie),
};

// Flags that open a file for anything but reading.
constexpr int WritingFlags[] = {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND};

// What prctl may not change: the parent-death signal, whether the process may be traced or
// dumped, its memory map, the capabilities.
constexpr int RefusedPrctl[] = {PR_SET_PDEATHSIG, PR_SET_DUMPABLE, PR_SET_PTRACER, PR_SET_MM,
                                PR_SET_CHILD_SUBREAPER, PR_CAP_AMBIENT, PR_SET_SECUREBITS, PR_SET_KEEPCAPS};

} // namespace

bool confineToDecoding() {
  // Every call not named below is allowed: what the toolkit and the decoders need to read, map
  // memory, make threads and answer. Refused calls fail with EPERM, so a taken-over decoder can
  // try and fail; calls of another architecture's numbering end the process (the default).
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (!filter) return false;
  const auto refuse = [&](int call, std::initializer_list<scmp_arg_cmp> args = {}) {
    return seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), call, unsigned(args.size()), args.begin()) == 0;
  };
  const pid_t self = ::getpid();
  bool ok = seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 1) == 0;
  for (const int call : Refused) ok = ok && refuse(call);
  for (const int flag : WritingFlags) {
    ok = ok && refuse(SCMP_SYS(open), {SCMP_A1(SCMP_CMP_MASKED_EQ, scmp_datum_t(flag), scmp_datum_t(flag))});
    ok = ok && refuse(SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, scmp_datum_t(flag), scmp_datum_t(flag))});
  }
  // Threads, not processes: clone3 takes its flags in memory a filter cannot read, so it is
  // answered as unknown and the C library makes threads with clone.
  ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
  ok = ok && refuse(SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
  // Signals to itself only (an abort raises one).
  ok = ok && refuse(SCMP_SYS(kill), {SCMP_A0(SCMP_CMP_NE, scmp_datum_t(self))});
  ok = ok && refuse(SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_NE, scmp_datum_t(self))});
  ok = ok && refuse(SCMP_SYS(rt_sigqueueinfo), {SCMP_A0(SCMP_CMP_NE, scmp_datum_t(self))});
  ok = ok && refuse(SCMP_SYS(rt_tgsigqueueinfo), {SCMP_A0(SCMP_CMP_NE, scmp_datum_t(self))});
  ok = ok && refuse(SCMP_SYS(tkill));
  // Limits read, never set (prlimit64 with no new limit is a read).
  ok = ok && refuse(SCMP_SYS(prlimit64), {SCMP_A2(SCMP_CMP_NE, 0)});
  for (const int option : RefusedPrctl) ok = ok && refuse(SCMP_SYS(prctl), {SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(option))});
  // No typing into the terminal the decoder's standard output may be.
  ok = ok && refuse(SCMP_SYS(ioctl), {SCMP_A1(SCMP_CMP_EQ, TIOCSTI)});
  ok = ok && refuse(SCMP_SYS(ioctl), {SCMP_A1(SCMP_CMP_EQ, TIOCLINUX)});
  ok = ok && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return ok;
}
