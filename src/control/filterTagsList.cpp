/*
 * Offers tags as checkable rows and reports the checked ones. The owner sets checkedTags before
 * filling the list, because the check marks are decided during the fill. Select emits the chosen
 * tags and then accepts the dialog, while Cancel rejects it without emitting.
 */
#include "filterTagsList.h"
#include "ui_filterTagsList.h"

#include "classes/Translator.h"
#include "classes/usefulFunctions.h"

#include <QMouseEvent>

namespace {

// Presses left of this lie on the row's own check box, which toggles itself.
const int checkBoxRight = 17;

} // namespace

filterTagsList::filterTagsList(QWidget *parent, const QString &iniPath, const QString &title)
    : sizeSavingDialog(parent)
    , ui(new Ui::filterTagsList)
{
    ui->setupUi(this);
    restoreSize(iniPath, false, false);
    setWindowTitle(title);
    ui->tab_List->setTabText(0, trc(QStringLiteral("Tags")));
    ui->ctrl_Select->setText(trc(QStringLiteral("Select")));
    ui->ctrl_Cancel->setText(trc(QStringLiteral("Cancel")));
    connect(ui->ctrl_Select, &QPushButton::clicked, this, &filterTagsList::selectClicked);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The view receives its mouse presses through the viewport, so the filter has to sit there and
    // not on the list widget.
    ui->listWidget->viewport()->installEventFilter(this);
}

filterTagsList::~filterTagsList()
{
    delete ui;
}

void filterTagsList::setTagList(QStringList tags)
{
    usefulFunctions::sortCaseInsensitive(tags);
    ui->listWidget->clear();
    for (const QString &tag : qAsConst(tags)) {
        // Passing the list widget as parent also appends the item to it and gives it the
        // ownership.
        auto *item = new QListWidgetItem(tag.trimmed(), ui->listWidget);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checkedTags.contains(tag) ? Qt::Checked : Qt::Unchecked);
    }
}

void filterTagsList::toggleState(QListWidgetItem *item)
{
    // A press below the last row finds no item and arrives here as null.
    if (item)
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void filterTagsList::selectClicked()
{
    QStringList tags;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        const QListWidgetItem *item = ui->listWidget->item(i);
        if (item->checkState() == Qt::Checked)
            tags << item->text();
    }
    // With nothing checked the signal still goes out, carrying an empty list.
    emit Select(tags);
    accept();
}

bool filterTagsList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->listWidget->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->pos();
        // A press at x = 17 is left to the check box, one at 18 toggles here; handling both would
        // toggle the row twice. The press is passed on either way, so the list still reacts to it.
        if (at.x() > checkBoxRight)
            toggleState(ui->listWidget->itemAt(at));
    }
    return sizeSavingDialog::eventFilter(watched, event);
}
