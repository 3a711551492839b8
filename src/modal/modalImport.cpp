/*
 * Lays out the archive's description in a grid where only the name can be edited, and ends through
 * confirm or cancel. Each change of the name runs nameChanged, which just shows a verdict; confirm
 * checks the trimmed name again and is the one place that accepts. The taken names are copied at
 * construction, so a folder created while the dialog is open is not noticed here.
 */
#include "modalImport.h"

#include "classes/ProjectNameRule.h"
#include "classes/Translator.h"
#include "dialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegExpValidator>

modalImport::modalImport(const QString &version, const QString &suggestedName, const projectInfo &info,
                         const QStringList &takenNames, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_taken(takenNames)
{
    setObjectName(QStringLiteral("modalImport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Import project")));
    QVBoxLayout *frame = makeDialogFrame(this, QSize(400, 267));
    frame->setObjectName(QStringLiteral("verticalLayout"));
    setMinimumSize(400, 0);

    QWidget *top = nullptr;
    QGridLayout *grid = makeTopGrid(this, &top);
    QList<QWidget *> order;
    // Puts a caption and its field in one grid row and notes the field in order, from which the
    // tab chain is built below.
    auto addRow = [&](int row, const QString &labelName, const QString &caption, QWidget *field) {
        auto label = new QLabel(caption, top);
        label->setObjectName(labelName);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        order << field;
    };
    auto line = [&](int row, const QString &labelName, const QString &caption, const QString &editName,
                    const QString &text) {
        auto edit = new QLineEdit(text, top);
        edit->setObjectName(editName);
        edit->setReadOnly(true);
        // With the cursor at the start, a text wider than the field shows its beginning rather
        // than its end.
        edit->setCursorPosition(0);
        addRow(row, labelName, caption, edit);
        return edit;
    };
    m_name = new QLineEdit(top);
    m_name->setObjectName(QStringLiteral("editName"));
    addRow(1, QStringLiteral("labelName"), trc(QStringLiteral("Name")), m_name);
    // This row tells only whether the project has a password; the password itself is not shown.
    line(2, QStringLiteral("labelStructure"), trc(QStringLiteral("Structure")), QStringLiteral("editStructure"),
         trc(info.password.isEmpty() ? QStringLiteral("OpenAF") : QStringLiteral("ClosedF")));
    line(3, QStringLiteral("labelAuthor"), trc(QStringLiteral("Author")), QStringLiteral("editAuthor"), info.author);
    line(4, QStringLiteral("labelSite"), trc(QStringLiteral("Site")), QStringLiteral("editSite"), info.site);
    line(5, QStringLiteral("labelEmail"), QStringLiteral("Email"), QStringLiteral("editEmail"), info.email);
    auto remarks = new QPlainTextEdit(top);
    remarks->setObjectName(QStringLiteral("plainTextRemarks"));
    remarks->setReadOnly(true);
    remarks->setPlainText(info.remarks);
    addRow(6, QStringLiteral("labelRemarks"), trc(QStringLiteral("Remarks")), remarks);
    line(7, QStringLiteral("labelVexaVersion"), trc(QStringLiteral("Vexa version")), QStringLiteral("editVexaVersion"),
         version);
    grid->addWidget(makeHorizontalLine(top, QStringLiteral("horLine_3")), 8, 0, 1, 2);

    auto importButton = new QPushButton(trc(QStringLiteral("Import")));
    importButton->setObjectName(QStringLiteral("ctrl_Import"));
    auto cancelButton = new QPushButton(trc(QStringLiteral("Cancel")));
    cancelButton->setObjectName(QStringLiteral("ctrl_Cancel"));
    frame->addWidget(top, 1);
    QWidget *bottom = makeCentredBottom(this, {importButton, cancelButton});
    bottom->layout()->setContentsMargins(-1, 2, -1, 4);
    frame->addWidget(bottom);
    order << importButton << cancelButton;
    // Starting at 1 links each widget to its predecessor: name to structure, structure to author,
    // and so on to Cancel.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // The validator stops the excluded characters while typing but does not filter setText, so a
    // proposed name may still hold one.
    m_name->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("([^|<>=\"&:*?\\\\/]+$)")), this));
    connect(m_name, &QLineEdit::textChanged, this, &modalImport::nameChanged);
    // Shown as the archive gives it; a name the rule refuses is marked at once.
    m_name->setText(info.name.isEmpty() ? suggestedName : info.name);
    // setText emits textChanged only when the text differs, so an empty proposal would go
    // unchecked without this direct call.
    nameChanged(m_name->text());
    m_name->setCursorPosition(0);
    connect(importButton, &QPushButton::clicked, this, &modalImport::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &modalImport::cancel);
}

void modalImport::nameChanged(const QString &text)
{
    showNameVerdict(m_name, ProjectNameRule::checkTyped(text, m_taken));
}

void modalImport::confirm()
{
    const QString name = m_name->text().trimmed();
    // Tests the trimmed name, the same text that is sent on. A refused name keeps the dialog open.
    if (!showNameVerdict(m_name, ProjectNameRule::check(name, m_taken))) {
        m_name->setFocus();
        return;
    }
    // Accepting hides the dialog before the receivers run; its deletion is deferred to the event
    // loop, so the signal can still be emitted.
    accept();
    emit ImportConfirm(name);
}

void modalImport::cancel()
{
    // Unlike in confirm, the receivers run while the dialog is still open.
    emit ImportCancel();
    reject();
}
