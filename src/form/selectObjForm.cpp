/*
 * Builds a one-column list of the structure's objects and forms and reports the one the user
 * picks. The constructor lays out the dialog, fills the table with each entry's id stored beside
 * its name, and connects the signals last. A selection change only switches the save button, while
 * the button and a double click both end in listRecordDblClicked, which accepts the dialog and
 * then emits Select with the caller's key.
 */
#include "selectObjForm.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "modal/dialogParts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Enums;

selectObjForm::selectObjForm(const WindowHost &host, int callerKey)
    : sizeSavingDialog(host.window)
    , m_host(host)
    , m_callerKey(callerKey)
{
    QVBoxLayout *layout = makeDialogFrame(this, QSize(300, 300));
    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    QBoxLayout *centerLayout = makeBox(QBoxLayout::TopToBottom, center, QStringLiteral("verticalLayout"), 2, QMargins(4, 4, 4, 0));
    auto tabs = new QTabWidget(center);
    tabs->setObjectName(QStringLiteral("tab_List"));
    auto page = new QWidget();
    page->setObjectName(QStringLiteral("tabList"));
    QBoxLayout *pageLayout = makeBox(QBoxLayout::TopToBottom, page, QStringLiteral("verticalLayout_3"), 0, QMargins(3, 3, 3, 2));
    m_table = makeRowList(page);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->verticalHeader()->setDefaultSectionSize(36);
    pageLayout->addWidget(m_table);
    tabs->addTab(page, trc(QStringLiteral("~Objects and forms")));
    centerLayout->addWidget(tabs);

    QWidget *bottom = makeCentredBottom(this, QStringLiteral("horizontalLayout_5"), 2, QStringLiteral("ctrl_Save"),
                                        QStringLiteral("Save"), &m_save);
    // Nothing is selected yet; listSelectionChanged enables the button once a row is.
    m_save->setEnabled(false);
    m_save->setDefault(true);
    m_save->setAutoDefault(true);
    // Never seen: it only measures the height of a row.
    auto probe = new QLineEdit(bottom);
    probe->setObjectName(QStringLiteral("widget4height"));
    probe->setMaximumWidth(0);
    static_cast<QBoxLayout *>(bottom->layout())->insertWidget(0, probe);
    auto cancel = bottom->findChild<QPushButton *>(QStringLiteral("ctrl_Cancel"));
    layout->addWidget(center, 1);
    layout->addWidget(bottom);
    setTabOrder(tabs, m_table);
    setTabOrder(m_table, probe);
    setTabOrder(probe, m_save);
    setTabOrder(m_save, cancel);

    setAttribute(Qt::WA_DeleteOnClose);
    // The caller key becomes part of the object name: key 7 gives "selectObjForm_7".
    setObjectName(QStringLiteral("selectObjForm_%1").arg(callerKey));
    restoreSize(m_host.project->projectIniPath(), false, false);
    probe->adjustSize();
    // One pixel more than a line edit wants: a hint of 24 gives rows of 25.
    m_table->verticalHeader()->setDefaultSectionSize(probe->sizeHint().height() + 1);

    m_table->setColumnCount(1);
    m_table->setHorizontalHeaderLabels({trc(QStringLiteral("Name"))});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    QList<QTableWidgetItem *> rows;
    // Each id is tried as an object first, then as a form. Skipped ids leave no gap, because rows
    // are collected before the table is sized: an equal link 3, an object 5, an unknown 8 and a
    // form 9 give two rows, 5 and 9.
    for (const int id : m_host.structure->getObjectFormOrder()) {
        QTableWidgetItem *item = nullptr;
        if (const omObject *object = m_host.structure->getObject(id)) {
            if (object->type == OT_EqualLink)
                continue;
            item = new QTableWidgetItem(object->fullName());
            if (object->type == OT_List)
                item->setIcon(QIcon(QStringLiteral(":/om/img/om/obj_list.png")));
        } else if (const omForm *form = m_host.structure->getForm(id)) {
            item = new QTableWidgetItem(QIcon(QStringLiteral(":/om/img/om/form.png")), form->fullName());
        } else {
            continue;
        }
        // The row's only link back to the structure; listRecordDblClicked reads it.
        item->setData(Qt::UserRole, id);
        rows << item;
    }
    m_table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        m_table->setItem(row, 0, rows.at(row));

    // Connected after the table is filled, so filling it cannot reach these slots.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &selectObjForm::listSelectionChanged);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &selectObjForm::listRecordDblClicked);
    connect(m_save, &QPushButton::clicked, this, &selectObjForm::save);
}

void selectObjForm::listSelectionChanged()
{
    m_save->setEnabled(!m_table->selectedItems().isEmpty());
}

void selectObjForm::save()
{
    // The button takes the same path as a double click; an empty selection leaves the dialog open.
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (!selected.isEmpty())
        listRecordDblClicked(selected.first());
}

void selectObjForm::listRecordDblClicked(QTableWidgetItem *item)
{
    if (!item)
        return;
    // Id and text are copied before accept(), so the signal does not depend on the table item once
    // the dialog has closed.
    const int id = item->data(Qt::UserRole).toInt();
    const QString text = item->text();
    accept();
    emit Select(m_callerKey, id, text);
}
