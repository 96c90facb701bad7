#pragma once

// Every code the conversion records, beside what it means. A failing
// operation records its code in the run's ErrorState; `DescribeErrorCode`
// puts it into words for the notices and messages, and `FailureDetail` forms
// the sentence that names the file.
#include <string>

namespace velmarro {

inline constexpr int kCodeInvalidRequest = 5;    // the system refused the request
inline constexpr int kCodeOutOfMemory = 7;       // out of memory
inline constexpr int kCodeNoCodeGiven = 51;      // a failure that came with code 0
inline constexpr int kCodeNotOpen = 52;          // reading or writing a file not open
inline constexpr int kCodeFileNotFound = 53;     // the file does not exist
inline constexpr int kCodeAlreadyOpen = 55;      // opening a file that is open already
inline constexpr int kCodeShortWriteOther = 57;  // a device, pipe or terminal took part
inline constexpr int kCodeDiskFull = 61;         // a disk file took part: the disk is full
inline constexpr int kCodeInputEnded = 62;       // a field read after the end of the input
inline constexpr int kCodeBadFileName = 64;      // an empty path, or one holding * or ?
inline constexpr int kCodeTooManyFiles = 67;     // too many files are open
inline constexpr int kCodeNoSuchDrive = 68;      // the drive does not exist
inline constexpr int kCodeAccessDenied = 70;     // in use elsewhere, or access denied
inline constexpr int kCodeDriveNotReady = 71;    // the drive is not ready
inline constexpr int kCodeDiskError = 72;        // the disk could not be read or written
inline constexpr int kCodeOtherDevice = 74;      // the drive belongs to another device
inline constexpr int kCodeBadPath = 75;          // the path is not valid; anything else
inline constexpr int kCodeFolderNotFound = 76;   // a folder of the path does not exist
inline constexpr int kCodePipeClosed = 77;       // the reader of a pipe went away
// The system itself is damaged (its memory arena, a memory block or its
// environment): codes from here on end the process at once with
// kExitSystemDamaged.
inline constexpr int kFirstFatalCode = 241;
inline constexpr int kExitSystemDamaged = 255;

// Plain words for an error code, such as "the file does not exist".
const char* DescribeErrorCode(int code);

// What could not be done to a file, in words: "<verb> <path>: <words for the
// code> (error <code>)", such as "write 2019.csv: the folder does not exist
// (error 76)". The desktop notice begins it with "Could not ",
// velmarro-convert with "cannot ".
// `words`, when given, stand for the code's own words.
std::string FailureDetail(const char* verb, const std::string& path, int code,
                          const char* words = nullptr);

// What a failed run left of a schedule it was to replace whole: "2019.csv is
// left as it was" when one was there, "no 2019.csv was written" when not.
std::string ScheduleLeftDetail(const std::string& schedule, bool existed);

}  // namespace velmarro
