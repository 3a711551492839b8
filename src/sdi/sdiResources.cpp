/*
 * Shows the constants and images of the open project on two tabs and carries out the user's
 * changes to them. The constructor builds the widgets first and then wires buttons, menus and
 * double clicks to the slots. LoadData fills both views and Clear empties them. Constants are
 * changed in the hash behind m_constants, and ConstChanged follows each change. Image changes go
 * to ResourceImages, and each list item carries the path of its file, which renaming, deleting and
 * opening rely on. An empty projectFolder means no project is open, and the image methods then
 * leave the files alone.
 */
#include "sdiResources.h"

#include "classes/usefulFunctions.h"
#include "classes/Translator.h"
#include "classes/fileOpener.h"
#include "data/ResourceImages.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalConst.h"
#include "modal/modalName.h"
#include "widgets/fileChooser.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows are added to the table in blocks of this size while it is filled, rather than one for each
// constant.
const int RowStep = 100;
// In pixels; both the icon size and the grid cell of the image view are worked out from it.
const int IconSide = 94;

// The text is the untranslated source string; it goes through trc here, so callers must not
// translate it first.
QToolButton *toolButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(trc(text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A tab's page: the strip of buttons, then the view.
QWidget *tabPage(const QString &objectName, const QList<QWidget *> &buttons, QFrame *filler, QWidget *view)
{
    // Made without a parent; addTab later takes it into the tab widget, which then owns it with
    // all it holds.
    auto page = new QWidget;
    page->setObjectName(objectName);
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(4);
    auto strip = new QHBoxLayout;
    strip->setSpacing(0);
    for (QWidget *button : buttons)
        strip->addWidget(button);
    // The filler takes all the width the buttons leave, which keeps them together at the left of
    // the strip.
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    strip->addWidget(filler, 1);
    // Joining the strip to the page's layout also makes the page the parent of the buttons and the
    // filler, whatever parent they were created with.
    layout->addLayout(strip);
    layout->addWidget(view, 1);
    return page;
}

// The text is rich text because of the bold tags, so the name is escaped: a constant called "a<b"
// is put in as "a&lt;b" and reads as typed. Translation comes before arg, since the text with %1
// still in it is what trc looks up.
QString deletionQuestion(const QString &name)
{
    return trc(QStringLiteral("Delete <b>%1</b>?")).arg(name.toHtmlEscaped());
}

} // namespace

// The hash is not copied: the page reads and changes the caller's own container, which therefore
// has to outlive the page.
sdiResources::sdiResources(const WindowHost &host, QHash<QString, QString> *constants)
    : QWidget(host.window)
    , m_host(host)
    , m_constants(constants)
{
    setObjectName(QStringLiteral("sdiResources"));
    setWindowTitle(trc(QStringLiteral("Resources")));
    // Has to come before the connections below, which need the widgets it creates.
    buildForm();

    m_constMenu = new QMenu(this);
    m_deleteConst = m_constMenu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")));
    m_deleteConst->setObjectName(QStringLiteral("actDeleteConst"));
    m_imageMenu = new QMenu(this);
    m_renameImage = m_imageMenu->addAction(QIcon(QStringLiteral(":/img/img/quote.png")), trc(QStringLiteral("Rename")));
    m_renameImage->setObjectName(QStringLiteral("actRenameImage"));
    m_deleteImage = m_imageMenu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")));
    m_deleteImage->setObjectName(QStringLiteral("actDeleteImage"));

    // These two signals come only because buildForm sets the CustomContextMenu policy on both
    // views.
    connect(m_table, &QTableWidget::customContextMenuRequested, this, &sdiResources::stringContextMenu);
    connect(m_images, &QListWidget::customContextMenuRequested, this, &sdiResources::imageContextMenu);
    connect(m_create, &QToolButton::clicked, this, &sdiResources::createConstClicked);
    connect(m_edit, &QToolButton::clicked, this, &sdiResources::editConstClicked);
    // The signal's row and column are dropped; the slot takes the table's current row, which the
    // double click has already set.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &sdiResources::editConstClicked);
    connect(m_deleteConst, &QAction::triggered, this, &sdiResources::deleteConst);
    connect(m_addImage, &QToolButton::clicked, this, &sdiResources::addImageClicked);
    connect(m_renameImage, &QAction::triggered, this, &sdiResources::renameImage);
    connect(m_deleteImage, &QAction::triggered, this, &sdiResources::deleteImage);
    connect(m_images, &QListWidget::itemDoubleClicked, this, &sdiResources::pictureDblClicked);
}

// Creates the widgets and leaves the views empty; the Edit button starts disabled because no row
// is selected yet.
void sdiResources::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabs);

    m_create = toolButton(QStringLiteral("btn_Create"), QStringLiteral("Create"), this);
    m_edit = toolButton(QStringLiteral("btn_Edit"), QStringLiteral("Edit"), this);
    m_edit->setEnabled(false);
    auto up = new QFrame(this);
    up->setObjectName(QStringLiteral("btn_Up"));
    auto upLayout = new QHBoxLayout(up);
    upLayout->setContentsMargins(0, 0, 0, 0);
    // Never seen: rows are as tall as a line edit.
    auto heightProbe = new QLineEdit(up);
    heightProbe->setObjectName(QStringLiteral("widget4height"));
    heightProbe->setMaximumWidth(0);
    upLayout->addWidget(heightProbe);

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("tbl_Const"));
    m_table->setHorizontalHeaderLabels({trc(QStringLiteral("Name")), trc(QStringLiteral("Value"))});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    // Must follow the creation of the line edit above, whose size hint gives the row height under
    // the current style and font.
    m_table->verticalHeader()->setDefaultSectionSize(heightProbe->sizeHint().height());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into; a constant changes only through the dialog, so the table and the
    // hash stay in step.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tabs->addTab(tabPage(QStringLiteral("tabStrings"), {m_create, m_edit}, up, m_table), trc(QStringLiteral("Strings")));

    m_addImage = toolButton(QStringLiteral("btn_AddImage"), QStringLiteral("Add"), this);
    auto up2 = new QFrame(this);
    up2->setObjectName(QStringLiteral("btn_Up_2"));
    m_images = new QListWidget(this);
    m_images->setObjectName(QStringLiteral("listImages"));
    m_images->setViewMode(QListView::IconMode);
    m_images->setIconSize(QSize(IconSide, IconSide));
    // One cell per picture, room for two lines of its name, whatever the picture's own size.
    m_images->setGridSize(QSize(IconSide + 16, IconSide + 2 * m_images->fontMetrics().height() + 8));
    // Left to right with wrapping, laid out anew on every resize, gives rows of pictures that
    // scroll only vertically; Static movement keeps the user from dragging them about.
    m_images->setFlow(QListView::LeftToRight);
    m_images->setWrapping(true);
    m_images->setResizeMode(QListView::Adjust);
    m_images->setMovement(QListView::Static);
    m_images->setWordWrap(true);
    m_images->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_images->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_images->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_images->setSelectionRectVisible(false);
    m_images->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tabs->addTab(tabPage(QStringLiteral("tabImages"), {m_addImage}, up2, m_images), trc(QStringLiteral("Images")));
}

