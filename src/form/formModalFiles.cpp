// Attached files of a record: the file editors, and storing the newly picked files before the
// record is written: copied into the project's "_files" (with thumbnails of pictures), sent to
// the server's file store, or uploaded to the cloud storage. A file is stored under the name the
// record saves, and a stored file is replaced only once its new copy is complete.
#include "formModal.h"

#include "classes/Settings.h"
#include "classes/Translator.h"
#include "classes/makeWritable.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFile.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "network/netDefaults.h"
#include "storage/Yandex.h"
#include "widgets/fileChooser.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

using namespace Enums;

namespace {

const char *const Where = "(form/formModal)";

// Copies source over target so that target is never lost: the copy goes to a temporary file
// beside it first, and only a complete copy takes the target's place.
bool copyOver(const QString &source, const QString &target)
{
    // For target "rex.png" the copy is built as ".rex.png.a1B2c3" and the replaced file waits as
    // ".rex.png.a1B2c3.old", both beside the target, so the renames below stay within one folder.
    const QFileInfo info(target);
    QString temporary;
    {
        QTemporaryFile file(info.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
        if (!file.open())
            return false;
        file.setAutoRemove(false);
        temporary = file.fileName();
    }
    // QFile::copy refuses an existing target, so the empty placeholder that reserved the name has
    // to go first.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    // QFile::copy passes on the permissions of the source, so the copy of a read-only file would
    // be read-only too.
    makeWritable(temporary);
    if (!QFile::exists(target)) {
        if (QFile::rename(temporary, target))
            return true;
        QFile::remove(temporary);
        return false;
    }
    const QString previous = temporary + QStringLiteral(".old");
    makeWritable(target);
    // QFile::rename refuses a name in use, so the existing target steps aside first. If that
    // fails, it is still in place and only the new copy is dropped.
    if (!QFile::rename(target, previous)) {
        QFile::remove(temporary);
        return false;
    }
    if (!QFile::rename(temporary, target)) {
        QFile::rename(previous, target);
        QFile::remove(temporary);
        return false;
    }
    QFile::remove(previous);
    return true;
}

// "rex.png" numbered: "rex (2).png"; a name without suffix gets the number at its end.
QString numberedName(const QString &name, int number)
{
    // Only the part after the last dot counts as suffix: "rex.tar.gz" with number 2 gives "rex.tar
    // (2).gz".
    const QString suffix = QFileInfo(name).suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    if (base.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name).arg(number);
    return QStringLiteral("%1 (%2).%3").arg(base).arg(number).arg(suffix);
}

// How many numbered names are asked of a server or the cloud for one file at a time.
constexpr int FreeNamesAsked = 20;

} // namespace

QWidget *formModal::createFileControl(int ctrlNo)
{
    auto file = new ctrlFile(this, ctrlNo, !host.project->isFileAccessDirect());
    file->setObjectName(QStringLiteral("ctrlFile_%1").arg(ctrlNo));
    // A stored file given another name is stored again under it where the dialog reaches it.
    file->setRenamesStored(filesAreHere());
    connect(file, &ctrlFile::Add, this, &formModal::addFile);
    connect(file, &ctrlFile::NameEdited, this, &formModal::fileNameEdited);
    fileCtrls.insert(ctrlNo, file);
    return file;
}

void formModal::addFile()
{
    auto file = qobject_cast<ctrlFile *>(sender());
    if (!file)
        return;
    const QString path = fileChooser::openFile(this, trc(QStringLiteral("Choose a file")), host.project->lastFolder,
                                               trc(QStringLiteral("All files(*.*)")));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    host.project->lastFolder = info.absolutePath();
    Settings::writeIniValue(ProjectContext::appIniPath(), QStringLiteral("LP"), host.project->lastFolder);
    const int ctrlNo = file->fieldId();
    markChanged(ctrlNo);
    // Path and name are both set before fileChanged, which compares the pair with what was last
    // noted for this control.
    file->sourcePath = path;
    file->setFileName(info.fileName(), false);
    fileChanged(ctrlNo);
}

void formModal::fileNameEdited()
{
    auto file = qobject_cast<ctrlFile *>(sender());
    if (!file)
        return;
    markChanged(file->fieldId());
    // A file is stored under the name the record saves: a new name stores it again.
    fileChanged(file->fieldId());
}

// Clears filesStored when source and name differ from the pair filesStoredGoOn noted. After
// "rex.png" was stored, typing "max.png" makes them differ; picking the same file again under the
// same name leaves the flag alone.
void formModal::fileChanged(int ctrlNo)
{
    // A pass refused after its files were stored (a name that is taken) leaves the dialog open:
    // what is chosen afterwards is stored by the next pass.
    const ctrlFile *file = fileCtrls.value(ctrlNo);
    if (file && storedFiles.value(ctrlNo) != qMakePair(fileSource(file), file->currentName()))
        filesStored = false;
}

// A picked path comes first, then the stored file that was given another name. An empty result
// tells storeFiles that there is nothing to store.
QString formModal::fileSource(const ctrlFile *file) const
{
    if (!file->sourcePath.isEmpty())
        return file->sourcePath;
    // The stored file under another name: it is kept under that name as well, so that the name
    // the record saves has its file. The file under the former name stays.
    const QString loaded = file->loadedName();
    const QString current = file->currentName();
    // With "rex.png" loaded and "max.png" typed, the source is "rex.png" in _files. The loaded
    // name must be a plain one too, since it is joined to the folder here.
    if (filesAreHere() && !loaded.isEmpty() && !current.isEmpty() && current != loaded && Req::isPlainName(loaded))
        return QDir(filesFolder()).filePath(loaded);
    return QString();
}

QString formModal::filesFolder() const
{
    return host.project->projectSubDir(host.project->projectName, true).filePath(QStringLiteral("_files"));
}

QString formModal::thumbsFolder() const
{
    return host.project->projectSubDir(host.project->projectName, true).filePath(QStringLiteral("_cache/_thumbs"));
}

// A pass comes here twice. The first call gathers the files and starts the checks of their names;
// askForOwnFiles calls again once the names are settled, and that call, finding filesCollected
// set, transfers the files.
void formModal::storeFiles()
{
    if (!filesCollected) {
        for (int ctrlNo : qAsConst(changedCtrls)) {
            ctrlFile *file = fileCtrls.value(ctrlNo);
            const QString source = file ? fileSource(file) : QString();
            if (source.isEmpty())
                continue;
            // The file is stored under the name the record saves.
            const QPair<QString, QString> chosen(source, file->currentName());
            if (storedFiles.value(ctrlNo) == chosen)
                continue;
            // The three lists run in parallel: one index means the same file in all of them, so
            // entries must be added together.
            newFilePaths << chosen.first;
            newFileNames << chosen.second;
            newFileCtrls << ctrlNo;
            // Stored again: an earlier failure of the name no longer holds.
            uploadErrors.removeAll(chosen.second);
            tooLargePictures.removeAll(chosen.second);
        }
        // Set before checkAddFiles, because with a local folder the checks lead straight back into
        // storeFiles, which must then go on to the transfer instead of collecting again.
        filesCollected = true;
        if (newFilePaths.isEmpty()) {
            filesStoredGoOn();
            return;
        }
        QApplication::setOverrideCursor(Qt::BusyCursor);
        checkAddFiles();
        QApplication::restoreOverrideCursor();
        return;
    }
    setProgressText(trc(QStringLiteral("Uploading files")));
    addFilesToStorage();
}

bool formModal::askReplace(const QStringList &names)
{
    const QString text = trc(QStringLiteral("Files already exist: %1Replace?"))
                             .arg(QStringLiteral("\n- ") + names.join(QStringLiteral("\n- ")) + QLatin1Char('\n'));
    return host.messages->askYesNo(trc(QStringLiteral("Confirmation")), text, true) == QMessageBox::Yes;
}

// Looks at all names of the pass before a file is copied or sent, so one invalid name ends the
// whole pass. Names in use are found at once in a local folder, otherwise by asking the storage.
void formModal::checkAddFiles()
{
    // Names typed into an editor or picked must stay inside the storage folder.
    for (const QString &name : qAsConst(newFileNames)) {
        if (!Req::isPlainName(name)) {
            host.messages->showMessage(trc(QStringLiteral("Invalid file name: %1")).arg(name), 1, this);
            endSavePass();
            return;
        }
    }
    // An empty map marks the question about the chosen names; CheckFilesExistReady tells by it
    // which of the two questions was answered.
    freeNameCandidates.clear();
    if (filesAreHere()) {
        const QDir folder(filesFolder());
        QStringList existing;
        for (int i = 0; i < newFileNames.size(); ++i) {
            const QString target = folder.filePath(newFileNames.at(i));
            // A file picked from the storage folder itself is stored already.
            if (QFileInfo(newFilePaths.at(i)).absoluteFilePath() != QFileInfo(target).absoluteFilePath()
                && QFile::exists(target))
                existing << newFileNames.at(i);
        }
        settleExistingFiles(existing);
        return;
    }
    askStorageAbout(newFileNames);
}

void formModal::askStorageAbout(const QStringList &names)
{
    const int kind = host.project->storage.type;
    if (kind == 1) {
        transfers->checkFilesExistence(this, names);
        return;
    }
    if (kind == 2) {
        if (!cloud || host.project->storage.authorization.isEmpty()) {
            host.messages->showMessage(trc(QStringLiteral("The cloud storage has no authorisation.")), 0, this);
            endSavePass();
            return;
        }
        cloudExisting.clear();
        // One answer is awaited per name. yandexReady counts them down and goes on at zero, so the
        // count must stand before the request is sent.
        cloudPending = names.size();
        setProgressText(trc(QStringLiteral("Checking files")));
        // One timer covers the whole batch, so its limit grows with it: 20 names get 20 times the
        // time of one.
        cloudTimer->start(netDefaults::current().cloudCheck * names.size());
        cloud->getFilesInfo(names);
        return;
    }
    qDebug().noquote() << "storage not supported" << kind << Where;
    host.messages->showMessage(trc(QStringLiteral("This kind of file storage is not supported.")), 0, this);
    endSavePass();
}

void formModal::CheckFilesExistReady(QStringList existing)
{
    if (cloudTimer)
        cloudTimer->stop();
    if (freeNameCandidates.isEmpty())
        settleExistingFiles(existing);
    else
        takeFreeNames(existing);
}

// Parts the names in use into two groups. In an edited record the name it was loaded with is its
// own file, which may be replaced after a question. For any other name the new file gets a number
// instead: a new record picking an existing "rex.png" saves "rex (2).png" if that is free.
void formModal::settleExistingFiles(const QStringList &existing)
{
    existingFiles = existing;
    ownExistingFiles.clear();
    QList<int> others;
    for (int i = 0; i < newFileNames.size(); ++i) {
        if (!existing.contains(newFileNames.at(i)))
            continue;
        const ctrlFile *file = fileCtrls.value(newFileCtrls.at(i));
        if (mode == FM_Edit && file && file->loadedName() == newFileNames.at(i))
            ownExistingFiles << newFileNames.at(i);
        else
            others << i;
    }
    if (others.isEmpty()) {
        askForOwnFiles();
        return;
    }
    if (filesAreHere()) {
        // The names of the pass count as taken and a rename is written back to them, so two files
        // picked as an existing "rex.png" become "rex (2).png" and "rex (3).png".
        for (int i : qAsConst(others))
            renameNewFile(i, freeLocalName(newFileNames.at(i), newFileNames));
        askForOwnFiles();
        return;
    }
    // The storage is asked which numbered names it holds.
    QStringList asked;
    for (int i : qAsConst(others)) {
        QStringList candidates;
        // Names of this pass and numbers already offered to another file are left out, so the
        // lists do not overlap: of two files named "rex.png" the first is offered the numbers 2 to
        // 21, the second 22 to 41.
        for (int number = 2; candidates.size() < FreeNamesAsked; ++number) {
            const QString candidate = numberedName(newFileNames.at(i), number);
            if (!newFileNames.contains(candidate) && !asked.contains(candidate))
                candidates << candidate;
        }
        freeNameCandidates.insert(i, candidates);
        asked << candidates;
    }
    askStorageAbout(asked);
}

// A file takes the first of its candidates that the storage does not hold, which is the one with
// the lowest number. If all 20 are in use, the search stops there and the pass ends.
void formModal::takeFreeNames(const QStringList &existing)
{
    // The map is emptied before anything else, so that the next answer counts again as one about
    // chosen names.
    const QHash<int, QStringList> candidates = freeNameCandidates;
    freeNameCandidates.clear();
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        const auto free = std::find_if(it.value().cbegin(), it.value().cend(), [&](const QString &name) {
            return !existing.contains(name) && !newFileNames.contains(name);
        });
        if (free == it.value().cend()) {
            hideProgress();
            host.messages->showMessage(trc(QStringLiteral("The storage already holds a file %1 and %2 files numbered "
                                                          "like it: give the file another name."))
                                           .arg(newFileNames.at(it.key()))
                                           .arg(FreeNamesAsked),
                                       1, this);
            endSavePass();
            return;
        }
        renameNewFile(it.key(), *free);
    }
    askForOwnFiles();
}

