#include "data/FileLocks.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdarg>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "data/Sqlite.h"

namespace vs::locks {

namespace {

using OpenFn = int (*)(const char*, int, int);
using CloseFn = int (*)(int);
using FcntlFn = int (*)(int, int, ...);

OpenFn g_open = nullptr;
CloseFn g_close = nullptr;
FcntlFn g_fcntl = nullptr;

using InodeKey = std::pair<dev_t, ino_t>;
struct Inode {
  int sqliteFds = 0;  // descriptors SQLite has open on the inode
  int lockFd = -1;    // the description all of SQLite's locks of it are on
};

std::mutex g_mutex;
std::unordered_map<int, InodeKey> g_fdKeys;  // SQLite's descriptors
std::map<InodeKey, Inode> g_inodes;

bool keyOf(int fd, InodeKey* key) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  *key = {st.st_dev, st.st_ino};
  return true;
}

// A descriptor number of 3 or more (SQLite refuses 0 to 2 for its files).
int aboveStdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// The description SQLite's locks of fd's inode go on: a fresh one opened
// for writing where the file allows it (write locks need it), else one
// shared with fd. -1 when neither can be had. Called with g_mutex held.
int lockFdFor(int fd) {
  auto it = g_fdKeys.find(fd);
  InodeKey key;
  if (it != g_fdKeys.end()) {
    key = it->second;
  } else {
    // A descriptor SQLite opened before the hooks: count it from now on.
    if (!keyOf(fd, &key)) return -1;
    g_fdKeys.emplace(fd, key);
    ++g_inodes[key].sqliteFds;
  }
  Inode& in = g_inodes[key];
  if (in.lockFd >= 0) return in.lockFd;
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  int lfd = aboveStdio(::open(self.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  InodeKey check;
  if (lfd >= 0 && (!keyOf(lfd, &check) || check != key)) {
    ::close(lfd);
    lfd = -1;
  }
  if (lfd < 0) lfd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  in.lockFd = lfd;
  return lfd;
}

int hookOpen(const char* path, int flags, int mode) {
  const int fd = g_open(path, flags, mode);
  InodeKey key;
  if (fd >= 0 && keyOf(fd, &key)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fdKeys[fd] = key;
    ++g_inodes[key].sqliteFds;
  }
  return fd;
}

int hookClose(int fd) {
  int lockFd = -1;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (auto it = g_fdKeys.find(fd); it != g_fdKeys.end()) {
      auto in = g_inodes.find(it->second);
      if (in != g_inodes.end() && --in->second.sqliteFds <= 0) {
        lockFd = in->second.lockFd;
        g_inodes.erase(in);
      }
      g_fdKeys.erase(it);
    }
  }
  const int rc = g_close(fd);
  // SQLite let go of the file: its locks go with the description (as a
  // process's record locks go when it closes the file).
  if (lockFd >= 0) ::close(lockFd);
  return rc;
}

int hookFcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  if (cmd == F_GETLK || cmd == F_SETLK || cmd == F_SETLKW) {
    auto* p = va_arg(ap, struct flock*);
    va_end(ap);
    int lfd;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      lfd = lockFdFor(fd);
    }
    if (lfd < 0) lfd = fd;
    struct flock l = *p;
    l.l_pid = 0;  // required of description locks
    const int ofdCmd = cmd == F_GETLK ? F_OFD_GETLK : cmd == F_SETLK ? F_OFD_SETLK : F_OFD_SETLKW;
    const int rc = g_fcntl(lfd, ofdCmd, &l);
    if (rc == 0 && cmd == F_GETLK) *p = l;
    return rc;
  }
  if (cmd == F_GETFD || cmd == F_GETFL) {
    va_end(ap);
    return g_fcntl(fd, cmd);
  }
  const int arg = va_arg(ap, int);
  va_end(ap);
  return g_fcntl(fd, cmd, arg);
}

