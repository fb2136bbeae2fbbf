// Loaded into roavix-tool with LD_PRELOAD by the repair's kill test: counts
// the calls that change files (writes to regular files, copies, syncs, links,
// renames, unlinks) and sends the process a signal just before one of them.
//   ROAVIX_SHIM_LOG=FILE     append the name of each counted call to FILE
//   ROAVIX_SHIM_AT=N         before the N-th counted call (1-based) ...
//   ROAVIX_SHIM_SIGNAL=S     ... send signal S (default 9); the call then
//                            goes ahead if the process lives on
//   ROAVIX_SHIM_NO_LINK=1    link() and linkat() fail with EPERM, as on a
//                            filesystem without hard links
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static atomic_long calls;
static long killAt = -1;
static int killSignal = SIGKILL;
static int logFd = -1;
static int noLink = 0;

__attribute__((constructor)) static void ShimStart(void) {
  const char* at = getenv("ROAVIX_SHIM_AT");
  if (at && *at) killAt = atol(at);
  const char* sig = getenv("ROAVIX_SHIM_SIGNAL");
  if (sig && *sig) killSignal = atoi(sig);
  const char* log = getenv("ROAVIX_SHIM_LOG");
  if (log && *log) logFd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* link = getenv("ROAVIX_SHIM_NO_LINK");
  noLink = link && strcmp(link, "1") == 0;
}

static void Count(const char* name) {
  const long n = atomic_fetch_add(&calls, 1) + 1;
  if (logFd >= 0) {
    char line[64];
    const size_t len = strlen(name);
    memcpy(line, name, len);
    line[len] = '\n';
    // The raw system call: this write must not be counted.
    syscall(SYS_write, logFd, line, len + 1);
  }
  if (n == killAt) kill(getpid(), killSignal);
}

static int RegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* data, size_t n) {
  if (fd > 2 && fd != logFd && RegularFile(fd)) Count("write");
  return NEXT(write)(fd, data, n);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
  if (RegularFile(fd)) Count("pwrite");
  return NEXT(pwrite)(fd, data, n, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off64_t offset) {
  if (RegularFile(fd)) Count("pwrite");
  return NEXT(pwrite64)(fd, data, n, offset);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t n, unsigned flags) {
  Count("copy_file_range");
  return NEXT(copy_file_range)(in, inOffset, out, outOffset, n, flags);
}

int fsync(int fd) {
  Count("fsync");
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  Count("fdatasync");
  return NEXT(fdatasync)(fd);
}

int link(const char* from, const char* to) {
  Count("link");
  if (noLink) {
    errno = EPERM;
    return -1;
  }
  return NEXT(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  Count("link");
  if (noLink) {
    errno = EPERM;
    return -1;
  }
  return NEXT(linkat)(fromDir, from, toDir, to, flags);
}

int rename(const char* from, const char* to) {
  Count("rename");
  return NEXT(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  Count("rename");
  return NEXT(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  Count("rename");
  return NEXT(renameat2)(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  Count("unlink");
  return NEXT(unlink)(path);
}

int unlinkat(int dir, const char* path, int flags) {
  Count("unlink");
  return NEXT(unlinkat)(dir, path, flags);
}
