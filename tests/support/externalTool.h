#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QImage;

// Runs a standard tool that the tests check their files with (python3, unzip, zip, zbarimg,
// sqlite3, xmllint). Returns false, with the reason in *missingReason, when the tool is not
// installed.
struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

bool findTool(const QString &program, QString *missingReason);
ToolResult runTool(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QString(), const QByteArray &input = QByteArray());

// The permission bits of a file as `stat` prints them in octal ("600"); a link's own, never
// its target's. Empty when stat fails.
QString statMode(const QString &path);

// The sqlite3 shell's answer to sql on the project base "Vexa4_5.vdb" that a project archive
// holds, taken out of the archive by Python's zipfile. Needs python3 and sqlite3.
ToolResult archivedBaseQuery(const QString &archive, const QString &sql);

// Writes an archive by Python's zipfile (deflated): entries of [name, content]; a name ending in
// "/" is a folder entry, content "->target" makes a symbolic link. False when python3 fails.
bool pythonZip(const QString &archive, const QList<QStringList> &entries);

// What zbarimg reads of a barcode picture laid on white paper (80 pixels around it, the quiet
// zones a page gives): "TYPE:data" lines, or the data alone when raw. The framed picture is
// written into the folder.
QString barcodeRead(const QImage &picture, const QString &folder, bool raw);

// A missing tool fails the test: the suite passes only when every test ran.
#define VEXA_REQUIRE_TOOL(program)                                                                 \
    do {                                                                                           \
        QString vexaMissingReason;                                                                 \
        if (!findTool(program, &vexaMissingReason))                                                \
            QFAIL(qPrintable(vexaMissingReason));                                                  \
    } while (false)
