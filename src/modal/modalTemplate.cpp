/*
 * Asks for the name and file format of a document template and gives the resulting path to the
 * receiver by signal; the template file itself is neither written nor renamed here. One table,
 * kKinds, ties file kind, suffix and template type together and is searched by kind as well as by
 * suffix. The dialog creates unless setTemplate has been called, which switches it to renaming by
 * disabling the format box; save reads that state to choose between the two signals.
 */
#include "modalTemplate.h"

#include "classes/Str.h"
#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "dialogParts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct KindEntry
{
    TemplateFileKind kind;
    // Kept with the leading dot: save() appends it to the name as it stands, and
    // templateFileKindOfSuffix() skips the dot.
    const char *suffix;
    Enums::TemplateType type;
};

const KindEntry kKinds[] = {{TFK_Dot, ".dot", Enums::TT_Word},    {TFK_Dotx, ".dotx", Enums::TT_Word},
                            {TFK_Xlt, ".xlt", Enums::TT_Excel},   {TFK_Xltx, ".xltx", Enums::TT_Excel},
                            {TFK_Ott, ".ott", Enums::TT_Writer},  {TFK_Ots, ".ots", Enums::TT_Calc}};

// Takes an int because the combo box holds the kind as item data. The result points into the
// static table, so it does not depend on the dialog's lifetime; null means a kind without an
// entry.
const KindEntry *entryOf(int kind)
{
    for (const KindEntry &entry : kKinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Expects the suffix in lower case and without the dot, as it compares exactly: dotx is found,
// DOTX and .dotx give TFK_None.
TemplateFileKind templateFileKindOfSuffix(const QString &suffix)
{
    for (const KindEntry &entry : kKinds) {
        if (suffix == QLatin1String(entry.suffix + 1))
            return entry.kind;
    }
    return TFK_None;
}

modalTemplate::modalTemplate(QWidget *parent, const WindowHost &host, const QString &templateFolderName,
                             const QString &subFolder)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_host(host)
    , m_templateFolderName(templateFolderName)
    , m_subFolder(subFolder)
{
    setObjectName(QStringLiteral("modalTemplate"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(trc(QStringLiteral("Template")));
    setMinimumWidth(300);

    auto top = new QWidget(this);
    top->setObjectName(QStringLiteral("modalTop"));
    auto grid = new QGridLayout(top);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(4, 4, 4, 0);
    auto nameLabel = new QLabel(trc(QStringLiteral("Name")), top);
    nameLabel->setObjectName(QStringLiteral("label_Name"));
    m_edit = new QLineEdit(top);
    m_edit->setObjectName(QStringLiteral("editName"));
    auto typeLabel = new QLabel(trc(QStringLiteral("Type")), top);
    typeLabel->setObjectName(QStringLiteral("label_Type"));
    m_kinds = new QComboBox(top);
    m_kinds->setObjectName(QStringLiteral("boxTemplateType"));
    m_kinds->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_kinds->setIconSize(QSize(16, 16));
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_kinds, 1, 1);
    grid->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    QWidget *center = makeSeparator(this, QStringLiteral("modalCenter"));

    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(center);
    QWidget *bottom = makeDialogBottom(this, QStringLiteral("ctrl_Save"), QStringLiteral("Save"), &m_save);
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(bottom);

    // Filled before the signal is connected, so that adding entries does not run
    // templateTypeChanged(), and before adjustSize(), which measures the finished form.
    fillKinds();
    adjustSize();
    m_edit->setFocus();
    m_edit->selectAll();

    connect(m_edit, &QLineEdit::textEdited, this, &modalTemplate::nameEdited);
    connect(m_kinds, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalTemplate::templateTypeChanged);
    connect(m_save, &QPushButton::clicked, this, &modalTemplate::save);
}

// Offers at most one Word and one Excel format, chosen by version: 12 gives the dotx entry, 11 or
// 1 the dot entry, 0 none. Without any office program the box stays empty.
void modalTemplate::fillKinds()
{
    const bool libre = m_host.office->ottIsLibreOffice;
    const int word = m_host.office->wordVersion;
    const int excel = m_host.office->excelVersion;
    if (word > 11)
        m_kinds->addItem(QIcon(QStringLiteral(":/img/img/doc/word2.png")), QStringLiteral("Microsoft Word"), TFK_Dotx);
    else if (word >= 1)
        m_kinds->addItem(QIcon(QStringLiteral(":/img/img/doc/word1.png")), QStringLiteral("Microsoft Word"), TFK_Dot);
    if (excel > 11)
        m_kinds->addItem(QIcon(QStringLiteral(":/img/img/doc/excel2.png")), QStringLiteral("Microsoft Excel"), TFK_Xltx);
    else if (excel >= 1)
        m_kinds->addItem(QIcon(QStringLiteral(":/img/img/doc/excel1.png")), QStringLiteral("Microsoft Excel"), TFK_Xlt);
    if (m_host.office->officeSuiteFound) {
        m_kinds->addItem(QIcon(libre ? QStringLiteral(":/img/img/doc/lo_writer.png") : QStringLiteral(":/img/img/doc/oo_writer.png")),
                         libre ? QStringLiteral("LibreOffice Writer") : QStringLiteral("OpenOffice Writer"), TFK_Ott);
        m_kinds->addItem(QIcon(libre ? QStringLiteral(":/img/img/doc/lo_calc.png") : QStringLiteral(":/img/img/doc/oo_calc.png")),
                         libre ? QStringLiteral("LibreOffice Calc") : QStringLiteral("OpenOffice Calc"), TFK_Ots);
    }
}

// completeBaseName() cuts just the last suffix: Letter.v2.dotx puts Letter.v2 into the field and
// looks for the dotx entry.
void modalTemplate::setTemplate(const QString &path)
{
    m_renamedPath = path;
    const QFileInfo file(path);
    m_edit->setText(file.completeBaseName());
    m_edit->selectAll();
    // The format is not in the box when its program was not found; findData() then gives -1 and
    // the selection stays as it is. A rename does not depend on it, since save() takes the suffix
    // from the path.
    const int index = m_kinds->findData(templateFileKindOfSuffix(file.suffix().toLower()));
    if (index >= 0)
        m_kinds->setCurrentIndex(index);
    // This is also the mark of a rename for save(): with the box enabled again, save() would
    // create instead.
    m_kinds->setEnabled(false);
}

// Marks the field and blocks nothing; save() repeats the test and refuses the name. Both trim
// first, so they agree.
void modalTemplate::nameEdited(const QString &text)
{
    m_edit->setStyleSheet(TemplateFolder::isPlainComponent(text.trimmed()) ? QString() : Str::styleInvalid());
}

void modalTemplate::templateTypeChanged()
{
    m_edit->setFocus();
}

void modalTemplate::save()
{
    const QString name = m_edit->text().trimmed();
    if (!TemplateFolder::isPlainComponent(name)) {
        m_edit->setStyleSheet(Str::styleInvalid());
        m_edit->setFocus();
        return;
    }
    const bool rename = !m_kinds->isEnabled();
    // A rename needs no table entry, so entry is null there and must not be read on that path.
    const KindEntry *entry = rename ? nullptr : entryOf(m_kinds->currentData().toInt());
    if (!rename && !entry)
        return;
    // A rename keeps the format of the file, with its suffix in lower case: Letter.DOTX renamed to
    // Offer becomes Offer.dotx.
    const QString suffix = rename ? QLatin1Char('.') + QFileInfo(m_renamedPath).suffix().toLower()
                                  : QString::fromLatin1(entry->suffix);
    QString folder = TemplateFolder::path(m_host.project->projectsRoot, m_host.project->projectName,
                                          m_templateFolderName, true);
    if (folder.isEmpty())
        return;
    // An empty result leaves the path in the template folder itself.
    const QString sub = TemplateFolder::subFolder(folder, m_subFolder);
    if (!sub.isEmpty())
        folder = sub;
    const QString path = QDir(folder).filePath(name + suffix);
    // A path already in use is refused, and the dialog stays open for another name.
    if (QFileInfo::exists(path)) {
        m_host.messages->showMessage(trc(QStringLiteral("Template with the same name already exists.")), 1, this);
        return;
    }
    // The dialog is deleted later by the event loop and entry points into the static table, so the
    // signals can still be sent after closing.
    accept();
    if (rename)
        emit RenameTemplate(path);
    else
        emit CreateTemplate(entry->type, path);
}
