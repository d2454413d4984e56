// File and memory streams over POSIX file descriptors.
#include "platform/system/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/Exceptions.h"
#include "platform/system/ReplacingFiles.h"

namespace kv {

// A zero count never calls Read, so an empty read cannot fail. A short count, as at end of file,
// raises EReadError, so callers get all ACount bytes or an exception.
void TStream::ReadBuffer(void* ABuffer, size_t ACount) {
  if (ACount != 0 && Read(ABuffer, ACount) != ACount) throw EReadError("Stream read error");
}

// Zero bytes skip the call, as in ReadBuffer. A short write raises EWriteError with
// WriteErrorMessage, which for a file stream names the file and the errno that its Write recorded.
void TStream::WriteBuffer(const void* ABuffer, size_t ACount) {
  if (ACount != 0 && Write(ABuffer, ACount) != ACount) throw EWriteError(WriteErrorMessage());
}

// LOCK_NB makes flock fail at once instead of waiting while another open of the file holds the
// lock. The lock ends when the descriptor is closed.
bool LockFileExclusive(int AHandle) { return ::flock(AHandle, LOCK_EX | LOCK_NB) == 0; }

namespace {

// The name a message gives a file: the target of a temporary export file.
std::string ShownName(const std::string& AFileName) { return ReplacedFileName(AFileName); }

}  // namespace

// fmCreate (0xFF00) is tested for equality first because its bits overlap the sharing and
// fmRegularFile flags. For the other modes the low two bits pick the access and bits 0xF0 the
// sharing.
TFileStream::TFileStream(const std::string& AFileName, unsigned AMode) : FFileName(AFileName) {
  bool create = AMode == fmCreate;
  int flags = O_CLOEXEC;
  if (create) flags |= O_RDWR | O_CREAT;
  else if ((AMode & 3) == fmOpenWrite) flags |= O_WRONLY;
  else if ((AMode & 3) == fmOpenReadWrite) flags |= O_RDWR;
  else flags |= O_RDONLY;
  // The !create test matters because fmCreate's bits include fmRegularFile's 0x0100.
  const bool regularOnly = !create && (AMode & fmRegularFile) != 0;
  // Opening a FIFO for reading waits for a writer: the open itself must not
  // block before the kind of file is known.
  if (regularOnly) flags |= O_NONBLOCK;
  FHandle = ::open(AFileName.c_str(), flags, 0644);
  if (FHandle < 0) {
    std::string reason = std::strerror(errno);
    if (create) throw EFCreateError("Cannot create file \"" + ShownName(AFileName) + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + ShownName(AFileName) + "\". " + reason);
  }
  // Once fstat shows a regular file, O_NONBLOCK is cleared again, so later reads block as usual.
  if (regularOnly) {
    struct stat st;
    if (::fstat(FHandle, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      throw EFOpenError("Cannot open file \"" + ShownName(AFileName) + "\". It is not a regular file");
    }
    ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
  }
  // fmOpenRead | fmShareDenyNone is 0x40, and 0x40 & 0xF0 is not fmShareExclusive, so it takes no
  // lock. fmCreate always locks.
  bool exclusive = create || (AMode & 0xF0) == fmShareExclusive;
  if (exclusive && !LockFileExclusive(FHandle)) {
    ::close(FHandle);
    FHandle = -1;
    if (create) throw EFCreateError("Cannot create file \"" + ShownName(AFileName) + "\". " + FileInUseReason);
    throw EFOpenError("Cannot open file \"" + ShownName(AFileName) + "\". " + FileInUseReason);
  }
  // O_CREAT is given without O_TRUNC, and truncation waits until the lock is held. An existing
  // file that another stream holds therefore fails the open without being emptied.
  if (create && ::ftruncate(FHandle, 0) != 0) {
    std::string reason = std::strerror(errno);
    ::close(FHandle);
    FHandle = -1;
    throw EFCreateError("Cannot create file \"" + ShownName(AFileName) + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// Retries on EINTR and stops at end of file or on another error. It returns the partial count
// rather than raising; ReadBuffer turns a short count into EReadError.
size_t TFileStream::Read(void* ABuffer, size_t ACount) {
  size_t done = 0;
  while (done < ACount) {
    ssize_t r = ::read(FHandle, static_cast<char*>(ABuffer) + done, ACount - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

size_t TFileStream::Write(const void* ABuffer, size_t ACount) {
  size_t done = 0;
  while (done < ACount) {
    ssize_t r = ::write(FHandle, static_cast<const char*>(ABuffer) + done, ACount - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // A write that returns 0 leaves errno unset, so ENOSPC is recorded for the message.
      FWriteErrno = r < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(r);
  }
  return done;
}

void TFileStream::ReadBufferAt(int64_t AOffset, void* ABuffer, size_t ACount) {
  size_t done = 0;
  while (done < ACount) {
    ssize_t r = ::pread(FHandle, static_cast<char*>(ABuffer) + done, ACount - done,
                        static_cast<off_t>(AOffset + static_cast<int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    // A zero return (end of file before ACount bytes) raises EReadError as an error does.
    if (r <= 0) throw EReadError("Stream read error");
    done += static_cast<size_t>(r);
  }
}

void TFileStream::WriteBufferAt(int64_t AOffset, const void* ABuffer, size_t ACount) {
  size_t done = 0;
  while (done < ACount) {
    ssize_t r = ::pwrite(FHandle, static_cast<const char*>(ABuffer) + done, ACount - done,
                         static_cast<off_t>(AOffset + static_cast<int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      FWriteErrno = r < 0 ? errno : ENOSPC;
      throw EWriteError(WriteErrorMessage());
    }
    done += static_cast<size_t>(r);
  }
}

std::string TFileStream::WriteErrorMessage() const {
  // With no errno recorded, the reason is strerror(EIO).
  return "Cannot write file \"" + ShownName(FFileName) + "\". " + std::strerror(FWriteErrno ? FWriteErrno : EIO);
}

int64_t TFileStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  int whence = AOrigin == TSeekOrigin::soBeginning ? SEEK_SET
               : AOrigin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  // lseek may move past the end of the file; a later write there extends the file.
  off_t r = ::lseek(FHandle, static_cast<off_t>(AOffset), whence);
  if (r < 0) throw EStreamError("Stream seek error");
  return static_cast<int64_t>(r);
}

int64_t TFileStream::Size() {
  struct stat st;
  // Size comes from fstat, so the stream position does not move.
  if (::fstat(FHandle, &st) != 0) throw EStreamError("Stream size error");
  return static_cast<int64_t>(st.st_size);
}

size_t TMemoryStream::Read(void* ABuffer, size_t ACount) {
  // Seek may leave FPos beyond the data; a read from there returns 0.
  if (FPos >= FData.size()) return 0;
  size_t n = std::min(ACount, FData.size() - FPos);
  std::memcpy(ABuffer, FData.data() + FPos, n);
  FPos += n;
  return n;
}

size_t TMemoryStream::Write(const void* ABuffer, size_t ACount) {
  // A write past the end grows the buffer. The gap left by seeking past the end is filled with
  // zero bytes by resize.
  if (FPos + ACount > FData.size()) FData.resize(FPos + ACount);
  std::memcpy(FData.data() + FPos, ABuffer, ACount);
  FPos += ACount;
  return ACount;
}

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  int64_t base = AOrigin == TSeekOrigin::soBeginning ? 0
                 : AOrigin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPos)
                                                     : static_cast<int64_t>(FData.size());
  int64_t p = base + AOffset;
  // Only a negative result is rejected. Any position past the end is accepted and is used by the
  // next Write.
  if (p < 0) throw EStreamError("Stream seek error");
  FPos = static_cast<size_t>(p);
  return p;
}

std::string ReadFileBytes(const std::string& AFileName) {
  // fmShareDenyNone takes no lock, so this read succeeds even while another stream holds the file
  // exclusively.
  TFileStream f(AFileName, fmOpenRead | fmShareDenyNone);
  // The buffer is sized from Size before reading. If the file is shorter by then, ReadBuffer
  // raises EReadError.
  std::string data(static_cast<size_t>(f.Size()), '\0');
  f.ReadBuffer(data.data(), data.size());
  return data;
}

}  // namespace kv
