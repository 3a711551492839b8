/*
 * Edits one post-calculation and emits it together with its list position. The constructor builds
 * the formula input, an empty post-calculation and the name rules; SetData then replaces the empty
 * one with a copy and fills the widgets. save asks m_names first, and a refusal leaves the dialog
 * open with nothing written. Otherwise the widgets are written into m_postCalc, which is emitted
 * before the dialog closes.
 */
#include "modalResultFormPostCalc.h"
#include "ui_modalResultFormPostCalc.h"

#include "OM/form/omFormResPostCalc.h"
#include "classes/Translator.h"
#include "view/formNameRules.h"
#include "view/formulaInput.h"
#include "view/partTotals.h"


modalResultFormPostCalc::modalResultFormPostCalc(QWidget *parent, const QStringList &taken)
    : QDialog(parent), ui(new Ui_modalResultFormPostCalc)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing also deletes the dialog, so it has to be created with new and no pointer to it may
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(windowTitle()));
    for (QLabel *label : {ui->labelName, ui->labelDecimals, ui->labelComment, ui->labelTotal, ui->labelFormula})
        label->setText(trc(label->text()));
    for (QAbstractButton *button : QList<QAbstractButton *>{ui->radio_TotalNo, ui->radio_TotalAtBottom,
                                                            ui->radio_TotalAddRow, ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(trc(button->text()));
    ui->editPrefix->setToolTip(trc(ui->editPrefix->toolTip()));
    ui->editName->setFocus();
    m_formula = new formulaInput(this, ui->textFormula,
                                 {[this](const QPoint &pos) { formulaContextMenu(pos); }, [this] { copyToClipboard(); },
                                  [this] { pasteFromClipboard(); }, [this] { selectAll(); },
                                  [this] { insertSquareBrackets(); }});
    m_postCalc = new omFormResPostCalc(this);
    m_names = new formNameRules(ui->editName, ui->editPrefix, taken, formNameRules::PartName);

    ui->ctrl_Save->setShortcut(QKeySequence::Save);
    // textEdited fires for typing but not for setText, so these slots do not run when code fills
    // the line edits.
    connect(ui->editName, &QLineEdit::textEdited, this, &modalResultFormPostCalc::nameEdited);
    connect(ui->editPrefix, &QLineEdit::textEdited, this, &modalResultFormPostCalc::prefixEdited);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalResultFormPostCalc::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalResultFormPostCalc::reject);
}

modalResultFormPostCalc::~modalResultFormPostCalc()
{
    // m_names is created without a parent and needs an explicit delete; m_postCalc is a child of
    // the dialog and goes with it.
    delete m_names;
    delete ui;
}

void modalResultFormPostCalc::SetData(const omFormResPostCalc *postCalc, int index)
{
    // postCalc must not be the dialog's own object, which is freed here before the copy is made.
    // The copy is then given the dialog as its parent.
    delete m_postCalc;
    m_postCalc = new omFormResPostCalc(*postCalc);
    m_postCalc->setParent(this);
    m_index = index;
    m_names->setLoaded(postCalc->name, postCalc->prefix);
    ui->spinDecimals->setValue(postCalc->decimals);
    partTotals::show({ui->radio_TotalNo, ui->radio_TotalAtBottom, ui->radio_TotalAddRow}, postCalc->totalMode);
    ui->textFormula->setPlainText(postCalc->formula);
}

void modalResultFormPostCalc::nameEdited(const QString &name)
{
    m_names->nameEdited(name);
}

void modalResultFormPostCalc::prefixEdited(const QString &prefix)
{
    m_names->prefixEdited(prefix);
}

void modalResultFormPostCalc::save()
{
    // Two operands of one full name would make "[Name]" in formulas ambiguous.
    if (!m_names->saveCheck())
        return;
    m_postCalc->name = m_names->name();
    m_postCalc->prefix = m_names->prefix();
    m_postCalc->decimals = ui->spinDecimals->value();
    m_postCalc->totalMode = partTotals::chosen({ui->radio_TotalNo, ui->radio_TotalAtBottom, ui->radio_TotalAddRow});
    m_postCalc->formula = m_formula->text();
    // m_postCalc still belongs to the dialog, and accept leads to its deletion, so the receiver
    // must finish copying inside its slot. An index of -1 means SetData loaded nothing.
    emit SaveResultPostCalc(m_postCalc, m_index);
    accept();
}

// Called by the lambda given to m_formula in the constructor, as are the four slots below; each
// hands the command back to that input.
void modalResultFormPostCalc::formulaContextMenu(const QPoint &pos)
{
    m_formula->popup(pos);
}

void modalResultFormPostCalc::copyToClipboard()
{
    m_formula->copy();
}

void modalResultFormPostCalc::pasteFromClipboard()
{
    m_formula->paste();
}

void modalResultFormPostCalc::selectAll()
{
    m_formula->selectAll();
}

void modalResultFormPostCalc::insertSquareBrackets()
{
    m_formula->insertSquareBrackets();
}
