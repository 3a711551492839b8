#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Hands finished documents and templates to the user. The private office is headless; what the
// user sees opens in the desktop's LibreOffice, started detached ("soffice -n" for a new document
// made from a file, "soffice -o" to edit a file) without the private office's variables, when a
// LibreOffice with a screen plug-in ("libvclplug_*") and a display are there. Without them the
// file goes to the desktop's application for its type (fileOpener), unless the desktop has none
// that can show it: then the program tells the user where the file is (see setNowhere), and no
// office is started that nobody could see.
class OfficeStarter
{
public:
    // Starts a program detached; true when it started. Tests record instead: an installed starter
    // stands for a desktop LibreOffice (canShow needs only a display then).
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    static Starter setStarter(Starter starter);

    // Whether the desktop's LibreOffice can show a document on this display.
    static bool canShow();
    // Whether the desktop has an application that can show the file (or folder) on this display:
    // one for its type that is not the LibreOffice beside the private office (which cannot show
    // anything when canShow() says no). An opener standing in for the desktop (fileOpener) can
    // show every file.
    static bool desktopCanShow(const QString &path);
    // Tests put the desktop's answer in place; an empty check brings the desktop back.
    using DesktopCheck = std::function<bool(const QString &path)>;
    static DesktopCheck setDesktopCheck(DesktopCheck check);

    // What is done with a file that nothing here can show: the program tells the user where it
    // is, and, when a finished document could not be kept (notKept, translated, tells why; empty
    // when it was), that it could not. Without one the file is not shown and the show fails.
    using Nowhere = std::function<void(const QString &path, const QString &notKept)>;
    static Nowhere setNowhere(Nowhere nowhere);
    // A finished document: a new untitled document made from the file (the user picks where to
    // save it), or the desktop's application for the file. Where nothing can show it, it is
    // moved into keptFolder whole, or left where it is when it cannot be (a full disk).
    static bool showNew(const QString &path);
    // A file to work on in place: "soffice -o", or the desktop's application for the file.
    static bool showForEditing(const QString &path);

    // "<cache>/documents": where shown documents are saved for the desktop's office.
    static QString shownFolder();
    // "<documents>/Vexa" (the user's documents folder, else the home folder): where a finished
    // document that nothing here can show is kept, so that it outlives the cache.
    static QString keptFolder();
    // "<cache>/documents/<template> <yyyy-MM-dd HHmmss>.<suffix>", not yet taken.
    static QString shownFilePath(const QString &templateName, const QString &suffix);
    // At program start: shown documents older than a day go.
    static void removeOldShownFiles();

private:
    static bool start(const QStringList &arguments);
    // The user told where the file is; false when nobody can be told.
    static bool tellWhere(const QString &path, const QString &notKept = QString());
    // Moves the file to target whole: renamed on the same disk, else copied and flushed, the
    // original removed only then. False, with nothing left at target and the reason translated
    // in *why, when it cannot be.
    static bool moveWhole(const QString &path, const QString &target, QString *why);
};
