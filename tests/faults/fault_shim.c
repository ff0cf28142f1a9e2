/* Preloaded into the program by the fault tests: makes one file misbehave at
 * a chosen point, so that a fault arrives mid-phase every time.
 *
 *   FAULT_FILE    base name of the file (as /proc/self/fd shows it), or a
 *                 shell pattern for it (".out.prn.*": an output's
 *                 temporary file)
 *   FAULT_OP      "read" or "write"
 *   FAULT_AFTER   bytes that pass before the fault (default 0)
 *   FAULT_ACTION  enospc | eio       the call fails, and every later one
 *                 truncate           the file shrinks to FAULT_TRUNCATE_TO
 *                                    bytes (default 0), once
 *                 grow               the file gains FAULT_GROW_LINES lines,
 *                                    once
 *                 signal:N           the program gets signal N, once
 *                 pause              FAULT_MARKER is created, then the
 *                                    program waits for a signal
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long long passed;
static int fired;

static int matches(int fd, const char *op, char *path, size_t size) {
  const char *want = getenv("FAULT_FILE");
  const char *wantOp = getenv("FAULT_OP");
  if (want == NULL || wantOp == NULL || strcmp(op, wantOp) != 0) return 0;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, size - 1);
  if (n < 0) return 0;
  path[n] = '\0';
  const char *base = strrchr(path, '/');
  base = base ? base + 1 : path;
  return fnmatch(want, base, 0) == 0;
}

/* Returns -1 with errno set when the call is to fail, else 0. */
static int fault(int fd, const char *op, size_t count) {
  char path[PATH_MAX];
  if (!matches(fd, op, path, sizeof path)) return 0;
  const char *afterText = getenv("FAULT_AFTER");
  long long after = afterText ? atoll(afterText) : 0;
  const char *action = getenv("FAULT_ACTION");
  if (action == NULL || passed < after) {
    passed += (long long)count;
    return 0;
  }
  if (strcmp(action, "enospc") == 0) {
    errno = ENOSPC;
    return -1;
  }
  if (strcmp(action, "eio") == 0) {
    errno = EIO;
    return -1;
  }
  if (fired) return 0;
  fired = 1;
  if (strcmp(action, "truncate") == 0) {
    const char *sizeText = getenv("FAULT_TRUNCATE_TO");
    if (truncate(path, sizeText ? atoll(sizeText) : 0) != 0) perror("fault shim: truncate");
  } else if (strcmp(action, "grow") == 0) {
    const char *linesText = getenv("FAULT_GROW_LINES");
    long lines = linesText ? atol(linesText) : 1000;
    FILE *f = fopen(path, "ab");
    if (f == NULL) {
      perror("fault shim: grow");
      return 0;
    }
    for (long i = 0; i < lines; ++i) fprintf(f, "grown line %ld\r\n", i + 1);
    fclose(f);
  } else if (strncmp(action, "signal:", 7) == 0) {
    raise(atoi(action + 7));
  } else if (strcmp(action, "pause") == 0) {
    const char *marker = getenv("FAULT_MARKER");
    if (marker != NULL) close(open(marker, O_WRONLY | O_CREAT, 0644));
    pause();
  }
  return 0;
}

ssize_t read(int fd, void *buf, size_t count) {
  static ssize_t (*real)(int, void *, size_t);
  if (real == NULL) real = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
  if (fault(fd, "read", count) != 0) return -1;
  return real(fd, buf, count);
}

ssize_t pread(int fd, void *buf, size_t count, off_t offset) {
  static ssize_t (*real)(int, void *, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, void *, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  if (fault(fd, "read", count) != 0) return -1;
  return real(fd, buf, count, offset);
}

ssize_t pread64(int fd, void *buf, size_t count, off_t offset) {
  static ssize_t (*real)(int, void *, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, void *, size_t, off_t))dlsym(RTLD_NEXT, "pread64");
  if (fault(fd, "read", count) != 0) return -1;
  return real(fd, buf, count, offset);
}

ssize_t write(int fd, const void *buf, size_t count) {
  static ssize_t (*real)(int, const void *, size_t);
  if (real == NULL) real = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  if (fault(fd, "write", count) != 0) return -1;
  return real(fd, buf, count);
}
