#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Opens an ini file of the program (the application ini or a project ini) in the toolkit's ini
// notation, read and written by the program's own format: every text reads back exactly as it was
// written, characters beyond the Basic Multilingual Plane, blanks at both ends, ";", "#", "=",
// quotes and backslashes included, and other tools' ini readers see the same UTF-8 text. Files
// the toolkit wrote read the same. A value is read as text: only byte arrays, sizes, points and
// rectangles are decoded, never a serialized value ("@Variant(...)"), which stays text, so that a
// key holding one reads as the key's default and no line of a file can end the program.
// A lock file that a write cut off by a crash left without its owner's name is removed on opening,
// so that the next write does not wait for it to age.
// A file larger than MaxIniFileSize is no settings file of the program: it is not read (every key
// reads as its default, the status is FormatError) and never written over. Neither is a path that
// is no regular file (a pipe, a device, a folder), nor one whose lock stays blocked by something
// that is no regular file: opening them would wait for ever. What is no regular file under the
// lock's name is removed. Settings that would make the file larger than MaxIniFileSize are not
// written (the status is AccessError): the file keeps what it held and stays readable.
std::unique_ptr<QSettings> openIniFile(const QString &path);

// 4 MiB: far above any ini the program writes, start page and all.
const qint64 MaxIniFileSize = 4 * 1024 * 1024;
// Whether the file at the path is larger than MaxIniFileSize.
bool iniFileTooLarge(const QString &path);