// Gives an empty string when no project is open. Callers have to test for that before they build a
// ResourceImages from the result.
QString sdiResources::projectFolder() const
{
    if (m_host.project->projectName.isEmpty())
        return QString();
    return m_host.project->projectSubDir(m_host.project->projectName, true).absolutePath();
}

void sdiResources::LoadData()
{
    loadConstants();
    // The empty name asks for no particular picture to be selected.
    loadImages(QString());
}

// Only the views are emptied; the constants in the hash and the image files stay as they are.
void sdiResources::Clear()
{
    m_table->clearContents();
    m_table->setRowCount(0);
    m_images->clear();
    m_tabs->setCurrentIndex(0);
    // With no rows left nothing is selected, so this turns the Edit button off.
    updateEditButton();
}

// Rebuilds the table from the hash, which has no order of its own, so the names are sorted first.
// The table grows in blocks and is cut to size at the end: 250 names take it from 100 to 200 to
// 300 rows and then back to 250.
void sdiResources::loadConstants()
{
    m_table->clearContents();
    m_table->setRowCount(RowStep);
    QStringList names = m_constants->keys();
    // By character code: every capital before every small letter.
    std::sort(names.begin(), names.end());
    int row = 0;
    for (const QString &name : qAsConst(names)) {
        // Checked before the cells are set, because the table does not take an item for a row it
        // does not have.
        if (row >= m_table->rowCount())
            m_table->setRowCount(m_table->rowCount() + RowStep);
        auto nameCell = new QTableWidgetItem(name);
        m_table->setItem(row, 0, nameCell);
        m_table->setItem(row, 1, new QTableWidgetItem(m_constants->value(name)));
        // The first constant becomes current, so Edit has something to work on right after
        // filling.
        if (row == 0)
            m_table->setCurrentItem(nameCell);
        ++row;
    }
    // Drops the unused rows of the last block; with no constants the table ends with 0 rows.
    m_table->setRowCount(names.size());
    updateEditButton();
}

