#pragma once

#include <QString>

// Lets the owner of a file write it, as is needed before a read-only file can be replaced or
// removed: the owner's write permission is added, every other permission stays as it was (no
// one else gains access). True when the owner may write the file afterwards; false for a
// missing file or one whose permissions cannot be changed.
bool makeWritable(const QString &path);
