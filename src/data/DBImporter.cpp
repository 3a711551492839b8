#include "DBImporter.h"

#include "DataHost.h"
#include "OM/omXml.h"
#include "classes/FileSync.h"
#include "classes/zizip/zizip.h"
#include "data/dbHelper.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

const QString DBImporter::ConnectionName = QStringLiteral("db_import");

namespace {

const QString CurrentVersion = QStringLiteral("4.5");
const QString TemplateFolder = QStringLiteral(".template");

} // namespace

DBImporter::DBImporter(DataHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

bool DBImporter::setValidStructureVersion(const QString &project)
{
    const QString text = DB::LoadStructureText(m_host, project);
    QDomDocument document;
    if (!DB::ParseStructureText(text, &document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.attribute(QStringLiteral("ver")) == CurrentVersion)
        return true;
    const QString tag = omXml::rootStartTag(CurrentVersion, DB::ReadProjectProperties(root));
    const QString path = QDir(m_host->projectFolder(project)).filePath(QStringLiteral("Vexa4_5.vst"));
    return zizip::write(QFile::encodeName(path).constData(), omXml::replaceRootStartTag(text, tag).toUtf8());
}

bool DBImporter::processTemplatesFolders(const QString &project)
{
    const QDir folder(m_host->projectFolder(project));
    for (const QFileInfo &sub : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A link is no template folder of this project.
        if (sub.isSymLink())
            continue;
        const QDir templates(QDir(sub.absoluteFilePath()).filePath(TemplateFolder));
        const QFileInfo templatesInfo(templates.absolutePath());
        if (!templatesInfo.isDir() || templatesInfo.isSymLink())
            continue;
        for (const QFileInfo &entry : templates.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            // Never in place of an entry that is there already.
            FileSync::rename(entry.absoluteFilePath(), QDir(sub.absoluteFilePath()).filePath(entry.fileName()), true);
        }
        if (!QDir(sub.absoluteFilePath()).rmdir(TemplateFolder))
            qDebug().noquote() << "kept" << templates.absolutePath() << "with the entries that could not move";
    }
    return true;
}
