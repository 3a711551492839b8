/*
 * Fills a list from the template folder of one object or form and acts on the entry the user
 * picks. fillList rebuilds the list for the top or for one sub-folder and stores the kind in each
 * item, with the full path for folders and templates; the slots read these back. Edit and
 * double-click either change the level shown or hide the dialog, open the file in the office and
 * accept. Renaming and making a folder run a child dialog whose signal brings the new name to a
 * second slot, which does the disk work before it updates the list. templateFolderName has to be
 * set before the first fillList.
 */
#include "modalTemplatesManager.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "documents/templateVocabulary.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "dialogParts.h"
#include "modalName.h"
#include "modalTemplate.h"
#include "office/CalcAutomation.h"
#include "office/OfficeSession.h"
#include "office/WriterAutomation.h"
#include "templateIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One above Qt::UserRole, which holds the full path, so an item carries both without one
// overwriting the other.
const int kKindRole = Qt::UserRole + 1;
}

// The widgets are built and Close is connected before the object is looked up; the list and its
// buttons are connected last. The early return for a missing object therefore still leaves a
// complete dialog that can be closed.
modalTemplatesManager::modalTemplatesManager(QWidget *parent, const WindowHost &host, const omObject *object, const omForm *form)
    : sizeSavingDialog(parent)
    , host(host)
    , object(object)
    , form(form)
{
    setObjectName(QStringLiteral("modalTemplatesManager"));
    // Qt deletes the dialog once it is closed, so it must be made with new and its pointer must
    // not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Templates manager")));
    setMinimumWidth(300);
    resize(302, 280);

    m_create = new QToolButton;
    m_create->setObjectName(QStringLiteral("btn_Create"));
    m_create->setText(trc(QStringLiteral("Create")));
    m_edit = new QToolButton;
    m_edit->setObjectName(QStringLiteral("btn_Edit"));
    m_edit->setText(trc(QStringLiteral("Edit")));
    m_edit->setEnabled(false);
    m_createDir = new QToolButton;
    m_createDir->setObjectName(QStringLiteral("btn_CreateDir"));
    m_createDir->setIcon(QIcon(QStringLiteral(":/dir/img/dir/folder_plus.png")));
    m_createDir->setIconSize(QSize(16, 16));
    // This button has only an icon; taking its height from Create's size hint keeps the row of
    // buttons even.
    m_createDir->setFixedHeight(m_create->sizeHint().height());
    QWidget *top = makeListDialogTop(this, {m_create, m_edit, m_createDir});

    QWidget *center = nullptr;
    m_list = makeListDialogCenter(this, QStringLiteral("listTemplates"), 0, &center);
    m_list->setMinimumWidth(140);

    QWidget *center2 = makeSeparator(this, QStringLiteral("modalCenter_2"));
    auto close = new QPushButton(trc(QStringLiteral("Close")));
    close->setObjectName(QStringLiteral("ctrl_Close"));
    QWidget *bottom = makeCentredBottom(this, {close});

    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    // The list is the only part with a stretch factor, so it takes the extra height when the
    // dialog grows.
    layout->addWidget(center, 1);
    layout->addWidget(center2);
    layout->addWidget(bottom);
    setTabOrder(m_create, m_edit);
    setTabOrder(m_edit, close);

    m_menu = new QMenu(this);
    connect(m_menu->addAction(QIcon(QStringLiteral(":/img/img/quote.png")), trc(QStringLiteral("Rename"))),
            &QAction::triggered, this, &modalTemplatesManager::renameClicked);
    connect(m_menu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete"))),
            &QAction::triggered, this, &modalTemplatesManager::deleteClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    restoreSize(ProjectContext::appIniPath(), false, false);

    // A given form decides: the object passed in is replaced by the one looked up, which may be
    // null.
    if (form)
        this->object = host.structure->getObject(form->objectId);
    if (!this->object) {
        // A form without its object: nothing to list, only Close works.
        m_create->setEnabled(false);
        m_createDir->setEnabled(false);
        return;
    }
    // A form's templates lie under the form's own full name, apart from those of its object.
    // templateFolder reads this member, so it is set before fillList runs.
    templateFolderName = form ? form->fullName() : this->object->fullName();

    connect(m_list, &QListWidget::itemSelectionChanged, this, &modalTemplatesManager::listSelectionChanged);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &modalTemplatesManager::showContextMenu);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &modalTemplatesManager::editTemplate);
    connect(m_create, &QToolButton::clicked, this, &modalTemplatesManager::createTemplateClicked);
    connect(m_edit, &QToolButton::clicked, this, &modalTemplatesManager::editTemplate);
    connect(m_createDir, &QToolButton::clicked, this, &modalTemplatesManager::createSubDirClicked);
    fillList(QString());
}

// An empty result means there is no folder to work with, and fillList and createSubDir test for
// it. Only createSubDir asks for the folder to be made; listing passes false and so leaves the
// disk as it is.
QString modalTemplatesManager::templateFolder(bool create) const
{
    return TemplateFolder::path(host.project->projectsRoot, host.project->projectName, templateFolderName, create);
}

