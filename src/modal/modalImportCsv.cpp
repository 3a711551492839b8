/*
 * Decodes the bytes of a CSV file, previews the records and, on Import, turns the whole text into
 * import data for a signal. init has to follow the constructor, as it supplies the bytes and
 * connects the controls. From then on each change of encoding runs applyCodec, which stores the
 * decoded text and has loadTable pass it to m_reader; both decide whether Import is enabled.
 * importClicked works on a copy of that reader, because the dialog can be deleted while it runs.
 */
#include "modalImportCsv.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCodec>
#include <QVBoxLayout>

namespace {

// Without a usefulFunctions instance the day.month.year form is used, so the reader is given a
// date format in either case.
QString configuredDateFormat()
{
    return usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
}

const QColor problemColour(255, 170, 170);

} // namespace

// host.project has to be set: it is dereferenced here and again in init.
modalImportCsv::modalImportCsv(QWidget *parent, const WindowHost &host, omObject *object)
    : sizeSavingDialog(parent)
    , m_host(host)
    , m_object(object)
    , m_reader(object, host.project->settings.csvSeparator, configuredDateFormat())
{
    // This program's engine reads line breaks of multi-line texts; a server may not.
    m_reader.setKeepLineBreaks(host.project->isLocal());
    buildForm();
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes after buildForm, whose resize to 482 by 425 would otherwise override a size set here.
    restoreSize(host.project->projectIniPath(), false, false);
}

