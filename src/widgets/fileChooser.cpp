/*
 * Carries each question in one Request: ask fills it, the installed answerer or else a Qt dialog
 * answers it, and ask tidies the list before it goes back. The choosers for a single path go
 * through askOne, which takes the first path or a null string for a cancel. The answerer is shared
 * by the whole process, so a replacement holds until the next setAnswerer.
 */
#include "fileChooser.h"

namespace {

// Built on the first call, so it is ready even when the constructor of another static installs an
// answerer.
fileChooser::Answerer &installedAnswerer()
{
    static fileChooser::Answerer answerer;
    return answerer;
}

QStringList fromDialog(fileChooser::Request &r)
{
    // The dialog writes the filter the user picked into the request, from where ask passes it on
    // to the caller.
    QString *filter = &r.selectedFilter;
    switch (r.kind) {
    case fileChooser::OpenFile:
        return QStringList(QFileDialog::getOpenFileName(r.parent, r.caption, r.start, r.filter, filter, r.options));
    case fileChooser::OpenFiles:
        return QFileDialog::getOpenFileNames(r.parent, r.caption, r.start, r.filter, filter, r.options);
    case fileChooser::SaveFile:
        return QStringList(QFileDialog::getSaveFileName(r.parent, r.caption, r.start, r.filter, filter, r.options));
    case fileChooser::ExistingFolder:
        return QStringList(QFileDialog::getExistingDirectory(r.parent, r.caption, r.start, r.options));
    }
    return QStringList();
}

} // namespace

QStringList fileChooser::ask(Kind kind, QWidget *parent, const QString &caption, const QString &start,
                             const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    Request r;
    r.kind = kind;
    r.parent = parent;
    r.caption = caption;
    r.start = start;
    r.filter = filter;
    if (selectedFilter)
        r.selectedFilter = *selectedFilter;
    r.options = options;
    QStringList paths = installedAnswerer() ? installedAnswerer()(r) : fromDialog(r);
    // A cancelled single-path dialog gives a null string, which fromDialog wraps into a list of
    // one. Taking it out makes a cancel an empty list for every kind.
    paths.removeAll(QString());
    // After a cancel the caller's filter stays as it was.
    if (selectedFilter && !paths.isEmpty())
        *selectedFilter = r.selectedFilter;
    return paths;
}

QString fileChooser::askOne(Kind kind, QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    const QStringList paths = ask(kind, parent, caption, start, filter, selectedFilter, options);
    return paths.isEmpty() ? QString() : paths.first();
}

QString fileChooser::openFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                              QString *selectedFilter, QFileDialog::Options options)
{
    return askOne(OpenFile, parent, caption, start, filter, selectedFilter, options);
}

QStringList fileChooser::openFiles(QWidget *parent, const QString &caption, const QString &start,
                                   const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return ask(OpenFiles, parent, caption, start, filter, selectedFilter, options);
}

QString fileChooser::saveFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                              QString *selectedFilter, QFileDialog::Options options)
{
    return askOne(SaveFile, parent, caption, start, filter, selectedFilter, options);
}

QString fileChooser::existingFolder(QWidget *parent, const QString &caption, const QString &start,
                                    QFileDialog::Options options)
{
    return askOne(ExistingFolder, parent, caption, start, QString(), nullptr, options);
}

fileChooser::Answerer fileChooser::setAnswerer(Answerer answerer)
{
    // Moving leaves the slot in an unspecified state, so it is assigned anew straight away.
    Answerer previous = std::move(installedAnswerer());
    installedAnswerer() = std::move(answerer);
    return previous;
}
