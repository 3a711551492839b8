#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The one way the program asks the user for a file or a folder: opening one file or several,
// saving a file, choosing an existing folder. Every chooser goes through here, so that a single
// answerer (installed by the tests) can stand in for the dialogs; without one the standard file
// dialog opens. Captions and filters come in already translated. An empty answer means the user
// cancelled.
class fileChooser
{
public:
    enum Kind { OpenFile, OpenFiles, SaveFile, ExistingFolder };

    // One question, as the answerer sees it. The answerer may set selectedFilter.
    struct Request
    {
        Kind kind = OpenFile;
        QWidget *parent = nullptr;
        QString caption;
        QString start;
        QString filter;
        QString selectedFilter;
        QFileDialog::Options options;
    };
    // Gives the chosen paths (one for every kind but OpenFiles), empty for a cancel.
    using Answerer = std::function<QStringList(Request &)>;

    static QString openFile(QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter = QString(), QString *selectedFilter = nullptr,
                            QFileDialog::Options options = QFileDialog::Options());
    static QStringList openFiles(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filter = QString(), QString *selectedFilter = nullptr,
                                 QFileDialog::Options options = QFileDialog::Options());
    static QString saveFile(QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter = QString(), QString *selectedFilter = nullptr,
                            QFileDialog::Options options = QFileDialog::Options());
    static QString existingFolder(QWidget *parent, const QString &caption, const QString &start,
                                  QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // Replaces the dialogs by the answerer; an empty one brings the dialogs back. Returns the
    // answerer that was installed before, so that a scope can put it back.
    static Answerer setAnswerer(Answerer answerer);

private:
    static QStringList ask(Kind kind, QWidget *parent, const QString &caption, const QString &start,
                           const QString &filter, QString *selectedFilter, QFileDialog::Options options);
    static QString askOne(Kind kind, QWidget *parent, const QString &caption, const QString &start,
                          const QString &filter, QString *selectedFilter, QFileDialog::Options options);
};
