/*
 * Packs a folder tree into a zip archive and unpacks one. zipDir lists the direct entries and
 * gives each to a FolderPacker, whose addEntry sorts links, folders and files apart and comes back
 * to itself through addTree for what lies below. A false result travels up through these calls and
 * ends the packing, while an entry that is left out returns true and packing goes on. Both
 * directions run under a temporary UTF-8 locale codec.
 */
#include "folderArchive.h"

#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"
#include "zip/archivePaths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

namespace {

// What office programs leave beside the documents they open: owner files ("~$name"), temporary
// files (".tmp") and lock files (".~lock.<name>#"); none travels in an archive.
bool isOfficeDebris(const QFileInfo &info)
{
    // The suffix comparison is case-sensitive: "a.tmp" matches, "a.TMP" does not.
    const QString name = info.fileName();
    return name.startsWith(QLatin1String("~$")) || info.suffix() == QLatin1String("tmp")
           || (name.startsWith(QLatin1String(".~lock.")) && name.endsWith(QLatin1Char('#')));
}

// Entry names travel as UTF-8 while an archive is packed or unpacked.
class Utf8LocaleCodec
{
public:
    // The locale codec is one setting for the whole process, so the previous one is kept here and
    // put back by the destructor on every way out of the scope.
    Utf8LocaleCodec()
        : m_previous(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    }
    ~Utf8LocaleCodec() { QTextCodec::setCodecForLocale(m_previous); }

private:
    QTextCodec *m_previous;
    Q_DISABLE_COPY(Utf8LocaleCodec)
};

class FolderPacker
{
public:
    FolderPacker(MyZip::ZipWriter &writer, const QString &folder, const QString &base, MyZip::ArchiveSkips *skipped)
        : m_writer(writer)
        , m_root(MyZip::resolvedPath(folder))
        , m_base(base)
        , m_skipped(skipped)
    {
    }

