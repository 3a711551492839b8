/*
 * Builds the balance card's tab and table from the form's settings, then turns an answer into
 * dated rows with a running balance. sourceColumns is the shared key to the layout: the
 * constructor takes the number of decimals from it, and FillData learns from it which value
 * belongs in which column. FillData parses the answer into records, sorts them by date, sums and
 * formats them as texts, and only then fills the table in the order the form wants. getTableData
 * reads the shown texts back, and the template list, once applied, decides whether the Documents
 * button is visible.
 */
#include "avCardBal.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omNumberField.h"
#include "OM/fieldDisplay.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "modal/dialogParts.h"
#include "modal/modalDocuments.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Enums;

namespace {

// Only a number field, or a calculation whose resultKind is 1, brings its own decimals. Other
// fields and a null pointer count as 0, so a source without a money field cannot raise the card's
// precision.
int decimalsOf(const omField *field)
{
    if (!field)
        return 0;
    if (field->kind == FFT_Number)
        return static_cast<const omNumberField *>(field)->decimals;
    if (field->kind == FFT_Calculation) {
        const auto calc = static_cast<const omCalcField *>(field);
        return calc->resultKind == 1 ? calc->decimals : 0;
    }
    return 0;
}

} // namespace

// The widgets are made before the form is looked at, so clearCard, FillData and getTableData have
// a table to work on even with a null form; that card just has no columns.
avCardBal::avCardBal(const WindowHost &host, omFormBal *form, omObject *object)
    : QWidget(host.window)
    , m_host(host)
    , m_form(form)
    , m_object(object)
{
    setObjectName(QStringLiteral("avCardBal"));
    resize(410, 254);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tab_Card"));
    auto page = new QWidget();
    page->setObjectName(QStringLiteral("tabCard"));
    auto pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("layoutTab"));
    pageLayout->setContentsMargins(3, 3, 3, 3);
    auto top = new QWidget(page);
    top->setObjectName(QStringLiteral("modalTop"));
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto buttons = new QHBoxLayout(top);
    buttons->setObjectName(QStringLiteral("layoutButtons_2"));
    buttons->setContentsMargins(0, 0, 0, 3);
    auto filler = new QFrame(top);
    filler->setObjectName(QStringLiteral("btn_Up"));
    auto fillerLayout = new QHBoxLayout(filler);
    fillerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    fillerLayout->setContentsMargins(0, 0, 0, 0);
    m_documents = new QToolButton(top);
    m_documents->setObjectName(QStringLiteral("btn_Documents"));
    m_documents->setText(trc(QStringLiteral("Documents")));
    // Without an office library in the program no document can be made.
    const QString officeMissing = OfficeSession::documentsUnavailableText();
    if (officeMissing.isEmpty())
        connect(m_documents, &QToolButton::clicked, this, &avCardBal::btnDocumentsClicked);
    else {
        m_documents->setEnabled(false);
        m_documents->setToolTip(officeMissing);
    }
    m_documents->hide();
    buttons->addWidget(filler, 1);
    buttons->addWidget(m_documents);
    m_table = makeRowList(page);
    m_table->setObjectName(QStringLiteral("tbl_List"));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    pageLayout->addWidget(top);
    pageLayout->addWidget(m_table, 1);
    tabs->addTab(page, form ? form->name : QString());
    layout->addWidget(tabs);
    // A line edit of zero width, there only to be measured: FillData uses its height as the row
    // height, so rows follow the font and style in use.
    auto probe = new QLineEdit(this);
    probe->setObjectName(QStringLiteral("widget4height"));
    probe->setMaximumWidth(0);
    m_heightProbe = probe;
    layout->addWidget(probe);

    if (!form)
        return;
    QStringList headers;
    if (form->showOperation)
        headers << form->operationTitle;
    headers << form->dateTitle;
    if (form->showMoney)
        headers << form->incomeTitle << form->expenseTitle << form->balanceTitle;
    for (const omFormBalExtraField *extra : form->extraFields)
        headers << extra->title;
    // FillData sizes its rows by this count but reads showOperation, showMoney and the extra
    // columns from the form again, so the form must keep them unchanged while the card exists.
    // With the operation, the money columns and two extras the count is 1 + 1 + 3 + 2 = 7.
    m_columnCount = headers.size();
    m_table->setColumnCount(m_columnCount);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    for (const omFormBalObj *source : form->sources) {
        SourceColumns columns;
        sourceColumns(host, form, source, &columns);
        // The highest precision among the sources applies to the whole card: with one source at 0
        // decimals and another at 2, amounts and balance are both written with 2.
        m_decimals = qMax(m_decimals, decimalsOf(columns.money));
    }
}

