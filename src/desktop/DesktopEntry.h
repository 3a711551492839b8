#pragma once

#include <QByteArray>
#include <QString>

class Translator;

// What the Linux desktop reads about the program once it is installed: its entry in the menus
// ("vexa.desktop": name, what it does, icon, categories, the program run with a file) and the
// type of its project archives (".vpr", and ".vp4" of the earlier generation), which the entry
// opens. Their texts come from the dictionaries, in every language of the interface.
class DesktopEntry
{
public:
    static QString applicationId();
    static QString archiveType();
    // "vexa.desktop", which starts the program at its full path (so that the desktop finds it
    // whether or not its folder is on the search path), and the shared MIME database's package
    // of the archive type.
    static QByteArray desktopFile(const Translator &translator, const QString &program);
    static QByteArray mimePackage(const Translator &translator);
    // The program as the entry's Exec key gives it: quoted when the path holds a character the
    // key reserves, and escaped as the entry's strings are.
    static QString execProgram(const QString &program);
    // The locale name the desktop knows an interface language by ("by" is "be").
    static QString localeName(const QString &languageCode);
};