// The checks, local or remote, end here. Replacing the record's own files needs a yes; any other
// answer ends the pass with nothing copied or sent.
void formModal::askForOwnFiles()
{
    if (ownExistingFiles.isEmpty()) {
        storeFiles();
        return;
    }
    const bool here = filesAreHere();
    if (!here)
        hideProgress();
    if (!askReplace(ownExistingFiles)) {
        endSavePass();
        return;
    }
    if (!here)
        showProgress(true);
    storeFiles();
}

// List and editor change together: the file is stored under the name in the list, while the record
// saves the one in the editor.
void formModal::renameNewFile(int index, const QString &name)
{
    newFileNames[index] = name;
    if (ctrlFile *file = fileCtrls.value(newFileCtrls.at(index)))
        file->setFileName(name, false);
}

// The name itself is tried first, then its numbers from 2 up: with "rex.png" and "rex (2).png" in
// the folder the result is "rex (3).png".
QString formModal::freeLocalName(const QString &name, const QStringList &taken) const
{
    const QDir folder(filesFolder());
    QString free = name;
    // The taken list may hold the name itself, as it does for settleExistingFiles. That entry
    // stands for the file being named and must not count against it.
    for (int number = 2; QFile::exists(folder.filePath(free)) || (free != name && taken.contains(free)); ++number)
        free = numberedName(name, number);
    return free;
}