// Rebuilds the list from disk. All old items are deleted, so no item pointer taken before the call
// may be used after it.
void modalTemplatesManager::fillList(const QString &subFolder)
{
    // Set before any of the returns below, because the template dialogs take this member as the
    // sub-folder to work in.
    currentSubFolder = subFolder;
    m_list->clear();
    // Sub-folders go one level deep: they are made and listed only at the top, so the button is
    // off inside one.
    m_createDir->setEnabled(subFolder.isEmpty());
    // Nothing is selected after the clear, so this switches Edit off without waiting for a
    // selection signal.
    listSelectionChanged();
    const QString folder = templateFolder(false);
    if (folder.isEmpty())
        return;
    const QStringList patterns =
        TemplateFolder::namePatterns(host.office->wordVersion, host.office->excelVersion, host.office->officeSuiteFound);
    QString shown = folder;
    if (!subFolder.isEmpty()) {
        // The way up is added before the sub-folder is resolved, so a sub-folder that yields no
        // path still leaves a way back. It gets a kind but no path, which is why slots check for
        // UpEntry before they read the path.
        auto up = new QListWidgetItem(QIcon(QStringLiteral(":/dir/img/dir/arrow-turn.png")), QStringLiteral(".."), m_list);
        up->setData(kKindRole, UpEntry);
        shown = TemplateFolder::subFolder(folder, subFolder);
        if (shown.isEmpty())
            return;
    } else {
        for (const QString &name : TemplateFolder::subFolderNames(folder)) {
            auto item = new QListWidgetItem(QIcon(QStringLiteral(":/dir/img/dir/folder.png")), name, m_list);
            item->setData(Qt::UserRole, QDir(folder).absoluteFilePath(name));
            item->setData(kKindRole, FolderEntry);
        }
    }
    for (const QString &path : TemplateFolder::templateFiles(shown, patterns)) {
        const QFileInfo file(path);
        // Only the last suffix is cut from the text: "letter.v2.dotx" shows as "letter.v2". Two
        // templates that differ just in suffix show the same text, so the stored path, not the
        // text, identifies a file.
        auto item = new QListWidgetItem(templateFileIcon(path, host.office->ottIsLibreOffice), file.completeBaseName(), m_list);
        item->setData(Qt::UserRole, path);
        item->setData(kKindRole, TemplateEntry);
    }
}

QStringList modalTemplatesManager::subDirNames() const
{
    return TemplateFolder::subFolderNames(templateFolder(false));
}

// Null when nothing is selected; callers have to check before they use the entry.
QListWidgetItem *modalTemplatesManager::selectedEntry() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// An item without the role would read as 0, which is TemplateEntry, so fillList has to set the
// kind on each item it adds.
int modalTemplatesManager::kindOf(const QListWidgetItem *item)
{
    return item->data(kKindRole).toInt();
}

// Edit is for templates only. Folders and ".." are entered by double-click, which calls
// editTemplate without going through the button.
void modalTemplatesManager::listSelectionChanged()
{
    const QListWidgetItem *item = selectedEntry();
    m_edit->setEnabled(item && kindOf(item) == TemplateEntry);
}

