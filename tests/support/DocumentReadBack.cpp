/*
 * Gathers documents under row names and converts them in bulk on the first question about their
 * text. keep moves a file in and marks earlier readings stale; text starts readAll when they are,
 * and fault searches that text for the row's values. Keeping all documents before the first
 * question therefore costs the fewest converter runs.
 */
#include "DocumentReadBack.h"

#include "externalTool.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

DocumentReadBack::DocumentReadBack(const QString &folder)
    : m_folder(folder)
{
}

bool DocumentReadBack::keep(const QString &row, const QString &shown, bool sheet, const QStringList &values)
{
    // The number gives different rows different base names, which the converted files are found
    // by: with two documents kept, an odt becomes document2.odt.
    const QString kept = QDir(m_folder).filePath(QString("document%1.%2").arg(m_made.size()).arg(QFileInfo(shown).suffix()));
    if (!QFile::rename(shown, kept))
        return false;
    m_made.insert(row, {kept, sheet, values});
    m_read = false;
    return true;
}

void DocumentReadBack::readAll()
{
    m_read = true;
    m_texts.clear();
    const QString profile = "-env:UserInstallation=file://" + QDir(m_folder).filePath("profile");
    for (const bool sheet : {false, true}) {
        QStringList files;
        for (const Made &made : qAsConst(m_made)) {
            if (made.sheet == sheet)
                files << made.path;
        }
        if (files.isEmpty())
            continue;
        const QString out = QDir(m_folder).filePath(sheet ? "csv" : "txt");
        const ToolResult converted = runTool(
            "soffice", QStringList{profile, "--headless", "--convert-to",
                                   sheet ? "csv:Text - txt - csv (StarCalc):59,34,76" : "txt:Text (encoded):UTF8",
                                   "--outdir", out}
                           + files);
        // A failed run only warns: a file without a converted copy gets no text, and fault reports
        // it as not reading.
        if (converted.exitCode != 0)
            qWarning() << "soffice:" << converted.err;
        for (const QString &file : qAsConst(files)) {
            QFile read(QDir(out).filePath(QFileInfo(file).completeBaseName() + (sheet ? ".csv" : ".txt")));
            if (read.open(QIODevice::ReadOnly))
                m_texts.insert(file, QString::fromUtf8(read.readAll()).remove(QChar(0xFEFF)).remove('\r'));
        }
    }
}

QString DocumentReadBack::text(const QString &row)
{
    if (!m_read)
        readAll();
    return m_texts.value(m_made.value(row).path);
}

QString DocumentReadBack::fault(const QString &row)
{
    const Made made = m_made.value(row);
    if (made.path.isEmpty())
        return QString("no document was made for this row");
    const QString read = text(row);
    if (read.isEmpty())
        return "the document does not read: " + made.path;
    if (read.contains('['))
        return "a placeholder is left:\n" + read;
    int at = 0;
    for (const QString &value : made.values) {
        const int found = read.indexOf(value, at);
        if (found < 0)
            return QString("\"%1\" is missing after position %2:\n%3").arg(value).arg(at).arg(read);
        // The next search begins behind this match, so equal values need separate places: 5 and 5
        // in "5;7" fail, the second being sought from position 1.
        at = found + value.size();
    }
    return QString();
}
