#include "ctrlDateEdit.h"

#include "classes/Str.h"
#include "classes/usefulFunctions.h"

#include <QKeyEvent>
#include <QLineEdit>

ctrlDateEdit::ctrlDateEdit(QWidget *parent) : QDateEdit(parent)
{
    connect(this, &QDateEdit::dateChanged, this, &ctrlDateEdit::dateWasChosen);
}

QValidator::State ctrlDateEdit::validate(QString &input, int &position) const
{
    // The text being typed or refused is read by this editor, not section by section.
    if (m_typing || m_refused)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, position);
}

QString ctrlDateEdit::textFromDateTime(const QDateTime &dateTime) const
{
    return m_refused ? m_typed : QDateEdit::textFromDateTime(dateTime);
}

void ctrlDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && !isReadOnly()) {
        // A new date starts with the first character; a refused text is mended where it stands.
        if (!m_typing && !m_refused)
            m_typed.clear();
        m_typing = true;
        m_typed += text;
        showTyped();
        event->accept();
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
            m_typed.chop(1);
            showTyped();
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

void ctrlDateEdit::showTyped()
{
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(m_typed.size());
}

bool ctrlDateEdit::finishTyping()
{
    if (!m_typing)
        return !m_refused;
    const QString text = m_typed.trimmed();
    if (text.isEmpty()) {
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
    m_typing = false;
    m_finishing = true;
    setRefused(false);
    setDate(typedDate);
    m_finishing = false;
    lineEdit()->setText(textFromDateTime(dateTime()));
    return true;
}

void ctrlDateEdit::setRefused(bool refused)
{
    if (m_refused == refused)
        return;
    m_refused = refused;
    setStyleSheet(refused ? Str::styleInvalid() : QString());
}

void ctrlDateEdit::dateWasChosen()
{
    // A date set from outside (the calendar, the program) ends a refusal and shows.
    if (m_finishing || m_typing || !m_refused)
        return;
    setRefused(false);
    lineEdit()->setText(textFromDateTime(dateTime()));
}
