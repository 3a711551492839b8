// The documents of a result form: the chosen template filled in Word or Excel (Writer and Calc
// templates go the same ways) with the rows the request engine computes for the current filter,
// one copy of the template's list region per row, the totals, the filter texts, the values of
// the records the object filters chose, the constants, template functions, pictures and
// barcodes, then shown.
//
// The road of one export: the template opens hidden; each list region in turn is cut out, its
// columns asked for (29, or 33 with a post-condition) and, when the answer is in, pasted once per
// row; after the last region the totals and the filter texts are replaced and, when an object
// filter has a record, its values asked for (18); the single placeholders are filled, "Del(" is
// applied and the document shown. A project served here answers inside each request, one served
// elsewhere later: either way one region waits for its answer before the next is cut. Whatever
// stops the export (an error answer, a refused question, a hidden view, a failed office step)
// closes the document unsaved.
#include "view/viewFormResult.h"

#include "OM/field/omObjField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aFilter/avFilterResult.h"
#include "aList/avListResult.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "control/panelProgress.h"
#include "data/requestText.h"
#include "documents/export/resultDocument.h"
#include "documents/TemplateWords.h"
#include "documents/templateVocabulary.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

using namespace Enums;

// Runs one export as a chain of steps held in m_document: openTemplate counts the list regions,
// nextListRegion asks for one region's rows, and the answer comes back through
// exportOfficeListResponse and pasteMainList to nextListRegion. With no region left,
// processTotalsAndFilters, processFields and finishExport follow. The awaiting mark tells which
// answer is due, so it is set before a request goes out. m_linkTree is shared by all steps and
// rebuilt for each one; its column numbers go into a request and identify the values in the
// answer. A step that ends the export destroys m_document, so its caller must return at once.
viewFormResult::~viewFormResult() = default;

// True only while a document exists, has a filler and that filler is open. The answer handlers
// test this first, so an answer that arrives after the export ended is dropped before m_document
// is used.
bool viewFormResult::exporting() const
{
    return m_document && m_document->filler() && m_document->filler()->isOpen();
}

void viewFormResult::documentProgressTimeout()
{
    QString text = m_progressFormat;
    // QString::arg fills the lowest numbered marker still in the text, so the order of the three
    // values matters. The list format takes all of them; "field %1 of %2" takes the first two, and
    // the test for a percent sign then skips the third, which has no marker left to fill.
    for (const QString &argument : {m_progressFormName, m_progressRecordNo, m_progressRecordCount}) {
        if (text.contains(QLatin1Char('%')))
            text = text.arg(argument);
    }
    m_host.messages->setProgressText(text);
}

void viewFormResult::setProgressFormat(const QString &format, const QString &first, const QString &count)
{
    m_progressFormat = format;
    m_progressFormName = first;
    m_progressRecordCount = count;
    m_progressRecordNo.clear();
    // A timer already running is left alone, because a new start would begin its second again. The
    // record number was emptied above, so pasteMainList's progress callback sets it before showing
    // the first row.
    if (!m_documentProgressTimer->isActive())
        m_documentProgressTimer->start(1000);
}

// --- Columns and the document data

void viewFormResult::prepareListColumns()
{
    // Rebuilds every column table from nothing. It must run again before each request, because
    // restrictLinkTree removes entries and the numbering below counts the entries present. It
    // empties exportValues too, so values meant for processFields may only be put there after the
    // last call.
    m_linkTree->clear();
    exportValues.clear();
    exportValuesList.clear();
    resultColumns.clear();
    postCalcColumns.clear();
    if (!m_object || !m_form)
        return;
    for (omField *field : qAsConst(m_object->fields))
        m_linkTree->build(m_object->id, field, QString(), QString(), -1, true);
    // A link to a field gets its own column under its own name, carrying the key path and the
    // field of its target. The target is looked up among the paths built just above, so this loop
    // has to follow that one; a link whose target is not found gets no column.
    for (omField *link : m_object->fieldsOfType(FFT_LinkToField)) {
        const int target = m_linkTree->indexOfPath(m_host.structure->linkedFieldCaption(m_object, link, QString()));
        if (target < 0)
            continue;
        // Numbers go on from the size of the table: with 12 paths present the first link becomes
        // 13 and the next 14. This holds only while the table is complete, so links cannot be
        // added after restrictLinkTree.
        const int sn = int(m_linkTree->displayPaths.size()) + 1;
        m_linkTree->displayPaths.insert(sn, link->fullName());
        m_linkTree->fields.insert(sn, m_linkTree->fields.value(target));
        m_linkTree->keyPaths.insert(sn, m_linkTree->keyPaths.value(target));
        m_linkTree->fieldIds.insert(sn, qMakePair(m_object->id, link->id));
        m_linkTree->objectFields.insert(m_object->id, qMakePair(link->id, sn));
    }
    // Result fields are numbered after the last path, and post-calculations after those: with 14
    // paths, two result fields get 15 and 16 and the first post-calculation 17. As the ranges do
    // not overlap, a number in an answer belongs to one table only.
    int column = int(m_linkTree->displayPaths.size());
    for (const omFormResResField *result : qAsConst(m_form->resultFields))
        resultColumns.insert(++column, qMakePair(result->fullName(), result->decimals));
    for (const omFormResPostCalc *postCalc : qAsConst(m_form->postCalcs))
        postCalcColumns.insert(++column, qMakePair(postCalc->fullName(), postCalc->decimals));
}

