#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The applications the desktop offers for a kind of file: the desktop entries of the XDG data
// folders ("applications" in XDG_DATA_HOME and XDG_DATA_DIRS) that handle the file's MIME type or
// one of its parents, with the user's and the system's choices of mimeapps.list (defaults first,
// then added associations, removed associations left out), and the command line each one starts.
class mimeApplications
{
public:
    struct Application
    {
        // The desktop file id, such as "org.example.Viewer.desktop".
        QString id;
        QString name;
        // A theme icon name or an absolute path.
        QString icon;
        QString exec;
        QString desktopFile;
        // The MIME types the entry says it opens.
        QStringList mimeTypes;
    };

    // The applications for the file's MIME type (told by its name and content), the default one
    // first; each once.
    static QList<Application> forFile(const QString &path);
    static QList<Application> forMimeType(const QString &mimeType);

    // The program and arguments that open the file with the application: the Exec line split as
    // the desktop entry format says (quotes and escapes), its field codes filled in (%f and %F the
    // path, %u and %U its file URL, %i the icon, %c the name, %k the desktop file, %% a percent
    // sign; other codes dropped), the path appended when the line has no file code. False when the
    // line is empty or malformed. Nothing passes through a shell.
    static bool commandLine(const Application &application, const QString &path, QString *program,
                            QStringList *arguments);

    // The desktop entry of a file; an empty id when it is none (hidden, not an application, or
    // without a command).
    static Application readDesktopFile(const QString &path, const QString &id);

private:
    static QStringList dataFolders();
    static QStringList configFolders();
};
