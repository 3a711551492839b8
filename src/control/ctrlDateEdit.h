#pragma once

#include <QDateEdit>

// The calendar date editor: a date picked from the calendar, stepped by section, or typed. A date
// is typed as a whole, the way the program reads typed dates (in the user's date format, also
// with other separators or a short year): the first typed character starts it, and it is read
// when the typing ends (Enter, leaving the editor). While it is typed, the text is edited as in a
// line edit: Ctrl+A or Shift+Home select, and what is typed replaces the selection. A text that is no date is refused where it
// stands: it stays, marked, and the date stays what it was until the text is mended or another
// date is chosen.
class ctrlDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit ctrlDateEdit(QWidget *parent = nullptr);

    // A typed text is refused at the moment: the date shown is not the editor's date.
    bool isRefused() const { return m_refused; }
    // Reads a text being typed, as leaving the editor does (a save by its shortcut leaves none):
    // true when the editor holds a date as shown.
    bool finishTyping();

    QValidator::State validate(QString &input, int &position) const override;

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

    QString m_typed;
    bool m_typing = false;
    bool m_refused = false;
    bool m_finishing = false;
};
