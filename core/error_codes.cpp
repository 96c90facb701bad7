/*
 * Turns recorded error codes into the words of messages: DescribeErrorCode maps each known code to
 * a phrase, FailureDetail builds the sentence naming the file and code, and ScheduleLeftDetail
 * says what a failed run left of the schedule.
 */
#include "core/error_codes.h"

namespace velmarro {

const char* DescribeErrorCode(int code) {
  switch (code) {
    case kCodeInvalidRequest: return "the system refused the request";
    case kCodeOutOfMemory: return "out of memory";
    case kCodeNoCodeGiven: return "the system reported a failure without a reason";
    case kCodeNotOpen: return "the file is not open";
    case kCodeFileNotFound: return "the file does not exist";
    case kCodeAlreadyOpen: return "the file is open already";
    case kCodeShortWriteOther: return "the device took only part of the data";
    case kCodeDiskFull: return "the disk is full";
    case kCodeInputEnded: return "the input ended";
    case kCodeBadFileName: return "the file name is empty or holds * or ?";
    case kCodeTooManyFiles: return "too many files are open";
    case kCodeNoSuchDrive: return "the drive does not exist";
    case kCodeAccessDenied: return "the file is in use or access is denied";
    case kCodeDriveNotReady: return "the drive is not ready";
    case kCodeDiskError: return "the disk could not be read or written";
    case kCodeOtherDevice: return "the drive belongs to another device";
    case kCodeBadPath: return "the path is not valid";
    case kCodeFolderNotFound: return "the folder does not exist";
    case kCodePipeClosed: return "the pipe was closed by its reader";
    // Any code not listed above, 0 among them, gets this general phrase rather than no words at
    // all.
    default: return "an unexpected error";
  }
}

std::string FailureDetail(const char* verb, const std::string& path, int code,
                          const char* words) {
  // Given words replace only the code's phrase, and the code is still shown: verb "read", path
  // "GL2019.TXT" and code 53 give "read GL2019.TXT: the file does not exist (error 53)".
  return std::string(verb) + " " + path + ": " + (words ? words : DescribeErrorCode(code)) +
         " (error " +
         std::to_string(code) + ")";
}

std::string ScheduleLeftDetail(const std::string& schedule, bool existed) {
  return existed ? schedule + " is left as it was" : "no " + schedule + " was written";
}

}  // namespace velmarro
