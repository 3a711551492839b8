#pragma once

#include "OfficeDocumentFiller.h"

// One Word document of a document export, made from a template and filled through Word's
// automation surface (OfficeObject "Word.Application"); it serves the record window's cards, link
// forms, result and balance forms alike, and their Writer templates too (the office serves them
// behind that surface): list regions cut out once and pasted once for all their rows (every
// copy filled here first), texts replaced where the selection stands or over the whole document,
// pictures put in place of placeholders, "Del(" applied, then shown or closed unsaved.
//
// Searches match case and take every character literally ("^" is doubled for Word); values are
// handed in as plain text and written in Word's replacement form (line breaks as paragraphs).
// Values longer than one replacement takes go in pieces behind a marker (a list copy takes them
// whole). Word's search member is Execute2007 from Word version 12 on, Execute before (and
// without a version, -1).
class WordDocumentFiller : public OfficeDocumentFiller
{
    Q_OBJECT
public:
    // How a value handed in is written: as plain text ("^" kept literally, line breaks as
    // paragraphs), or as Word's replacement form already, where only line breaks still become
    // paragraphs and a "^" escape keeps its meaning.
    enum ValueForm { PlainText, WordReplacement };

    explicit WordDocumentFiller(int wordVersion, QObject *parent = nullptr);
    ~WordDocumentFiller() override;

    void setValueForm(ValueForm form) { m_valueForm = form; }
    // Whether a pasted list copy gets its pictures (it does unless switched off); without, the
    // copy gets its texts only.
    void setListPictures(bool on) { m_listPictures = on; }
    // Whether a picture of fillFields stands only where its placeholder occurs first (the
    // later occurrences keep their placeholder), or everywhere (the default).
    void setPicturesOnce(bool on) { m_picturesOnce = on; }
    // What becomes of the paragraph end behind a region's end marker when cutRegion takes the
    // region out: the end marker takes it, as findMarker gave it (the default); it stays when the
    // start marker does not end its paragraph, so a list inside a paragraph keeps the paragraph's
    // end; or it always stays, so a region between markers on lines of their own leaves an empty
    // paragraph behind its copies.
    enum RegionEnd { EndTakesParagraph, InlineKeepsParagraph, ParagraphStays };
    void setRegionEnd(RegionEnd end) { m_regionEnd = end; }
    // Whether a "[Del(...)]" that cannot be carried out stays in the document as typed: one that
    // does not read (no count, a count of 0, a condition not of the form Path=Value?n) or whose
    // condition names a path without a single value. Off (the default), it removes itself.
    void setUnreadDeletionsStay(bool on) { m_unreadDeletionsStay = on; }
    // The office's objects of the open document, null once it was shown or closed.
    OfficeObject *application() const { return m_app; }
    OfficeObject *document() const { return m_app ? m_document : nullptr; }
    // The list regions of a form: the occurrences of "[" + form name + "..." in the document's
    // text; -1 when Word gives no text.
    int regionCount(const QString &formName);

    // Starts Word hidden, its spelling checks off, and makes a new document from the template.
    Opening open(const QString &templatePath);
    // The document's text (paragraph ends "\r"); null when Word gives none.
    QString documentText();
    // Every ellipsis character becomes "...", so list markers typed with it are found.
    void replaceEllipsis();
    // Selects the first occurrence of the marker with a paragraph mark right behind it; the
    // selected text, empty when the marker does not occur.
    QString findMarker(const QString &marker);
    // Keeps the text between the two marker texts (found by findMarker) for pasting, removes
    // both markers and that text and leaves the insertion point where they stood. The kept
    // text (also on the office clipboard); null, the document unchanged, when a marker is
    // missing or the end comes first.
    QString cutRegion(const QString &startText, const QString &endText);
    // Pastes the kept region once per row at the insertion point, each copy filled with the
    // row's texts and pictures, the next one behind it: every row is resolved first, then all
    // copies go to the office in one call. While the rows are resolved the office clipboard
    // must still hold the region's text (its length within 2 characters of regionTextLength);
    // when another program took it the document is closed and ClipboardTaken given. The user's
    // Cancel is looked at before each row: cancelled, no copy reaches the office (Failed, and
    // cancelled() says why).
    Filling pasteRows(int rows, int regionTextLength, const RowResolver &resolve, const RowProgress &progress);
    // Replaces every key by its value everywhere in the document (totals, filters).
    void replaceEverywhere(const QHash<QString, QString> &texts);
    // The single placeholders: texts everywhere, then pictures at every occurrence of theirs.
    // False when Word gives no selection or picture collection, or the user cancelled between
    // two texts (the document is then closed).
    bool fillFields(const QHash<QString, QString> &texts, const QHash<QString, QString> &pictures,
                    const std::function<void(int done, int total)> &progress);
    // Carries out the "[Del(...)]" placeholders: each occurrence goes; [Del(n)] deletes n
    // characters after its place (before it when negative), [Del(Path=Value?n)] only where the
    // single value of [Path] is exactly Value.
    void applyDeletions(const QHash<QString, QString> &singleValues);
    // The same, whether a deletion holds decided by the caller.
    void applyDeletions(const DeletionTest &holds) override;

    bool show() override;
    void abort() override;

private:
    bool execute(OfficeObject *find, const QString &findText, bool matchCase, int wrap, const QString &replaceWith,
                 int replace);
    // One placeholder replaced by a value, in pieces when long; with the search's wrap.
    void replaceText(OfficeObject *find, const QString &placeholder, const QString &value, int wrap);
    bool replaceInSelection(const QString &findText, const QString &replaceWith, int wrap, int replace);
    bool select(int start, int end);
    // Each picture in place of the first occurrence of its placeholder; false when Word gives
    // no picture collection (the document is then closed).
    bool placePicturesOnce(const QHash<QString, QString> &pictures);
    // The deletions that are carried out (applies) go with every occurrence, and take their
    // characters where they hold.
    void applyDeletions(const DeletionTest &holds, const DeletionTest &applies);
    void quit();

    // The text Word's replacement takes for a value.
    QString replacementText(const QString &value) const;

    int m_version;
    ValueForm m_valueForm = PlainText;
    bool m_listPictures = true;
    bool m_picturesOnce = false;
    RegionEnd m_regionEnd = EndTakesParagraph;
    bool m_unreadDeletionsStay = false;
    OfficeObject *m_document = nullptr;
};
