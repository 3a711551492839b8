#include "UnoConnection.h"
#include "UnoDocument.h"
#include "UnoKeptParts.h"
#include "office/OfficeClipboard.h"
#include "office/TextRegionCopies.h"
#include "unoText.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

using namespace css;
using unoText::toOU;
using unoText::toQ;

namespace {

class UnoWriter : public WriterBackend, public UnoDocument
{
public:
    explicit UnoWriter(UnoDocumentHost *host)
        : UnoDocument(Text, host)
    {
    }

    void drop() override
    {
        forgetPlace();
        m_body.clear();
        const ContentMayGrow grows(this);
        m_table.clear();
        m_insertion.clear();
        m_copied.clear();
        m_keptPackage.clear();
        m_keptRange.clear();
        UnoDocument::drop();
    }

    bool open(const QString &url, bool, bool asTemplate) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        m_body.clear();
        m_markedUnmodified = false;
        if (!load(url, asTemplate))
            return false;
        moveToEnd();
        return true;
    }
    bool hasDocument() const override { return m_model.is(); }

    void setUnmodified() override
    {
        m_markedUnmodified = true;
        guarded<bool>("WriterAutomation::setUnmodified", false, [&] {
            uno::Reference<util::XModifiable>(m_model, uno::UNO_QUERY_THROW)->setModified(false);
            return true;
        });
    }
    void closeDocument() override
    {
        forgetPlace();
        setUnmodified();
        close();
    }
    bool setVisible(bool visible) override { return visible ? show() : m_model.is(); }
    QString documentText() const override
    {
        return guarded<QString>("WriterAutomation::documentText", QString(), [&] {
            const Positions table = positions();
            if (table.walked)
                return table.text;
            uno::Reference<text::XTextCursor> cursor = bodyText()->createTextCursor();
            cursor->gotoStart(false);
            cursor->gotoEnd(true);
            return toQ(cursor->getString());
        });
    }
    void replaceAll(const QString &search, const QString &replacement) override
    {
        forgetPlace();
        guarded<bool>("WriterAutomation::replaceAll", false, [&] {
            const uno::Reference<util::XReplaceable> replaceable = searching<util::XReplaceable>();
            uno::Reference<util::XReplaceDescriptor> descriptor = replaceable->createReplaceDescriptor();
            descriptor->setSearchString(toOU(search));
            descriptor->setReplaceString(toOU(replacement));
            literal(descriptor);
            replaceable->replaceAll(uno::Reference<util::XSearchDescriptor>(descriptor, uno::UNO_QUERY_THROW));
            return true;
        });
    }
    void moveToEnd()
    {
        guarded<bool>("WriterAutomation::moveToEnd", false, [&] {
            m_insertion = bodyText()->getEnd();
            return true;
        });
    }
    bool insertText(const QString &text, bool toEnd) override
    {
        forgetPlace();
        if (toEnd)
            moveToEnd();
        return guarded<bool>("WriterAutomation::insertText", false, [&] {
            if (!m_insertion.is())
                return false;
            m_insertion->setString(toOU(text));
            return true;
        });
    }
    bool insertTable(const QString &name, int columns) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        moveToEnd();
        guarded<bool>("WriterAutomation::insertTable", false, [&] {
            uno::Reference<lang::XMultiServiceFactory> factory(m_model, uno::UNO_QUERY_THROW);
            uno::Reference<text::XTextTable> table(factory->createInstance("com.sun.star.text.TextTable"),
                                                   uno::UNO_QUERY_THROW);
            table->initialize(1, columns);
            m_insertion->getText()->insertTextContent(m_insertion, uno::Reference<text::XTextContent>(table, uno::UNO_QUERY_THROW), false);
            uno::Reference<container::XNamed>(table, uno::UNO_QUERY_THROW)->setName(toOU(name));
            return true;
        });
        return true;
    }
    bool selectTable(const QString &name) override
    {
        guarded<bool>("WriterAutomation::selectTable", false, [&] {
            uno::Reference<text::XTextTablesSupplier> supplier(m_model, uno::UNO_QUERY_THROW);
            m_table.set(supplier->getTextTables()->getByName(toOU(name)), uno::UNO_QUERY_THROW);
            m_insertion = m_table->getAnchor();
            return true;
        });
        return selectCell(0, 0);
    }
    bool selectCell(int column, int row) override
    {
        guarded<bool>("WriterAutomation::selectCell", false, [&] {
            uno::Reference<table::XCellRange> cells(m_table, uno::UNO_QUERY_THROW);
            uno::Reference<text::XText> text(cells->getCellByPosition(column, row), uno::UNO_QUERY_THROW);
            m_insertion = text->getEnd();
            return true;
        });
        return true;
    }
    bool saveAs(const QString &path) override { return store(path); }
    void dispatch(const QString &command, const OfficeProperties &arguments) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        UnoDocument::dispatch(command, arguments);
    }
    void unoFindReplace(const QString &search, const QString &replacement, bool regularExpression,
                        bool inSelection)
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        if (!inSelection) {
            UnoDocument::dispatch(".uno:ExecuteSearch", replaceArguments(search, replacement, regularExpression, false));
            return;
        }
        guarded<bool>("WriterAutomation::unoFindReplace", false, [&] {
            uno::Reference<text::XTextViewCursor> cursor = viewCursor();
            replaceInSelection(cursor, cursor->getStart(), cursor->getEnd(), search, replacement, regularExpression);
            return true;
        });
    }
    QString copyBetween(const QString &startMarker, const QString &endMarker) override
    {
        forgetPlace();
        return guarded<QString>("WriterAutomation::copyBetween", QString(), [&] {
            const uno::Reference<util::XSearchable> searchable = searching<util::XSearchable>();
            uno::Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
            literal(descriptor);
            descriptor->setSearchString(toOU(startMarker));
            uno::Reference<text::XTextRange> found1(searchable->findFirst(descriptor), uno::UNO_QUERY);
            if (!found1.is())
                return QString();
            descriptor->setSearchString(toOU(endMarker));
            uno::Reference<text::XTextRange> found2(searchable->findNext(found1->getEnd(), descriptor),
                                                    uno::UNO_QUERY);
            if (!found2.is())
                return QString();
            uno::Reference<text::XTextViewCursor> cursor = viewCursor();
            cursor->gotoRange(found1->getEnd(), false);
            cursor->gotoRange(found2->getStart(), true);
            // The view's selection gives no text when it holds a table and ends in the last
            // paragraph; a cursor of the text the markers stand in reads it.
            uno::Reference<text::XTextCursor> reader = found1->getText()->createTextCursorByRange(found1->getEnd());
            reader->gotoRange(found2->getStart(), true);
            const QString region = toQ(reader->getString());
            m_startsWithBreak = region.startsWith(QLatin1Char('\r')) || region.startsWith(QLatin1Char('\n'));
            m_copied = uno::Reference<datatransfer::XTransferableSupplier>(controller(), uno::UNO_QUERY_THROW)
                           ->getTransferable();
            m_keptPackage.clear();
            m_keptRange.clear();
            m_keptKey.clear();
            cursor->gotoRange(found1->getStart(), false);
            cursor->gotoRange(found2->getEnd(), true);
            UnoDocument::dispatch(".uno:Delete", {});
            OfficeClipboard::setText(region);
            return region;
        });
    }
    void pasteCopied(const QHash<QString, QString> &hash) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        guarded<bool>("WriterAutomation::pasteCopied", false, [&] {
            if (!m_copied.is())
                return false;
            uno::Reference<text::XTextViewCursor> cursor = viewCursor();
            const bool atStart = !cursor->goLeft(1, false);
            const uno::Reference<text::XTextRange> before = cursor->getStart();
            if (!atStart)
                cursor->goRight(1, false);
            uno::Reference<datatransfer::XTransferableSupplier>(controller(), uno::UNO_QUERY_THROW)
                ->insertTransferable(m_copied);
            const uno::Reference<text::XTextRange> after = cursor->getEnd();
            cursor->gotoRange(before, false);
            if (!atStart)
                cursor->goRight(1, false);
            cursor->gotoRange(after, true);
            for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
                unoFindReplace(it.key(), it.value(), false, true);
            if (m_startsWithBreak)
                dropLeadingBreak(cursor, before, atStart);
            cursor->gotoRange(after, false);
            return true;
        });
    }
    bool pasteCopies(const QList<TextCopy> &copies) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        return guarded<bool>("WriterAutomation::pasteCopies", false, [&] {
            if (!m_copied.is())
                return false;
            const QString endMark = QStringLiteral("vexaCopiesEnd");
            TextRegionCopies::Options options;
            options.laterCopiesWithoutLeadingBreak = m_startsWithBreak;
            options.endBookmark = endMark;
            uno::Reference<text::XTextViewCursor> cursor = viewCursor();
            const bool atStart = !cursor->goLeft(1, false);
            const uno::Reference<text::XTextRange> before = cursor->getStart();
            if (!atStart)
                cursor->goRight(1, false);
            if (!insertCopies(cursor->getText()->createTextCursorByRange(cursor->getStart()), copies, options))
                return false;
            // The end of the copies, where the next paste goes, is the bookmark's place.
            uno::Reference<text::XBookmarksSupplier> bookmarks(m_model, uno::UNO_QUERY_THROW);
            const uno::Reference<text::XTextContent> mark(bookmarks->getBookmarks()->getByName(toOU(endMark)),
                                                          uno::UNO_QUERY_THROW);
            const uno::Reference<text::XTextRange> anchor = mark->getAnchor();
            const uno::Reference<text::XTextCursor> after = anchor->getText()->createTextCursorByRange(anchor->getStart());
            anchor->getText()->removeTextContent(mark);
            // The first copy loses its leading paragraph end as a paste does; the later ones
            // came without it.
            if (m_startsWithBreak)
                dropLeadingBreak(cursor, before, atStart);
            cursor->gotoRange(after->getStart(), false);
            return true;
        });
    }
    void insertImage(const QString &marker, const QString &file, int width, int height) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        guarded<bool>("WriterAutomation::insertImage", false, [&] {
            const uno::Reference<util::XSearchable> searchable = searching<util::XSearchable>();
            uno::Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
            literal(descriptor);
            descriptor->setSearchString(toOU(marker));
            uno::Reference<container::XIndexAccess> found = searchable->findAll(descriptor);
            const uno::Reference<graphic::XGraphic> picture = loadGraphic(file);
            if (!picture.is())
                return false;
            for (sal_Int32 i = 0; i < found->getCount(); ++i) {
                uno::Reference<text::XTextRange> range(found->getByIndex(i), uno::UNO_QUERY_THROW);
                range->getText()->insertTextContent(range, pictureShape(picture, width * 15, height * 15), true);
            }
            return true;
        });
    }
    void replaceRange(int start, int end, const QString &text) override
    {
        guarded<bool>("Word::replaceRange", false, [&] { return replaceOne(start, end, text); });
    }
    void replaceRanges(const QList<TextEdit> &edits, int textLength) override
    {
        guarded<bool>("Word::replaceRanges", false, [&] {
            // One position table for all the edits, kept up with those inside one paragraph.
            Positions table = positions();
            int length = textLength;
            for (const TextEdit &edit : edits) {
                replaceOne(cursorAt(table, edit.start, edit.end, length), edit.start, edit.text);
                const int delta = int(edit.text.size()) - (edit.end - edit.start);
                if (table.walked && !followEdit(&table, edit))
                    table = positions();
                length += delta;
            }
            return true;
        });
    }
    // start..end becomes the text; false, nothing changed, for a range across a cell's bounds.
    bool replaceOne(int start, int end, const QString &text) { return replaceOne(cursorAt(positions(), start, end), start, text); }
    bool replaceOne(const uno::Reference<text::XTextCursor> &cursor, int start, const QString &text)
    {
        if (!cursor.is())
            return false;
        forgetPlace();
        cursor->setString(OUString());
        const uno::Reference<text::XTextRange> at(cursor.get());
        uno::Reference<text::XText> owner = cursor->getText();
        const QStringList paragraphs = text.split(QLatin1Char('\r'));
        for (int i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                owner->insertControlCharacter(at, text::ControlCharacter::PARAGRAPH_BREAK, false);
            owner->insertString(at, toOU(paragraphs.at(i)), false);
            cursor->collapseToEnd();
        }
        if (owner == bodyText())
            keepPlace(cursor->getEnd(), start + int(text.size()));
        return true;
    }
    bool pictureAt(int start, int end, const QString &file, int hundredthsPerPixel) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        return guarded<bool>("Word::pictureAt", false, [&] {
            const uno::Reference<graphic::XGraphic> picture = loadGraphic(file);
            if (!picture.is())
                return false;
            const awt::Size size = hundredthsPerPixel > 0 ? pixelSized(picture, hundredthsPerPixel) : ownSize(picture);
            const uno::Reference<text::XTextCursor> cursor = cursorAt(positions(), start, end);
            if (!cursor.is())
                return false;
            const uno::Reference<text::XTextRange> at(cursor.get());
            cursor->getText()->insertTextContent(at, pictureShape(picture, size.Width, size.Height), true);
            return true;
        });
    }

    QString keepRange(int start, int end) override
    {
        return guarded<QString>("Word::keepRange", QString(), [&] {
            const uno::Reference<text::XTextCursor> cursor = cursorAt(positions(), start, end);
            if (!cursor.is())
                return QString();
            const QString text = toQ(cursor->getString());
            m_copied.clear();
            m_keptRange.clear();
            m_keptKey = asLoaded() ? UnoKeptParts::key(m_contentHash, start, end) : QByteArray();
            m_keptPackage = m_keptKey.isEmpty() ? QByteArray() : UnoKeptParts::instance().find(m_keptKey);
            if (m_keptPackage.isEmpty()) {
                m_copied = transferableOf(uno::Reference<text::XTextRange>(cursor.get()));
            } else {
                // Packaged before: the office copies the part only when it is pasted.
                m_keptRange.set(cursor.get());
                m_keptText = text;
            }
            OfficeClipboard::setText(text);
            return text;
        });
    }
    QByteArray keptPackage() override
    {
        return guarded<QByteArray>("Word::keptPackage", QByteArray(), [&] { return keptRegion(); });
    }
    bool insertPackages(const QList<TextInsertion> &insertions) override
    {
        forgetPlace();
        const ContentMayGrow grows(this);
        return guarded<bool>("Word::insertPackages", false, [&] {
            // Every place is found before anything goes in; the last one first takes its
            // package, so that the others keep their places.
            const Positions table = positions();
            QVector<QPair<int, uno::Reference<text::XTextCursor>>> places;
            for (int i = 0; i < insertions.size(); ++i) {
                const uno::Reference<text::XTextCursor> cursor =
                    cursorAt(table, insertions.at(i).position, insertions.at(i).position);
                if (!cursor.is())
                    return false;
                places.append({i, cursor});
            }
            std::stable_sort(places.begin(), places.end(), [&](const auto &a, const auto &b) {
                return insertions.at(a.first).position > insertions.at(b.first).position;
            });
            for (const auto &place : qAsConst(places)) {
                const TextInsertion &insertion = insertions.at(place.first);
                const uno::Reference<text::XTextTable> before =
                    insertion.followsTable ? tableEndingAt(table, insertion.position) : nullptr;
                if (!insertPackage(place.second, insertion.package))
                    return false;
                if (before.is() && !closeUpToTable(before))
                    qWarning() << "Word: the rows at" << insertion.position << "do not follow the table before them";
            }
            return true;
        });
    }
    int tableColumnsBefore(int position) override
    {
        return guarded<int>("Word::tableColumnsBefore", 0, [&] {
            const uno::Reference<text::XTextTable> before = tableEndingAt(positions(), position);
            return before.is() ? int(before->getColumns()->getCount()) : 0;
        });
    }
    bool pasteKept(int position) override
    {
        return guarded<bool>("Word::pasteKept", false, [&] {
            const uno::Reference<text::XTextCursor> cursor = cursorAt(positions(), position, position);
            const ContentMayGrow grows(this);
            if (!cursor.is())
                return false;
            // A part kept from its package is copied now while it reads as it was kept; else its
            // package goes in.
            if (!m_copied.is() && m_keptRange.is() && toQ(m_keptRange->getString()) == m_keptText)
                m_copied = transferableOf(m_keptRange);
            if (!m_copied.is() && m_keptPackage.isEmpty())
                return false;
            // A place before the paste keeps its position; one at or behind it moves.
            if (m_placeAt >= position)
                forgetPlace();
            if (!m_copied.is())
                return insertPackage(cursor, m_keptPackage);
            viewCursor()->gotoRange(cursor->getStart(), false);
            uno::Reference<datatransfer::XTransferableSupplier>(controller(), uno::UNO_QUERY_THROW)
                ->insertTransferable(m_copied);
            return true;
        });
    }

