#pragma once

#include <QDateEdit>

// The calendar date editor: a date picked from the calendar, stepped by section, or typed. A date
// is typed as a whole, the way the program reads typed dates (in the user's date format, also
// with other separators or a short year): the first typed character starts it, and it is read
// when the typing ends (Enter, leaving the editor). While it is typed, the text is edited as in a
// line edit: Ctrl+A or Shift+Home select, and what is typed replaces the selection. A text that is no date is refused where it
// stands: it stays, marked, and the date stays what it was until the text is mended or another
// date is chosen.
//
// An editor that allows no date (a record's date field) may hold none: it then shows an empty
// text, and its calendar opens at the date it held last. A date picked, typed or stepped to ends
// that; a typed text erased to nothing gives no date again (Backspace and Delete edit the text
// as typed).
class ctrlDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit ctrlDateEdit(QWidget *parent = nullptr);

    // Whether the editor may hold no date; set once, after the calendar pop-up is.
    void setEmptyAllowed(bool allowed);
    bool isEmpty() const { return m_empty; }
    // Holds the date; a null date (an editor that allows none) leaves it holding none. Tells
    // valueChanged when that changes what is held.
    void setValue(const QDate &date);
    // The date held, null when none.
    QDate value() const { return m_empty ? QDate() : date(); }

    // A typed text is refused at the moment: the date shown is not the editor's date.
    bool isRefused() const { return m_refused; }
    // Reads a text being typed, as leaving the editor does (a save by its shortcut leaves none):
    // true when the editor holds a date as shown.
    bool finishTyping();

    QValidator::State validate(QString &input, int &position) const override;
    void stepBy(int steps) override;

signals:
    // The date held changed: the new date, or a null date when the editor holds none.
    void valueChanged(const QDate &date);

protected:
    // A refused text is what the editor shows, whatever makes it show its text again.
    QString textFromDateTime(const QDateTime &dateTime) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Whether the key selects part of the text, as in a line edit.
    static bool selectsText(const QKeyEvent *event);
    // Puts a typed text in place of the selected part of the text being typed (the cursor's
    // place when nothing is selected).
    void replaceSelection(const QString &text);
    void setRefused(bool refused);
    void dateWasChosen();
    // A date picked in the calendar: also the one it opened at while the editor held none.
    void datePicked(const QDate &date);
    void setEmpty(bool empty);

    QString m_typed;
    bool m_typing = false;
    bool m_refused = false;
    bool m_holding = false;
    bool m_emptyAllowed = false;
    bool m_empty = false;
};