// The result is reset first, so nothing of an earlier source stays in it. A false return can still
// leave some members filled, which is why FillData keeps a layout only when the return is true.
bool avCardBal::sourceColumns(const WindowHost &host, const omFormBal *form, const omFormBalObj *source,
                              SourceColumns *columns)
{
    *columns = SourceColumns();
    if (!form || !source)
        return false;
    columns->object = host.structure->getObject(source->objectId);
    if (!columns->object)
        return false;
    const omObject *object = columns->object;
    columns->link = object->fieldById(source->linkFieldId);
    columns->date = object->fieldById(source->dateFieldId);
    if (form->showMoney) {
        const omField *income = source->incomeFieldId == -1 ? nullptr : object->fieldById(source->incomeFieldId);
        const omField *expense = source->expenseFieldId == -1 ? nullptr : object->fieldById(source->expenseFieldId);
        // A source brings either income or expense, not both: when both ids lead to a field,
        // income wins and the expense field is not used.
        columns->money = income ? income : expense;
        columns->income = income != nullptr;
    }
    for (const omFormBalExtraField *extra : form->extraFields) {
        const int mapped = source->extraMap.value(extra->id, -1);
        // An unmapped extra is kept as null rather than skipped, because FillData uses the
        // position in this list as the column offset.
        columns->extras << (mapped == -1 ? nullptr : object->fieldById(mapped));
    }
    return columns->link && columns->date;
}

void avCardBal::clearCard()
{
    m_table->clearContents();
    m_table->setRowCount(0);
}

void avCardBal::setDocumentsButtonVisible(bool visible)
{
    m_documents->setVisible(visible);
}