// The caption is the file name without its last extension, so "logo.png" and "logo.jpg" both read
// "logo". If that is selectName, each becomes current in turn and the last one listed stays so.
void sdiResources::loadImages(const QString &selectName)
{
    m_images->clear();
    const QString folder = projectFolder();
    if (folder.isEmpty())
        return;
    const ResourceImages images(folder);
    // A failure is only logged, and the method goes on to list whatever images() returns.
    if (!images.ensureFolder())
        qWarning().noquote() << "Cannot make the images folder" << images.folder();
    for (const QFileInfo &file : images.images()) {
        // Read at the size it is shown; a picture too large to read shows its file type.
        QIcon icon = usefulFunctions::pictureIcon(file.absoluteFilePath(), IconSide);
        if (icon.isNull() && usefulFunctions::instance)
            icon = usefulFunctions::instance->fileTypeIcon(file.suffix().toLower());
        // Passing the list as parent appends the item to it at once and makes the list its owner.
        auto item = new QListWidgetItem(icon, file.completeBaseName(), m_images);
        // The full path tells apart pictures with the same caption and is what the other image
        // methods use to reach the file.
        item->setData(Qt::UserRole, file.absoluteFilePath());
        if (item->text() == selectName)
            m_images->setCurrentItem(item);
    }
}

// Reads the selection at the moment of the call and does not follow it by itself, so code that
// refills or shortens the table has to call it afterwards.
void sdiResources::updateEditButton()
{
    m_edit->setEnabled(!m_table->selectedItems().isEmpty());
}

// The position is in the viewport's coordinates, hence the mapping through the viewport. Over
// empty space no menu opens. The menu action receives no position: deleteConst works on the
// current row.
void sdiResources::stringContextMenu(const QPoint &pos)
{
    if (m_table->itemAt(pos))
        m_constMenu->exec(m_table->viewport()->mapToGlobal(pos));
}

void sdiResources::imageContextMenu(const QPoint &pos)
{
    if (m_images->itemAt(pos))
        m_imageMenu->exec(m_images->viewport()->mapToGlobal(pos));
}

void sdiResources::createConstClicked()
{
    auto dialog = new modalConst(this, ProjectContext::appIniPath());
    // SaveConst carries three strings; the third, the old name, means nothing for a new constant
    // and is left out.
    connect(dialog, QOverload<QString, QString, QString>::of(&modalConst::SaveConst), this,
            [this](const QString &name, const QString &value) { addConst(name, value); });
    dialog->exec();
}

// Does nothing when there is no current row, as in an empty table, or when one of its cells is
// missing.
void sdiResources::editConstClicked()
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *name = row < 0 ? nullptr : m_table->item(row, 0);
    const QTableWidgetItem *value = row < 0 ? nullptr : m_table->item(row, 1);
    if (!name || !value)
        return;
    auto dialog = new modalConst(this, ProjectContext::appIniPath());
    dialog->SetConst(name->text(), value->text());
    // The old name comes back as the third argument, which lets editConst find the entry even if
    // the user has changed the name.
    connect(dialog, &modalConst::SaveConst, this, &sdiResources::editConst);
    dialog->exec();
}

// Names are searched to the end before values, so a constant called "x" is found ahead of another
// whose value is "x".
void sdiResources::showConstant(const QString &name)
{
    loadConstants();
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < m_table->rowCount(); ++row) {
            QTableWidgetItem *cell = m_table->item(row, column);
            if (cell && cell->text() == name) {
                m_table->setCurrentItem(cell);
                return;
            }
        }
    }
}

// A name already in the hash does not get a second entry: its value is replaced.
void sdiResources::addConst(const QString &name, const QString &value)
{
    m_constants->insert(name, value);
    emit ConstChanged();
    showConstant(name);
}

// The old entry is removed before the new one is inserted, which covers both a new value and a new
// name. With A=1 and B=2, changing A into B=3 removes A and overwrites B, leaving the single
// constant B=3.
void sdiResources::editConst(const QString &name, const QString &value, const QString &oldName)
{
    // Nothing is changed or announced if no cell of the table holds the old name exactly, case
    // included.
    if (m_table->findItems(oldName, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        return;
    m_constants->remove(oldName);
    m_constants->insert(name, value);
    emit ConstChanged();
    // Refilled, so a name taken over from another constant shows once, with its new value.
    showConstant(name);
}

void sdiResources::deleteConst()
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *cell = row < 0 ? nullptr : m_table->item(row, 0);
    if (!cell)
        return;
    // Copied out of the cell because removeRow destroys the cell, while the name is needed for the
    // question and for the hash.
    const QString name = cell->text();
    if (m_host.messages->askQuestion(trc(QStringLiteral("Constant deletion")), deletionQuestion(name),
                              trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), false, this)
        != QMessageBox::Yes)
        return;
    // Hash and table are both updated before the signal goes out, so a receiver finds them in
    // agreement.
    m_constants->remove(name);
    m_table->removeRow(row);
    emit ConstChanged();
    updateEditButton();
}

