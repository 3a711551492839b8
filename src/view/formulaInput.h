#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QWidget;

// A formula input of the result-form dialogs: a line edit or a plain-text edit whose own context
// menu (Copy, Paste, Select all, Square brackets) replaces the standard one. The entries run the
// dialog's slots, which call the operations here; the input keeps its own editing and undo.
class formulaInput : public QObject
{
    Q_OBJECT
public:
    // The dialog's slots for the menu request and the entries; an empty selectAll: the menu has
    // no Select all.
    struct Slots
    {
        std::function<void(const QPoint &pos)> menu;
        std::function<void()> copy;
        std::function<void()> paste;
        std::function<void()> selectAll;
        std::function<void()> brackets;
    };

    // The menu is a child of the dialog and the slots are the dialog's.
    formulaInput(QWidget *dialog, QLineEdit *edit, const Slots &entries);
    formulaInput(QWidget *dialog, QPlainTextEdit *edit, const Slots &entries);

    QMenu *menu() const { return m_menu; }
    // Shows the menu at a point of the input, half a line below it; returns at once.
    void popup(const QPoint &pos);
    // The selection to the clipboard (line breaks as "\\n"); empty without a selection.
    void copy();
    // The clipboard's text in place of the selection, the cursor after it. A single-line input
    // takes line breaks as blanks.
    void paste();
    void selectAll();
    // The selection put in square brackets ("[]" without one), the cursor after "]".
    void insertSquareBrackets();

    // What the input holds, as stored: plain text with line feeds, trimmed.
    QString text() const;

private:
    void build(QWidget *dialog, QWidget *edit, const Slots &entries);
    QString selectedText() const;
    void insert(const QString &text);

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QMenu *m_menu = nullptr;
};
