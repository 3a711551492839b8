/*
 * Turns the document folders beside a Torel.Doc program into omObject descriptions, lets the user
 * change the kinds of their fields and hands the result to DBImporter. The constructor reads the
 * folders, their configurations and the constants; each readable folder gets an object and a page
 * in the stack. The folder name on a tool button is the key that leads to both. A kind chosen in a
 * combo box is applied to the object at once, so import has nothing to collect from the form.
 */
#include "modalImportTorelDoc.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/ProjectNameRule.h"
#include "classes/Translator.h"
#include "data/DBImporter.h"
#include "data/TorelDocConfig.h"
#include "dialogParts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using namespace Enums;

modalImportTorelDoc::modalImportTorelDoc(QWidget *parent, DataHost *host, const QString &iniPath,
                                         const QStringList &existingNames, const QString &programFile)
    : sizeSavingDialog(parent)
    , m_host(host)
    , m_programFile(programFile)
    , m_existingNames(existingNames)
{
    setObjectName(QStringLiteral("modalImportTorelDoc"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm();
    restoreSize(iniPath, false, false);

    const QDir programFolder = QFileInfo(programFile).absoluteDir();
    // The folder holding the program file gives the proposed name: docs/app.exe proposes docs. It
    // is set before textEdited is connected, and that signal reports only typing, so the proposal
    // is first checked when it is edited or imported.
    m_name->setText(programFolder.dirName());
    m_documentFolders = TorelDocConfig::documentFolders(programFolder.absolutePath());
    // Without document folders the dialog stays open with no tool buttons and Import disabled. The
    // return is also needed because the code below takes the first button for granted.
    if (m_documentFolders.isEmpty())
        return;
    for (auto it = m_documentFolders.constBegin(); it != m_documentFolders.constEnd(); ++it) {
        auto tool = new QToolButton(this);
        tool->setObjectName(QStringLiteral("tool_"));
        tool->setCheckable(true);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setIcon(QIcon(QStringLiteral(":/om/img/om/obj_list.png")));
        tool->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The text is also the lookup key: objToolClicked passes it to openObjForm, so changing or
        // translating it would break the link to the page.
        tool->setText(it.key());
        connect(tool, &QToolButton::clicked, this, &modalImportTorelDoc::objToolClicked);
        m_toolbar->addWidget(tool);
    }
    m_toolbar->addStretch(1);
    readDocumentConfigs();
    readConstants(programFolder.filePath(QStringLiteral("constants.xml")));
    // At least one folder exists here and the stretch was added after the buttons, so item 0 is a
    // tool button and the cast holds.
    auto first = static_cast<QToolButton *>(m_toolbar->itemAt(0)->widget());
    first->setChecked(true);
    // setChecked does not emit clicked, so the page has to be opened directly. It exists only once
    // readDocumentConfigs has run.
    openObjForm(first->text());
    connect(m_name, &QLineEdit::textEdited, this, &modalImportTorelDoc::dbNameEdited);
    connect(m_import, &QPushButton::clicked, this, &modalImportTorelDoc::import);
}

modalImportTorelDoc::~modalImportTorelDoc()
{
    // The objects made by readDocument belong to the dialog. DBImporter is given their pointers,
    // but its work in import ends before the dialog goes.
    qDeleteAll(m_objects);
}

void modalImportTorelDoc::buildForm()
{
    setWindowTitle(trc(QStringLiteral("Import from Torel.Doc")));
    resize(520, 380);
    QBoxLayout *frame = makeBox(QBoxLayout::TopToBottom, this, QStringLiteral("verticalLayout_2"), 0, {});

    auto top = new QWidget(this);
    top->setObjectName(QStringLiteral("modalTop"));
    QBoxLayout *topLayout = makeBox(QBoxLayout::LeftToRight, top, QStringLiteral("horizontalLayout"), 3, {6, 4, 4, 4});
    topLayout->addWidget(label(QStringLiteral("labelName"), QStringLiteral("Name"), top));
    m_name = new QLineEdit(top);
    m_name->setObjectName(QStringLiteral("editDBName"));
    topLayout->addWidget(m_name);
    frame->addWidget(top);

    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    QBoxLayout *centerLayout =
        makeBox(QBoxLayout::LeftToRight, center, QStringLiteral("horizontalLayout_2"), 4, {4, 0, 4, 0});
    QBoxLayout *left = makeBox(QBoxLayout::TopToBottom, nullptr, QStringLiteral("layoutLeft"), 3, {});
    m_toolbar = makeBox(QBoxLayout::TopToBottom, nullptr, QStringLiteral("layoutToolbar"), 0, {});
    left->addLayout(m_toolbar, 1);
    centerLayout->addLayout(left);
    auto tabs = new QTabWidget(center);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    auto tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    QBoxLayout *tabLayout = makeBox(QBoxLayout::TopToBottom, tab, QStringLiteral("verticalLayout_3"), -1, {4, 4, 4, 0});
    m_pages = new QStackedWidget(tab);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    tabLayout->addWidget(m_pages);
    tabs->addTab(tab, trc(QStringLiteral("Object fields")));
    centerLayout->addWidget(tabs, 1);
    frame->addWidget(center, 1);

    auto center2 = new QWidget(this);
    center2->setObjectName(QStringLiteral("modalCenter2"));
    makeBox(QBoxLayout::TopToBottom, center2, QStringLiteral("verticalLayout"), -1, {3, 0, 3, 0})
        ->addWidget(makeHorizontalLine(center2, QStringLiteral("horLine_2")));
    frame->addWidget(center2);

    frame->addWidget(makeCentredBottom(this, QStringLiteral("horizontalLayout_8"), 2, QStringLiteral("ctrl_Ok"),
                                       trc(QStringLiteral("Import")), &m_import));
    // readDocumentConfigs enables the button when at least one object could be read.
    m_import->setEnabled(false);
}

void modalImportTorelDoc::readDocumentConfigs()
{
    // Frees the former objects before their pointers are dropped. m_nextObjectId is not reset, so
    // ids go on counting if this runs again.
    qDeleteAll(m_objects);
    m_objects.clear();
    m_folderObjects.clear();
    m_pageByFolder.clear();
    for (auto it = m_documentFolders.constBegin(); it != m_documentFolders.constEnd(); ++it) {
        omObject *object = TorelDocConfig::readDocument(it.value(), m_nextObjectId);
        // A folder that yields no object uses up no id: the same number is offered to the next
        // folder.
        if (!object)
            continue;
        ++m_nextObjectId;
        // Has to come before addPage: building the combo boxes can already call fieldTypeChanged,
        // which looks the object up here.
        m_objects.insert(object->id, object);
        m_folderObjects.insert(it.key(), object->id);
        addPage(it.key(), object);
    }
    m_import->setEnabled(!m_objects.isEmpty());
}

void modalImportTorelDoc::readConstants(const QString &path)
{
    m_constants = TorelDocConfig::readConstants(path);
}

void modalImportTorelDoc::addPage(const QString &folder, omObject *object)
{
    auto page = new QWidget(this);
    auto grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    const QString created = trc(QStringLiteral("Created"));
    int row = 0;
    for (const omField *field : qAsConst(object->fields)) {
        // The field named with the translated word for Created keeps its kind: its label is greyed
        // and its combo box disabled.
        const bool fixed = field->name == created;
        auto name = new QLabel(field->name, page);
        name->setEnabled(!fixed);
        grid->addWidget(name, row, 0);
        grid->addWidget(makeKindCombo(object->id, field->id, field->kind, fixed), row, 1);
        ++row;
    }
    // The expanding spacer takes the row after the last field and pushes the others to the top.
    // Five fields fill rows 0 to 4, and the spacer spans both columns of row 5.
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0, 1, 2);
    // addWidget returns the page's index in the stack, which openObjForm later finds by the folder
    // name.
    m_pageByFolder.insert(folder, m_pages->addWidget(page));
}

QComboBox *modalImportTorelDoc::makeKindCombo(int objectId, int fieldId, int kind, bool disabled)
{
    auto combo = new QComboBox(this);
    // The object name carries both ids to fieldTypeChanged: combo_3_7 belongs to field 7 of object
    // 3. A change of this pattern has to be made there too.
    combo->setObjectName(QStringLiteral("combo_%1_%2").arg(objectId).arg(fieldId));
    combo->setEnabled(!disabled);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->addItem(QIcon(QStringLiteral(":/field/img/field/string.png")), trc(QStringLiteral("String")), FFT_String);
    combo->addItem(QIcon(QStringLiteral(":/field/img/field/number.png")), trc(QStringLiteral("Number")), FFT_Number);
    combo->addItem(QIcon(QStringLiteral(":/field/img/field/date.png")), trc(QStringLiteral("Date")), FFT_Date);
    // The first addItem has already selected String, so this connection does not see that.
    // Selecting Number or Date below does emit the signal and writes the field's present kind back
    // to the object.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalImportTorelDoc::fieldTypeChanged);
    const int index = combo->findData(kind);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return combo;
}

void modalImportTorelDoc::uncheckTools()
{
    for (int i = 0; i < m_toolbar->count(); ++i) {
        // The stretch at the end of the layout has no widget, so the cast gives null and it is
        // passed over.
        if (auto tool = qobject_cast<QToolButton *>(m_toolbar->itemAt(i)->widget()))
            tool->setChecked(false);
    }
}

// Only shows the verdict while typing; a bad name is refused in import.
void modalImportTorelDoc::dbNameEdited(const QString &text)
{
    showNameVerdict(m_name, ProjectNameRule::checkTyped(text, m_existingNames));
}

void modalImportTorelDoc::objToolClicked(bool checked)
{
    auto tool = qobject_cast<QToolButton *>(sender());
    if (!tool)
        return;
    // A checkable button toggles before clicked arrives. An unchecked one therefore comes with
    // true: all buttons are cleared, its page opens and it is checked again below. The current one
    // comes with false and is just checked again, so a click cannot leave the group without a
    // selection.
    if (checked) {
        uncheckTools();
        openObjForm(tool->text());
    }
    tool->setChecked(true);
}

void modalImportTorelDoc::openObjForm(const QString &folder)
{
    m_pages->setCurrentIndex(m_pageByFolder.value(folder, 0));
}

void modalImportTorelDoc::fieldTypeChanged(int index)
{
    auto combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    // combo_3_7 splits into three parts, of which the second is the object id and the third the
    // field id. A name with another number of parts is ignored.
    const QStringList parts = combo->objectName().split(QLatin1Char('_'));
    if (parts.size() != 3)
        return;
    TorelDocConfig::changeFieldKind(m_objects.value(parts.at(1).toInt()), parts.at(2).toInt(),
                                    combo->itemData(index).toInt());
}

void modalImportTorelDoc::import()
{
    const QString name = m_name->text().trimmed();
    // The trimmed name is checked against the existing ones before anything is hidden or imported,
    // so a refused name leaves the dialog as it was.
    if (!confirmNameVerdict(m_name, ProjectNameRule::check(name, m_existingNames), this))
        return;
    // Takes the dialog off the screen for the import; it stays alive, since its objects and maps
    // are still needed below.
    hide();
    QString message;
    QHash<QString, QString> configs;
    for (auto it = m_documentFolders.constBegin(); it != m_documentFolders.constEnd(); ++it)
        configs.insert(it.key(), it.value());
    DBImporter importer(m_host);
    const bool ok = importer.importTorelDoc(m_programFile, name, configs, m_folderObjects, m_nextObjectId,
                                            m_objects.values(), m_constants, message);
    // ok and message carry the outcome to the receiver. The dialog is accepted after a failed
    // import as well, so its own result does not tell success from failure.
    emit ImportTorelDoc(ok, message, name);
    accept();
}
