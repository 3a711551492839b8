// The record window's CSV exchange: the export of the filtered, sorted records to a file and
// the import of a file through the import dialog.
#include "host/StructureAccess.h"
#include "formSdi.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "aList/areaList.h"
#include "classes/Translator.h"
#include "data/CsvWriter.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalImportCsv.h"
#include "widgets/fileChooser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Enums;

// The order, shown fields first and then the others, is relied on twice. exportToCSV takes the
// captions from this list while sending the column paths in the same shown-then-other order, and
// processExportCSVResponse gives the list to the writer that reads the answered lines.
QList<const omField *> formSdi::exportedFields() const
{
    QList<const omField *> fields;
    for (const int id : m_list->listColumnIds + m_list->otherColumnIds) {
        const omField *field = m_object->fieldById(id);
        // One missing field empties the whole result instead of shortening it, since a shorter
        // list would shift every later caption against its column. Both callers stop on an empty
        // list.
        if (!field)
            return {};
        fields.append(field);
    }
    return fields;
}

bool formSdi::csvSeparatorUsable()
{
    const QString separator = m_host.project->settings.csvSeparator;
    if (CsvWriter::usableSeparator(separator))
        return true;
    // No window edits the separator: the application ini holds it, read at start.
    m_host.messages->showMessage(
        trc(QStringLiteral("The CSV separator \"%1\" cannot be used: it may not be empty, begin with a digit, \"-\", "
                           "\".\" or \"#\", or hold a vertical bar, a quotation mark or a line break. The separator is set by "
                           "the line \"Se=\" of the file %2: write another one there, for example \";\", and start "
                           "the program again."))
            .arg(separator, QDir::toNativeSeparators(ProjectContext::appIniPath())),
        0, this);
    return false;
}

