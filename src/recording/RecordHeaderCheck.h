#pragma once

#include <QString>

// Whether a file given to the viewer (on the command line, dropped on the
// window) is a record file: its first record must carry a packet header that
// the frame assembler can use. A record file has no magic number, so this is
// as far as the bytes themselves can tell. Only a readable regular file is
// opened (RecordFileCheck): a FIFO would block the window.
namespace RecordHeaderCheck {

// Empty for a record file; otherwise why it is not one (for the log).
QString problem(const QString &path);

} // namespace RecordHeaderCheck