// Copies a chosen picture into the project's images, with check deciding beforehand whether to go
// on, ask or stop. The view is refilled with the picture's caption selected.
void sdiResources::addImageClicked()
{
    const QString source = fileChooser::openFile(this, trc(QStringLiteral("Choose a file")), m_host.project->lastFolder,
                                                 trc(QStringLiteral("Images")) + QStringLiteral(" (*.png *.jpg *.jpeg)"));
    if (source.isEmpty())
        return;
    const QFileInfo chosen(source);
    // Remembered as soon as a file is chosen, so the next dialog starts there even if this picture
    // is turned down.
    m_host.project->lastFolder = chosen.absolutePath();
    const QString folder = projectFolder();
    if (folder.isEmpty())
        return;
    const ResourceImages images(folder);
    switch (images.check(source)) {
    case ResourceImages::Check::Itself:
        // Chosen from the project's own images: it is there already.
        loadImages(chosen.completeBaseName());
        return;
    case ResourceImages::Check::TooLarge:
        // MaxSize is divided by 1024 to be shown in kilobytes.
        m_host.messages->showMessage(trc(QStringLiteral("Valid image size is %1 Kb")).arg(ResourceImages::MaxSize / 1024), 0);
        return;
    case ResourceImages::Check::Taken:
        // Any answer but Yes leaves the existing file alone; Yes goes on to the copy below.
        if (m_host.messages->askQuestion(trc(QStringLiteral("Confirmation")), trc(QStringLiteral("Replace existing file?")),
                                  trc(QStringLiteral("Replace")), trc(QStringLiteral("Cancel")), true)
            != QMessageBox::Yes)
            return;
        break;
    case ResourceImages::Check::Ready:
    // An unreadable source is not turned away here; if the copy then fails, the message below
    // reports it.
    case ResourceImages::Check::Unreadable:
        break;
    }
    if (!images.add(source)) {
        m_host.messages->showMessage(trc(QStringLiteral("Error copying file")), 0);
        return;
    }
    loadImages(chosen.completeBaseName());
}

// Only asks for the name; renameImageReally does the work when the dialog sends NewName. The path
// travels through the dialog and back to show which picture was meant.
void sdiResources::renameImage()
{
    const QListWidgetItem *item = m_images->currentItem();
    const QString path = item ? item->data(Qt::UserRole).toString() : QString();
    if (path.isEmpty())
        return;
    auto dialog = new modalName(this, QStringList());
    dialog->SetName(item->text(), path);
    connect(dialog, &modalName::NewName, this, &sdiResources::renameImageReally);
    dialog->exec();
}

void sdiResources::renameImageReally(const QString &newName, const QString &oldPath)
{
    QListWidgetItem *item = m_images->currentItem();
    // The answer counts only while the current item is still the picture the dialog was opened
    // for.
    if (!item || item->data(Qt::UserRole).toString() != oldPath)
        return;
    const QString folder = projectFolder();
    // An empty result stands both for no open project and for a failed rename, so one message
    // serves both.
    const QString renamed = folder.isEmpty() ? QString() : ResourceImages(folder).rename(oldPath, newName);
    if (renamed.isEmpty()) {
        m_host.messages->showMessage(trc(QStringLiteral("Cannot rename file")), 0);
        return;
    }
    item->setText(newName);
    // The stored path must follow the file, or later renaming, deleting and opening would look for
    // the old name.
    item->setData(Qt::UserRole, renamed);
    // The item is updated in place without a reload, so the view is asked to lay itself out again
    // for the new caption.
    m_images->doItemsLayout();
}

void sdiResources::deleteImage()
{
    QListWidgetItem *item = m_images->currentItem();
    if (!item)
        return;
    if (m_host.messages->askQuestion(trc(QStringLiteral("Image deletion")), deletionQuestion(item->text()),
                              trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), false, this)
        != QMessageBox::Yes)
        return;
    const QString folder = projectFolder();
    // The item goes only after its file has been removed; otherwise the picture stays in the view.
    // Deleting a list item also takes it out of its list.
    if (!folder.isEmpty() && ResourceImages(folder).remove(item->data(Qt::UserRole).toString()))
        delete item;
}

// The picture is opened through fileOpener by the path kept in the item.
void sdiResources::pictureDblClicked(QListWidgetItem *item)
{
    if (item)
        fileOpener::open(item->data(Qt::UserRole).toString());
}
