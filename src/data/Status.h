// Status: the result of a data-store operation, as a value.
//
// Nothing inside src/data shows a message by itself except where the store
// asks the user (opening a file, record numbering); everywhere else
// a failure travels back as a Status and the caller turns it into the
// catalogue's message (Messages.h). A Status carries the store's own error
// text, which fills %ErrorText. There is no sticky "last error".
#pragma once

#include <QString>

namespace vs {

class Status {
 public:
  enum Code {
    Ok = 0,
    NotFound,   // no record with that key value / end of file
    Duplicate,  // a unique key would get a second entry
    Changed,    // the stored record differs from the one the caller read
    Corrupt,    // a damaged file or key
    Busy,       // the file is locked by another window or program
    ReadOnly,   // the file is open read-only
    IO,         // any other failure of the store
    Invalid,    // a programming error: bad field, bad filter, bad argument
    Cancelled,  // the user gave the operation up
  };

  Status() = default;
  static Status ok() { return {}; }
  static Status error(Code c, QString text) { return Status(c, std::move(text)); }

  bool isOk() const { return code_ == Ok; }
  explicit operator bool() const { return isOk(); }
  Code code() const { return code_; }
  // The store's error text, used for %ErrorText; empty when ok.
  const QString& text() const { return text_; }

 private:
  Status(Code c, QString t) : code_(c), text_(std::move(t)) {}
  Code code_ = Ok;
  QString text_;
};

}  // namespace vs