// Keeps only the given columns in the path and field tables. The remaining entries keep their
// numbers, so gaps are normal afterwards. Result columns are not touched, which means that each
// list request asks for all of them; an empty list leaves no object field to ask for.
void viewFormResult::restrictLinkTree(const QList<int> &columns)
{
    for (auto *table : {&m_linkTree->keyPaths, &m_linkTree->displayPaths}) {
        // erase returns the entry after the removed one, so the iterator is moved by hand only
        // when the entry stays. Advancing in the loop header as well would skip entries.
        for (auto it = table->begin(); it != table->end();)
            it = columns.contains(it.key()) ? std::next(it) : table->erase(it);
    }
    for (auto it = m_linkTree->fields.begin(); it != m_linkTree->fields.end();)
        it = columns.contains(it.key()) ? std::next(it) : m_linkTree->fields.erase(it);
}

// Builds the request for the rows of a list region and for the rows of the totals alike. What is
// asked depends on how far restrictLinkTree has cut the tree, so it has to be called after that.
QString viewFormResult::exportOfficeListRequestText() const
{
    QStringList columns{QStringLiteral("-1") + Req::Pair + QString::number(objectId) + Req::SubValue
                        + QLatin1Char('0')};
    // The numbers are sorted, so the columns go out in ascending order whatever order the table
    // returns its keys in.
    QList<int> keys = m_linkTree->keyPaths.keys();
    std::sort(keys.begin(), keys.end());
    for (const int sn : qAsConst(keys))
        columns << QString::number(sn) + Req::Pair + m_linkTree->keyPaths.value(sn);
    const bool postCondition = !m_form->postCondition.isEmpty();
    if (postCondition) {
        for (int i = 0; i < m_list->postCondOperandNames.size(); ++i) {
            QString path = m_list->postCondOperandPaths.value(i);
            // The path is nested inside an entry that already uses Pair between name and path, so
            // its separators move one level down. The order of the two replacements matters: done
            // the other way round, each Pair would become an Element and then a SubValue, and the
            // two levels would merge.
            path.replace(Req::Element, Req::SubValue).replace(Req::Pair, Req::Element);
            columns << m_list->postCondOperandNames.at(i) + Req::Pair + path;
        }
    }
    QStringList resultKeys;
    for (auto it = resultColumns.constBegin(); it != resultColumns.constEnd(); ++it)
        resultKeys << QString::number(it.key());
    // The parts are told apart by position, so an empty one still keeps its place. The operand
    // names come as an eighth part only with a post-condition, the same test by which the callers
    // choose the request code.
    QStringList parts{QString::number(formId),
                      columns.join(Req::Item),
                      resultKeys.join(QLatin1Char(',')),
                      m_filter->filterPart(-1),
                      m_list->buildListRequest(),
                      m_filter->getDateValue(true),
                      m_filter->periodText()};
    if (postCondition)
        parts << m_list->postCondOperandNames.join(Req::Item);
    return parts.join(Req::Part);
}

// Formats one raw answer value by its field; a value without a known field is returned as it came.
// Rows of a list pass true for listColumn, the values of a chosen filter record pass false.
QString viewFormResult::documentValue(const QString &raw, const omField *field, bool listColumn) const
{
    if (!field)
        return raw;
    // A list shows no zeros; a single value shows the zero of its decimals.
    return m_host.structure->formatFieldValue(raw, nullptr, field, listColumn, true);
}

void viewFormResult::exportOfficeListResponse(const QString &answer)
{
    // Rows for the totals are asked for with the same request codes as rows for a region, so only
    // the awaiting mark tells the two answers apart.
    if (exporting() && m_document->awaiting == resultDocument::TotalRows) {
        readTotalRows(answer);
        return;
    }
    if (!exporting() || m_document->awaiting != resultDocument::ListRows)
        return;
    // Cleared before the rows are handled, because pasteMainList goes on to the next region, which
    // sets the mark for its own request. Clearing it at the end would wipe that mark, and the next
    // answer would be dropped.
    m_document->awaiting = resultDocument::Nothing;
    exportValuesList.clear();
    const QLocale locale;
    // Without a post-calculation in the region this list stays empty, and no plain field values
    // are kept below.
    const QStringList fieldOperandNames = m_document->postCalcRows ? m_list->postCalcFieldOperands() : QStringList();
    // The plain values of the post-calculations' operands: result fields, and the object's fields
    // (which win over a result field of the same name, as in the list).
    QHash<QString, QStringList> resultOperands;
    QHash<QString, QStringList> fieldOperands;
    // Splitting an empty text would give one empty item, which would be logged as malformed. An
    // empty answer therefore gives no items, and the export goes on with no columns.
    const QStringList items = answer.isEmpty() ? QStringList() : answer.split(Req::Item);
    for (const QString &item : items) {
        // An item is a column number, Pair and the column's values in row order, separated by
        // Element. An item of another shape is logged and skipped, and the other columns are still
        // used.
        const QStringList pieces = item.split(Req::Pair);
        if (pieces.size() != 2) {
            qDebug() << "parts.count() != 2" << pieces;
            continue;
        }
        const int sn = pieces.first().toInt();
        QStringList values = pieces.at(1).split(Req::Element);
        if (m_linkTree->displayPaths.contains(sn)) {
            // The plain values are kept before the loop below overwrites them with formatted text,
            // since the post-calculations compute with the plain ones.
            if (fieldOperandNames.contains(m_linkTree->displayPaths.value(sn)))
                fieldOperands.insert(m_linkTree->displayPaths.value(sn), values);
            const omField *field = m_linkTree->fields.value(sn);
            for (QString &value : values)
                value = documentValue(value, field, true);
            exportValuesList.insert(QLatin1Char('[') + m_linkTree->displayPaths.value(sn) + QLatin1Char(']'), values);
            continue;
        }
        if (!resultColumns.contains(sn)) {
            qDebug() << "hanging sn" << sn;
            continue;
        }
        const QPair<QString, int> column = resultColumns.value(sn);
        resultOperands.insert(column.first, values);
        for (QString &value : values) {
            if (value.isEmpty())
                continue;
            value = DecimalRound::localized(locale, value.toDouble(), column.second, true);
            if (value == QLatin1String("0"))
                value.clear();
        }
        exportValuesList.insert(QLatin1Char('[') + column.first + QLatin1Char(']'), values);
    }
    if (m_document->postCalcRows) {
        // Inserted after the result fields, so that an object field replaces a result field of the
        // same name.
        for (auto it = fieldOperands.constBegin(); it != fieldOperands.constEnd(); ++it)
            resultOperands.insert(it.key(), it.value());
        addPostCalcColumns(resultOperands);
    }
    pasteMainList();
}

