#pragma once

// POSIX only: a descriptor put in place of one of the process's standard
// streams for a while.

#include <unistd.h>

namespace velmarro::test_support {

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

}  // namespace velmarro::test_support