void modalTemplatesManager::showContextMenu(const QPoint &position)
{
    QListWidgetItem *item = m_list->itemAt(position);
    if (!item || kindOf(item) == UpEntry)
        return;
    // The menu's slots get no item and ask selectedEntry, so the entry under the pointer has to be
    // selected before the menu opens.
    m_list->setCurrentItem(item);
    // The position is relative to the viewport, not to the list widget with its frame, so it is
    // mapped from there.
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

void modalTemplatesManager::editTemplate()
{
    QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    // Both folder cases return at once, since fillList has deleted the item by then.
    if (kindOf(item) == UpEntry) {
        fillList(QString());
        return;
    }
    if (kindOf(item) == FolderEntry) {
        fillList(item->text());
        return;
    }
    openForEditing(item->data(Qt::UserRole).toString());
}

// The leading space in each name parts it from the translated word. The kind is clamped and then
// moved to a zero-based index: 3 gives index 2, " Writer", while 0 is raised to 1 and gives "
// Word".
QString modalTemplatesManager::openingText(Enums::TemplateType kind)
{
    // The program's name is not translated.
    static const char *const programs[] = {" Word", " Excel", " Writer", " Calc"};
    return trc(QStringLiteral("Opening")) + QLatin1String(programs[qBound(1, int(kind), 4) - 1]);
}

// Two results are kept apart: started says whether the office could be reached, opened whether
// this file was shown. Each failure has its own message, and the manager closes in both cases.
void modalTemplatesManager::openForEditing(const QString &path)
{
    const Enums::TemplateType kind = templateVocabulary::templateKindOfFile(path);
    // A file of no known kind leaves the manager open and unchanged.
    if (kind == Enums::TT_None)
        return;
    hide();
    host.messages->showProgress(false, false);
    host.messages->setProgressText(openingText(kind));
    bool started = false;
    const bool opened = showTemplate(path, &started);
    host.messages->hideProgress();
    // The progress display is already down here, and the messages belong to the main window
    // because this dialog is hidden.
    if (!started)
        host.messages->showMessage(OfficeSession::notStartedText(), 1, host.window);
    else if (!opened)
        host.messages->showMessage(trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + path, 0, host.window);
    accept();
}

void modalTemplatesManager::renameClicked()
{
    QListWidgetItem *item = selectedEntry();
    if (!item || kindOf(item) == UpEntry)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    if (kindOf(item) == FolderEntry)
        renameSubDir(item->text(), path);
    else
        renameTemplate(path);
}

void modalTemplatesManager::renameTemplate(const QString &path)
{
    auto dialog = new modalTemplate(this, host, templateFolderName, currentSubFolder);
    // Must come before exec: it switches the dialog from naming a new template to renaming this
    // one.
    dialog->setTemplate(path);
    connect(dialog, &modalTemplate::RenameTemplate, this, &modalTemplatesManager::renameTemplateReally);
    dialog->exec();
}

// The renamed file is the selected entry, which stays the same while the modal dialog is open.
// QFile::rename does not overwrite: if a file of the new name exists it returns false, and the
// item keeps its old text and path.
void modalTemplatesManager::renameTemplateReally(const QString &newPath)
{
    QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    if (!QFile::rename(item->data(Qt::UserRole).toString(), newPath)) {
        host.messages->showMessage(trc(QStringLiteral("Cannot rename file")), 0, this);
        return;
    }
    // Text and path change together; later edits, renames and deletions work from the stored path.
    item->setText(QFileInfo(newPath).completeBaseName());
    item->setData(Qt::UserRole, newPath);
}

void modalTemplatesManager::renameSubDir(const QString &name, const QString &path)
{
    auto dialog = new modalName(this, subDirNames());
    dialog->SetName(name, path);
    connect(dialog, &modalName::NewName, this, &modalTemplatesManager::renameSubDirReally);
    dialog->exec();
}

void modalTemplatesManager::renameSubDirReally(const QString &newName, const QString &oldPath)
{
    const QFileInfo old(oldPath);
    // The name is checked first, so "a/b" or ".." never reaches the rename. Both names are
    // relative to the parent: for "/p/T/Old" the directory is "/p/T" and the old name "Old".
    const bool renamed = TemplateFolder::isPlainComponent(newName) && old.dir().rename(old.fileName(), newName);
    QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    if (!renamed) {
        host.messages->showMessage(trc(QStringLiteral("Cannot rename directory")), 0, this);
        return;
    }
    item->setText(newName);
    item->setData(Qt::UserRole, old.dir().absoluteFilePath(newName));
}

void modalTemplatesManager::createSubDirClicked()
{
    auto dialog = new modalName(this, subDirNames());
    // The lambda takes only the name, as a new folder has no old path to pass on.
    connect(dialog, &modalName::NewName, this, [this](const QString &name) { createSubDir(name); });
    dialog->exec();
}

// Makes the template folder too if needed. The outcome of mkdir is not read: the list is filled
// again from disk and shows what is there, so a name that already exists ends with that folder
// selected.
void modalTemplatesManager::createSubDir(const QString &name)
{
    const QString folder = templateFolder(true);
    if (!folder.isEmpty() && TemplateFolder::isPlainComponent(name))
        QDir(folder).mkdir(name);
    fillList(QString());
    // Folders are listed before templates, so the first match is the folder even when a template
    // has the same base name.
    const QList<QListWidgetItem *> found = m_list->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
}

void modalTemplatesManager::deleteClicked()
{
    QListWidgetItem *item = selectedEntry();
    if (!item || kindOf(item) == UpEntry)
        return;
    const bool folder = kindOf(item) == FolderEntry;
    const QString title = trc(folder ? QStringLiteral("Directory deletion") : QStringLiteral("Template deletion"));
    // The question is rich text, so a name such as "a<b" has to be escaped or part of it would be
    // taken for a tag.
    const QString text = trc(folder ? QStringLiteral("Delete directory <b>%1</b>?") : QStringLiteral("Delete template <b>%1</b>?"))
                             .arg(item->text().toHtmlEscaped());
    if (host.messages->askQuestion(title, text, trc(QStringLiteral("Delete")), trc(QStringLiteral("Cancel")), true, this)
        != QMessageBox::Yes)
        return;
    bool deleted = false;
    if (folder) {
        // The path is worked out again from the name rather than read from the item, so the
        // recursive removal gets only what TemplateFolder accepts as a sub-folder. An empty path
        // ends the deletion.
        const QString path = TemplateFolder::subFolder(templateFolder(false), item->text());
        if (path.isEmpty())
            return;
        deleted = usefulFunctions::removeDirRecursive(QDir(path));
    } else {
        deleted = QFile::remove(item->data(Qt::UserRole).toString());
    }
    if (!deleted) {
        host.messages->showMessage(trc(folder ? QStringLiteral("Cannot delete directory") : QStringLiteral("Cannot delete file")), 0,
                                this);
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list, so no refill is needed. It happens
    // only after the disk step succeeded.
    delete item;
}