// Computes the post-calculations row by row from the plain operand values and stores each as one
// more column beside those of the answer. It runs before pasteMainList, which hands
// exportValuesList over to the document.
void viewFormResult::addPostCalcColumns(const QHash<QString, QStringList> &operandColumns)
{
    // The longest column sets the number of rows, whether it is an operand or an answer column.
    // With columns of 3 and 5 values there are 5 rows, and value(row) gives an empty operand for
    // rows 3 and 4 of the shorter one.
    int rows = 0;
    for (const QStringList &column : operandColumns)
        rows = qMax(rows, int(column.size()));
    for (const QStringList &column : qAsConst(exportValuesList))
        rows = qMax(rows, int(column.size()));
    const QString group = QLocale().groupSeparator();
    QList<QStringList> columns;
    QHash<QString, QString> operands;
    for (int row = 0; row < rows; ++row) {
        for (auto it = operandColumns.constBegin(); it != operandColumns.constEnd(); ++it)
            operands.insert(it.key(), it.value().value(row));
        const QStringList texts = m_list->postCalcTexts(operands);
        for (int i = 0; i < texts.size(); ++i) {
            if (columns.size() <= i)
                columns << QStringList();
            // The list's texts carry the locale's group separator, which is taken out here: with a
            // comma as separator, "1,234.5" becomes "1234.5".
            columns[i] << QString(texts.at(i)).remove(group);
        }
    }
    // Texts and post-calculations are matched by position alone, so postCalcTexts has to return
    // its results in the order of the form's postCalcs. With no rows there are no columns and
    // nothing is added.
    for (int i = 0; i < columns.size(); ++i)
        exportValuesList.insert(QLatin1Char('[') + m_form->postCalcs.at(i)->fullName() + QLatin1Char(']'), columns.at(i));
}

// Tells the document the kind of each field it may meet, by display path. It reads the tree as it
// stands, so it has to run while the tree still holds the paths of the values in hand: the
// region's columns in pasteMainList, the linked objects' fields in processFields.
void viewFormResult::describeDocumentFields()
{
    QHash<QString, templateVocabulary::Source::FieldKind> &fields = m_document->values.fields;
    fields.clear();
    for (auto it = m_linkTree->displayPaths.constBegin(); it != m_linkTree->displayPaths.constEnd(); ++it) {
        const omField *field = m_linkTree->fields.value(it.key());
        const omObject *owner = m_host.structure->getObject(m_linkTree->fieldIds.value(it.key()).first);
        const templateVocabulary::Source::FieldKind kind = templateVocabulary::fieldKindOf(m_host.structure, owner, field);
        // A path of the tree without its field still names a field.
        fields.insert(it.value(), kind == templateVocabulary::Source::UnknownField ? templateVocabulary::Source::OtherField : kind);
    }
}

// Fills the region cut last with the rows of exportValuesList, then starts the next region. The
// filler calls back with a row number and the placeholders it needs, and gets the texts and
// picture files of that row.
void viewFormResult::pasteMainList()
{
    resultDocument &document = *m_document;
    document.values.columns = exportValuesList;
    describeDocumentFields();
    const int rows = document.values.rowCount();
    templateVocabulary vocabulary(document.values, document.textFunc, document.barcodes.path());
    vocabulary.collectRefusals(&document.refusedPictures);
    vocabulary.setDateFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                       : QStringLiteral("dd.MM.yyyy"));
    const auto resolve = [&document, &vocabulary](int row, const QStringList &placeholders,
                                                  QHash<QString, QString> *texts, QHash<QString, QString> *pictures) {
        // The row is selected before the vocabulary resolves the placeholders and set back to -1
        // afterwards, the state in which processFields resolves single values.
        document.values.setRow(row);
        templateVocabulary::ReplaceHashes hashes;
        vocabulary.prepareReplaceHashes(placeholders, &hashes);
        *texts = hashes.texts;
        *pictures = document.picturePaths(hashes.images);
        document.values.setRow(-1);
    };
    // Rows done of rows: shown at the first row, then every second.
    const auto progress = [this](int row) {
        m_progressRecordNo = QString::number(row);
        if (row == 1)
            documentProgressTimeout();
    };
    OfficeDocumentFiller::Filling filled = OfficeDocumentFiller::Filled;
    // With no rows Word has nothing to paste and the step counts as filled. Excel is called even
    // then, with zero rows for the region it prepared.
    if (rows > 0 || document.excel) {
        const QString format = trc(QStringLiteral("Creating document (%1: record %2 of %3)"));
        setProgressFormat(document.word ? format + QLatin1Char('\n') + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!"))
                                        : format,
                          m_form->name, QString::number(rows));
        filled = document.word ? document.word->pasteRows(rows, document.regionTextLength, resolve, progress)
                               : document.excel->fillRegion(&document.region, rows, resolve, progress,
                                                            ExcelDocumentFiller::textsOf(document.values));
        m_documentProgressTimer->stop();
    }
    // Tested before the result of the filling, so that a cancelled export ends quietly instead of
    // with a failure message. After a true answer the document reference above is no longer valid.
    if (cancelledByUser())
        return;
    // A changed clipboard gets its own message, so the user can tell it from a failed office step.
    // The progress timer was already stopped above.
    if (filled == OfficeDocumentFiller::ClipboardTaken) {
        m_document.reset();
        m_host.messages->hideProgress();
        m_host.messages->showMessage(
            trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")), 0);
        return;
    }
    if (filled == OfficeDocumentFiller::Failed) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    nextListRegion();
}

