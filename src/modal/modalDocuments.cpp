/*
 * Shows a list of office templates and reports the one picked by double click or by the Open
 * button. For a local project the constructor reads the template folder itself; otherwise the list
 * stays empty until setTemplates supplies names. Each entry carries its template in Qt::UserRole,
 * as a full path in the first case and as the given name in the second, and makeDocumentAndClose
 * reduces both to a name. chooseTemplate wraps this in one blocking call that returns the choice.
 */
#include "modalDocuments.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "dialogParts.h"
#include "templateIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The width at which a title bar shows the whole title beside the window's icon and buttons,
// in a bold title font somewhat larger than the dialog's (at most 800).
int titleWidth(const QString &title)
{
    // The font is enlarged on a copy, so the application's own font is untouched. A title 200
    // pixels wide asks for 360, and one of 700 is held at 800 instead of 860.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    const int frame = 160;
    return qMin(QFontMetrics(font).horizontalAdvance(title) + frame, 800);
}

} // namespace

modalDocuments::modalDocuments(const WindowHost &host, omObject *object, omForm *form, const QString &subFolder)
    : sizeSavingDialog(host.window)
    , m_host(host)
    , m_object(object)
    , m_form(form)
    , m_subFolder(subFolder)
{
    setObjectName(QStringLiteral("modalDocuments"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A form decides the object: the one passed in is replaced by the object the form belongs to,
    // which may be null when the structure does not have it.
    if (m_form)
        m_object = host.structure->getObject(m_form->objectId);
    // The documents of a form are the form's own, made from its templates.
    const QString owner = m_form ? m_form->name : m_object ? m_object->name : QString();
    setWindowTitle(trc(QStringLiteral("Documents")) + (owner.isEmpty() ? QString() : QStringLiteral(" - ") + owner));
    resize(302, 281);

    auto pdf = new QToolButton;
    pdf->setObjectName(QStringLiteral("btn_MakePdf"));
    pdf->setText(trc(QStringLiteral("Make PDF")));
    pdf->setEnabled(false);
    QWidget *top = makeListDialogTop(this, {pdf});
    pdf->hide();

    QWidget *center = nullptr;
    m_list = makeListDialogCenter(this, QStringLiteral("listDocuments"), 4, &center);

    auto open = new QPushButton(trc(QStringLiteral("Open")));
    open->setObjectName(QStringLiteral("ctrl_OpenClose"));
    auto cancel = new QPushButton(trc(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    QWidget *bottom = makeCentredBottom(this, {open, cancel});

    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(center, 1);
    layout->addWidget(bottom);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    restoreSize(ProjectContext::appIniPath(), false, false);
    // One size is kept for the documents of every form: it widens for a longer title.
    resize(qMax(width(), titleWidth(windowTitle())), height());

    // Leaving here skips the folder listing and both connections below, while Cancel was connected
    // further up and still closes the dialog.
    if (!m_object) {
        // A form without its object: nothing to choose from.
        open->setEnabled(false);
        return;
    }
    m_templateFolderName = m_form ? m_form->fullName() : m_object->fullName();
    if (host.project->isLocal())
        fillFromFolder();
    connect(m_list, &QListWidget::itemDoubleClicked, this, &modalDocuments::makeDocumentAndClose);
    connect(open, &QPushButton::clicked, this, &modalDocuments::makeDocumentAndClose);
}

void modalDocuments::fillFromFolder()
{
    QString folder = TemplateFolder::path(m_host.project->projectsRoot, m_host.project->projectName,
                                          m_templateFolderName, false);
    if (!m_subFolder.isEmpty())
        folder = TemplateFolder::subFolder(folder, m_subFolder);
    const QStringList patterns = TemplateFolder::namePatterns(m_host.office->wordVersion, m_host.office->excelVersion,
                                                              m_host.office->officeSuiteFound);
    // The file name is what the user sees; the full path travels as the entry's data.
    for (const QString &path : TemplateFolder::templateFiles(folder, patterns))
        addEntry(QFileInfo(path).fileName(), path);
}

void modalDocuments::setTemplates(const QStringList &names)
{
    for (const QString &name : names)
        addEntry(name, name);
}

QString modalDocuments::chooseTemplate(const WindowHost &host, omObject *object, omForm *form,
                                       const QStringList &serverNames, const QString &subFolder)
{
    // Checked before the dialog exists, so a refused name never gets as far as building a path. An
    // empty sub-folder is let through and means the template folder itself.
    if (!subFolder.isEmpty() && !TemplateFolder::isPlainComponent(subFolder)) {
        host.messages->showMessage(trc(QStringLiteral("The template folder \"%1\" of this record is not a valid folder name."))
                                    .arg(subFolder),
                                1);
        return QString();
    }
    auto dialog = new modalDocuments(host, object, form, subFolder);
    if (!host.project->isLocal())
        dialog->setTemplates(serverNames);
    QString chosen;
    // The lambda writes into a local of this function. That works because exec() returns only
    // after makeDocumentAndClose has run to its end, including the signal it emits after accept().
    // Without a choice the string stays empty.
    connect(dialog, &modalDocuments::ExportToOffice, dialog, [&chosen](const QString &name) { chosen = name; });
    // Because of WA_DeleteOnClose the dialog is gone once exec() returns, so nothing may use the
    // pointer after this line.
    dialog->exec();
    return chosen;
}

QString modalDocuments::templateNotFoundText(const QString &name)
{
    return trc(QStringLiteral("The template \"%1\" was not found.")).arg(name);
}

QString modalDocuments::templateNotLoadedText(const QString &name)
{
    return trc(QStringLiteral("The template \"%1\" could not be loaded from the server.")).arg(name);
}

void modalDocuments::addEntry(const QString &name, const QString &data)
{
    // Passing m_list to the constructor appends the item and gives the list its ownership. Just
    // the last suffix is cut from the caption: "act.v2.odt" is shown as "act.v2", while the data
    // keeps the whole name.
    auto item = new QListWidgetItem(templateFileIcon(name, m_host.office->ottIsLibreOffice),
                                    QFileInfo(name).completeBaseName(), m_list);
    item->setData(Qt::UserRole, data);
}

void modalDocuments::makeDocumentAndClose()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // Open without a selection does nothing and leaves the dialog up.
    if (selected.isEmpty())
        return;
    // A copy of the data is taken before the dialog closes. In a local project a path such as
    // "/templates/act.odt" leaves as "act.odt"; a name from the server leaves unchanged.
    const QString chosen = selected.first()->data(Qt::UserRole).toString();
    accept();
    emit ExportToOffice(m_host.project->isLocal() ? QFileInfo(chosen).fileName() : chosen, m_subFolder);
}
