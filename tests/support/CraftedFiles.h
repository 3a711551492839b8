#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Small files that stand for large or hostile ones, made by the tests that need them.
namespace CraftedFiles {

// A PNG picture of width x height pixels, one bit each and all black: a few kilobytes on disk
// for a picture of any size, as a picture made to exhaust a reader would be.
QByteArray blankPng(int width, int height);

// A named pipe (FIFO) at the path, made anew; false when it cannot be made.
bool makePipe(const QString &path);
// Runs the work on a thread of its own and waits up to waitMs for it to end. A reader that opens
// one of the pipes waits for a writer for ever: when the work has not ended by then, every pipe
// is opened from here, which lets the reader go on, and the result is false. Without pipes a work
// that has not ended ends the test program.
bool endsWithoutAWriter(const std::function<void()> &work, const QStringList &pipes, int waitMs = 10000);

} // namespace CraftedFiles