// --- The course of an export

void viewFormResult::openTemplate(const QString &path)
{
    // A missing file, or a view without form or object, ends the call before a running export is
    // touched; so does a file of another kind below.
    if (!QFileInfo(path).isFile() || !m_form || !m_object)
        return;
    const TemplateType kind = templateVocabulary::templateKindOfFile(path);
    const bool word = kind == TT_Word || kind == TT_Writer;
    if (!word && kind != TT_Excel && kind != TT_Calc)
        return;
    // Only one export runs at a time: an earlier one still waiting for an answer is closed here,
    // before m_document gets the new document.
    abortExport();
    m_templatePath = path;
    QDir(m_host.project->projectFolder(m_host.project->projectName)).mkpath(QStringLiteral("_resource"));
    // A long document can be cancelled from the overlay.
    m_host.messages->showProgress(false, true);
    m_host.messages->setProgressText(trc(QStringLiteral("Opening")) + (word ? QStringLiteral(" Word") : QStringLiteral(" Excel")));
    m_document = std::make_unique<resultDocument>();
    resultDocument &document = *m_document;
    OfficeDocumentFiller::Opening opened;
    if (word) {
        document.word = std::make_unique<WordDocumentFiller>(m_host.office->wordVersion);
        opened = document.word->open(path);
    } else {
        document.excel = std::make_unique<ExcelDocumentFiller>();
        opened = document.excel->open(path);
    }
    // Set once the template has been opened: from here on the filler can ask the overlay whether
    // the user cancelled, and cancelledByUser reads the outcome.
    document.filler()->setCancelCheck([this] { return m_host.messages->progressOverlay()->serveEvents(); });
    // The document is dropped before the message is shown. A failure for which openingFailure has
    // no text ends without a message.
    if (opened != OfficeDocumentFiller::Opened) {
        m_document.reset();
        m_host.messages->hideProgress();
        const QString failure = OfficeDocumentFiller::openingFailure(opened, path);
        if (!failure.isEmpty())
            m_host.messages->showMessage(failure, 0);
        return;
    }
    document.imageFolder = QDir(m_host.project->projectFolder(m_host.project->projectName)).filePath(QStringLiteral("_resource"));
    // Without a table of constants the document's own stays empty, and the export goes on.
    if (const QHash<QString, QString> *constants = m_host.structure->getConstants())
        document.values.constants = *constants;
    document.values.images = [this](const QString &name) { return m_host.project->findResourceImage(name); };
    UserMessages::processUiEvents();
    // Built here only to find out whether there is any column to ask for; nextListRegion builds
    // the tables again for each region.
    prepareListColumns();
    if (m_linkTree->keyPaths.isEmpty()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")));
    int regions = 0;
    if (document.word) {
        // Word can turn three typed dots into a single ellipsis character, while the list markers
        // are written with three dots. The dots are put back before the markers are counted or
        // searched for.
        document.word->replaceEllipsis();
        regions = document.word->regionCount(m_form->name);
        // A negative count from Word means that the regions could not be counted, which is not the
        // same as zero: a template without a region goes on to its totals and single fields.
        if (regions < 0) {
            abortExport(OfficeSession::documentFailedText());
            return;
        }
    } else {
        document.excel->replaceEllipsis();
        regions = document.excel->regionCount(templateVocabulary::listStartMarker(m_form->name));
    }
    // Only a template that names totals has the totals of its rows asked for.
    document.namesTotals = (document.word ? document.word->documentText()
                                          : document.excel->usedCellTexts().join(QLatin1Char(' ')))
                               .contains(QLatin1String("[total."));
    const int records = m_list->filteredCount();
    // The question is asked only when rows will be copied and there are more than 100: 100 records
    // go ahead without it, 101 ask. Any answer other than Yes closes the document without a
    // message.
    if (regions > 0 && records > 100
        && m_host.messages->askYesNo(QString(),
                                  trc(QStringLiteral("Will generate a document with number of entries: %1.")).arg(records)
                                      + QLatin1Char('\n') + trc(QStringLiteral("Continue?")),
                                  true)
               != QMessageBox::Yes) {
        abortExport();
        return;
    }
    document.regionsLeft = regions;
    nextListRegion();
}

// The turning point of the export: each call takes one region out of the document and asks for its
// rows, or goes on to the totals when none is left. It is called again by pasteMainList after the
// rows are in.
void viewFormResult::nextListRegion()
{
    if (!exporting() || cancelledByUser())
        return;
    resultDocument &document = *m_document;
    if (document.regionsLeft == 0) {
        processTotalsAndFilters();
        return;
    }
    // Counted down before the request, because the answer may arrive inside it and call this
    // method again. The tables are rebuilt as the previous region cut them down to its own
    // columns.
    --document.regionsLeft;
    prepareListColumns();
    const QString startMarker = templateVocabulary::listStartMarker(m_form->name);
    const QString endMarker = templateVocabulary::listEndMarker(m_form->name);
    const int records = m_list->filteredCount();
    QString regionText;
    if (document.word) {
        m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + QLatin1Char('\n')
                                      + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!")));
        const QString start = document.word->findMarker(startMarker);
        // A null text stands for any failure here: no start marker, no end marker, or a cut that
        // failed. A region that is empty but not null passes. Since the region is cut out, the
        // next search finds the markers of the following one.
        const QString end = start.isEmpty() ? QString() : document.word->findMarker(endMarker);
        regionText = end.isEmpty() ? QString() : document.word->cutRegion(start, end);
        if (regionText.isNull()) {
            abortExport(OfficeSession::documentFailedText());
            return;
        }
        // Kept for pasteMainList, which passes it to pasteRows once the answer is in.
        document.regionTextLength = int(regionText.size());
    } else {
        m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + QLatin1Char('\n')
                                      + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!")));
        // Excel prepares the region for the number of records in the filter, before the rows are
        // asked for. document.region keeps what pasteMainList later passes to fillRegion.
        const ExcelDocumentFiller::Preparing prepared =
            document.excel->prepareRegion(startMarker, endMarker, records, &document.region);
        if (cancelledByUser())
            return;
        if (prepared == ExcelDocumentFiller::CopyInterrupted) {
            m_document.reset();
            m_host.messages->hideProgress();
            m_host.messages->showMessage(
                trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")), 0);
            return;
        }
        if (prepared != ExcelDocumentFiller::Prepared) {
            abortExport(OfficeSession::documentFailedText());
            return;
        }
        regionText = document.region.text;
    }
    // No record passes the filter: the region goes without a copy and nothing is asked.
    if (records == 0) {
        // The region has already been taken out and counted down, so the call repeats at most once
        // per remaining region.
        nextListRegion();
        return;
    }
    QList<int> columns;
    document.postCalcRows = false;
    for (const QString &name : OfficeDocumentFiller::regionFieldNames(regionText)) {
        // A name that is no path of the tree gives a negative number and adds no column. A result
        // field needs none, because the request lists every result column anyway.
        const int sn = m_linkTree->indexOfPath(name);
        if (sn >= 0)
            columns << sn;
        document.postCalcRows = document.postCalcRows || m_form->postCalcByName(name);
    }
    // The post-calculations the region names are computed for each of its rows by the list's own
    // step, their operand fields asked with the region's columns.
    if (document.postCalcRows) {
        // An operand may be missing from the region's own text. A region that shows only a total
        // of "Price" and "Count" still needs both columns, so they are added here unless the
        // region already named them.
        for (const QString &name : m_list->postCalcFieldOperands()) {
            const int sn = m_linkTree->indexOfPath(name);
            if (sn >= 0 && !columns.contains(sn))
                columns << sn;
        }
    }
    restrictLinkTree(columns);
    // Set before the signal, because a project served here answers inside it. For the same reason
    // nothing follows the signal: by then the export may have moved on or ended.
    document.awaiting = resultDocument::ListRows;
    emit RequestData(m_form->postCondition.isEmpty() ? RC_ExportOfficeListResult : RC_ExportOfficeListResultPostCond,
                     exportOfficeListRequestText().toUtf8());
}

// Collects the names a placeholder of this form can already stand for: fields, result fields,
// post-calculations and constants. processTotalsAndFilters uses it to let TemplateWords::meanings
// check a date word against them.
QSet<QString> viewFormResult::namesInTemplates() const
{
    QSet<QString> names;
    for (const omField *field : qAsConst(m_object->fields))
        names.insert(field->fullName());
    for (const omFormResResField *result : qAsConst(m_form->resultFields))
        names.insert(result->fullName());
    for (const omFormResPostCalc *postCalc : qAsConst(m_form->postCalcs))
        names.insert(postCalc->fullName());
    if (const QHash<QString, QString> *constants = m_host.structure->getConstants()) {
        for (auto it = constants->constBegin(); it != constants->constEnd(); ++it)
            names.insert(it.key());
    }
    return names;
}

// Sends the same request as a list region, cut down to the columns the totals compute with. The
// TotalRows mark leads the answer to readTotalRows, and processTotalsAndFilters is then entered a
// second time.
void viewFormResult::askTotalRows()
{
    // Every row of the filter, as a list region holds them, with the columns the totals read.
    prepareListColumns();
    QList<int> columns;
    for (const QString &name : m_list->totalsFieldOperands()) {
        const int sn = m_linkTree->indexOfPath(name);
        if (sn >= 0 && !columns.contains(sn))
            columns << sn;
    }
    restrictLinkTree(columns);
    m_document->awaiting = resultDocument::TotalRows;
    emit RequestData(m_form->postCondition.isEmpty() ? RC_ExportOfficeListResult : RC_ExportOfficeListResultPostCond,
                     exportOfficeListRequestText().toUtf8());
}

void viewFormResult::readTotalRows(const QString &answer)
{
    resultDocument &document = *m_document;
    document.awaiting = resultDocument::Nothing;
    // The plain values of the columns by name: the object's fields and the result fields.
    QHash<QString, QStringList> columns;
    // Stays -1 until a known column is read. A column has at least one value, even if empty, so -1
    // can only mean that the answer brought no usable column.
    int rows = -1;
    for (const QString &item : answer.isEmpty() ? QStringList() : answer.split(Req::Item)) {
        const QStringList pieces = item.split(Req::Pair);
        if (pieces.size() != 2) {
            qDebug() << "parts.count() != 2" << pieces;
            continue;
        }
        const int sn = pieces.first().toInt();
        const QString name = m_linkTree->displayPaths.contains(sn) ? m_linkTree->displayPaths.value(sn)
                             : resultColumns.contains(sn)          ? resultColumns.value(sn).first
                                                                   : QString();
        if (name.isEmpty())
            continue;
        // The values stay unformatted, as the totals compute with them, and the columns go by
        // plain name without brackets.
        const QStringList values = pieces.at(1).split(Req::Element);
        columns.insert(name, values);
        rows = qMax(rows, int(values.size()));
    }
    // Without a usable column the number of records in the filter serves as the row count. If the
    // longest column holds 40 values, 40 is passed instead.
    document.totals = m_list->totalsOfRows(columns, rows < 0 ? m_list->filteredCount() : rows);
    processTotalsAndFilters();
}

// Replaces the totals, the filter texts and the date words, then asks for the records of the
// object filters or goes straight to the fields. When totals are needed it runs twice: once to ask
// for their rows and again from readTotalRows.
void viewFormResult::processTotalsAndFilters()
{
    if (cancelledByUser())
        return;
    resultDocument &document = *m_document;
    // The totals are those of the rows the document holds, every row of the filter, not those
    // of the page the list shows.
    if (!document.totalsRead) {
        // Set before asking, so that the second run passes this block. Otherwise each answer would
        // lead to another request and the export would not end.
        document.totalsRead = true;
        if (document.namesTotals && m_list->filteredCount() > 0 && !m_list->totalsDecimals().isEmpty()) {
            askTotalRows();
            return;
        }
        // Reached when the template names no totals, no record passes the filter or the list has
        // no total. The totals are then those of zero rows.
        document.totals = m_list->totalsOfRows({}, 0);
    }
    const QHash<QString, QString> &totals = document.totals;
    if (document.word) {
        document.word->replaceEverywhere(totals);
    } else {
        // A total's cell shows the decimals the list's total shows.
        const QHash<QString, int> decimals = m_list->totalsDecimals();
        // A total without known decimals keeps the default cell value; the others are written as
        // numbers with the list's decimals.
        document.excel->replaceEverywhere(totals, [&decimals](const QString &placeholder) {
            ExcelDocumentFiller::CellValue value;
            if (decimals.contains(placeholder))
                value = {ExcelDocumentFiller::CellValue::Number, decimals.value(placeholder)};
            return value;
        });
    }

    // Has to come before the date words are added, because it empties replaceValues first. It
    // returns only the object filters whose records still have to be asked for.
    const QList<int> objectFilters = prepareFiltersReplaceHash(m_filter->filterValuesForExport());
    const QString dateFormat = usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                         : QStringLiteral("dd.MM.yyyy");
    // The date or the period, under its words in every language (a template made in another
    // interface language holds that language's words).
    QHash<QString, QString> dates;
    if (m_form->resultKind == 2) {
        dates.insert(QStringLiteral("Date"), m_filter->getDateValue(false));
    } else if (m_form->resultKind == 3) {
        // Both editors must exist for a period. If one is missing, the start and the end words are
        // both replaced with empty text.
        const bool period = m_filter->periodStartEdit() && m_filter->periodEndEdit();
        dates.insert(QStringLiteral("Start"), period ? m_filter->periodStartEdit()->date().toString(dateFormat) : QString());
        dates.insert(QStringLiteral("End"), period ? m_filter->periodEndEdit()->date().toString(dateFormat) : QString());
    }
    const QSet<QString> names = namesInTemplates();
    const QHash<QString, QString> words =
        TemplateWords::meanings(dates.keys(), [&names](const QString &word) { return names.contains(word); });
    // Each spelling found by meanings is a key and its value is one of the words put into dates,
    // so several spellings receive the same date.
    for (auto it = words.constBegin(); it != words.constEnd(); ++it)
        replaceValues.insert(QLatin1Char('[') + it.key() + QLatin1Char(']'), dates.value(it.value()));
    if (document.word)
        document.word->replaceEverywhere(replaceValues);
    else
        document.excel->replaceEverywhere(replaceValues, ExcelDocumentFiller::textsAmong(replaceTexts));
    replaceValues.clear();
    replaceTexts.clear();
    // Emptied so that the linked objects' paths are numbered from the start. Without such a filter
    // the tree stays empty, and processFields has no field values to fill in.
    m_linkTree->clear();
    if (objectFilters.isEmpty()) {
        processFields();
        return;
    }

    // The values of the records the object filters chose, numbered across all of them.
    const QHash<int, QString> filters = m_filter->filterValuesForExport();
    QStringList requests;
    for (const int fieldId : objectFilters) {
        const auto link = dynamic_cast<const omObjField *>(m_object->fieldById(fieldId));
        omObject *linked = link ? m_host.structure->getObject(link->linkedObjectId) : nullptr;
        // prepareFiltersReplaceHash leaves a filter without a linked object in its list, so it is
        // passed over here.
        if (!linked)
            continue;
        // Only the key paths start anew, so a request lists just its own object's columns. Display
        // paths and fields keep growing with numbers that do not repeat, which lets the one answer
        // for all filters be read by number alone.
        m_linkTree->keyPaths.clear();
        for (omField *field : qAsConst(linked->fields))
            m_linkTree->build(linked->id, field, link->fullName(), QString(), -1, true);
        QList<int> keys = m_linkTree->keyPaths.keys();
        std::sort(keys.begin(), keys.end());
        QStringList entries;
        for (const int sn : qAsConst(keys))
            entries << QString::number(sn) + Req::Pair + m_linkTree->keyPaths.value(sn);
        // One request holds the linked object, the number of the chosen record and the columns to
        // read; the requests of several filters are joined into one batch and answered together.
        requests << QStringList{QString::number(linked->id), QString::number(filters.value(fieldId).toInt()),
                                entries.join(Req::Item)}
                        .join(Req::Part);
    }
    document.awaiting = resultDocument::FilterValues;
    emit RequestData(RC_ExportOfficeFilters, requests.join(Req::Batch).toUtf8());
}

// Turns the filter values into placeholders and texts in replaceValues. Object filters are not
// turned into text: those with a record are returned so their values can be asked for, those
// without one get empty placeholders.
QList<int> viewFormResult::prepareFiltersReplaceHash(const QHash<int, QString> &filters)
{
    replaceValues.clear();
    replaceTexts.clear();
    prepareListColumns();
    QList<int> objectFilters;
    const QList<QPair<int, int>> own = m_object ? m_linkTree->objectFields.values(m_object->id) : QList<QPair<int, int>>();
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it) {
        const omField *field = m_object ? m_object->fieldById(it.key()) : nullptr;
        if (!field)
            continue;
        if (field->kind == FFT_Object) {
            objectFilters << field->id;
            continue;
        }
        int sn = -1;
        for (const QPair<int, int> &entry : own) {
            if (entry.first == field->id)
                sn = entry.second;
        }
        if (sn < 0 || !m_linkTree->displayPaths.contains(sn)) {
            qDebug().noquote() << "sn == -1 !!!" << field->id << '"' + field->name + '"';
            continue;
        }
        const QString path = m_linkTree->displayPaths.value(sn);
        const omField *shown = m_linkTree->fields.value(sn);
        // The kind comes from the field behind the column. For a link to a field that is the
        // link's target, so a link to a number is split into two bounds like a number.
        const int kind = shown ? shown->kind : field->kind;
        QStringList parts = it.value().split(QLatin1Char(';'));
        if (kind == FFT_Number) {
            // A number filter is a pair of bounds: "5;10" puts 5 under "1" and 10 under "2", while
            // "5" alone puts 5 under "1" and empties "2". Any other number of parts adds no
            // replacement.
            if (parts.size() == 1)
                parts << QString();
            if (parts.size() == 2) {
                replaceValues.insert(templateVocabulary::filterPlaceholder(path, QStringLiteral("1")), parts.at(0));
                replaceValues.insert(templateVocabulary::filterPlaceholder(path, QStringLiteral("2")), parts.at(1));
            }
        } else if (kind == FFT_Date) {
            // A date filter counts only with exactly four parts, matched by position to the four
            // names below.
            if (parts.size() == 4) {
                const QStringList names{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("D"), QStringLiteral("M")};
                for (int i = 0; i < 4; ++i)
                    replaceValues.insert(templateVocabulary::filterPlaceholder(path, names.at(i)), parts.at(i));
            }
        } else {
            const QString placeholder = QLatin1Char('[') + path + QLatin1Char(']');
            // The whole text is used here, semicolons included. Placeholders of text fields are
            // also noted in replaceTexts, from which Excel learns which replacements are text.
            replaceValues.insert(placeholder, it.value());
            if (templateVocabulary::fieldKindOf(m_host.structure, m_object, field) == templateVocabulary::Source::TextField)
                replaceTexts.insert(placeholder);
        }
    }
    m_linkTree->clear();
    // An object filter without a record empties every placeholder of the linked object.
    for (auto it = objectFilters.begin(); it != objectFilters.end();) {
        const auto link = dynamic_cast<const omObjField *>(m_object->fieldById(*it));
        omObject *linked = link ? m_host.structure->getObject(link->linkedObjectId) : nullptr;
        // Stays in the list if a record is chosen. Otherwise the placeholders under the link's
        // name are emptied, so that they do not remain visible in the document, and the filter is
        // removed.
        if (!filters.value(*it).isEmpty() || !linked) {
            ++it;
            continue;
        }
        m_linkTree->displayPaths.clear();
        for (omField *field : qAsConst(linked->fields))
            m_linkTree->build(linked->id, field, link->fullName(), QString(), -1, true);
        for (const QString &path : qAsConst(m_linkTree->displayPaths))
            replaceValues.insert(QLatin1Char('[') + path + QLatin1Char(']'), QString());
        it = objectFilters.erase(it);
    }
    m_linkTree->clear();
    return objectFilters;
}

// Reads the values of all chosen records into exportValues and goes on to the fields. An answer
// that is not awaited is dropped, as in exportOfficeListResponse.
void viewFormResult::exportOfficeFiltersResponse(const QString &answer)
{
    if (!exporting() || m_document->awaiting != resultDocument::FilterValues)
        return;
    m_document->awaiting = resultDocument::Nothing;
    for (const QString &block : answer.split(Req::Batch, Qt::SkipEmptyParts)) {
        for (const QString &entry : block.split(Req::Item)) {
            const QStringList pair = entry.split(Req::Pair);
            if (pair.size() != 2) {
                qDebug() << "pair.count() != 2" << pair;
                continue;
            }
            const int sn = pair.first().toInt();
            // The number alone finds the path, whichever filter the block belongs to, because
            // numbers do not repeat across filters. Numbers that are not in the tree are ignored.
            if (!m_linkTree->displayPaths.contains(sn))
                continue;
            exportValues.insert(QLatin1Char('[') + m_linkTree->displayPaths.value(sn) + QLatin1Char(']'),
                                documentValue(pair.at(1), m_linkTree->fields.value(sn), false));
        }
    }
    processFields();
}

// Fills the placeholders left outside the lists, applies the deletions and finishes. It follows
// the last region and the totals, and works with whatever exportValues holds: the chosen records'
// values, or nothing if no object filter had a record.
void viewFormResult::processFields()
{
    resultDocument &document = *m_document;
    // The rows of the last region are dropped and no row is selected, so placeholders now resolve
    // to single values.
    document.values.columns.clear();
    document.values.single = exportValues;
    document.values.setRow(-1);
    describeDocumentFields();
    templateVocabulary vocabulary(document.values, document.textFunc, document.barcodes.path());
    vocabulary.collectRefusals(&document.refusedPictures);
    vocabulary.setDateFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                       : QStringLiteral("dd.MM.yyyy"));
    // This format has two markers, filled from the first two progress values: the number done
    // takes the place of the form name, the total that of the record number.
    const auto progress = [this](int done, int total) {
        m_progressFormName = QString::number(done);
        m_progressRecordNo = QString::number(total);
    };
    m_progressFormat = trc(QStringLiteral("Creating document (field %1 of %2)"));
    m_progressRecordCount.clear();
    m_documentProgressTimer->start(1000);
    bool filled;
    if (document.word) {
        templateVocabulary::ReplaceHashes hashes;
        // Word's placeholders are all resolved at once from the document's text. Excel asks
        // through the callback below, each call resolving the placeholders it is given.
        vocabulary.prepareReplaceHashes(templateVocabulary::documentPlaceholders(document.word->documentText()),
                                        &hashes);
        filled = document.word->fillFields(hashes.texts, document.picturePaths(hashes.images), progress);
    } else {
        vocabulary.setQuoteDigits(true);
        filled = document.excel->fillFields(
            [&vocabulary, &document](const QStringList &placeholders, QHash<QString, QString> *texts,
                                     QHash<QString, QString> *pictures) {
                templateVocabulary::ReplaceHashes hashes;
                vocabulary.prepareReplaceHashes(placeholders, &hashes);
                *texts = hashes.texts;
                *pictures = document.picturePaths(hashes.images);
            },
            progress, ExcelDocumentFiller::textsOf(document.values));
    }
    m_documentProgressTimer->stop();
    // Asked before the result is looked at, so that a cancelled filling closes without a failure
    // message.
    if (cancelledByUser())
        return;
    if (!filled) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    // Comes after the filling and before the document is shown, so the user first sees it with the
    // deletions applied.
    if (document.word)
        document.word->applyDeletions(exportValues);
    else
        document.excel->applyDeletions(exportValues);
    if (!cancelledByUser())
        finishExport();
}

