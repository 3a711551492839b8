/*
 * Builds the rows of a link form's filter and turns their controls into request values and display
 * texts. The constructor walks the form's fields, and addFormRow stores a field's preset or setup
 * under the row key before it asks the base class for the row. Date rows take a path of their own:
 * makeControl sends them to makeDateControl, and their parts share one key in m_controls, where
 * dateValue and filterTexts tell them apart by object name. A date's setup has to be stored before
 * its control is made.
 */
#include "avFilterLink.h"

#include "OM/field/omField.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkCombiField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/TextFunc.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFilterNumber.h"
#include "control/ctrlObjSet.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QComboBox>
#include <QDate>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Enums;

namespace {

QString dateFormat()
{
    return usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
}

// The text a date bound starts with: today moved by the offset's days; empty without one.
QString offsetDate(const QString &offset)
{
    // An empty or non-numeric offset fails toInt and leaves the bound unset, while "0" is a real
    // offset and means today. "-7" gives the date a week back.
    bool ok = false;
    const int days = offset.trimmed().toInt(&ok);
    return ok ? QDate::currentDate().addDays(days).toString(dateFormat()) : QString();
}

// A date has two independent filter parts, the range (filterMode) and the day with month
// (dayMonthMode), and one of them is enough for a row.
bool wantsRow(const omFormLinkField *formField)
{
    if (formField->kind == FFT_Date)
        return formField->filterMode() != 0 || static_cast<const omFormLinkDateField *>(formField)->dayMonthMode != 0;
    return formField->filterMode() != 0;
}

} // namespace

// Without a form or its object no rows are added. Virtual calls made from this body reach this
// class's makeControl and controlValue, which they would not do from the areaFilter constructor,
// so the rows have to be added here.
avFilterLink::avFilterLink(const WindowHost &host, omFormLink *form)
    : areaFilter(host, host.structure->getObject(form ? form->objectId : -1), FrameOnly())
    , m_form(form)
{
    setObjectName(QStringLiteral("avFilterLink"));
    m_alwaysNotify = true;
    if (m_form && m_object) {
        for (omFormLinkField *formField : qAsConst(m_form->fields)) {
            omField *field = m_object->fieldById(formField->id);
            if (!field)
                continue;
            if (formField->kind != FFT_LinkToField) {
                if (wantsRow(formField))
                    addFormRow(field->id, formField, field, field->name);
                continue;
            }
            // effective() gives the form field that sets up the shown target. Null or the field
            // itself means there is no such setup, and the link gets no row.
            omFormLinkField *wrapped = formField->effective();
            omField *target = m_host.structure->resolveLinkedField(m_object, field);
            const omObject *owner = shownObject(field);
            if (!wrapped || wrapped == formField || !target || !owner || !wantsRow(wrapped))
                continue;
            // The key stays the id of the link field, so two links to the same target remain
            // separate rows, while the control is built from the target.
            m_keyKinds.insert(field->id, FFT_LinkToField);
            m_keyObjects.insert(field->id, owner->id);
            addFormRow(field->id, wrapped, target, field->name);
        }
    }
    // Runs after the last row, so that the presets of the whole form are in place when they are
    // collected.
    if (filterDataRequest().isEmpty() && checkDates())
        collectFilters(false);
}

// Files the form field's setup under the key in the container for its kind, then adds the row. The
// static casts rely on formField->kind matching the class of the object.
void avFilterLink::addFormRow(int key, omFormLinkField *formField, omField *field, const QString &label)
{
    switch (formField->kind) {
    case FFT_Switch:
        m_initials.insert(key, static_cast<omFormLinkRadioField *>(formField)->filterInitial);
        break;
    case FFT_Combination:
        m_initials.insert(key, static_cast<omFormLinkCombiField *>(formField)->filterInitial);
        break;
    case FFT_Object: {
        const auto link = static_cast<omFormLinkObjField *>(formField);
        // The user's own value wins as soon as userData holds the named key, even if that value is
        // empty.
        QString initial = link->filterInitial;
        if (!link->filterUserField.isEmpty() && m_host.project->userData.contains(link->filterUserField))
            initial = m_host.project->userData.value(link->filterUserField);
        m_initials.insert(key, initial);
        break;
    }
    case FFT_Number:
        m_numberConditions.insert(key, static_cast<omFormLinkNumberField *>(formField));
        break;
    case FFT_Calculation:
        m_numberConditions.insert(key, static_cast<omFormLinkCalcField *>(formField));
        break;
    case FFT_Date:
        // The setup is kept only when the shown field is a date as well. Without the entry
        // makeControl hands the row to the base class.
        if (field->kind == FFT_Date)
            m_dateFields.insert(key, static_cast<omFormLinkDateField *>(formField));
        break;
    default:
        break;
    }
    // A Date row is labelled with the name of the date it filters.
    addFilterField(key, field, formField->kind == FFT_Date ? field->name : label, false, formField->filterMode() == 2);
}