// Creates the widgets the other methods work on. It connects nothing; that is left to init, once
// there are bytes to show.
void modalImportCsv::buildForm()
{
    setObjectName(QStringLiteral("modalImportCsv"));
    setWindowModality(Qt::WindowModal);
    resize(482, 425);
    setWindowTitle(trc(QStringLiteral("Data import")));

    auto frame = new QVBoxLayout(this);
    frame->setObjectName(QStringLiteral("verticalLayout_2"));
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QVBoxLayout(center);
    centerLayout->setObjectName(QStringLiteral("verticalLayout"));
    centerLayout->setContentsMargins(4, 4, 4, 0);

    auto grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(0, 0, 0, 3);
    auto encodingLabel = new QLabel(trc(QStringLiteral("Encoding")), center);
    encodingLabel->setObjectName(QStringLiteral("label_FileEncoding"));
    grid->addWidget(encodingLabel, 0, 0);
    m_encoding = new QComboBox(center);
    m_encoding->setObjectName(QStringLiteral("boxEncoding"));
    grid->addWidget(m_encoding, 0, 1);
    auto duplicates = new QLabel(trc(QStringLiteral("Records with duplicate first field")), center);
    duplicates->setObjectName(QStringLiteral("label_ReplaceDupl"));
    grid->addWidget(duplicates, 1, 0, 1, 2);
    auto action = new QLabel(trc(QStringLiteral("Action")), center);
    action->setObjectName(QStringLiteral("label_Action"));
    grid->addWidget(action, 2, 0);
    auto radios = new QHBoxLayout;
    radios->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_skip = new QRadioButton(trc(QStringLiteral("skip")), center);
    m_skip->setObjectName(QStringLiteral("radio_Skip"));
    // Skipping is the initial choice. The three radio buttons share one parent, which is what
    // makes them exclude each other.
    m_skip->setChecked(true);
    m_replace = new QRadioButton(trc(QStringLiteral("replace")), center);
    m_replace->setObjectName(QStringLiteral("radio_Replace"));
    m_dontCheck = new QRadioButton(trc(QStringLiteral("don't check")), center);
    m_dontCheck->setObjectName(QStringLiteral("radio_DontCheck"));
    m_heightProbe = new QLineEdit(center);
    m_heightProbe->setObjectName(QStringLiteral("widget4height"));
    // Zero width keeps this line edit out of sight while its natural height can still be measured;
    // loadTable takes the height of the preview rows from it.
    m_heightProbe->setMaximumWidth(0);
    auto filler = new QWidget(center);
    filler->setObjectName(QStringLiteral("widget"));
    auto fillerLayout = new QHBoxLayout(filler);
    fillerLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    fillerLayout->setContentsMargins(0, 0, 0, 0);
    fillerLayout->addStretch();
    radios->addWidget(m_skip);
    radios->addWidget(m_replace);
    radios->addWidget(m_dontCheck);
    radios->addWidget(m_heightProbe);
    radios->addWidget(filler, 1);
    grid->addLayout(radios, 2, 1);
    grid->setColumnStretch(1, 1);
    centerLayout->addLayout(grid);

    auto tabs = new QTabWidget(center);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    auto page = new QWidget;
    page->setObjectName(QStringLiteral("tab"));
    auto pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    pageLayout->setContentsMargins(4, 4, 4, 4);
    m_preview = new QTableWidget(page);
    m_preview->setObjectName(QStringLiteral("tbl_Preview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setDropIndicatorShown(false);
    m_preview->setAlternatingRowColors(true);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_preview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pageLayout->addWidget(m_preview);
    tabs->addTab(page, trc(QStringLiteral("Records")));
    centerLayout->addWidget(tabs, 1);
    auto line = new QFrame(center);
    line->setObjectName(QStringLiteral("horLine_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    centerLayout->addWidget(line);
    frame->addWidget(center, 1);

    auto bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
    const QMargins margins = bottomLayout->contentsMargins();
    bottomLayout->setContentsMargins(margins.left(), 2, margins.right(), 4);
    m_ok = new QPushButton(trc(QStringLiteral("Import")), bottom);
    m_ok->setObjectName(QStringLiteral("ctrl_Ok"));
    // Stays disabled until loadTable has found a mapped column and read the preview without an
    // error.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(trc(QStringLiteral("Cancel")), bottom);
    m_cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_ok);
    bottomLayout->addWidget(m_cancel);
    bottomLayout->addStretch();
    frame->addWidget(bottom);

    setTabOrder(m_encoding, m_skip);
    setTabOrder(m_skip, m_replace);
    setTabOrder(m_replace, m_dontCheck);
    setTabOrder(m_dontCheck, tabs);
    setTabOrder(tabs, m_preview);
    setTabOrder(m_preview, m_ok);
    setTabOrder(m_ok, m_cancel);
}

// UTF-8 has to stay first in each list, because init decodes with it while the box shows its first
// entry.
QStringList modalImportCsv::encodingsFor(const QString &language)
{
    if (language == QLatin1String("en"))
        return {QStringLiteral("UTF-8"),  QStringLiteral("ASCII 8"),    QStringLiteral("CP437"),
                QStringLiteral("CP850"),  QStringLiteral("CP860"),      QStringLiteral("CP1252"),
                QStringLiteral("ISO-8859-1"), QStringLiteral("ISO-8859-15")};
    if (language == QLatin1String("lt"))
        return {QStringLiteral("UTF-8"), QStringLiteral("CP1257"), QStringLiteral("ISO-8859-4"),
                QStringLiteral("ISO-8859-13")};
    // Languages other than en and lt get UTF-8 and the Cyrillic encodings.
    return {QStringLiteral("UTF-8"),  QStringLiteral("CP866"),  QStringLiteral("ISO-8859-5"),
            QStringLiteral("KOI8-R"), QStringLiteral("KOI8-U"), QStringLiteral("Windows-1251")};
}

// Meant to be called once: a second call would append the encodings again and connect the buttons
// twice, so one click would start two imports.
void modalImportCsv::init(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_encoding->addItems(encodingsFor(m_host.project->settings.language));
    m_codecName = QStringLiteral("UTF-8");
    applyCodec();
    // Connected only after the first decoding. addItems moves the current index from -1 to 0, and
    // an earlier connection would have decoded the file a second time.
    connect(m_encoding, qOverload<int>(&QComboBox::currentIndexChanged), this, &modalImportCsv::encodingChanged);
    connect(m_ok, &QPushButton::clicked, this, &modalImportCsv::importClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void modalImportCsv::encodingChanged()
{
    m_codecName = m_encoding->currentText();
    qDebug() << "modalImportCsv::encodingChanged" << m_codecName;
    applyCodec();
}

// Decodes the bytes, refills the preview and then checks the bytes themselves. The check has to
// follow loadTable, which may enable Import; undecodable bytes must disable it again, and their
// message replaces an error found by the preview.
void modalImportCsv::applyCodec()
{
    QTextCodec *codec = QTextCodec::codecForName(m_codecName.toUtf8());
    qDebug() << "modalImportCsv::applyCodec codec" << m_codecName;
    // Without a codec nothing can be decoded, so the preview cells are emptied and Import is
    // disabled; m_decodedText keeps its former content.
    if (!codec) {
        qDebug() << "modalImportCsv::applyCodec no codec" << m_codecName;
        m_preview->clearContents();
        m_ok->setEnabled(false);
        return;
    }
    m_decodedText = codec->toUnicode(m_bytes);
    QString error = loadTable();
    // Bytes the encoding cannot read would be stored as replacement characters.
    const int undecodable = CsvImport::undecodableLine(m_bytes, codec);
    if (undecodable > 0) {
        m_ok->setEnabled(false);
        QStringList readable;
        // Tries the other encodings of the box on the whole file and keeps those without an
        // unreadable line. The current codec is left out, since it has just failed, and so is
        // another name that resolves to the same codec.
        for (int i = 0; i < m_encoding->count(); ++i) {
            QTextCodec *other = QTextCodec::codecForName(m_encoding->itemText(i).toUtf8());
            if (other && other != codec && CsvImport::undecodableLine(m_bytes, other) == 0)
                readable << m_encoding->itemText(i).toHtmlEscaped();
        }
        error = trc(QStringLiteral("Line %1 holds bytes that are no %2 text - data will not be imported"))
                    .arg(undecodable)
                    .arg(m_codecName.toHtmlEscaped())
                + QLatin1String("<br/>")
                + (readable.isEmpty()
                       ? trc(QStringLiteral("No encoding of the list \"Encoding\" reads the whole file."))
                       : trc(QStringLiteral("Choose the file's encoding in the list \"Encoding\"; these read the "
                                            "whole file: %1"))
                             .arg(readable.join(QLatin1String(", "))));
        m_encoding->setFocus();
    }
    if (!error.isEmpty())
        m_host.messages->showMessage(error, 0, this);
}

QString modalImportCsv::loadTable()
{
    m_heightProbe->adjustSize();
    m_preview->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());
    m_preview->clear();
    m_preview->setRowCount(0);
    // The text goes in before the captions, the mapped columns and the records are asked for, as
    // they are all read from it.
    m_reader.setText(m_decodedText);
    const QStringList &captions = m_reader.captions();
    m_preview->setColumnCount(captions.size());
    m_preview->setHorizontalHeaderLabels(captions);
    // When no column matches a field there is nothing to preview or import. This is not reported
    // as an error: the captions stay visible, Import is disabled and the returned text is empty.
    if (m_reader.mappedColumns().isEmpty()) {
        m_ok->setEnabled(false);
        return QString();
    }
    // Repainting is held back while rows are added and columns removed. The early return lies
    // above this line, and every way out of the loop passes the call that turns updates on again.
    m_preview->setUpdatesEnabled(false);
    QString error;
    QStringList values;
    int line = 0;
    // Asks for up to 101 records: the first 100 fill rows 0 to 99, and the 101st only proves that
    // there are more. A file of 40 records ends with End in the 41st round and leaves 40 rows.
    for (int k = 1; k <= 101; ++k) {
        const CsvImport::Read read = m_reader.next(&values, &line);
        if (read == CsvImport::End)
            break;
        if (read == CsvImport::Malformed) {
            error = m_reader.lineError(line, values);
            // Leaves a blank row where the unreadable record would stand. If record 7 fails, rows
            // 0 to 5 are filled and row 6 is empty; the scroll to the bottom brings it into view.
            m_preview->setRowCount(k);
            break;
        }
        m_preview->setRowCount(k);
        if (k == 101) {
            m_preview->setItem(100, 0, new QTableWidgetItem(QStringLiteral("...")));
            break;
        }
        // Only mapped columns get cells. c is the column's position in the file, so the same index
        // serves the captions, the values and the table until the unmapped columns are removed.
        for (int c : m_reader.mappedColumns()) {
            CsvImport::Problem problem = CsvImport::NoProblem;
            auto item = new QTableWidgetItem(m_reader.previewText(m_reader.columnField(c), values.at(c), &problem));
            if (problem != CsvImport::NoProblem) {
                item->setBackground(problemColour);
                item->setToolTip(problemText(problem));
            }
            m_preview->setItem(k - 1, c, item);
        }
    }
    m_preview->resizeColumnsToContents();
    // Going from right to left keeps the remaining indexes valid: with columns 1 and 3 unmapped, 3
    // is removed first and 1 is still column 1. From the left, removing 1 would turn 3 into 2.
    for (int c = captions.size() - 1; c >= 0; --c) {
        if (!m_reader.columnField(c))
            m_preview->removeColumn(c);
    }
    m_preview->setUpdatesEnabled(true);
    // An unreadable record among the first 101 leaves Import disabled. A later one is not seen
    // here and comes up in importClicked.
    m_ok->setEnabled(error.isEmpty());
    if (!error.isEmpty())
        m_preview->scrollToBottom();
    return error;
}

// The same wording serves the tooltips of the marked cells and the lines of problemsQuestion, so
// both say the same about a value. NoProblem gives an empty text.
QString modalImportCsv::problemText(CsvImport::Problem problem)
{
    switch (problem) {
    case CsvImport::NotADate:
        return trc(QStringLiteral("Not a date: stored as an empty date"));
    case CsvImport::NotANumber:
        return trc(QStringLiteral("Not a number: stored as 0"));
    case CsvImport::NotATime:
        return trc(QStringLiteral("Not a time: stored as an empty time"));
    case CsvImport::LineBreak:
        return trc(QStringLiteral("A line break in a one-line field: stored as blanks"));
    case CsvImport::NoProblem:
        break;
    }
    return QString();
}

// Lists only the kinds that occur. Two bad dates and one bad number give four lines: the heading,
// the date text with (2), the number text with (1) and the closing question.
QString modalImportCsv::problemsQuestion(const CsvImport::Problems &problems)
{
    QStringList lines{trc(QStringLiteral("Values that do not fit their fields:"))};
    const QList<QPair<int, CsvImport::Problem>> counts{{problems.dates, CsvImport::NotADate},
                                                       {problems.times, CsvImport::NotATime},
                                                       {problems.numbers, CsvImport::NotANumber},
                                                       {problems.lineBreaks, CsvImport::LineBreak}};
    for (const auto &count : counts) {
        if (count.first > 0)
            lines << QStringLiteral("- %1 (%2)").arg(problemText(count.second)).arg(count.first);
    }
    lines << trc(QStringLiteral("Import anyway?"));
    return lines.join(QLatin1Char('\n'));
}

// Makes the import text first, stops on an error, asks about values that do not fit, and only then
// closes the dialog and emits the result. Until accept is reached, each early return leaves the
// data untouched.
void modalImportCsv::importClicked()
{
    // 0 skips records with a duplicate first field, 1 replaces them and -1 does not look for
    // duplicates.
    const int mode = m_skip->isChecked() ? 0 : m_replace->isChecked() ? 1 : -1;
    // Events are served while the import text is made (the progress overlay moves), and a close
    // that comes meanwhile deletes the dialog: the work reads a copy of the reader and ends as
    // soon as the dialog is gone, with its own copy of the host's interfaces.
    const QPointer<modalImportCsv> alive(this);
    const WindowHost host = m_host;
    CsvImport reader = m_reader;
    // The copied reader has already gone through the records of the preview, so it is given the
    // text again to begin at the first one.
    reader.setText(m_decodedText);
    host.messages->showProgress(false, false);
    host.messages->setProgressText(trc(QStringLiteral("Data import")));
    const CsvImport::Text text = reader.importUtf8(mode, &UserMessages::processUiEvents);
    // The overlay is taken down through the local host before alive is tested, so it also goes
    // away when the dialog has been deleted. Members may be used only after that test.
    host.messages->hideProgress();
    if (!alive)
        return;
    // A record that cannot be read, past the preview: nothing is imported.
    if (!text.error.isEmpty()) {
        // Import stays disabled until another encoding is chosen, since the same text would fail
        // again.
        m_ok->setEnabled(false);
        host.messages->showMessage(text.error, 0, this);
        return;
    }
    if (text.problems > 0) {
        const int answer = host.messages->askQuestion(trc(QStringLiteral("Data import")), problemsQuestion(text.problemCounts),
                                                      trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), false, this);
        // The dialog may have been closed while the question was open, hence the second test of
        // alive. An answer other than Yes keeps the dialog open and imports nothing.
        if (!alive || answer != QMessageBox::Yes)
            return;
    }
    // Read before accept, because the members may not outlive the steps that follow. Without an
    // object the id sent is -1.
    const int objectId = m_object ? m_object->id : -1;
    accept();
    host.messages->showProgress(false, false);
    host.messages->setProgressText(trc(QStringLiteral("Data import")));
    // accept has asked for the deletion of the dialog, so the signal is emitted only if it still
    // exists. The overlay is hidden in either case.
    if (alive)
        emit Import(objectId, text.utf8);
    host.messages->hideProgress();
}
