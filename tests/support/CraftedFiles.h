#pragma once

#include <QByteArray>

// Small files that stand for large or hostile ones, made by the tests that need them.
namespace CraftedFiles {

// A PNG picture of width x height pixels, one bit each and all black: a few kilobytes on disk
// for a picture of any size, as a picture made to exhaust a reader would be.
QByteArray blankPng(int width, int height);

} // namespace CraftedFiles