// A child of fork() shares the parent's descriptions: its locks must not be
// taken on them. Its copies are dropped (the parent keeps its own).
void afterForkInChild() {
  // No other thread runs in the child; the mutex may have been held by one
  // in the parent at the fork.
  new (&g_mutex) std::mutex;
  for (auto& [key, in] : g_inodes) {
    if (in.lockFd >= 0) ::close(in.lockFd);
    in.lockFd = -1;
  }
}

}  // namespace

bool installSqliteLockHooks() {
  static const bool installed = [] {
    // Before SQLite starts (finding the VFS starts it): no count of the
    // memory in use, which takes a process-wide lock on every allocation.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return false;
    g_open = reinterpret_cast<OpenFn>(vfs->xGetSystemCall(vfs, "open"));
    g_close = reinterpret_cast<CloseFn>(vfs->xGetSystemCall(vfs, "close"));
    g_fcntl = reinterpret_cast<FcntlFn>(vfs->xGetSystemCall(vfs, "fcntl"));
    if (!g_open || !g_close || !g_fcntl) return false;
    pthread_atfork(nullptr, nullptr, afterForkInChild);
    return vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&hookOpen)) == SQLITE_OK &&
           vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&hookClose)) == SQLITE_OK &&
           vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&hookFcntl)) == SQLITE_OK;
  }();
  return installed;
}

bool sqliteHasOpen(const QString& path) {
  if (!installSqliteLockHooks()) return true;  // unknown: as it should be
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_inodes.find({st.st_dev, st.st_ino});
  return it != g_inodes.end() && it->second.sqliteFds > 0;
}

bool lockedByAnyone(const QString& path, qint64 start, qint64 length) {
  // A description of its own: closing it drops no lock of SQLite's (they
  // are on descriptions of their own too). Without the hooks it would drop
  // them all: then the file counts as in use, and is not opened.
  if (!installSqliteLockHooks()) return true;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = off_t(start);
  l.l_len = off_t(length);
  const bool locked = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

QString gateFileName() { return QStringLiteral(".vellumstone.lock"); }

Gate::Gate(const QString& folder, int index, Mode mode, int timeoutMs) : index_(index), mode_(mode) {
  const QByteArray path = QFile::encodeName(QDir(folder).filePath(gateFileName()));
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  // A working folder not made yet is made for the first file created in it.
  if (fd_ < 0 && errno == ENOENT && mode == Exclusive && QDir().mkpath(folder))
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    // A folder where the lock file can be neither made nor opened (read
    // only, or not there yet): nobody can hold its gate. Creating and
    // replacing files there needs the gate itself.
    held_ = mode == Shared;
    if (!held_) error_ = QString::fromLocal8Bit(strerror(errno));
    return;
  }
  take(timeoutMs);
}

Gate::~Gate() {
  if (fd_ >= 0) ::close(fd_);
}

bool Gate::take(int timeoutMs) {
  struct flock l {};
  l.l_type = mode_ == Exclusive ? F_WRLCK : F_RDLCK;
  l.l_whence = SEEK_SET;
  l.l_start = index_;
  l.l_len = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &l) == 0) return held_ = true;
    if (errno == EBADF && mode_ == Exclusive) {
      error_ = QStringLiteral("the folder's lock file cannot be written");
      return held_ = false;
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      error_ = QString::fromLocal8Bit(strerror(errno));
      return held_ = false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = QStringLiteral("another program is repairing or creating the file");
      return held_ = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool Gate::change(Mode mode, int timeoutMs) {
  if (fd_ < 0) {
    mode_ = mode;
    return held_;
  }
  if (held_) {
    struct flock l {};
    l.l_type = F_UNLCK;
    l.l_whence = SEEK_SET;
    l.l_start = index_;
    l.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &l);
    held_ = false;
  }
  mode_ = mode;
  return take(timeoutMs);
}

}  // namespace vs::locks
