#include "ctrlDateEdit.h"

#include "classes/Str.h"
#include "classes/usefulFunctions.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

ctrlDateEdit::ctrlDateEdit(QWidget *parent) : QDateEdit(parent)
{
    connect(this, &QDateEdit::dateChanged, this, &ctrlDateEdit::dateWasChosen);
}

void ctrlDateEdit::setEmptyAllowed(bool allowed)
{
    m_emptyAllowed = allowed;
    if (!allowed || !calendarPopup())
        return;
    // A day picked is held also when it is the one the calendar opened at.
    connect(calendarWidget(), &QCalendarWidget::clicked, this, &ctrlDateEdit::datePicked);
    connect(calendarWidget(), &QCalendarWidget::activated, this, &ctrlDateEdit::datePicked);
}

void ctrlDateEdit::setValue(const QDate &date)
{
    if (!date.isValid() && !m_emptyAllowed)
        return;
    const QDate before = value();
    m_typing = false;
    setRefused(false);
    m_holding = true;
    if (date.isValid()) {
        setEmpty(false);
        setDate(date);
    } else {
        setEmpty(true);
    }
    m_holding = false;
    lineEdit()->setText(textFromDateTime(dateTime()));
    if (value() != before)
        emit valueChanged(value());
}

void ctrlDateEdit::setEmpty(bool empty)
{
    m_empty = empty;
}

QValidator::State ctrlDateEdit::validate(QString &input, int &position) const
{
    // The text being typed or refused, and the empty text of no date, are read by this editor,
    // not section by section.
    if (m_typing || m_refused || m_empty)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, position);
}

void ctrlDateEdit::stepBy(int steps)
{
    // Stepping from no date starts at the date the calendar opens at.
    if (m_empty) {
        setValue(date());
        return;
    }
    QDateEdit::stepBy(steps);
}

QString ctrlDateEdit::textFromDateTime(const QDateTime &dateTime) const
{
    if (m_refused)
        return m_typed;
    return m_empty ? QString() : QDateEdit::textFromDateTime(dateTime);
}

void ctrlDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && !isReadOnly()) {
        // A new date starts with the first character; a text being typed or refused is edited
        // as in a line edit: what is typed replaces its selected part.
        if (!m_typing && !m_refused) {
            m_typed.clear();
            lineEdit()->setText(m_typed);
        }
        m_typing = true;
        replaceSelection(text);
        event->accept();
        return;
    }
    if (m_emptyAllowed && !m_typing && !m_refused && !isReadOnly()
        && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        // The date is edited as a typed text: erased to nothing, it is no date.
        m_typed = lineEdit()->text();
        m_typing = true;
    }
    if ((m_typing || m_refused) && !isReadOnly() && selectsText(event)) {
        // Selecting part of the text goes on with the typing.
        m_typing = true;
        lineEdit()->event(event);
        return;
    }
    if (m_refused && !m_typing) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typing = true;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Stepping starts again from the editor's date.
            setRefused(false);
            lineEdit()->setText(textFromDateTime(dateTime()));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Nothing goes on with a date that is not the one shown.
            event->accept();
            return;
        default:
            break;
        }
    }
    if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            if (!lineEdit()->hasSelectedText() && lineEdit()->cursorPosition() > 0)
                lineEdit()->setSelection(lineEdit()->cursorPosition() - 1, 1);
            replaceSelection(QString());
            event->accept();
            return;
        case Qt::Key_Delete:
            if (!lineEdit()->hasSelectedText() && lineEdit()->cursorPosition() < m_typed.size())
                lineEdit()->setSelection(lineEdit()->cursorPosition(), 1);
            replaceSelection(QString());
            event->accept();
            return;
        case Qt::Key_Escape:
            m_typing = false;
            setRefused(false);
            lineEdit()->setText(textFromDateTime(dateTime()));
            event->accept();
            return;
        default:
            // Enter, the arrows and every other key act on the date the typing gives.
            if (!finishTyping()) {
                event->accept();
                return;
            }
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void ctrlDateEdit::focusOutEvent(QFocusEvent *event)
{
    if (!finishTyping()) {
        // The refused text stays in sight; the line edit only hears that the focus went.
        lineEdit()->event(event);
        return;
    }
    QDateEdit::focusOutEvent(event);
}

void ctrlDateEdit::wheelEvent(QWheelEvent *event)
{
    if (finishTyping())
        QDateEdit::wheelEvent(event);
}

void ctrlDateEdit::mousePressEvent(QMouseEvent *event)
{
    // Opening the calendar ends the typing; a date chosen there replaces a refused text.
    finishTyping();
    QDateEdit::mousePressEvent(event);
}

bool ctrlDateEdit::selectsText(const QKeyEvent *event)
{
    for (QKeySequence::StandardKey key :
         {QKeySequence::SelectAll, QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
          QKeySequence::SelectStartOfBlock, QKeySequence::SelectEndOfBlock, QKeySequence::SelectPreviousChar,
          QKeySequence::SelectNextChar, QKeySequence::SelectPreviousWord, QKeySequence::SelectNextWord}) {
        if (event->matches(key))
            return true;
    }
    return false;
}

void ctrlDateEdit::replaceSelection(const QString &text)
{
    // The line edit shows the text being typed: its selection, or its cursor, is where the
    // typing goes.
    QLineEdit *line = lineEdit();
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int length = line->hasSelectedText() ? line->selectedText().size() : 0;
    const int at = qBound(0, start, m_typed.size());
    m_typed.replace(at, length, text);
    line->setText(m_typed);
    line->setCursorPosition(at + text.size());
}

bool ctrlDateEdit::finishTyping()
{
    if (!m_typing)
        return !m_refused;
    const QString text = m_typed.trimmed();
    if (text.isEmpty()) {
        if (m_emptyAllowed) {
            setValue(QDate());
            return true;
        }
        m_typing = false;
        setRefused(false);
        lineEdit()->setText(textFromDateTime(dateTime()));
        return true;
    }
    const usefulFunctions *useful = usefulFunctions::instance;
    const QString format = useful ? useful->dateFormat() : displayFormat();
    const QDate typedDate = QDate::fromString(useful ? useful->normalizeDate(text) : text, format);
    if (!typedDate.isValid() || typedDate < minimumDate() || typedDate > maximumDate()) {
        m_typing = false;
        setRefused(true);
        lineEdit()->setText(m_typed);
        return false;
    }
    setValue(typedDate);
    return true;
}

void ctrlDateEdit::setRefused(bool refused)
{
    if (m_refused == refused)
        return;
    m_refused = refused;
    // The mark is the editor's own: its calendar keeps its colours.
    setStyleSheet(refused ? Str::styleInvalidOf(QStringLiteral("ctrlDateEdit")) : QString());
}

void ctrlDateEdit::dateWasChosen()
{
    if (m_holding || m_typing)
        return;
    // A date set from outside (the calendar, the program) ends a refusal and shows. The editor
    // shows it itself: a text set in its line edit would be read again by sections, the day of
    // the refused text among them.
    if (m_refused) {
        setRefused(false);
        m_holding = true;
        setDate(date());
        m_holding = false;
    }
    // It also ends holding no date.
    if (m_empty) {
        setEmpty(false);
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    emit valueChanged(date());
}

void ctrlDateEdit::datePicked(const QDate &date)
{
    if (m_empty && date.isValid())
        setValue(date);
}
