/*
 * Collects where a project's archive should go and under which name and remarks, then emits that
 * description and closes. The constructor proposes a path and fills the fields from the
 * description it was given. isUnusablePath judges the path both for the colouring in pathChanged
 * and for the final check in exportClicked, so the two agree. isProtected looks at the stored
 * description and decides whether the name is locked and how much of the description is passed on.
 */
#include "modalExport.h"

#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "data/ProjectArchive.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "widgets/fileChooser.h"
#include "widgets/messageBoxes.h"
#include "dialogParts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegExpValidator>

modalExport::modalExport(const QString &projectName, const projectInfo &info, const WindowHost &host,
                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_host(host)
    , m_projectName(projectName)
    , m_projectFolder(host.project->projectFolder(projectName))
    , m_info(info)
{
    setObjectName(QStringLiteral("modalExport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Export project")));
    QVBoxLayout *frame = makeDialogFrame(this, QSize(400, 207));
    frame->setObjectName(QStringLiteral("verticalLayout"));
    setMinimumSize(400, 0);

    QWidget *top = nullptr;
    QGridLayout *grid = makeTopGrid(this, &top);
    auto label = [top](const QString &objectName, const QString &text) {
        auto widget = new QLabel(trc(text), top);
        widget->setObjectName(objectName);
        return widget;
    };
    m_path = new QLineEdit(top);
    m_path->setObjectName(QStringLiteral("editPath"));
    m_path->setReadOnly(true);
    auto tree = new QPushButton(QIcon(QStringLiteral(":/dir/img/dir/tree.png")), QString(), top);
    tree->setObjectName(QStringLiteral("goto_Tree"));
    auto pathRow = new QHBoxLayout;
    pathRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    pathRow->setSpacing(1);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(tree);
    grid->addWidget(label(QStringLiteral("labelPath"), QStringLiteral("Path")), 1, 0);
    grid->addLayout(pathRow, 1, 1);
    m_name = new QLineEdit(top);
    m_name->setObjectName(QStringLiteral("editName"));
    grid->addWidget(label(QStringLiteral("labelName"), QStringLiteral("Name")), 3, 0);
    grid->addWidget(m_name, 3, 1);
    m_remarks = new QPlainTextEdit(top);
    m_remarks->setObjectName(QStringLiteral("plainTextRemarks"));
    QLabel *remarksLabel = label(QStringLiteral("labelRemarks"), QStringLiteral("Remarks"));
    remarksLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(remarksLabel, 6, 0);
    grid->addWidget(m_remarks, 6, 1);
    // Attached files do not travel: whoever archives a project to remove it must know.
    const QString leftOut = attachedFilesNote(m_projectFolder);
    if (!leftOut.isEmpty()) {
        QLabel *attached = label(QStringLiteral("labelAttachedFiles"), QString());
        attached->setText(leftOut);
        attached->setWordWrap(true);
        grid->addWidget(attached, 7, 0, 1, 2);
    }
    grid->addWidget(makeHorizontalLine(top, QStringLiteral("horLine_3")), 8, 0, 1, 2);

    auto exportButton = new QPushButton(trc(QStringLiteral("Export")));
    exportButton->setObjectName(QStringLiteral("ctrl_Export"));
    auto cancel = new QPushButton(trc(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    frame->addWidget(top, 1);
    frame->addWidget(makeCentredBottom(this, {exportButton, cancel}));
    setTabOrder(m_path, tree);
    setTabOrder(tree, m_name);
    setTabOrder(m_name, m_remarks);
    setTabOrder(m_remarks, exportButton);
    setTabOrder(exportButton, cancel);

    // The four backslashes in the source stand for one in the character class, so the name takes
    // neither slash nor backslash, besides the other characters listed.
    m_name->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("([^|<>=\"&:;*?\\\\/]+$)")), this));
    // Connected before the path is first set below, so the proposed path is coloured by the same
    // rule as a chosen one.
    connect(m_path, &QLineEdit::textChanged, this, &modalExport::pathChanged);
    connect(tree, &QPushButton::clicked, this, &modalExport::pathClicked);
    connect(exportButton, &QPushButton::clicked, this, &modalExport::exportClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A folder the user chose before, else the documents folder, else the home folder (a new
    // user may have no documents folder yet): one that exists, never one relative to wherever
    // the program was started.
    const QString lastFolder = host.project->lastFolder;
    const QFileInfo last(lastFolder);
    const QString documents = usefulFunctions::documentsFolder();
    const QString folder = !lastFolder.isEmpty() && last.isAbsolute() && last.isDir() ? lastFolder
                           : QFileInfo(documents).isDir()                               ? documents
                                                                                        : QDir::homePath();
    // With the folder "/data" and the project "Shop" the proposal is "/data/Shop.vpr".
    m_path->setText(QDir(folder).filePath(projectName + QStringLiteral(".vpr")));
    m_path->setCursorPosition(0);
    // A description without a name counts as none: the project's own name is proposed and the
    // remarks stay empty.
    if (!info.name.isEmpty()) {
        m_name->setText(info.name);
        m_name->setCursorPosition(0);
        m_remarks->setPlainText(info.remarks);
        m_name->setReadOnly(isProtected());
    } else {
        m_name->setText(projectName);
    }
}

QString modalExport::attachedFilesNote(const QString &projectFolder)
{
    const ProjectArchive::AttachedFiles attached = ProjectArchive::attachedFiles(projectFolder);
    if (attached.files == 0)
        return QString();
    // All three values go into one arg() call, which replaces the markers in a single pass; a
    // folder name that contains "%1" is therefore not taken for a marker.
    return trc(QStringLiteral("Attached files left out of the archive: %1 (%2). They stay only in the folder %3."))
        .arg(QString::number(attached.files), Str::dataSize(attached.bytes),
             QDir::toNativeSeparators(QDir(projectFolder).filePath(QStringLiteral("_files"))));
}

bool modalExport::isProtected() const
{
    // Judged by the description handed to the constructor, not by the fields, so nothing typed in
    // the dialog changes the answer.
    return !m_info.name.isEmpty() && !m_info.password.isEmpty();
}

bool modalExport::isUnusablePath(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return true;
    // The archive would be packed into itself.
    const QString project = QFileInfo(m_projectFolder).canonicalFilePath();
    QFileInfo folder(QFileInfo(path).absolutePath());
    // A missing folder has no canonical path, so the loop climbs to the nearest existing one. For
    // the project "/p/shop" and the file "/p/shop/out/new/a.vpr" with "out" missing, it goes from
    // "/p/shop/out/new" over "/p/shop/out" to "/p/shop", which is the project: unusable. The last
    // condition ends the climb when the parent is the folder itself.
    while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder.setFile(folder.absolutePath());
    const QString existing = folder.canonicalFilePath();
    // The added slash keeps neighbours apart: "/p/shop2" begins with "/p/shop" but is not inside
    // it.
    return !project.isEmpty() && (existing == project || existing.startsWith(project + QLatin1Char('/')));
}

void modalExport::pathChanged(const QString &text)
{
    // The same colour marks two cases: an unusable path, which exportClicked refuses, and an
    // existing file, which it asks about.
    m_path->setStyleSheet(isUnusablePath(text) || QFileInfo::exists(text) ? Str::styleChanged() : QString());
}

void modalExport::pathClicked()
{
    // The chooser does not ask about overwriting because exportClicked does. That question also
    // covers the proposed path, which did not come through the chooser.
    const QString chosen = fileChooser::saveFile(this, trc(QStringLiteral("Choose a file")), m_path->text(),
                                                 QStringLiteral("Vexa project (*.vpr)"), nullptr,
                                                 QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    m_path->setText(chosen);
    m_path->setCursorPosition(0);
    // Remembered at once, so the folder is proposed next time even if this export is cancelled.
    m_host.project->lastFolder = QFileInfo(chosen).absolutePath();
}

void modalExport::exportClicked()
{
    const QString name = m_name->text().trimmed();
    const QString path = m_path->text();
    // Returns without a message; the dialog stays open with its entries. A name of spaces counts
    // as empty after trimming.
    if (name.isEmpty() || isUnusablePath(path))
        return;
    // The question appears only for an existing file, and every answer but Yes returns to the open
    // dialog.
    if (QFileInfo::exists(path)
        && questionBox(trc(QStringLiteral("Confirmation")), trc(QStringLiteral("Replace existing file?")),
                       trc(QStringLiteral("Replace")), trc(QStringLiteral("Cancel")), true, this)
            != QMessageBox::Yes)
        return;
    // Ampersands are dropped, not replaced: "R & D" becomes "R  D" with two spaces. The name needs
    // no such step, since its validator already refuses them.
    const QString remarks = m_remarks->toPlainText().trimmed().remove(QLatin1Char('&'));
    // Author, site, e-mail, code and password travel only with a protected structure.
    projectInfo info = isProtected() ? m_info : projectInfo();
    info.name = name;
    info.archivePath = path;
    info.remarks = remarks;
    // The flag is the reverse of isProtected(): a protected description already holds its password
    // in stored form, and encoding it again would change it.
    emit Export(info, !isProtected());
    accept();
}
