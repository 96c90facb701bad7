#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one place that talks to the operating system's files. Each platform has
// its own implementation of these calls (POSIX or Win32); nothing above this
// layer knows which one it runs on. Failures come back as Windows error
// numbers, which `CodeOfWindowsError` turns into the conversion's codes.
namespace velmarro::platform {

using WindowsError = std::uint32_t;

// The outcome of one call: success, or failure with its Windows error (which
// may be 0 when the system gave none).
struct FileStatus {
  bool ok = true;
  WindowsError error = 0;

  static FileStatus Success() { return {}; }
  static FileStatus Failure(WindowsError error) { return {false, error}; }
};

// An open file; kNoFile when none. On Windows it is opened inheritable, with
// the security attributes the program has always passed, and nothing there
// starts another program that could inherit it. On POSIX it is close-on-exec:
// the toolkit may start helper programs (a file dialog's, say), and an
// inherited descriptor would keep the file locked after the run ends.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The name that opens standard input for reading and standard output for
// writing, as command-line tools do; a file of that name is reached as "./-".
// The handle is a copy of the process's own, so closing it leaves the stream
// itself open. Nothing is locked or unlocked through it: the open file
// belongs to whoever started the program, and so do its locks.
inline constexpr std::string_view kStandardStreamName = "-";

// Whom a file opened for reading is shared with.
enum class ReadSharing {
  // No one: while it is open no other open of the same file succeeds, in
  // this process or another (the desktop program's hold on its game log).
  kAlone,
  // Other readers: any number of them may read it at once, but a file that
  // a writer holds is refused, and no writer gets it while it is read.
  kWithReaders,
};

// Opens an existing file for reading. A name that stands for a stream (see
// NamesStream) gives a copy of that stream, which is neither locked nor
// shared by anything here.
FileStatus OpenForReading(const std::string& path, FileHandle* handle,
                          ReadSharing sharing = ReadSharing::kAlone);

// Opens a file for writing without sharing, creating it when it does not
// exist. An existing file is not emptied here. A name that stands for a
// stream gives a copy of that stream.
FileStatus OpenForWriting(const std::string& path, FileHandle* handle);

// True for a name that stands for a stream the program already has rather
// than a file to open: "-", and on POSIX /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N, reached directly or through
// symbolic links (process substitution's <(...) and >(...) among them).
// Such a stream is used as "-" is: from where it stands, its append mode
// kept, never locked, emptied or replaced. A descriptor the program was not
// given when it started (one it opened itself) is treated as closed.
bool NamesStream(const std::string& path);

// How many more files this process may have open at once, beyond those it
// has: its limit on descriptors (RLIMIT_NOFILE) on POSIX; on Windows none
// that a run could reach.
std::size_t FilesLeftToOpen();

// Makes the folder `path` and the folders above it that are missing; a
// folder already there is no failure.
FileStatus MakeFolders(const std::string& path);

// True for a file on a disk; false for a device, pipe or terminal.
bool IsDiskFile(FileHandle handle);

// Reads up to `size` bytes starting at absolute `offset`; `*count` is 0 at
// the end of the file.
FileStatus ReadAt(FileHandle handle, std::uint64_t offset, void* buffer,
                  std::uint32_t size, std::uint32_t* count);

// Writes `size` bytes at the current position; `*count` says how many went out.
FileStatus Write(FileHandle handle, const void* bytes, std::uint32_t size,
                 std::uint32_t* count);

// The position the next read or write of a disk file starts at.
FileStatus CurrentPosition(FileHandle handle, std::uint64_t* offset);

// Moves the position of a disk file to `offset`.
FileStatus MoveTo(FileHandle handle, std::uint64_t offset);

// Ends the file at the current position.
FileStatus SetEndOfFile(FileHandle handle);

// Releases the handle.
FileStatus Close(FileHandle handle);

// Which file a name or a stream stands for, the same for every name of one
// file: its volume and its number there (device and inode on POSIX, volume
// serial number and file index on Windows). A file not there yet is known by
// the folder it would be made in and its `name` there; `name` is empty for a
// file that exists. When the system gives a file's number but not its volume
// (a redirected handle under wine), `volume_known` is false and the identity
// stands for every file of that number: a doubt counts as the same file.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::string name;
  bool volume_known = true;
  bool operator==(const FileIdentity& other) const {
    return file == other.file && name == other.name &&
           (volume == other.volume || !volume_known || !other.volume_known);
  }
};

