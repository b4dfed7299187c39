// The one failure type of the editor.
//
// A failing console, file, printer or conversion operation throws a Failure carrying its
// ErrorCode; the caller adds the place of the call (see core/errors.hpp). The console never
// prints a failure: the editor's error handler does.
#pragma once

namespace qp {

enum class ErrorCode : int {
  IllegalArgument = 5,  // code of an empty text, bad length or position, text over 32767
  Overflow = 6,         // a number outside -32768 to 32767
  TypeMismatch = 13,    // a text given to a numeric picture field or the reverse
  OutOfTextSpace = 14,  // the storage for texts is exhausted
  DeviceTimeout = 24,   // the printer does not answer in time
  DeviceFault = 25,     // the printer reports a fault
  OutOfPaper = 27,      // the printer is out of paper
  FileNotFound = 53,    // no such file; no file matches the pattern
  DeviceIoError = 57,   // a read or write error of the disk
  DiskFull = 61,        // no room left on the disk
  InputPastEnd = 62,    // a read at the end of the file
  BadFileName = 64,     // not a valid file name
  DirectoryFull = 67,   // no room for a new file in the directory
  WriteProtected = 70,  // the disk (or file) may not be written
  DiskNotReady = 71,    // the drive is not ready
  MediaError = 72,      // the disk cannot be read or written
};

// The places that call an operation that can fail; the editor numbers them (core/errors.hpp).
enum class ErrorLocation : int;

struct Failure {
  ErrorCode code;            // what failed
  ErrorLocation location{};  // the calling place, set by the caller; 0 until then
};

[[noreturn]] inline void Fail(ErrorCode code) {
  throw Failure{code};
}

}  // namespace qp
