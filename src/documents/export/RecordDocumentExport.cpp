// The road of a record window's document: template, card request, values, replace hashes,
// attached files, and the filler of the template's kind.
#include "RecordDocumentExport.h"

#include "OM/omObject.h"
#include "classes/Translator.h"
#include "data/requestText.h"
#include "documents/fill/ExcelDocumentFiller.h"
#include "documents/fill/WordDocumentFiller.h"
#include "documents/templateCache.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalDocuments.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace Enums;

// The object is kept as a plain pointer that this class never deletes, and start ends quietly when
// it is null.
RecordDocumentExport::RecordDocumentExport(const WindowHost &host, omObject *object, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_object(object)
    , m_card(host.structure, object)
{
}

// Defined here because the header only forward-declares the fillers and QTemporaryDir, and the
// unique_ptr members need the complete types to delete them.
RecordDocumentExport::~RecordDocumentExport() = default;

QString RecordDocumentExport::projectFolder() const
{
    return m_host.project->projectFolder(m_host.project->projectName);
}

QString RecordDocumentExport::resourceFolder() const
{
    return QDir(projectFolder()).filePath(QStringLiteral("_resource"));
}

QString RecordDocumentExport::filesFolder() const
{
    return QDir(projectFolder()).filePath(QStringLiteral("_files"));
}

QString RecordDocumentExport::barcodeFolder() const
{
    return m_barcodes ? m_barcodes->path() : QString();
}

void RecordDocumentExport::start(const QString &templateName, int recordId, const QString &rowKey)
{
    m_recordId = recordId;
    // Both names are forgotten first, so a late answer to an earlier export finds nothing to
    // match: templateReceived needs the template name and cardAnswered needs the path.
    m_templateName.clear();
    m_templatePath.clear();
    if (m_card.buildFieldTree() == 0 || !m_object)
        return;
    const templateCache cache(projectFolder(), m_object->fullName());
    const QString cached = cache.cachedPath(templateName);
    if (!cached.isEmpty()) {
        m_templatePath = QDir::toNativeSeparators(cached);
        sendCardRequest();
        return;
    }
    // Only a plain file name is requested, because the same name is later handed to the cache to
    // store the answer under.
    if (m_host.project->isLocal() || !Req::isPlainName(templateName)) {
        qDebug() << "RecordDocumentExport::start: template not found" << templateName;
        m_host.messages->showMessage(modalDocuments::templateNotFoundText(templateName), 0, nullptr);
        return;
    }
    qDebug() << "RecordDocumentExport::start: LOADING TEMPLATE" << templateName;
    m_templateName = templateName;
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Loading template...")));
    // The request has four parts: the object's id, an empty part, the template name and the row
    // key. The export then waits, with the progress overlay up, until templateReceived is called.
    emit RequestData(RC_GetTemplate,
                     QStringList{QString::number(m_object->id), QString(), templateName, rowKey}.join(Req::Part).toUtf8());
}

void RecordDocumentExport::templateReceived(const QByteArray &answer)
{
    // Only the template asked for lands in the object's template folder.
    const QString asked = m_templateName;
    // Cleared before the answer is looked at, so one request accepts one answer. A second answer
    // finds no name, stores nothing and is only logged, without a message box.
    m_templateName.clear();
    templateCache cache(projectFolder(), m_object ? m_object->fullName() : QString());
    const QString path = asked.isEmpty() ? QString() : cache.storeFetched(asked, answer);
    if (path.isEmpty()) {
        qWarning() << "RecordDocumentExport::templateReceived: the answer is not the template asked for" << asked;
        m_host.messages->hideProgress();
        if (!asked.isEmpty())
            m_host.messages->showMessage(modalDocuments::templateNotLoadedText(asked), 0, nullptr);
        return;
    }
    m_templatePath = QDir::toNativeSeparators(path);
    sendCardRequest();
}

void RecordDocumentExport::sendCardRequest()
{
    // The path goes out exactly as stored, with native separators. cardAnswered compares the
    // echoed path with the same string, so changing its form between the two would make the answer
    // be refused.
    emit RequestData(RC_ExportOfficeCard, m_card.cardRequest(m_recordId, m_templatePath).toUtf8());
}

void RecordDocumentExport::cardAnswered(const QByteArray &answer)
{
    QString echo;
    if (m_templatePath.isEmpty() || !m_card.readAnswer(Req::payloadText(answer), &echo))
        return;
    // The answer names the file to open: one this export did not choose is not opened.
    if (echo != m_templatePath) {
        qWarning() << "RecordDocumentExport::cardAnswered: the answer names another template" << echo;
        return;
    }
    const QString suffix = QFileInfo(m_templatePath).suffix();
    m_refusedPictures.clear();
    m_templateKind = templateVocabulary::templateKindOfSuffix(suffix);
    // The structure may have no constants; an empty hash then replaces those set for an earlier
    // document.
    m_card.setConstants(m_host.structure->getConstants() ? *m_host.structure->getConstants() : QHash<QString, QString>());
    const QString resource = resourceFolder();
    // The folder is captured by value because the finder is called after this function's local
    // variable may be gone. An empty result means the project has no such image.
    m_card.setImageFinder([this, resource](const QString &name) {
        const QString file = m_host.project->findResourceImage(name);
        return file.isEmpty() ? QString() : QDir(resource).absoluteFilePath(file);
    });
    // This kind is read again in makeWord and wordCreateDocument, where Writer takes a shorter way
    // than Word, so it must be set before the branch.
    switch (m_templateKind) {
    case TT_Word:
    case TT_Writer:
        makeWord();
        break;
    case TT_Excel:
    case TT_Calc:
        makeExcel();
        break;
    default:
        qWarning() << "RecordDocumentExport::cardAnswered: unhandled template extension:" << suffix;
        break;
    }
}

void RecordDocumentExport::prepareReplaceHashes(const QStringList &placeholders)
{
    // Replacing the pointer deletes the folder of an earlier document with its pictures. The new
    // one has to last until the filler has embedded the barcodes, which is why only finish
    // releases it. If it cannot be created, the vocabulary gets an empty path.
    m_barcodes = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vexa-barcodes-XXXXXX")));
    templateVocabulary vocabulary(m_card, m_textFunc, m_barcodes->isValid() ? m_barcodes->path() : QString());
    vocabulary.collectRefusals(&m_refusedPictures);
    UserMessages::processUiEvents();
    vocabulary.prepareReplaceHashes(placeholders, &m_hashes);
}

QString RecordDocumentExport::attachedFile(const QString &name) const
{
    return Req::isPlainName(name) ? QDir(filesFolder()).filePath(name) : QString();
}

void RecordDocumentExport::downloadFilesUsedInTemplate()
{
    QStringList missing;
    // Several placeholders can name one file, so each missing name is listed once. Names that are
    // not plain are passed over here, and sortAttachedFiles later leaves their placeholders.
    for (const QString &name : qAsConst(m_hashes.files)) {
        const QString path = attachedFile(name);
        if (!path.isEmpty() && !QFileInfo::exists(path) && !missing.contains(name))
            missing.append(name);
    }
    qDebug() << "RecordDocumentExport::downloadFilesUsedInTemplate: files2download:" << missing;
    // A project served here has its files at hand: a missing one only leaves its placeholder.
    if (missing.isEmpty() || m_host.project->isLocal()) {
        continueOfficeExport();
        return;
    }
    // The filler keeps the template open meanwhile; filesDownloaded picks the work up again from
    // m_word or m_excel.
    emit DownloadFiles(missing);
}

void RecordDocumentExport::filesDownloaded()
{
    // Whether each file really arrived is not checked here. A picture still missing is dropped in
    // cardValues and a missing text file gives a null text, so in both cases the export goes on
    // without it.
    continueOfficeExport();
}

void RecordDocumentExport::continueOfficeExport()
{
    // Once a document is shown or given up its filler is reset, so a download that ends after that
    // does nothing.
    if (m_word && m_word->isOpen())
        wordCreateDocument();
    else if (m_excel && m_excel->isOpen())
        excelCreateDocument();
}

bool RecordDocumentExport::documentOpened(OfficeDocumentFiller::Opening opened)
{
    // On failure finish has already run, so the caller only has to drop its filler and return.
    if (opened == OfficeDocumentFiller::Opened)
        return true;
    finish(OfficeDocumentFiller::openingFailure(opened, m_templatePath));
    return false;
}

void RecordDocumentExport::cardValues(QHash<QString, QString> *texts, QHash<QString, QString> *pictures,
                                      bool attachedFiles) const
{
    *texts = m_hashes.texts;
    pictures->clear();
    // A relative name such as "logo.png" becomes a path inside the resource folder, while a path
    // that is already absolute, like a barcode's, passes through unchanged.
    for (auto it = m_hashes.images.constBegin(); it != m_hashes.images.constEnd(); ++it)
        pictures->insert(it.key(), QDir(resourceFolder()).absoluteFilePath(it.value()));
    if (attachedFiles)
        sortAttachedFiles(m_hashes.files, filesFolder(), texts, pictures);
    // erase returns the next entry, so the iterator is advanced by hand only when an entry is
    // kept. A folder is refused as well as a missing path.
    for (auto it = pictures->begin(); it != pictures->end();) {
        if (QFileInfo(it.value()).isFile()) {
            ++it;
            continue;
        }
        qWarning() << "RecordDocumentExport: no picture" << it.value();
        it = pictures->erase(it);
    }
}

void RecordDocumentExport::finish(const QString &message)
{
    m_host.messages->hideProgress();
    // The pictures were embedded; the folder and what it holds go.
    m_barcodes.reset();
    // A failure message takes precedence over the list of refused pictures. That list is cleared
    // either way, so it cannot show up with the next document.
    const QString told = message.isEmpty() ? templateVocabulary::refusedPicturesText(m_refusedPictures) : message;
    m_refusedPictures.clear();
    if (!told.isEmpty())
        m_host.messages->showMessage(told, 0, nullptr);
}

// Null and empty differ here: null means the file could not be opened, empty means it holds no
// text. The bytes "ab", zero, "cd" give "ab".
QString RecordDocumentExport::attachedText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QTextCodec::codecForLocale()->toUnicode(bytes);
    // Decoding no bytes may give a null string, which sortAttachedFiles would take for an
    // unreadable file and leave the placeholder. An empty, non-null string lets an empty file
    // blank it instead.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

void RecordDocumentExport::sortAttachedFiles(const QHash<QString, QString> &files, const QString &folder,
                                             QHash<QString, QString> *texts, QHash<QString, QString> *pictures)
{
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (!Req::isPlainName(it.value())) {
            qWarning() << "RecordDocumentExport::sortAttachedFiles: not a file name" << it.value();
            continue;
        }
        const QString path = QDir(folder).filePath(it.value());
        // Lower-cased so that "Photo.JPG" and "NOTES.TXT" are sorted like their lower-case forms.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (isPictureSuffix(suffix)) {
            pictures->insert(it.key(), path);
        } else if (suffix == QLatin1String("txt")) {
            const QString text = attachedText(path);
            if (!text.isNull())
                texts->insert(it.key(), text);
        } else {
            qWarning().noquote() << "RecordDocumentExport::sortAttachedFiles: unhandled suffix" << '"' + suffix + '"';
        }
    }
}

bool RecordDocumentExport::isPictureSuffix(const QString &suffix)
{
    // The suffix is expected without its dot, as QFileInfo::suffix gives it. Case is handled here
    // too, since this function is public and other callers may pass a suffix as written.
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("bmp")};
    return pictures.contains(suffix.toLower());
}