void avCardBal::FillData(const QString &answer)
{
    m_table->clearContents();
    m_table->setRowCount(0);
    m_heightProbe->adjustSize();
    m_table->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());

    const QStringList parts = Req::splitKeep(answer, Req::Part);
    // Any other number of parts is logged, and the table stays empty as cleared above.
    if (parts.size() != 2) {
        qWarning() << "aDetail/avCardBal" << Q_FUNC_INFO << "list.count() != 2" << parts.size() << parts;
        return;
    }
    const QStringList entries = Req::splitDrop(parts.at(1), Req::Item);
    if (entries.isEmpty() || !m_form) {
        m_table->resizeColumnsToContents();
        return;
    }

    // One record of a source: its date, its place in the answer and its values.
    struct Record
    {
        int date;
        int order;
        int source;
        QStringList values;
    };
    QVector<Record> records;
    QHash<QPair<int, int>, int> byRecord;
    for (const QString &entry : entries) {
        QStringList cells = Req::splitKeep(entry, Req::Pair);
        int source = 0;
        // An entry needs a readable source id and at least one record. takeFirst removes the id,
        // so the loop below meets records only.
        if (cells.size() < 2 || !Req::readInt(cells.takeFirst(), &source))
            continue;
        for (const QString &cell : qAsConst(cells)) {
            QStringList values = Req::splitKeep(cell, Req::Element);
            // A record is its id, its date and at least one value; anything shorter is dropped.
            if (values.size() < 3)
                continue;
            int recordId = 0;
            int date = 0;
            if (!Req::readInt(values.takeFirst(), &recordId))
                continue;
            // An unreadable or negative date becomes 0, which sorts the record ahead of those with
            // a positive date instead of losing its amount from the balance.
            if (!Req::readInt(values.takeFirst(), &date) || date < 0)
                date = 0;
            // The source id is part of the key, so record 5 of one source and record 5 of another
            // stay two rows.
            const QPair<int, int> key{source, recordId};
            // A record that comes again keeps its place and takes the later values.
            const auto known = byRecord.constFind(key);
            if (known != byRecord.constEnd()) {
                // The date just read is dropped as well, so a repeat with another date does not
                // move the row.
                records[known.value()].values = values;
                continue;
            }
            byRecord.insert(key, records.size());
            records.append({date, records.size(), source, values});
        }
    }
    // By date; of records on one date, the later in the answer first.
    std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        // Order numbers are unique, so no two records compare equal and it does not matter that
        // std::sort is not stable.
        return a.date != b.date ? a.date < b.date : a.order > b.order;
    });

    m_table->setUpdatesEnabled(false);
    m_table->hide();
    m_table->clearSelection();
    const int rows = records.size();
    QVector<QStringList> texts(rows, QStringList());
    QVector<QVector<int>> alignments(rows, QVector<int>(m_columnCount, 0));
    QHash<int, SourceColumns> layouts;
    for (auto it = m_form->sources.constBegin(); it != m_form->sources.constEnd(); ++it) {
        SourceColumns columns;
        // Layouts are worked out once per source here, not once per record in the loop below.
        if (sourceColumns(m_host, m_form, it.value(), &columns))
            layouts.insert(it.key(), columns);
    }
    double balance = 0;
    for (int n = 0; n < rows; ++n) {
        const Record &record = records.at(n);
        QStringList &row = texts[n];
        for (int i = 0; i < m_columnCount; ++i)
            row << QString();
        const auto layout = layouts.constFind(record.source);
        // A record whose source has no layout keeps its row of empty cells and leaves the balance
        // as it was.
        if (layout == layouts.constEnd())
            continue;
        const SourceColumns &columns = layout.value();
        int c = 0;
        if (m_form->showOperation) {
            row[0] = columns.object->name;
            alignments[n][0] = Qt::AlignLeft;
            c = 1;
        }
        row[c] = fieldDisplay::dateText(QString::number(record.date));
        alignments[n][c] = Qt::AlignCenter;
        // Steps through the record's values, which hold only the columns its source has: the money
        // value first, then the mapped extras. With the values 50, A, B and the second of three
        // extras unmapped, 50 is the amount, A goes to the first extra and B to the third.
        int next = 0;
        if (m_form->showMoney) {
            alignments[n][c + 1] = alignments[n][c + 2] = alignments[n][c + 3] = Qt::AlignRight;
            if (columns.money && next < record.values.size()) {
                bool ok = false;
                // The position moves on even when the text is no number; the amount then counts as
                // 0 and the extras still line up.
                double amount = record.values.at(next++).toDouble(&ok);
                if (!ok)
                    amount = 0;
                const QString text = Req::fixedNumber(amount, m_decimals);
                if (columns.income) {
                    balance += amount;
                    row[c + 1] = text;
                } else {
                    balance -= amount;
                    row[c + 2] = text;
                }
            }
            // Written for a source without a money field too, whose row repeats the balance so
            // far. An income of 100 followed by an expense of 30 shows 100, then 70.
            row[c + 3] = Req::fixedNumber(balance, m_decimals);
            c += 4;
        } else {
            c += 1;
        }
        for (int k = 0; k < columns.extras.size() && c + k < m_columnCount; ++k) {
            const omField *field = columns.extras.at(k);
            if (!field || next >= record.values.size())
                continue;
            row[c + k] = m_host.structure->formatFieldValue(record.values.at(next++), columns.object, field, true, false);
            alignments[n][c + k] = m_host.structure->columnAlignment(columns.object, field);
        }
    }

    m_table->setRowCount(rows);
    for (int j = 0; j < rows; ++j) {
        // The balance was summed in rising date order, so a card with the newest record on top
        // only reverses the finished rows: of three, table row 0 takes row 2. Sorting the other
        // way before summing would change the balances.
        const int source = m_form->dateAscending ? j : rows - 1 - j;
        for (int i = 0; i < m_columnCount; ++i) {
            auto item = new QTableWidgetItem(texts.at(source).at(i));
            item->setData(Qt::TextAlignmentRole, alignments.at(source).at(i));
            m_table->setItem(j, i, item);
        }
    }
    m_table->setUpdatesEnabled(true);
    m_table->show();
}

QList<QStringList> avCardBal::getTableData() const
{
    QList<QStringList> data;
    QStringList headers;
    for (int i = 0; i < m_table->columnCount(); ++i) {
        const QTableWidgetItem *header = m_table->horizontalHeaderItem(i);
        headers << (header ? header->text() : QString());
    }
    // The headers come first even for a card without rows, so the result has at least one entry.
    data << headers;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList texts;
        for (int i = 0; i < m_table->columnCount(); ++i) {
            const QTableWidgetItem *item = m_table->item(row, i);
            texts << (item ? item->text() : QString());
        }
        data << texts;
    }
    return data;
}

void avCardBal::ProcessTemplatesList(const QByteArray &answer)
{
    const templateCache::ListResult result = templateCache::syncFromAnswer(
        m_host.project->projectFolder(m_host.project->projectName), m_form ? m_form->fullName() : QString(),
        m_form ? m_form->id : -1, Req::payloadText(answer), !m_host.project->isLocal(), m_host.office->officeSuites());
    // When the answer was not applied, the earlier template list and the button's visibility stay
    // as they are.
    if (!result.applied)
        return;
    availableTemplates = result.usable;
    m_documents->setVisible(!availableTemplates.isEmpty());
}

void avCardBal::btnDocumentsClicked()
{
    const QString chosen = modalDocuments::chooseTemplate(m_host, m_object, m_form, availableTemplates);
    if (!chosen.isEmpty())
        emit ExportToOffice(chosen);
}