QWidget *avFilterLink::makeControl(int key, omField *field)
{
    if (const omFormLinkDateField *date = m_dateFields.value(key))
        return makeDateControl(key, date);
    return areaFilter::makeControl(key, field);
}

// Builds the range, the day with month, or both, as the two modes ask. It returns null when both
// are off, a case wantsRow keeps from getting a row.
QWidget *avFilterLink::makeDateControl(int key, const omFormLinkDateField *date)
{
    QWidget *range = nullptr;
    if (date->filterMode() != 0) {
        range = makeDateRange(key);
        if (QLineEdit *begin = dateEdit(key, true))
            begin->setText(offsetDate(date->lowerOffset));
        if (QLineEdit *end = dateEdit(key, false))
            end->setText(offsetDate(date->upperOffset));
    }
    QWidget *dayMonth = nullptr;
    if (date->dayMonthMode != 0) {
        dayMonth = new QFrame(this);
        auto layout = new QHBoxLayout(dayMonth);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const QFont font(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize));
        const QFontMetrics metrics(font);
        auto day = new QLineEdit(dayMonth);
        day->setObjectName(QStringLiteral("day_%1").arg(key));
        // The validator matches the whole text, so typing is held to 1 to 31 without a leading
        // zero.
        day->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([1-9]|1[0-9]|2[0-9]|3[01])")), day));
        day->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("33")) + 12);
        if (date->currentDay)
            day->setText(QString::number(QDate::currentDate().day()));
        connect(day, &QLineEdit::textEdited, this, &areaFilter::dateTextEdited);
        day->installEventFilter(this);
        auto month = new QComboBox(dayMonth);
        month->setObjectName(QStringLiteral("month_%1").arg(key));
        month->setMaxVisibleItems(13);
        month->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The empty first item makes the index equal the month number, with 0 for no month. The
        // preset below, dateValue and filterTexts rely on this.
        month->addItem(QString());
        const TextFunc words;
        int widest = 0;
        for (int number = 1; number <= 12; ++number) {
            const QString name = words.monthName(m_host.project->settings.language, number);
            month->addItem(name);
            widest = qMax(widest, metrics.horizontalAdvance(name));
        }
        month->setMinimumWidth(widest + 12);
        if (date->currentMonth)
            month->setCurrentIndex(QDate::currentDate().month());
        layout->addWidget(day);
        layout->addWidget(month);
        layout->addStretch(1);
        // Both editors join the range's controls under the row's key, so one key can hold four
        // widgets. m_controls.value(key) would return just one of them; a date row has to be read
        // through values(key).
        m_controls.insert(key, day);
        m_controls.insert(key, month);
    }
    if (range && dayMonth) {
        auto both = new QWidget(this);
        auto layout = new QVBoxLayout(both);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        layout->addWidget(range);
        layout->addWidget(dayMonth);
        return both;
    }
    return range ? range : dayMonth;
}

