#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Hands finished documents and templates to the user. The private office is headless; what the
// user sees opens in the desktop's LibreOffice, started detached ("soffice -n" for a new document
// made from a file, "soffice -o" to edit a file) without the private office's variables, when a
// LibreOffice with a screen plug-in ("libvclplug_*") and a display are there. Without them a
// shown document goes to the desktop's application for its type (fileOpener), and editing a
// template is not possible (the caller says so with OfficeSession::notInstalledText()).
class OfficeStarter
{
public:
    // Starts a program detached; true when it started. Tests record instead: an installed starter
    // stands for a desktop LibreOffice (canShow needs only a display then).
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    static Starter setStarter(Starter starter);

    // Whether the desktop's LibreOffice can show a document on this display.
    static bool canShow();
    // A finished document: a new untitled document made from the file (the user picks where to
    // save it), or the desktop's application for the file.
    static bool showNew(const QString &path);
    // A file to work on in place: "soffice -o", or the desktop's application for the file.
    static bool showForEditing(const QString &path);

    // "<cache>/documents": where shown documents are saved for the desktop's office.
    static QString shownFolder();
    // "<cache>/documents/<template> <yyyy-MM-dd HHmmss>.<suffix>", not yet taken.
    static QString shownFilePath(const QString &templateName, const QString &suffix);
    // At program start: shown documents older than a day go.
    static void removeOldShownFiles();

private:
    static bool start(const QStringList &arguments);
};