// Lets an open filler go on, then reads whether the user cancelled. If so it closes the export
// itself: m_document is gone, and the caller must return without touching references to it.
// Without a document the answer is false.
bool viewFormResult::cancelledByUser()
{
    OfficeDocumentFiller *filler = m_document ? m_document->filler() : nullptr;
    if (filler && filler->isOpen())
        filler->goOn();
    if (!filler || !filler->cancelled())
        return false;
    abortExport();
    return true;
}

void viewFormResult::finishExport()
{
    // The document is shown while the filler still exists. If that fails, the export is closed
    // like any other failed step.
    if (!m_document->filler()->show()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    m_documentProgressTimer->stop();
    m_host.messages->hideProgress();
    // The text is made before the document is dropped, as the list of refused pictures lives in
    // it. The message waits until the progress display is hidden.
    const QString refused = templateVocabulary::refusedPicturesText(m_document->refusedPictures);
    m_document.reset();
    if (!refused.isEmpty())
        m_host.messages->showMessage(refused, 0, nullptr);
}

// Ends the export at any point. Without a document it does nothing, so openTemplate can call it
// unasked and a second call does no harm. An empty message closes quietly, as after a cancel or a
// refused question.
void viewFormResult::abortExport(const QString &message)
{
    if (!m_document)
        return;
    m_documentProgressTimer->stop();
    // The filler aborts before the document that owns it is destroyed.
    if (OfficeDocumentFiller *filler = m_document->filler())
        filler->abort();
    m_document.reset();
    m_host.messages->hideProgress();
    if (!message.isEmpty())
        m_host.messages->showMessage(message, 0, nullptr);
}