    // Adds the entry (a folder with everything below it); below: it is not a direct entry.
    // standIn: the device whose bytes are packed, when not the entry's own.
    bool addEntry(const QFileInfo &info, bool below, QIODevice *standIn = nullptr);

private:
    bool addTree(const QString &folder);
    bool addLink(const QFileInfo &info, bool below);
    bool addFile(const QFileInfo &info, const QString &name, const QString &contentFrom);
    bool addContent(const QFileInfo &info, const QString &name, QIODevice *content);
    QString entryName(const QFileInfo &info) const
    {
        // Cuts the base off the front, so the path must begin with it: with base "/p/",
        // "/p/Work/a/b.txt" becomes "Work\a\b.txt".
        return info.absoluteFilePath().mid(m_base.size()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    bool writerOk(const QFileInfo &info) const
    {
        if (m_writer.status() == 0)
            return true;
        qWarning() << "zipDir: could not add" << info.absoluteFilePath();
        return false;
    }
    // Always logs, but fills the list only when the caller gave one.
    void skip(const QFileInfo &info, MyZip::ArchiveSkip::Reason reason) const
    {
        const MyZip::ArchiveSkip left{entryName(info), reason};
        qWarning().noquote() << "zipDir: left out" << left.name << "-" << left.reasonText();
        if (m_skipped)
            m_skipped->append(left);
    }

    MyZip::ZipWriter &m_writer;
    // Resolved, unlike m_base: link targets are compared with it in resolved form, while m_base is
    // cut from paths as they were listed.
    QString m_root;
    QString m_base;
    MyZip::ArchiveSkips *m_skipped;
};

bool FolderPacker::addEntry(const QFileInfo &info, bool below, QIODevice *standIn)
{
    // "\" separates folders in entry names: such a name would come back as another path.
    if (info.fileName().contains(QLatin1Char('\\'))) {
        skip(info, MyZip::ArchiveSkip::UnsafeName);
        return true;
    }
    if (standIn)
        return addContent(info, entryName(info), standIn);
    // Must come before isDir and isFile, which follow links: a link to a folder would otherwise be
    // walked like a folder, and one leading to its own parent would not end.
    if (info.isSymLink())
        return addLink(info, below);
    if (info.isDir()) {
        m_writer.setCreationPermissions(info.permissions());
        m_writer.addDirectory(entryName(info));
        // The folder gets its own entry before its contents, so an empty folder is kept as well.
        return writerOk(info) && addTree(info.absoluteFilePath());
    }
    if (!info.isFile()) {
        skip(info, MyZip::ArchiveSkip::NotAFile);
        return true;
    }
    if (below && isOfficeDebris(info))
        return true;
    return addFile(info, entryName(info), info.absoluteFilePath());
}

bool FolderPacker::addLink(const QFileInfo &info, bool below)
{
    const QString raw = MyZip::rawLinkTarget(info.absoluteFilePath());
    // A relative target counts from the link's real folder, so that folder is resolved before the
    // two are joined.
    const QString from = MyZip::resolvedPath(info.absolutePath());
    const QString target = MyZip::resolvedPath(raw.startsWith(QLatin1Char('/')) ? raw : from + QLatin1Char('/') + raw);
    if (!target.isEmpty() && MyZip::liesWithin(target, m_root)) {
        // Stored as written when that stays inside on its own, else as the way from the link's
        // folder to what it leads to.
        const QString written = QDir::cleanPath(from + QLatin1Char('/') + raw);
        // From "/p/Work/sub", the target "../a.txt" gives "/p/Work/a.txt", inside root "/p/Work",
        // and is stored unchanged. An absolute "/p/Work/a.txt" is stored as "../a.txt", so the
        // link still fits when unpacked elsewhere.
        const bool asWritten = !raw.startsWith(QLatin1Char('/'))
                               && (written == m_root || written.startsWith(m_root + QLatin1Char('/')));
        m_writer.setCreationPermissions(info.permissions());
        m_writer.addSymLink(entryName(info), asWritten ? raw : QDir::cleanPath(QDir(from).relativeFilePath(target)));
        return writerOk(info);
    }
    const QFileInfo outside(target);
    if (target.isEmpty() || !outside.exists() || outside.isDir()) {
        skip(info, MyZip::ArchiveSkip::LinkOutside);
        return true;
    }
    if (!outside.isFile()) {
        skip(info, MyZip::ArchiveSkip::NotAFile);
        return true;
    }
    // The link's own name decides here, not the name of the file it leads to.
    if (below && isOfficeDebris(info))
        return true;
    // Name from the link, permissions and content from the target.
    return addFile(outside, entryName(info), target);
}

bool FolderPacker::addFile(const QFileInfo &info, const QString &name, const QString &contentFrom)
{
    QFile file(contentFrom);
    return addContent(info, name, &file);
}

bool FolderPacker::addContent(const QFileInfo &info, const QString &name, QIODevice *content)
{
    // A device that is already open for reading is used as it is; opening it again would fail.
    if (!content->isReadable() && !content->open(QIODevice::ReadOnly)) {
        qWarning() << "zipDir: cannot read" << name << content->errorString();
        if (m_skipped)
            m_skipped->append({name, MyZip::ArchiveSkip::Unreadable});
        // Unlike an entry left out, an unreadable one ends the whole packing, so no archive
        // silently lacks a file.
        return false;
    }
    m_writer.setCreationPermissions(info.permissions());
    m_writer.addFile(name, content);
    return writerOk(info);
}

bool FolderPacker::addTree(const QString &folder)
{
    // System brings in broken links and special files too, so that addEntry can report them
    // instead of their vanishing unnoticed.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (!addEntry(info, true))
            return false;
    }
    return true;
}

} // namespace

bool zipDir(const QString &folder, const QString &archive, bool withFolderName, const QStringList &skipNames,
            MyZip::ArchiveSkips *skipped, const QHash<QString, QIODevice *> &standIns)
{
    // cleanPath drops a trailing "/"; with it fileName() would be empty and absolutePath() would
    // give the folder itself instead of its parent.
    const QFileInfo folderInfo(QDir::cleanPath(folder));
    if (!folderInfo.isDir()) {
        qWarning() << "zipDir: no such folder" << folder;
        return false;
    }
    const Utf8LocaleCodec utf8;
    bool ok = true;
    {
        MyZip::ZipWriter writer(archive);
        if (writer.status() != 0)
            return false;
        writer.setCompressionPolicy(MyZip::ZipWriter::AutoCompress);

        const QString folderPath = folderInfo.absoluteFilePath();
        QString base = folderPath + QLatin1Char('/');
        if (withFolderName) {
            writer.setCreationPermissions(folderInfo.permissions());
            writer.addDirectory(folderInfo.fileName());
            base = folderInfo.absolutePath();
            // The parent of a folder directly under the root is "/" itself; a second slash would
            // make the base one character too long and cut the first letter off every name.
            if (!base.endsWith(QLatin1Char('/')))
                base += QLatin1Char('/');
            ok = writer.status() == 0;
        }

        FolderPacker packer(writer, folderPath, base, skipped);
        const QFileInfoList entries = QDir(folderPath).entryInfoList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &info : entries) {
            if (!ok)
                break;
            if (!skipNames.contains(info.fileName()))
                ok = packer.addEntry(info, false, standIns.value(info.fileName()));
        }
        // Closed before the last status check, so an error while finishing the archive counts too.
        // The block then ends the writer's life before a failed archive is removed.
        writer.close();
        ok = ok && writer.status() == 0;
    }
    if (!ok)
        QFile::remove(archive);
    return ok;
}

bool unzipToDir(const QString &archive, const QString &folder, MyZip::ArchiveSkips *skipped,
                const MyZip::ZipReader::Progress &progress)
{
    const Utf8LocaleCodec utf8;
    MyZip::ZipReader reader(archive);
    if (!reader.exists() || reader.status() != 0)
        return false;
    // Checked before extractAll, so a file without a complete index is refused before anything is
    // unpacked.
    if (!reader.isIndexComplete()) {
        qWarning() << "unzipToDir: not a zip archive, or a damaged one:" << archive;
        return false;
    }
    return reader.extractAll(folder, skipped, progress);
}