private:
    // The copies of the kept part, made as one ODF package, inserted at the cursor.
    bool insertCopies(const uno::Reference<text::XTextCursor> &at, const QList<TextCopy> &copies,
                      const TextRegionCopies::Options &options)
    {
        return insertPackage(at, TextRegionCopies::package(keptRegion(), copies, options));
    }
    // The package's body inserted at the cursor.
    static bool insertPackage(const uno::Reference<text::XTextCursor> &at, const QByteArray &package)
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("copies.odt")));
        // Flushed here: a buffered write the disk refuses would pass unseen at close.
        if (package.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(package) != package.size()
            || !file.flush())
            return false;
        file.close();
        uno::Reference<document::XDocumentInsertable>(at, uno::UNO_QUERY_THROW)
            ->insertDocumentFromURL(unoText::fileUrl(file.fileName()),
                                    uno::Sequence<beans::PropertyValue>());
        return true;
    }
    // The paragraph end right behind `before` goes (the start of the document when atStart), and
    // a table that then meets the table before it is joined to it.
    void dropLeadingBreak(const uno::Reference<text::XTextViewCursor> &cursor, const uno::Reference<text::XTextRange> &before,
                          bool atStart)
    {
        cursor->gotoRange(before, false);
        if (!atStart)
            cursor->goRight(1, false);
        UnoDocument::dispatch(".uno:Delete", {});
        UnoDocument::dispatch(".uno:MergeTable", {});
    }
    // What the office copied, as it gives it to other programs: an ODF package of it; empty when
    // it gives none.
    static QByteArray packageOf(const uno::Reference<datatransfer::XTransferable> &copied)
    {
        const uno::Sequence<datatransfer::DataFlavor> flavors = copied->getTransferDataFlavors();
        for (const datatransfer::DataFlavor &flavor : flavors) {
            if (!flavor.MimeType.startsWith("application/x-openoffice-embed-source-xml"))
                continue;
            uno::Sequence<sal_Int8> bytes;
            copied->getTransferData(flavor) >>= bytes;
            return QByteArray(reinterpret_cast<const char *>(bytes.getConstArray()), bytes.getLength());
        }
        return QByteArray();
    }
    // The kept part as the office copies it for other programs: an ODF package of it.
    QByteArray keptRegion()
    {
        if (!m_keptPackage.isEmpty() || !m_copied.is())
            return m_keptPackage;
        m_keptPackage = packageOf(m_copied);
        if (!m_keptKey.isEmpty())
            UnoKeptParts::instance().insert(m_keptKey, m_keptPackage);
        return m_keptPackage;
    }
    // The range selected in the view and copied as the office copies it for pasting.
    uno::Reference<datatransfer::XTransferable> transferableOf(const uno::Reference<text::XTextRange> &range)
    {
        uno::Reference<view::XSelectionSupplier>(controller(), uno::UNO_QUERY_THROW)->select(uno::Any(range));
        return uno::Reference<datatransfer::XTransferableSupplier>(controller(), uno::UNO_QUERY_THROW)->getTransferable();
    }
    // Whether the document is the template as it was loaded: nothing changed it, and nothing
    // marked it unchanged after a change.
    bool asLoaded() const
    {
        return !m_contentHash.isEmpty() && !m_markedUnmodified
               && !uno::Reference<util::XModifiable>(m_model, uno::UNO_QUERY_THROW)->isModified();
    }
    // The document's body text, fetched once per document.
    uno::Reference<text::XText> bodyText() const
    {
        if (!m_model.is())
            m_body.clear();
        if (!m_body.is())
            m_body = textDocument()->getText();
        return m_body;
    }
    uno::Reference<text::XTextDocument> textDocument() const
    {
        return uno::Reference<text::XTextDocument>(m_model, uno::UNO_QUERY_THROW);
    }
    static OfficeProperties replaceArguments(const QString &search, const QString &replacement, bool regularExpression,
                                             bool inSelection)
    {
        return {{"SearchItem.AlgorithmType", regularExpression ? 1 : 0},
                {"SearchItem.SearchFlags", inSelection ? 71680 : 65536},
                {"SearchItem.SearchString", search},
                {"SearchItem.ReplaceString", replacement},
                {"SearchItem.TransliterateFlags", 0},
                {"SearchItem.Command", 3},
                {"Quiet", true}};
    }
    // Replaces every occurrence inside the selection from start to end, which is selected again
    // afterwards (the office's replacing leaves another selection).
    void replaceInSelection(const uno::Reference<text::XTextViewCursor> &cursor, const uno::Reference<text::XTextRange> &start,
                            const uno::Reference<text::XTextRange> &end, const QString &search, const QString &replacement,
                            bool regularExpression)
    {
        UnoDocument::dispatch(".uno:ExecuteSearch", replaceArguments(search, replacement, regularExpression, true));
        cursor->gotoRange(start, false);
        cursor->gotoRange(end, true);
    }
    uno::Reference<text::XTextViewCursor> viewCursor() const
    {
        uno::Reference<text::XTextViewCursorSupplier> supplier(controller(), uno::UNO_QUERY_THROW);
        return supplier->getViewCursor();
    }
    // The office searches a text through the layout of its view: a document loaded without a
    // view gets one before it is searched.
    template <typename Searching>
    uno::Reference<Searching> searching() const
    {
        controller();
        return uno::Reference<Searching>(m_model, uno::UNO_QUERY_THROW);
    }
    static void literal(const uno::Reference<uno::XInterface> &descriptor)
    {
        uno::Reference<beans::XPropertySet> properties(descriptor, uno::UNO_QUERY_THROW);
        properties->setPropertyValue("SearchCaseSensitive", uno::Any(true));
        properties->setPropertyValue("SearchRegularExpression", uno::Any(false));
    }
    // A piece of a paragraph whose text is longer than the places it takes: a field reads as its
    // text, but the office steps over it as one character.
    struct Atom
    {
        int offset;
        int length;
        int steps;
    };
    // One paragraph of the position table: where it starts, its length, the text (the body or
    // a table cell) it belongs to and its atoms.
    struct Piece
    {
        int start;
        int length;
        uno::Reference<text::XText> text;
        uno::Reference<text::XTextRange> paragraph;
        QVector<Atom> atoms;
    };

    bool hasTables() const
    {
        uno::Reference<text::XTextTablesSupplier> supplier(m_model, uno::UNO_QUERY_THROW);
        return supplier->getTextTables()->hasElements();
    }
    // A text with tables, pictures, fields or notes is counted paragraph by paragraph: a picture
    // anchored as a character takes a place a cursor steps over, but no range's string shows
    // it; a field or a note's mark reads as its text but takes one place. Fields of the headers
    // and footers (a page number) do not count, nor one that reads as one character.
    bool needsWalk() const
    {
        // Asking takes a dozen round trips to the office: the answer is kept until something
        // that may bring a table, picture, field or note goes in. Text edits bring none, and a
        // walk stays right for a text that lost what made it needed.
        if (m_walkNeeded < 0)
            m_walkNeeded = walkNeededNow() ? 1 : 0;
        return m_walkNeeded == 1;
    }
    // Held while an edit that may bring such content runs: what was known before it, or found
    // out in it before the content went in, is asked again after it.
    struct ContentMayGrow
    {
        explicit ContentMayGrow(const UnoWriter *writer)
            : m_writer(writer)
        {
            m_writer->m_walkNeeded = -1;
        }
        ~ContentMayGrow() { m_writer->m_walkNeeded = -1; }
        Q_DISABLE_COPY(ContentMayGrow)
        const UnoWriter *m_writer;
    };
    bool walkNeededNow() const
    {
        if (hasTables())
            return true;
        uno::Reference<text::XTextGraphicObjectsSupplier> pictures(m_model, uno::UNO_QUERY_THROW);
        if (pictures->getGraphicObjects()->hasElements())
            return true;
        const uno::Reference<text::XText> body = bodyText();
        uno::Reference<text::XTextFieldsSupplier> fields(m_model, uno::UNO_QUERY_THROW);
        const uno::Reference<container::XEnumeration> each = fields->getTextFields()->createEnumeration();
        while (each->hasMoreElements()) {
            const uno::Reference<text::XTextContent> field(each->nextElement(), uno::UNO_QUERY);
            const uno::Reference<text::XTextRange> anchor = field.is() ? field->getAnchor() : nullptr;
            if (anchor.is() && anchor->getText() == body && anchor->getString().getLength() != 1)
                return true;
        }
        uno::Reference<text::XFootnotesSupplier> footnotes(m_model, uno::UNO_QUERY_THROW);
        uno::Reference<text::XEndnotesSupplier> endnotes(m_model, uno::UNO_QUERY_THROW);
        return footnotes->getFootnotes()->getCount() > 0 || endnotes->getEndnotes()->getCount() > 0;
    }
    // A paragraph's text, each picture in it as U+FFFC; the pieces that read longer than they
    // step go to atoms.
    static QString paragraphText(const uno::Reference<text::XTextRange> &paragraph, QVector<Atom> *atoms)
    {
        uno::Reference<container::XEnumerationAccess> access(paragraph, uno::UNO_QUERY);
        if (!access.is())
            return toQ(paragraph->getString());
        QString text;
        uno::Reference<container::XEnumeration> portions = access->createEnumeration();
        while (portions->hasMoreElements()) {
            const uno::Reference<text::XTextRange> portion(portions->nextElement(), uno::UNO_QUERY);
            const uno::Reference<beans::XPropertySet> properties(portion, uno::UNO_QUERY);
            if (!portion.is())
                continue;
            OUString type;
            if (properties.is())
                properties->getPropertyValue("TextPortionType") >>= type;
            if (type == "Frame") {
                text += QChar(0xFFFC);
                continue;
            }
            const QString content = toQ(portion->getString());
            if ((type == "TextField" || type == "Footnote") && content.size() != 1)
                atoms->append({int(text.size()), int(content.size()), 1});
            text += content;
        }
        return text;
    }
    // The places the office steps over from the paragraph's start to the offset of its text;
    // an offset inside an atom counts from the atom's start, or with atEnd from behind it.
    static int steps(const Piece &piece, int offset, bool atEnd)
    {
        int places = qMin(offset, piece.length);
        for (const Atom &atom : piece.atoms) {
            if (atom.offset >= offset)
                break;
            if (atom.offset + atom.length <= offset)
                places -= atom.length - atom.steps;
            else
                places -= (offset - atom.offset) - (atEnd ? atom.steps : 0);
        }
        return places;
    }

    // Where a table of the body stands in the position table: from its first cell's start to
    // behind its last cell end.
    struct TableSpan
    {
        int start;
        int end;
        uno::Reference<text::XTextTable> table;
    };

    // The position table of the document: its text as documentText() reads it, its paragraphs
    // and its body's tables; not walked (and empty) for a text the cursor counts itself.
    struct Positions
    {
        bool walked = false;
        QString text;
        QVector<Piece> pieces;
        QVector<TableSpan> tables;
    };
    Positions positions() const
    {
        Positions table;
        if (!needsWalk())
            return table;
        table.walked = true;
        walkText(bodyText(), &table.text, &table.pieces, &table.tables);
        return table;
    }
    // The table after an edit inside one paragraph that put no paragraph end in: the
    // paragraph's length and everything behind it move. False when the table must be made
    // anew.
    static bool followEdit(Positions *table, const TextEdit &edit)
    {
        if (edit.text.contains(QLatin1Char('\r')))
            return false;
        const Piece *piece = pieceAt(table->pieces, edit.start);
        if (!piece || edit.end > piece->start + piece->length)
            return false;
        for (const Atom &atom : piece->atoms) {
            if (atom.offset + piece->start < edit.end && atom.offset + atom.length + piece->start > edit.start)
                return false;
        }
        const int delta = int(edit.text.size()) - (edit.end - edit.start);
        const int index = int(piece - table->pieces.constData());
        Piece &edited = table->pieces[index];
        edited.length += delta;
        for (Atom &atom : edited.atoms) {
            if (atom.offset + edited.start >= edit.end)
                atom.offset += delta;
        }
        for (int i = index + 1; i < table->pieces.size(); ++i)
            table->pieces[i].start += delta;
        for (TableSpan &span : table->tables) {
            if (span.start >= edit.end)
                span.start += delta;
            if (span.end >= edit.end)
                span.end += delta;
        }
        return true;
    }

    // The position table of a text: its paragraphs and tables in document order, as Word counts
    // them. A paragraph followed by anything ends in one character ("\n" as the office reads a
    // paragraph end); a table gives its cells row by row, each cell's text followed by the cell
    // end "\r\a", and needs no paragraph end of its own. The tables of the text itself (not those
    // nested in cells) go to tables when it is given.
    static void walkText(const uno::Reference<text::XText> &text, QString *out, QVector<Piece> *pieces,
                         QVector<TableSpan> *tables)
    {
        uno::Reference<container::XEnumeration> elements =
            uno::Reference<container::XEnumerationAccess>(text, uno::UNO_QUERY_THROW)->createEnumeration();
        bool paragraphOpen = false;
        while (elements->hasMoreElements()) {
            const uno::Any element = elements->nextElement();
            if (paragraphOpen)
                out->append(QLatin1Char('\n'));
            const uno::Reference<text::XTextTable> table(element, uno::UNO_QUERY);
            if (table.is()) {
                const int tableStart = int(out->size());
                const uno::Sequence<OUString> names = table->getCellNames();
                for (sal_Int32 i = 0; i < names.getLength(); ++i) {
                    walkText(uno::Reference<text::XText>(table->getCellByName(names[i]), uno::UNO_QUERY_THROW), out,
                             pieces, nullptr);
                    out->append(QLatin1String("\r\a"));
                }
                if (tables)
                    tables->append({tableStart, int(out->size()), table});
                paragraphOpen = false;
                continue;
            }
            const uno::Reference<text::XTextRange> paragraph(element, uno::UNO_QUERY_THROW);
            QVector<Atom> atoms;
            const QString content = paragraphText(paragraph, &atoms);
            pieces->append({int(out->size()), int(content.size()), text, paragraph, atoms});
            out->append(content);
            paragraphOpen = true;
        }
    }

    // The document's last edited place, as documentText() counts its position: ranges of a
    // long document are found from there instead of from its start. Only the edits of
    // replaceRange and pasteKept keep it; any other change forgets it.
    void keepPlace(const uno::Reference<text::XTextRange> &place, int position)
    {
        m_place = place;
        m_placeAt = position;
    }
    void forgetPlace()
    {
        m_place.clear();
        m_placeAt = -1;
    }
    // A collapsed cursor at the position of the body text, from the kept place when the
    // position lies behind it, otherwise from the start.
    uno::Reference<text::XTextCursor> bodyCursorAt(const uno::Reference<text::XText> &body, int position,
                                                   int textLength = -1) const
    {
        // A position nearer to the end of a text of known length is found from there.
        if (textLength >= position && textLength - position < position
            && (m_placeAt < 0 || m_placeAt > position || textLength - position < position - m_placeAt)) {
            uno::Reference<text::XTextCursor> cursor = body->createTextCursor();
            cursor->gotoEnd(false);
            for (int count = textLength - position; count > 0; count -= SAL_MAX_INT16)
                cursor->goLeft(sal_Int16(qMin<int>(count, SAL_MAX_INT16)), false);
            return cursor;
        }
        if (m_placeAt >= 0 && m_placeAt <= position) {
            try {
                uno::Reference<text::XTextCursor> cursor = body->createTextCursorByRange(m_place);
                goRight(cursor, position - m_placeAt, false);
                return cursor;
            } catch (const uno::Exception &) {
                // The place went with the text around it: counted from the start.
            }
        }
        uno::Reference<text::XTextCursor> cursor = body->createTextCursor();
        cursor->gotoStart(false);
        goRight(cursor, position, false);
        return cursor;
    }
    static void goRight(const uno::Reference<text::XTextCursor> &cursor, int count, bool expand)
    {
        for (; count > 0; count -= SAL_MAX_INT16)
            cursor->goRight(sal_Int16(qMin<int>(count, SAL_MAX_INT16)), expand);
    }

    // A cursor over start..end of the document as documentText() counts it. A position on a
    // paragraph end or a cell end stands at the end of the paragraph before it. A range of the
    // body may hold whole tables, also when it begins with one (a list region whose first part
    // is a table). Null for a range whose ends lie in different texts otherwise (the body and a
    // cell, or two cells).
    uno::Reference<text::XTextCursor> cursorAt(const Positions &table, int start, int end, int textLength = -1) const
    {
        const uno::Reference<text::XText> body = bodyText();
        if (!table.walked) {
            uno::Reference<text::XTextCursor> cursor = bodyCursorAt(body, start, textLength);
            goRight(cursor, end - start, true);
            return cursor;
        }
        const Piece *from = pieceAt(table.pieces, start);
        const Piece *to = pieceAt(table.pieces, end);
        // The start of a body table that the range covers whole: the range begins behind the
        // paragraph before the table, whose end the office's body text reaches.
        const Piece *before = nullptr;
        for (const TableSpan &span : table.tables) {
            if (span.start != start || span.end > end || !to || to->text != body)
                continue;
            for (const Piece &piece : table.pieces) {
                if (piece.text == body && piece.start + piece.length < start)
                    before = &piece;
            }
            break;
        }
        if (!from || !to || (from->text != to->text && !before)) {
            qWarning() << "Word: the range" << start << end << "crosses the bounds of a table cell";
            return uno::Reference<text::XTextCursor>();
        }
        uno::Reference<text::XTextCursor> until = to->text->createTextCursorByRange(to->paragraph->getStart());
        goRight(until, steps(*to, end - to->start, true), false);
        uno::Reference<text::XTextCursor> cursor;
        if (before) {
            cursor = body->createTextCursorByRange(before->paragraph->getEnd());
        } else {
            cursor = from->text->createTextCursorByRange(from->paragraph->getStart());
            goRight(cursor, steps(*from, start - from->start, false), false);
        }
        cursor->gotoRange(until->getStart(), true);
        return cursor;
    }
    // The last paragraph that starts at or before the position.
    static const Piece *pieceAt(const QVector<Piece> &pieces, int position)
    {
        const Piece *found = nullptr;
        for (const Piece &piece : pieces) {
            if (piece.start > position)
                break;
            found = &piece;
        }
        return found;
    }
    // The table of the body that ends right at the position, a paragraph of the body starting
    // there; null when none does.
    uno::Reference<text::XTextTable> tableEndingAt(const Positions &table, int position) const
    {
        const Piece *behind = pieceAt(table.pieces, position);
        if (!behind || behind->start != position || behind->text != bodyText())
            return nullptr;
        for (const TableSpan &span : table.tables) {
            if (span.end == position)
                return span.table;
        }
        return nullptr;
    }
    // The table that went in behind the given one follows it right away, as one table of rows
    // follows its heading: the empty start of the paragraph it went into, left between the two,
    // goes. False when no table follows the given one so.
    bool closeUpToTable(const uno::Reference<text::XTextTable> &table)
    {
        const uno::Reference<container::XEnumeration> elements =
            uno::Reference<container::XEnumerationAccess>(bodyText(), uno::UNO_QUERY_THROW)->createEnumeration();
        while (elements->hasMoreElements() && uno::Reference<text::XTextTable>(elements->nextElement(), uno::UNO_QUERY) != table) {
        }
        if (!elements->hasMoreElements())
            return false;
        const uno::Any behind = elements->nextElement();
        if (uno::Reference<text::XTextTable>(behind, uno::UNO_QUERY).is())
            return true;
        if (!isBare(uno::Reference<text::XTextRange>(behind, uno::UNO_QUERY)) || !elements->hasMoreElements()
            || !uno::Reference<text::XTextTable>(elements->nextElement(), uno::UNO_QUERY).is())
            return false;
        uno::Reference<lang::XComponent>(behind, uno::UNO_QUERY_THROW)->dispose();
        return true;
    }
    // Whether the paragraph holds nothing: no text, and nothing stands in it or is anchored to it.
    static bool isBare(const uno::Reference<text::XTextRange> &paragraph)
    {
        if (!paragraph.is() || !paragraph->getString().isEmpty())
            return false;
        const uno::Reference<container::XEnumeration> portions =
            uno::Reference<container::XEnumerationAccess>(paragraph, uno::UNO_QUERY_THROW)->createEnumeration();
        while (portions->hasMoreElements()) {
            const uno::Reference<beans::XPropertySet> portion(portions->nextElement(), uno::UNO_QUERY);
            OUString type;
            if (portion.is())
                portion->getPropertyValue("TextPortionType") >>= type;
            if (type != "Text")
                return false;
        }
        const uno::Reference<container::XContentEnumerationAccess> anchored(paragraph, uno::UNO_QUERY);
        return !anchored.is() || !anchored->createContentEnumeration("com.sun.star.text.TextContent")->hasMoreElements();
    }
    uno::Reference<text::XTextContent> pictureShape(const uno::Reference<graphic::XGraphic> &picture, int width,
                                                    int height) const
    {
        uno::Reference<lang::XMultiServiceFactory> factory(m_model, uno::UNO_QUERY_THROW);
        uno::Reference<text::XTextContent> shape(factory->createInstance("com.sun.star.text.GraphicObject"),
                                                 uno::UNO_QUERY_THROW);
        uno::Reference<beans::XPropertySet> properties(shape, uno::UNO_QUERY_THROW);
        properties->setPropertyValue("Graphic", uno::Any(picture));
        properties->setPropertyValue("AnchorType", uno::Any(text::TextContentAnchorType_AS_CHARACTER));
        if (width > 0 && height > 0) {
            properties->setPropertyValue("Width", uno::Any(sal_Int32(width)));
            properties->setPropertyValue("Height", uno::Any(sal_Int32(height)));
        }
        return shape;
    }

    uno::Reference<text::XTextTable> m_table;
    uno::Reference<text::XTextRange> m_insertion;
    uno::Reference<datatransfer::XTransferable> m_copied;
    QByteArray m_keptPackage;
    // The kept part when its package was known: its range and text, copied only if pasted.
    uno::Reference<text::XTextRange> m_keptRange;
    QString m_keptText;
    QByteArray m_keptKey;
    // Whether the document was marked unmodified since it was loaded.
    bool m_markedUnmodified = false;
    uno::Reference<text::XTextRange> m_place;
    int m_placeAt = -1;
    // Whether positions are counted paragraph by paragraph (1) or not (0); -1 when not known.
    mutable int m_walkNeeded = -1;
    mutable uno::Reference<text::XText> m_body;
    bool m_startsWithBreak = false;
};

} // namespace

std::unique_ptr<WriterBackend> makeUnoWriter(UnoDocumentHost *host)
{
    return std::make_unique<UnoWriter>(host);
}
