// The field-properties pane: the context menu of the Composite and Calculation formula editors.
#include "propField.h"

#include "classes/Translator.h"
#include "ui_propField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

// Builds a single menu for both formula editors; formulaContextMenu switches its entries to suit
// the editor each time it opens.
void propField::buildFormulaMenu()
{
    m_formulaMenu = new QMenu(this);
    m_formulaMenu->addAction(trc(QStringLiteral("Copy")), this, &propField::copyToClipboard, QKeySequence::Copy);
    m_formulaMenu->addAction(trc(QStringLiteral("Paste")), this, &propField::pasteFromClipboard, QKeySequence::Paste);
    m_formulaMenu->addAction(trc(QStringLiteral("Select all")), this, &propField::selectAll, QKeySequence::SelectAll);
    m_formulaMenu->addSeparator();
    m_formulaMenu->addAction(trc(QStringLiteral("Square brackets [ ]")), this, &propField::insertSquareBrackets);
    // Kept in a member, like the three submenus, because formulaContextMenu enables or disables
    // it.
    m_todayAction = m_formulaMenu->addAction(QStringLiteral("[~today]"), this, &propField::insertTildaToday);

    // All entries share one slot, and insertFunction takes the function's name from the text of
    // the action. The names must therefore stay untranslated, while the submenu titles may be
    // translated.
    const auto functions = [this](const QString &title, const QStringList &names) {
        auto menu = new QMenu(title, this);
        for (const QString &name : names)
            menu->addAction(name, this, &propField::insertFunction);
        // addMenu doesn't take ownership; the submenu belongs to the pane through its parent.
        m_formulaMenu->addMenu(menu);
        return menu;
    };
    m_numberFunctionMenu = functions(trc(QStringLiteral("Function (number)")),
                                     {"NumW", "numW", "Group", "Money", "MoneyW", "moneyW", "MoneyW2", "moneyW2",
                                      "Euro", "EuroW", "euroW", "EuroW2", "euroW2", "Fill"});
    m_dateFunctionMenu = functions(trc(QStringLiteral("Function (date)")),
                                   {"Date", "DateW2", "Day", "Month", "Year", "MonthW", "monthW", "monthW2"});
    m_stringFunctionMenu = functions(trc(QStringLiteral("Function (string)")), {"String", "Lower", "Upper"});

    for (QPlainTextEdit *editor : {ui->editCalcFormula, ui->editCompositeFormula}) {
        // With this policy the editor sends a signal instead of opening its built-in menu.
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, &propField::formulaContextMenu);
    }
}

// Goes by the page on top, so the menu's slots needn't be told which editor opened it.
QPlainTextEdit *propField::formulaEditor() const
{
    QWidget *page = ui->stackedWidget->currentWidget();
    if (page == ui->pageCalc)
        return ui->editCalcFormula;
    if (page == ui->pageComposite)
        return ui->editCompositeFormula;
    return nullptr;
}

void propField::formulaContextMenu(const QPoint &pos)
{
    QPlainTextEdit *editor = formulaEditor();
    if (!editor)
        return;
    // The two kinds of formula take different inserts: [~today] only in a calculation, the
    // functions only in a composite.
    const bool calculation = editor == ui->editCalcFormula;
    m_todayAction->setEnabled(calculation);
    for (QMenu *menu : {m_numberFunctionMenu, m_dateFunctionMenu, m_stringFunctionMenu})
        menu->setEnabled(!calculation);
    const QRect caret = editor->cursorRect();
    // Opens the menu half a caret height below the point. QRect's bottom is top + height - 1,
    // hence the + 1: top 40 and bottom 56 give 17, and the shift is 8.
    m_formulaMenu->popup(editor->mapToGlobal(pos) + QPoint(0, (caret.bottom() - caret.top() + 1) / 2));
}

void propField::insertIntoFormula(const QString &text)
{
    QPlainTextEdit *editor = formulaEditor();
    if (!editor)
        return;
    // textCursor() returns a copy. Inserting through it changes the document and replaces any
    // selection, but the editor's own caret is placed behind the new text only by setTextCursor.
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(text);
    editor->setTextCursor(cursor);
}

void propField::copyToClipboard()
{
    if (QPlainTextEdit *editor = formulaEditor()) {
        // The cursor separates lines by paragraph separators; the clipboard gets line breaks.
        QString text = editor->textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    }
}

void propField::pasteFromClipboard()
{
    insertIntoFormula(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void propField::selectAll()
{
    if (QPlainTextEdit *editor = formulaEditor())
        editor->selectAll();
}

void propField::insertSquareBrackets()
{
    // Wraps the selection, so Price becomes [Price]; with nothing selected it inserts [].
    if (QPlainTextEdit *editor = formulaEditor())
        insertIntoFormula(QLatin1Char('[') + editor->textCursor().selectedText() + QLatin1Char(']'));
}

void propField::insertTildaToday()
{
    // Checks the editor itself as well, so the text can't enter a composite formula even if the
    // slot is called while the entry is disabled.
    if (formulaEditor() == ui->editCalcFormula)
        insertIntoFormula(QStringLiteral("[~today]"));
}

void propField::insertFunction()
{
    // The action chosen is known only through sender(), so a direct call inserts nothing.
    auto action = qobject_cast<QAction *>(sender());
    QPlainTextEdit *editor = formulaEditor();
    if (!action || !editor)
        return;
    const QString name = action->text();
    // Read before insertIntoFormula replaces the selection with the finished call.
    const QString selected = editor->textCursor().selectedText();
    QString text;
    // With Name selected, String gives [String(Name=?:)], Fill gives [Fill(Name,5)] and Upper
    // gives [Upper(Name)]. Passing both values in one arg call matters: chained calls would treat
    // a %2 inside the first value as a place to fill.
    if (name == QLatin1String("String"))
        text = QStringLiteral("[%1(%2=?:)]").arg(name, selected);
    else if (name == QLatin1String("Fill"))
        text = QStringLiteral("[%1(%2,5)]").arg(name, selected);
    else
        text = QStringLiteral("[%1(%2)]").arg(name, selected);
    insertIntoFormula(text);
}
