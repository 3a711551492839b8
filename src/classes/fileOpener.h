#pragma once

#include <QString>

#include <functional>

// The one way the program hands a file to the desktop: the application the desktop opens that
// kind of file with. Tests put an opener of their own in place (tests/support FileOpenerRecorder)
// so that nothing is started.
class fileOpener
{
public:
    // True when the file was handed over.
    using Opener = std::function<bool(const QString &path)>;

    static bool open(const QString &path);

    // Replaces the desktop by the opener; an empty one brings the desktop back. Returns the
    // opener installed before, so that a scope can put it back.
    static Opener setOpener(Opener opener);
    // An opener stands in for the desktop.
    static bool isReplaced();
};