// What a name or a standard stream turned out to be: a file (`identity`);
// no file (a pipe, terminal or device behind a stream; a name that cannot
// lead to a file, its folder not being there); or unknown, when the system
// would not tell.
struct Identification {
  enum class Kind { kFile, kNoFile, kCannotTell };
  Kind kind = Kind::kCannotTell;
  FileIdentity identity;
  bool operator==(const Identification&) const = default;
};

// The file `path` leads to once symbolic links are followed. A name that
// stands for a stream is the disk file behind the stream, or else that
// stream alone (another name of the same descriptor is the same, nothing
// else is).
Identification IdentifyFile(const std::string& path);

// What one reading of `path` takes away from the next, as a pipe's bytes
// or a stream's shared position are taken: the pipe, FIFO, terminal, device
// or open file behind a stream or a name. None for a disk file opened by
// its name, which every reader reads from its own start.
std::optional<FileIdentity> IdentifyReadOnce(const std::string& path);

// Names that differ only in case are one file on Windows, FAT, exFAT, NTFS
// as Windows writes it and other folders that ignore case. The key of a name
// by the rule of those: each letter in upper case, in every script (on
// Windows the system's invariant upper case; on POSIX Unicode's, for names
// in UTF-8, bytes that are no UTF-8 being compared as they are). Two names
// differ only in case when their keys are equal and their spellings not.
std::string CaseKey(const std::string& name);

// Whether `first` and `second`, names that differ only in case (in their
// last parts, their folders' or both), lead to one file, as the file system
// answers: never when one of them finds nothing, always when both find one
// file number, and else (a FUSE file system may number one file anew for
// each spelling of its path) when no folder's listing holds both spellings
// of a part and the folders are one folder by the same rule.
bool OneFileUnderBothNames(const std::string& first, const std::string& second);

enum class StandardStream { kInput, kOutput };

// The disk file behind a standard stream; no file for a pipe, terminal or
// device, which are meant to be used from both ends.
Identification IdentifyStandardStream(StandardStream stream);

// A schedule made whole beside its place and put there in one step. `file`
// is written like any file; the rest belongs to the file layer.
struct Replacement {
  FileHandle file = kNoFile;
  // False when the target is a device, a pipe or standard output, which
  // `file` writes directly.
  bool replaces = false;
  std::string target;     // the file replaced, symbolic links followed
  std::string temporary;  // the new file's name beside the target
  bool unnamed = false;   // the new file has no name yet
  // The target while it is held; none when it was not there yet.
  FileHandle held_target = kNoFile;
  // The target's folder, in which the new file is named and renamed (POSIX).
  FileHandle folder = kNoFile;
  // The new file once more, holding its lock until it is in place (POSIX).
  FileHandle new_file_lock = kNoFile;
};

// How the new file is made: unnamed where the system allows it (Linux's
// O_TMPFILE), so that a kill leaves it behind only in the instant between
// naming it and renaming it over the target, or always named.
enum class TemporaryFile { kUnnamedWherePossible, kNamed };

// Opens a new file in the folder of the file `path` leads to, to take its
// place later. An existing target is opened as OpenForWriting opens it, so
// one that another program holds is refused now, and it is held until it is
// replaced (on Windows shared only with what ReplaceFile itself asks for).
// What guards it passes to the new file (on POSIX its bits, owner and group
// as far as the process may give them, its ACL and other extended
// attributes); where something that restricts access cannot pass, so that
// the new file would be more open, it is refused with access denied. A new
// target gets the usual bits. A target that is no disk file (a pipe, socket
// or device, however its links lead there), and a stream (NamesStream), are
// opened with OpenForWriting instead, and `replaces` stays false.
FileStatus OpenReplacement(const std::string& path, Replacement* replacement,
                           TemporaryFile temporary = TemporaryFile::kUnnamedWherePossible);

// Writes the new file through to the disk, closes it and puts it in the
// target's place in one step. On failure the target stays as it was and the
// new file is gone. Either way `replacement` is released.
FileStatus PutReplacementInPlace(Replacement* replacement);

// Closes and removes the new file; the target stays as it was.
void DiscardReplacement(Replacement* replacement);

// For a command-line program, at its start: standard streams that are
// closed are opened on the null device the wrong way round (so that using
// one fails as using a closed one does), so no file opened later takes
// their numbers; and a reader that leaves a pipe gives the writer an error
// instead of ending the process.
void PrepareStandardStreams();

// For a command-line program, at its start: an interrupt (SIGINT, SIGTERM,
// SIGHUP; Ctrl-C, Ctrl-Break or a closed console on Windows) removes every
// new file not yet in place, then ends the process as that interrupt would
// (never with status 0).
void RemoveNewFilesOnInterrupt();

}  // namespace velmarro::platform