// Kind 1 alone is not enough: in a project that is not local the same kind of storage is reached
// through transfers, not through the folder.
bool formModal::filesAreHere() const
{
    return host.project->storage.type == 1 && host.project->isLocal();
}

// Makes the stored file the source of a new one, so that the editor does not share it. Without a
// plain name and an existing file in a local folder, the editor is left without a name.
void formModal::copyOriginalsFile(int ctrlNo, ctrlFile *file, const QString &name)
{
    const QString stored = QDir(filesFolder()).filePath(name);
    if (name.isEmpty() || !filesAreHere() || !Req::isPlainName(name) || !QFile::exists(stored)) {
        file->setFileName(QString(), false);
        return;
    }
    // With a source path set, storeFiles treats the file as a picked one: "rex.png" is copied to
    // "rex (2).png" in the save pass, not here.
    file->sourcePath = stored;
    file->setFileName(freeLocalName(name, QStringList()), false);
    markChanged(ctrlNo);
}

// A local folder gets its files right in the loop; for the server and the cloud the loop only
// prepares paths, which are handed on after it. A source that is missing or cannot be copied goes
// to uploadErrors and does not stop the others.
void formModal::addFilesToStorage()
{
    const int kind = host.project->storage.type;
    const bool local = kind == 1 && host.project->isLocal();
    const QDir storage(filesFolder());
    const QDir thumbs(thumbsFolder());
    QStringList toSend;
    for (int i = 0; i < newFilePaths.size(); ++i) {
        const QString path = newFilePaths.at(i);
        const QString name = newFileNames.at(i);
        if (!QFile::exists(path)) {
            qDebug().noquote() << "file not exists" << QStringLiteral("\"%1\"").arg(path) << Where;
            uploadErrors << name;
            continue;
        }
        if (local) {
            const QString target = storage.filePath(name);
            if (QFileInfo(path).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
                continue;
            if (!copyOver(path, target)) {
                uploadErrors << name;
                continue;
            }
            makeWritable(target);
            const QString suffix = QFileInfo(name).suffix().toLower();
            if (!usefulFunctions::instance->imageFormats().contains(suffix))
                continue;
            const QString thumb = thumbs.filePath(name);
            // The former thumbnail goes first; otherwise a picture too large for a thumbnail would
            // keep the one of the file it replaced.
            if (QFile::exists(thumb)) {
                makeWritable(thumb);
                QFile::remove(thumb);
            }
            const usefulFunctions::Picture made = usefulFunctions::makeThumbnail(target, thumb, suffix.toLatin1());
            // A picture of this kind stays stored without a thumbnail and is noted apart from the
            // errors.
            if (made == usefulFunctions::Picture::TooLarge) {
                if (!tooLargePictures.contains(name))
                    tooLargePictures << name;
                continue;
            }
            if (made != usefulFunctions::Picture::Read) {
                qDebug().noquote() << "MakeThumbnail FAILED" << Where;
                QFile::remove(thumb);
                QFile::remove(target);
                uploadErrors << name;
            }
            continue;
        }
        if (kind == 1 || kind == 2) {
            // The file travels under the name the record saves.
            if (QFileInfo(path).fileName() == name) {
                toSend << path;
                continue;
            }
            // The folder is held by a member because QTemporaryDir deletes it when destroyed, and
            // uploads still read from it after this method has returned.
            if (!renamedCopies)
                renamedCopies.reset(new QTemporaryDir);
            const QString copy = QDir(renamedCopies->path()).filePath(name);
            // A copy of that name may be left from an earlier pass, and QFile::copy does not
            // overwrite.
            QFile::remove(copy);
            if (QFile::copy(path, copy))
                toSend << copy;
            else
                uploadErrors << name;
            continue;
        }
        qDebug().noquote() << "storage not supported" << kind << Where;
    }
    if (local || toSend.isEmpty()) {
        filesStoredGoOn();
        return;
    }
    if (kind == 1) {
        transfers->UploadFiles(this, toSend);
        return;
    }
    startCloudUpload(toSend);
}

void formModal::startCloudUpload(const QStringList &paths)
{
    if (!cloud || host.project->storage.authorization.isEmpty()) {
        host.messages->showMessage(trc(QStringLiteral("The cloud storage has no authorisation.")), 0, this);
        endSavePass();
        return;
    }
    cloudQueue = paths;
    cloudUploaded.clear();
    cloudFailed.clear();
    uploadToYandexNextFile();
}

// Uploads go one at a time: the method starts one and returns, and yandexReady calls it again when
// the answer is in. With the queue empty it hands both result lists to UploadFileReady.
void formModal::uploadToYandexNextFile()
{
    while (!cloudQueue.isEmpty()) {
        cloudCurrentFile = cloudQueue.takeFirst();
        qDebug().noquote() << "uploadYandexNextFile" << cloudCurrentFile << Where;
        if (cloud->uploadFile(cloudCurrentFile)) {
            cloudTimer->start(netDefaults::current().cloudUpload);
            return;
        }
    }
    cloudTimer->stop();
    renewCloud();
    hideProgress();
    UploadFileReady(cloudUploaded, cloudFailed);
}

void formModal::renewCloud()
{
    // An aborted client answers nothing more: the next pass gets a new one.
    cloud->Abort();
    // This can run inside a slot called by the very same client, by way of yandexReady and
    // uploadToYandexNextFile. Deleting it directly would destroy the sender while its signal is
    // being delivered.
    cloud->deleteLater();
    cloud = new Yandex(host.project->storage.url, host.project->storage.authorization, host.project->storage.folder, this);
    connect(cloud, &Yandex::Finished, this, &formModal::yandexReady);
}

// The WebDAV verb tells what was answered: PUT belongs to an upload and leads to the next one,
// PROPFIND is one reply to the question which names exist.
void formModal::yandexReady(int status, QString verb, QString name)
{
    qDebug().noquote() << "formModal::yandexReady" << status << verb << Where;
    if (verb == QLatin1String("PUT")) {
        cloudTimer->stop();
        (status <= 299 ? cloudUploaded : cloudFailed) << cloudCurrentFile;
        uploadToYandexNextFile();
    } else if (verb == QLatin1String("PROPFIND")) {
        --cloudPending;
        // A 2xx status means the cloud holds the name; a 404, for a name still free, is just
        // counted.
        if (status >= 200 && status <= 299)
            cloudExisting << name;
        if (cloudPending == 0)
            CheckFilesExistReady(cloudExisting);
    } else {
        qDebug().noquote() << "unhandled verb: " << verb << Where;
    }
}

// The name check and the uploads share cloudTimer, so both can end here. With the client replaced,
// a late answer cannot continue a pass that has ended.
void formModal::yandexTimeout()
{
    qDebug().noquote() << "yandexTimeout" << Where;
    cloudTimer->stop();
    renewCloud();
    cloudPending = 0;
    host.messages->showMessage(trc(QStringLiteral("Request timeout")), 0, this);
    endSavePass();
}

void formModal::UploadFileReady(QStringList uploaded, QStringList failed)
{
    qDebug().noquote() << "UploadFileReady" << uploaded.size() << "uploaded," << failed.size() << "failed" << Where;
    // uploadErrors holds names, not paths: "/tmp/x/rex.png" is noted as "rex.png", the form in
    // which storeFiles removes it when the name is stored again.
    for (const QString &path : failed)
        uploadErrors << QFileInfo(path).fileName();
    filesStoredGoOn();
}

void formModal::stopFileTransfer()
{
    // Once filesStored is set, the pass has moved on to the record and there is no transfer left
    // to stop.
    if (!saving || filesStored)
        return;
    qDebug().noquote() << "file transfer stopped" << Where;
    transfers->cancelFileTransfer(this);
    if (cloud && (cloudTimer->isActive() || cloudPending > 0)) {
        cloudTimer->stop();
        cloudPending = 0;
        cloudQueue.clear();
        renewCloud();
    }
    // The files chosen stay chosen: the next Save sends them again.
    endSavePass();
}

// Notes source and name of the pass's files by control; fileChanged and storeFiles later compare
// with these pairs to find what was chosen since.
void formModal::filesStoredGoOn()
{
    for (int i = 0; i < newFileCtrls.size(); ++i)
        storedFiles.insert(newFileCtrls.at(i), qMakePair(newFilePaths.at(i), newFileNames.at(i)));
    filesStored = true;
    saveRecord();
}
