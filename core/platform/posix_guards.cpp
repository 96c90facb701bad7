// The owner, group, extended attributes and permission bits of a schedule,
// carried to the new file that replaces it, as `cp -a` carries them; and
// refused where the new file would otherwise be more open than the old.

#include "core/platform/posix_guards.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/posix_support.h"

namespace velmarro::platform {
namespace {

constexpr const char* kAccessControlList = "system.posix_acl_access";

using Attribute = std::pair<std::string, std::vector<char>>;

FileStatus AccessDenied() {
  errno = EACCES;
  return Failed();
}

// A refusal by the file system or by the rights of this process is access
// denied; anything else (a full disk, a device error) is told as itself.
FileStatus NotCarried() {
  if (errno == ENOTSUP || errno == EPERM) errno = EACCES;
  return Failed();
}

// Attributes that decide who may reach a file: access control lists
// (system.posix_acl_access, NFS's system.nfs4_acl) and the labels of
// security modules (security.selinux, security.SMACK64 ...). The others are
// open to no one more without them, so one that the file system will not
// take is left behind rather than the schedule: user.* and trusted.* are
// what programs note about a file (where it came from, a checksum), and
// security.capability gives rights to a program run from the file.
bool RestrictsAccess(std::string_view name) {
  return name.starts_with("system.") ||
         (name.starts_with("security.") && name != "security.capability");
}

// The kernel's own measure of a file's content (IMA, EVM): the new file
// gets its own, and the old one's would not fit it.
bool MeasuresContent(std::string_view name) {
  return name == "security.ima" || name == "security.evm";
}

// The names of the extended attributes of `fd` that this process may see;
// none on a file system without them.
bool AttributeNames(int fd, std::vector<std::string>* names) {
  names->clear();
  std::vector<char> list;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      break;
    }
    // ERANGE: the list grew in between.
    if (errno != ERANGE) return false;
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t length = ::strnlen(list.data() + at, list.size() - at);
    if (length > 0) names->emplace_back(list.data() + at, length);
    at += length + 1;
  }
  return true;
}

enum class Value { kRead, kAbsent, kFailed };

Value ReadAttribute(int fd, const std::string& name, std::vector<char>* value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return errno == ENODATA ? Value::kAbsent : Value::kFailed;
    value->resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<std::size_t>(got));
      return Value::kRead;
    }
    if (errno != ERANGE) return errno == ENODATA ? Value::kAbsent : Value::kFailed;
  }
}

// The extended attributes of `old`. One that restricts access and cannot be
// read fails it all: what guards the file would not be known.
FileStatus ReadAttributes(int old, std::vector<Attribute>* attributes) {
  std::vector<std::string> names;
  if (!AttributeNames(old, &names)) return Failed();
  for (std::string& name : names) {
    if (MeasuresContent(name)) continue;
    std::vector<char> value;
    const Value read = ReadAttribute(old, name, &value);
    // A user.* attribute cannot be read without the right to read the file.
    if (read == Value::kFailed && RestrictsAccess(name)) return Failed();
    if (read == Value::kRead) attributes->emplace_back(std::move(name), std::move(value));
  }
  return FileStatus::Success();
}

bool Has(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& attribute : attributes) {
    if (attribute.first == name) return true;
  }
  return false;
}

// Gives `fresh` the owner and group of the old file as far as this process
// may: only root gives a file away; others may give it a group they belong
// to. What it cannot give is refused where someone would reach more.
FileStatus CarryOwnerAndGroup(const struct stat& old_info, bool has_acl, int fresh, int folder,
                              const char* name) {
  if (::fchown(fresh, old_info.st_uid, old_info.st_gid) != 0) {
    [[maybe_unused]] const int grouped = ::fchown(fresh, static_cast<uid_t>(-1), old_info.st_gid);
  }
  struct stat now{};
  if (::fstat(fresh, &now) != 0) return Failed();
  const mode_t owner = (old_info.st_mode >> 6) & 7;
  const mode_t group = (old_info.st_mode >> 3) & 7;  // with an ACL, its mask
  const mode_t others = old_info.st_mode & 7;
  // The user replacing the file becomes its owner. No one reaches more when
  // that user could read and write it already and the earlier owner, now
  // among the group or the others, gets nothing there that it lacked.
  if (now.st_uid != old_info.st_uid &&
      (((group | others) & ~owner) != 0 ||
       ::faccessat(folder, name, R_OK | W_OK, AT_EACCESS) != 0)) {
    return AccessDenied();
  }
  // Another group: the earlier group's members fall to the others' rights
  // and the new group's members rise to the group's. No one reaches more
  // only when those are the same, with no ACL to tell the group apart.
  if (now.st_gid != old_info.st_gid && (group != others || has_acl)) return AccessDenied();
  return FileStatus::Success();
}

// Gives `fresh` the permission bits of the old file. A file system that
// keeps no bits of its own (FAT through fusefat, say) refuses to set them,
// and is no failure where the new file has the old one's bits already:
// nothing that restricted access is lost.
FileStatus CarryPermissionBits(mode_t bits, int fresh) {
  if (::fchmod(fresh, bits) == 0) return FileStatus::Success();
  if (errno != ENOSYS && errno != EPERM && errno != ENOTSUP) return Failed();
  const int refused = errno;
  struct stat now{};
  if (::fstat(fresh, &now) == 0 && (now.st_mode & 07777) == bits) return FileStatus::Success();
  errno = refused;
  return NotCarried();
}

FileStatus WriteAttributes(const std::vector<Attribute>& attributes, int fresh) {
  std::vector<char> present;
  for (const auto& [name, value] : attributes) {
    // A label the system gave the new file already need not be set again.
    if (ReadAttribute(fresh, name, &present) == Value::kRead && present == value) continue;
    if (::fsetxattr(fresh, name.c_str(), value.data(), value.size(), 0) != 0 &&
        RestrictsAccess(name)) {
      return NotCarried();
    }
  }
  // What the new file got from its folder and the old one did not have, a
  // default ACL above all, could open it to more.
  std::vector<std::string> own;
  if (!AttributeNames(fresh, &own)) return Failed();
  for (const std::string& name : own) {
    if (name.starts_with("system.") && !Has(attributes, name) &&
        ::fremovexattr(fresh, name.c_str()) != 0 && errno != ENODATA) {
      return NotCarried();
    }
  }
  return FileStatus::Success();
}

}  // namespace

FileStatus CarryGuards(int old, const struct stat& old_info, int fresh, int folder,
                       const char* name) {
  std::vector<Attribute> attributes;
  FileStatus status = ReadAttributes(old, &attributes);
  // Owner and group first: a change of owner drops some attributes
  // (security.capability), which are then given again.
  if (status.ok) {
    status = CarryOwnerAndGroup(old_info, Has(attributes, kAccessControlList), fresh, folder, name);
  }
  if (status.ok) status = WriteAttributes(attributes, fresh);
  // Last, as a change of owner drops the set-user-ID and set-group-ID bits;
  // the umask does not cut them.
  if (status.ok) status = CarryPermissionBits(old_info.st_mode & 07777, fresh);
  return status;
}

}  // namespace velmarro::platform
