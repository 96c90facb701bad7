#pragma once

// A descriptor (POSIX) or handle (Windows) put in place of one of the
// process's standard streams for a while.

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace velmarro::test_support {

#ifdef _WIN32
class StandInStream {
 public:
  StandInStream(DWORD stream, HANDLE handle) : stream_(stream), saved_(GetStdHandle(stream)) {
    SetStdHandle(stream_, handle);
  }
  ~StandInStream() { SetStdHandle(stream_, saved_); }
  StandInStream(const StandInStream&) = delete;
  StandInStream& operator=(const StandInStream&) = delete;

 private:
  DWORD stream_;
  HANDLE saved_;
};
#else
class StandInStream {
 public:
  StandInStream(int stream, int fd) : stream_(stream), saved_(::dup(stream)) {
    ::dup2(fd, stream_);
  }
  ~StandInStream() {
    ::dup2(saved_, stream_);
    ::close(saved_);
  }
  StandInStream(const StandInStream&) = delete;
  StandInStream& operator=(const StandInStream&) = delete;

 private:
  int stream_;
  int saved_;
};
#endif

}  // namespace velmarro::test_support
