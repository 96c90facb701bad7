// Loaded with LD_PRELOAD into the built velmarro-convert: setting the
// extended attribute named in VELMARRO_REFUSED_ATTRIBUTE fails as on a file
// system that does not take it; every other goes through.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  const char* refused = std::getenv("VELMARRO_REFUSED_ATTRIBUTE");
  if (refused != nullptr && std::strcmp(name, refused) == 0) {
    errno = ENOTSUP;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}
