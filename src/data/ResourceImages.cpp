/*
 * Keeps a project's pictures in the folder "_resource", reading the disk anew on each call, so
 * that no list can go stale. Names are matched first as written and then through the meanings
 * TemplateWords gives, which lets a picture named in one language answer to the word of another.
 * New files come in through check, which gives a verdict, and add, which acts on it and swaps a
 * finished temporary copy into place. rename and remove first make sure that the path lies
 * directly in the folder.
 */
#include "ResourceImages.h"

#include "classes/FileSync.h"
#include "classes/Translator.h"
#include "classes/makeWritable.h"
#include "classes/textUtils.h"
#include "documents/TemplateWords.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryFile>

namespace {

const QString FolderName = QStringLiteral("_resource");

} // namespace

// The path is made absolute here, so a later change of the working directory does not move the
// folder.
ResourceImages::ResourceImages(const QString &projectFolder)
    : m_folder(QDir(projectFolder).absoluteFilePath(FolderName))
{
}

bool ResourceImages::ensureFolder() const
{
    return QDir().mkpath(m_folder) && QFileInfo(m_folder).isDir();
}

QFileInfoList ResourceImages::images() const
{
    // QDir matches these patterns without regard to letter case, so "A.PNG" is listed too. Hidden
    // files stay out because QDir::Hidden is not asked for, which also hides the temporary copies
    // of add.
    return QDir(m_folder).entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                        QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString ResourceImages::find(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    const QFileInfoList pictures = images();
    for (const QFileInfo &picture : pictures) {
        if (picture.completeBaseName() == name)
            return picture.fileName();
    }
    // No picture bears the name itself, so its meaning decides: a picture whose own name has the
    // same key is taken. A name that is no program word has no key and ends the search.
    const QHash<QString, QString> words = TemplateWords::meanings(TemplateWords::pictureKeys());
    const QString key = words.value(name);
    if (key.isEmpty())
        return QString();
    for (const QFileInfo &picture : pictures) {
        if (words.value(picture.completeBaseName()) == key)
            return picture.fileName();
    }
    return QString();
}

bool ResourceImages::addProgramPictures() const
{
    if (!ensureFolder()) {
        qWarning().noquote() << "Cannot create the folder" << m_folder;
        return false;
    }
    const QHash<QString, QString> words = TemplateWords::meanings(TemplateWords::pictureKeys());
    QSet<QString> present;
    for (const QFileInfo &picture : images())
        present.insert(words.value(picture.completeBaseName()));
    for (const QString &key : TemplateWords::pictureKeys()) {
        if (present.contains(key))
            continue;
        const QString path = QDir(m_folder).filePath(sanitizeFileName(trc(key)) + QStringLiteral(".png"));
        // The path is tested as well because images() leaves out folders and hidden files, which
        // may hold the name already. A picture that cannot be written is logged and the result
        // stays true.
        if (!QFileInfo::exists(path) && !QImage(QStringLiteral(":/img/img/%1.png").arg(key)).save(path, "PNG", 100))
            qWarning().noquote() << "Cannot write" << path;
    }
    return true;
}

ResourceImages::Check ResourceImages::check(const QString &source, QString *target) const
{
    const QFileInfo info(source);
    const QString into = QDir(m_folder).filePath(info.fileName());
    if (target)
        *target = into;
    if (!info.isFile())
        return Check::Unreadable;
    // Tested before the size, so a picture already in the folder counts as itself even when it is
    // larger than MaxSize. Canonical paths see through links and differing spellings.
    const QFileInfo existing(into);
    if (existing.exists() && existing.canonicalFilePath() == info.canonicalFilePath())
        return Check::Itself;
    if (info.size() > MaxSize)
        return Check::TooLarge;
    // A link whose target is gone does not exist for QFileInfo, yet it occupies the name, hence
    // isSymLink.
    return existing.exists() || existing.isSymLink() ? Check::Taken : Check::Ready;
}

bool ResourceImages::add(const QString &source) const
{
    QString target;
    const Check verdict = check(source, &target);
    if (verdict == Check::Itself)
        return true;
    if (verdict == Check::Unreadable || verdict == Check::TooLarge || !ensureFolder())
        return false;
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot read the image" << source << from.errorString();
        return false;
    }
    // A hidden name in the folder itself, so the swap is a rename within one file system.
    QTemporaryFile copy(QDir(m_folder).filePath(QStringLiteral(".image-XXXXXX")));
    if (!copy.open()) {
        qWarning().noquote() << "Cannot copy into" << m_folder << copy.errorString();
        return false;
    }
    // One byte more than allowed is requested, so a file that grew after check shows itself: 65537
    // bytes read means too large. The flush brings out write errors before the old picture is
    // replaced.
    const QByteArray bytes = from.read(MaxSize + 1);
    if (from.error() != QFile::NoError || bytes.size() > MaxSize || copy.write(bytes) != bytes.size()
        || !copy.flush()) {
        qWarning().noquote() << "Cannot copy" << source << "to" << target;
        return false;
    }
    copy.close();
    if (!FileSync::replace(copy.fileName(), target)) {
        qWarning().noquote() << "Cannot put the image in place:" << target;
        return false;
    }
    // The copy now lives under the target name, so the temporary file has nothing left to remove.
    copy.setAutoRemove(false);
    makeWritable(target);
    return true;
}

bool ResourceImages::isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Characters above U+FFFF are refused too, as QString holds them as two surrogates.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.isSurrogate())
            return false;
    }
    return true;
}

bool ResourceImages::isImageOfFolder(const QString &path) const
{
    const QFileInfo info(path);
    // The parent folder is compared, not the file's own resolved path, so a link to a file that
    // lies in the folder counts as part of it.
    return info.isFile() && QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(m_folder).canonicalFilePath();
}

QString ResourceImages::rename(const QString &path, const QString &newName) const
{
    if (!isPlainName(newName) || !isImageOfFolder(path))
        return QString();
    const QFileInfo info(path);
    // Just the last suffix is kept: "a.b.png" renamed to "c" becomes "c.png".
    const QString suffix = info.suffix();
    const QString target = info.dir().filePath(suffix.isEmpty() ? newName : newName + QLatin1Char('.') + suffix);
    if (target == info.absoluteFilePath())
        return target;
    if (!FileSync::rename(info.absoluteFilePath(), target, true)) {
        qWarning().noquote() << "Cannot rename" << path << "to" << target;
        return QString();
    }
    return target;
}

bool ResourceImages::remove(const QString &path) const
{
    if (!isImageOfFolder(path))
        return false;
    // Windows refuses to delete a read-only file.
    makeWritable(path);
    return QFile::remove(path);
}