// Reads the parts in whatever order values() yields them. Day 5 and March without a range give
// ";;5;3": a part keeps its position when those before it are unset.
QString avFilterLink::dateValue(int key) const
{
    QString begin;
    QString end;
    QString day;
    QString month;
    for (QWidget *control : m_controls.values(key)) {
        const QString name = control->objectName();
        if (name.startsWith(QLatin1String("begin")) || name.startsWith(QLatin1String("end"))) {
            const QString text = static_cast<QLineEdit *>(control)->text();
            // An empty bound and one for which dayOf returns a negative number both count as not
            // set.
            const int number = text.isEmpty() ? -1 : dayOf(text);
            (name.startsWith(QLatin1String("begin")) ? begin : end) = number < 0 ? QString() : QString::number(number);
        } else if (name.startsWith(QLatin1String("day"))) {
            day = static_cast<QLineEdit *>(control)->text();
        } else if (name.startsWith(QLatin1String("month"))) {
            const int index = static_cast<QComboBox *>(control)->currentIndex();
            if (index > 0)
                month = QString::number(index);
        }
    }
    if (begin.isEmpty() && end.isEmpty() && day.isEmpty() && month.isEmpty())
        return QString();
    return QStringList{begin, end, day, month}.join(QLatin1Char(';'));
}

QString avFilterLink::controlValue(int key) const
{
    const omField *field = rowField(key);
    if (field && field->kind == FFT_Date)
        return dateValue(key);
    return areaFilter::controlValue(key);
}

// Puts a looked-up record id into an object row. A key without a ctrlObjSet is logged and ignored,
// and a value that is not an integer leaves the control as it was.
void avFilterLink::setFilterControlValue(int key, const QString &value)
{
    auto control = qobject_cast<ctrlObjSet *>(m_controls.value(key));
    if (!control) {
        qDebug() << "! setFilterControlValue. ctrl not found:" << key;
        return;
    }
    int recordId = 0;
    if (!Req::readInt(value, &recordId))
        return;
    if (recordId == -1) {
        // No record has the preset key: the condition stays and lets no record through.
        control->recordId = 0;
        control->setStyleSheet(Str::styleInvalid());
        return;
    }
    control->recordId = recordId;
}

QHash<int, QString> avFilterLink::filterTexts() const
{
    QHash<int, QString> texts;
    for (const int key : rowKeys()) {
        // A row without a field or control is left out of the result instead of being entered as
        // empty.
        const omField *field = rowField(key);
        QWidget *control = m_controls.value(key);
        if (!field || !control)
            continue;
        QString text;
        switch (field->kind) {
        case FFT_Number:
        case FFT_Calculation: {
            // A lower bound of 5 alone gives "5;", an upper bound of 9 alone ";9".
            const auto number = qobject_cast<ctrlFilterNumber *>(control);
            const QString from = number ? number->firstValue(false) : QString();
            const QString to = number ? number->secondValue(false) : QString();
            if (!from.isEmpty() || !to.isEmpty())
                text = from + QLatin1Char(';') + to;
            break;
        }
        case FFT_Date: {
            // The four places are fixed, so an unset date row yields ";;;" here, where dateValue
            // yields an empty string.
            QStringList parts{QString(), QString(), QString(), QString()};
            for (QWidget *part : m_controls.values(key)) {
                const QString name = part->objectName();
                if (name.startsWith(QLatin1String("begin")))
                    parts[0] = static_cast<QLineEdit *>(part)->text();
                else if (name.startsWith(QLatin1String("end")))
                    parts[1] = static_cast<QLineEdit *>(part)->text();
                else if (name.startsWith(QLatin1String("day")))
                    parts[2] = static_cast<QLineEdit *>(part)->text();
                else if (name.startsWith(QLatin1String("month"))) {
                    const auto month = static_cast<QComboBox *>(part);
                    parts[3] = month->currentIndex() > 0 ? month->currentText() : QString();
                }
            }
            text = parts.join(QLatin1Char(';'));
            break;
        }
        case FFT_Object: {
            const auto link = qobject_cast<ctrlObjSet *>(control);
            // setFilterControlValue stores record 0 for a key that matched nothing, so such a row
            // shows as empty here although its condition stays.
            text = link && link->recordId > 0 ? QString::number(link->recordId) : QString();
            break;
        }
        default:
            // Line edits and combo boxes give their visible text, with a combo box at its first
            // item counting as unset. Other controls fall back to controlValue.
            if (const auto edit = qobject_cast<QLineEdit *>(control))
                text = edit->text();
            else if (const auto box = qobject_cast<QComboBox *>(control))
                text = box->currentIndex() > 0 ? box->currentText() : QString();
            else
                text = controlValue(key);
            break;
        }
        texts.insert(key, text);
    }
    return texts;
}
