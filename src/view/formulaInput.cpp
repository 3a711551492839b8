/*
 * Gives a line edit and a plain-text edit one set of clipboard, selection and bracket operations.
 * The constructor used decides which of m_line and m_plain is set; the other stays null, and the
 * operations branch on m_line. Menu entries call the dialog's slots, which call back into this
 * class, and paste and the brackets both end in insert.
 */
#include "formulaInput.h"

#include "classes/Translator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocumentFragment>

formulaInput::formulaInput(QWidget *dialog, QLineEdit *edit, const Slots &entries) : QObject(dialog), m_line(edit)
{
    build(dialog, edit, entries);
}

formulaInput::formulaInput(QWidget *dialog, QPlainTextEdit *edit, const Slots &entries) : QObject(dialog), m_plain(edit)
{
    build(dialog, edit, entries);
}

void formulaInput::build(QWidget *dialog, QWidget *edit, const Slots &entries)
{
    m_menu = new QMenu(dialog);
    m_menu->addAction(trc(QStringLiteral("Copy")), dialog, entries.copy, QKeySequence::Copy);
    m_menu->addAction(trc(QStringLiteral("Paste")), dialog, entries.paste, QKeySequence::Paste);
    if (entries.selectAll)
        m_menu->addAction(trc(QStringLiteral("Select all")), dialog, entries.selectAll, QKeySequence::SelectAll);
    m_menu->addSeparator();
    m_menu->addAction(trc(QStringLiteral("Square brackets [ ]")), dialog, entries.brackets);
    // Qt emits customContextMenuRequested only under this policy; with the default one the
    // standard menu would open.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, dialog, entries.menu);
}

void formulaInput::popup(const QPoint &pos)
{
    QWidget *edit = m_line ? static_cast<QWidget *>(m_line) : m_plain;
    // A line edit 24 pixels high moves the menu down by 12; a plain-text edit counts the height of
    // its cursor, not of the whole widget.
    const int height = m_line ? m_line->height() : m_plain->cursorRect().height();
    m_menu->popup(edit->mapToGlobal(pos) + QPoint(0, height / 2));
}

QString formulaInput::selectedText() const
{
    if (m_line)
        return m_line->selectedText();
    // The document's plain text has line feeds where the cursor's text has paragraph separators.
    return m_plain->textCursor().selection().toPlainText();
}

void formulaInput::insert(const QString &text)
{
    if (m_line) {
        QString line = text;
        // Each break character becomes its own blank, so "a\r\nb" is inserted as "a", two blanks
        // and "b".
        for (const QChar breakChar : {QChar('\r'), QChar('\n'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
            line.replace(breakChar, QLatin1Char(' '));
        m_line->insert(line);
        return;
    }
    // textCursor returns a copy: insertText replaces the selection in the document, and
    // setTextCursor then moves the visible cursor behind the new text.
    QTextCursor cursor = m_plain->textCursor();
    cursor.insertText(text);
    m_plain->setTextCursor(cursor);
}

void formulaInput::copy()
{
    QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

void formulaInput::paste()
{
    insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void formulaInput::selectAll()
{
    if (m_line)
        m_line->selectAll();
    else
        m_plain->selectAll();
}

void formulaInput::insertSquareBrackets()
{
    // The selection is read first and then replaced by insert, so a selected Sum becomes [Sum] in
    // one step.
    insert(QLatin1Char('[') + selectedText() + QLatin1Char(']'));
}

QString formulaInput::text() const
{
    return (m_line ? m_line->text() : m_plain->document()->toPlainText()).trimmed();
}
