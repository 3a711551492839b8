#pragma once

#include "documents/templateVocabulary.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class OfficeObject;

// What the Word and Excel fillers of the form documents share (WordDocumentFiller,
// ExcelDocumentFiller): the application object of one document export, the texts a search or
// replacement takes, and the guard of the office clipboard.
//
// A filler lives for one export. It ends in one of two ways: show() hands the document to the
// user (false when the office could not write or hand it over); abort() closes it unsaved. Either way its automation objects are released; a filler
// destroyed while its document is open aborts. A long export can be cancelled by the user
// between its steps (setCancelCheck): it then aborts, so no half-made document stays open and
// nothing is written.
class OfficeDocumentFiller : public QObject
{
    Q_OBJECT
public:
    // CannotOpen: the file is none the office opens; OfficeStopped: the office stopped while it
    // loaded it; LinkLeaves: the template is a link to a file outside its folder, and TooLarge:
    // its parts unpack to more than a template may hold; neither is read.
    enum Opening { Opened, NoOffice, NoDocument, CannotOpen, OfficeStopped, LinkLeaves, TooLarge };
    // What a list region's rows gave: all filled, the clipboard taken by someone else meanwhile
    // (the document is then closed), or the office failed.
    enum Filling { Filled, ClipboardTaken, Failed };

    // Texts of one row of a region: its placeholders in, replacement texts and pictures out.
    using RowResolver = std::function<void(int row, const QStringList &placeholders, QHash<QString, QString> *texts,
                                           QHash<QString, QString> *pictures)>;
    // The row being filled, from 1.
    using RowProgress = std::function<void(int row)>;
    // Whether a parsed "[Del(...)]" deletes where it stands.
    using DeletionTest = std::function<bool(const templateVocabulary::Deletion &deletion)>;

    explicit OfficeDocumentFiller(QObject *parent = nullptr);
    ~OfficeDocumentFiller() override;

    bool isOpen() const;
    virtual bool show() = 0;
    virtual void abort() = 0;
    // Carries out the "[Del(...)]" placeholders of the document; whether one holds where it
    // stands the caller decides.
    virtual void applyDeletions(const DeletionTest &holds) = 0;
    // What the user is told when the template did not open: the office missing or stopped, the
    // file not one it opens, a link leaving its folder, or the document failed; empty when it
    // opened.
    static QString openingFailure(Opening opening, const QString &templatePath);

    // Serves pending events between the steps of long work, the progress overlay's Cancel
    // among them, and says whether the user cancelled. Without one, events are served without
    // user input and nothing cancels.
    using CancelCheck = std::function<bool()>;
    void setCancelCheck(const CancelCheck &check) { m_cancelCheck = check; }
    // Whether the user cancelled the export (it was then aborted).
    bool cancelled() const { return m_cancelled; }
    // Serves events between two steps; false when the work is to stop: the document was closed
    // meanwhile, or the user cancelled, and then the document is aborted here.
    bool goOn();

    // A replacement longer than one call takes (255 characters) in pieces of at most 243
    // characters, never cutting a Word "^" escape; one piece when it is short enough.
    static QStringList replacementPieces(const QString &text, bool wordEscapes);
    // The 12 characters after the brace of a new braced UUID: the marker a long text is written
    // behind, piece after piece.
    static QString longTextMarker();
    // A Word search text: every "^" doubled, so "^c" or "^p" of a placeholder stays literal.
    static QString wordSearchText(const QString &text);
    // An Excel search text: "~", "*" and "?" escaped with "~", so they are no wildcards.
    static QString excelSearchText(const QString &text);
    // The names of the fields a list region's placeholders name, in order, once per
    // placeholder: [Price] names Price, [Upper(Name)] Name, [Del(Amount=0?1)] Amount; a
    // placeholder with "(" but no ")" names nothing.
    static QStringList regionFieldNames(const QString &regionText);
    // A deletion holds unconditionally, or where the single value of its path is exactly the
    // value it names.
    static DeletionTest deletionTest(const QHash<QString, QString> &singleValues);
    // Whether the office clipboard still holds a text of about that length (2 characters either
    // way), that is no other program took it.
    static bool clipboardKept(int length);
    // Lets the progress overlay and timers run; user input waits.
    static void processEvents();

protected:
    // The application's window is known by a caption of its own for a moment (the office layer
    // brings it to the front), then gets its own caption back.
    void announce(const QString &caption);
    // The start of open(): a new document begins; LinkLeaves for a template that links out of
    // its folder, TooLarge for one that unpacks to too much, else Opened (go on).
    static Opening beginOpening(const QString &templatePath);
    // Why the office gave no document of the template: it stopped meanwhile, or it cannot open
    // the file.
    static Opening notOpened();

    OfficeObject *m_app = nullptr;

private:
    CancelCheck m_cancelCheck;
    bool m_cancelled = false;
};