// Only sends the request; the file is written when the answer reaches processExportCSVResponse
// through HandleAnswer. Until then m_csvPath holds the target.
void formSdi::exportToCSV()
{
    if (!m_object || !csvSeparatorUsable())
        return;
    const QString name = m_object->name + QStringLiteral(".csv");
    // Without a remembered folder the bare file name is offered. With the folder "C:/out" and an
    // object named "Clients" the dialog starts at "C:/out/Clients.csv".
    const QString start =
        m_host.project->lastCsvFolder.isEmpty() ? name : QDir(m_host.project->lastCsvFolder).filePath(name);
    const QString path = fileChooser::saveFile(this, trc(QStringLiteral("Choose CSV file")), start,
                                               QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    m_host.project->lastCsvFolder = QFileInfo(path).absolutePath();
    const QList<const omField *> fields = exportedFields();
    if (fields.isEmpty())
        return;
    const QString separator = m_host.project->settings.csvSeparator;
    QStringList captions;
    for (const omField *field : fields)
        captions.append(field->fullName());
    // The column part opens with an item of its own, the object id and "0", ahead of the paths.
    // Three shown and two other paths therefore make six items.
    QStringList columns{QString::number(m_objectId) + Req::Element + QStringLiteral("0")};
    columns << m_list->listColumnPaths << m_list->otherColumnPaths;
    // The same absolute text is stored and sent, because the answer is matched to it by plain
    // string comparison. A second export replaces the stored path, so a late answer that names the
    // earlier file is refused.
    m_csvPath = QFileInfo(path).absoluteFilePath();
    // The parts are told apart by position, so their order and number must stay as they are. The
    // -1 given to buildFilterPart means that no record is to be selected.
    const QString request = QStringList{m_csvPath,
                                        m_tableName,
                                        separator,
                                        captions.join(separator),
                                        columns.join(Req::Item),
                                        buildFilterPart(-1),
                                        m_list->sortValue()}
                                .join(Req::Part);
    // The overlay goes up before the signal, because a directly connected slot could bring the
    // answer inside the emit, and an overlay shown after that would have nothing left to take it
    // down.
    m_host.messages->showProgress(false, false);
    emit RequestData(RC_ExportCSV, request.toUtf8());
}

// The payload is the file name, Req::Part and then the stored lines. The method checks the name,
// looks up the fields again and lets CsvWriter turn the lines into the file.
void formSdi::processExportCSVResponse(const QByteArray &payload)
{
    m_host.messages->hideProgress();
    // The awaited path is taken and cleared before any check, so one request accepts one answer; a
    // repeated answer finds an empty path and is refused below.
    const QString path = m_csvPath;
    m_csvPath.clear();
    // The lines stay UTF-8 as answered, for the writer reads them as such.
    const QByteArray part = Req::Part.toUtf8();
    const int cut = payload.indexOf(part);
    if (cut < 0) {
        qDebug() << "formSdi::processExportCSVResponse: no records to write";
        return;
    }
    // The answer names the file the request asked for; any other name is not written.
    const QString answeredPath = QString::fromUtf8(payload.constData(), cut);
    // The test for an empty path is needed beside the comparison: a payload that begins with the
    // separator gives cut 0 and an empty name, which would equal an empty awaited path.
    if (path.isEmpty() || answeredPath != path) {
        qWarning() << "formSdi::processExportCSVResponse: the answer names another file" << answeredPath;
        return;
    }
    // The fields are looked up anew, so no omField pointer has to stay valid while the answer is
    // awaited.
    const QList<const omField *> fields = exportedFields();
    if (fields.isEmpty())
        return;
    const CsvWriter writer(m_host.structure, m_object, fields, m_host.project->settings.csvSeparator);
    m_host.messages->showProgress(false, false);
    QString error;
    int skipped = 0;
    // Both numbers count bytes, not characters: a name of 12 bytes and a separator of one byte put
    // the first line at offset 13.
    const int lines = cut + part.size();
    // fromRawData copies nothing, so storedLines is valid only while payload lives and is
    // unchanged. That holds here because the write ends before the method returns.
    const QByteArray storedLines = QByteArray::fromRawData(payload.constData() + lines, payload.size() - lines);
    const bool written = writer.write(path, storedLines, &error, &skipped, [this](int j, int n) {
        m_host.messages->setProgressText(trc(QStringLiteral("Record %1 from %2")).arg(j).arg(n));
    });
    // The overlay comes down whether or not the write succeeded, and before the failure message is
    // shown.
    m_host.messages->hideProgress();
    if (skipped > 0)
        qWarning() << "formSdi::processExportCSVResponse: lines that do not fit the fields" << skipped;
    if (!written)
        m_host.messages->showMessage(trc(QStringLiteral("Unable to save file")) + QLatin1Char(' ') + path
                                         + QLatin1String(": ") + error,
                                     0, this);
}

void formSdi::importFromCSV()
{
    if (!m_object || !csvSeparatorUsable())
        return;
    const QString path = fileChooser::openFile(this, trc(QStringLiteral("Choose CSV file")), m_host.project->lastCsvFolder,
                                               QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    m_host.project->lastCsvFolder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(path))
        return;
    // The file is opened without the Text flag, so its bytes and line ends reach the dialog
    // unchanged.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_host.messages->showMessage(trc(QStringLiteral("Unable to open file")) + QLatin1Char(' ') + path, 0, this);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The dialog is a child of this window and is shown without waiting for it. The method returns
    // at once, and the text to import comes later through the Import signal to importData.
    auto dialog = new modalImportCsv(this, m_host, m_object);
    connect(dialog, &modalImportCsv::Import, this, &formSdi::importData);
    dialog->show();
    dialog->init(bytes);
    dialog->raise();
    dialog->activateWindow();
}

void formSdi::importData(int objectId, const QByteArray &text)
{
    const QByteArray part = Req::Part.toUtf8();
    // The request is joined as bytes, so the text is not decoded and encoded again on the way. For
    // object 12 and the separator ";" the parts are "12", the text and ";".
    emit RequestData(RC_ImportCSV, QByteArray::number(objectId) + part + text + part
                                       + m_host.project->settings.csvSeparator.toUtf8());
}

// Exactly four parts are expected, of which the first is not read. Parts of "5", "2" and "1" after
// it give 5 added, 2 updated and 1 skipped; a part that is no number ends the method without a
// message.
void formSdi::importAnswered(const QString &text)
{
    const QStringList parts = Req::splitKeep(text, Req::Part);
    if (parts.size() != 4)
        return;
    int added = 0;
    int updated = 0;
    int skipped = 0;
    if (!Req::readInt(parts.at(1), &added) || !Req::readInt(parts.at(2), &updated) || !Req::readInt(parts.at(3), &skipped))
        return;
    QString message = trc(QStringLiteral("Lines of the file: %1 added, %2 updated, %3 skipped.")).arg(added).arg(updated).arg(skipped);
    if (skipped > 0) {
        const omField *key = omObject::keyField(m_object);
        message += QLatin1Char('\n')
                   + trc(QStringLiteral("Skipped are the lines whose first field (%1) holds a value that a stored record "
                                        "has. To add them as well, import the file with \"%2\": that adds every line "
                                        "of the file."))
                         .arg(key ? key->fullName() : QString(), trc(QStringLiteral("don't check")));
    }
    m_host.messages->hideProgress();
    m_host.messages->showMessageBox(trc(QStringLiteral("Data import")), message, 2, this);
}
