// The record dialog's editors found by tab and control number, their values read in stored or
// display form, and values put into them.
#include "formModal.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "classes/DecimalRound.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"
#include "control/DoubleSpinBox.h"
#include "control/ctrlCombi.h"
#include "control/ctrlDateEdit.h"
#include "control/ctrlFile.h"
#include "control/ctrlObjSet.h"
#include "control/ctrlPathSet.h"
#include "control/scrollPlainTextEdit.h"
#include "control/time/ctrlTime.h"
#include "data/requestText.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

using namespace Enums;

namespace {

// Finds the record dialog's editors by the control number after the underscore in their object
// names and converts between what they show and the text kept for the field. Reading chooses its
// conversion by field kind, writing mainly by the prefix of the editor's name, so a renamed editor
// falls out of both. A write puts the value into fieldValues before it looks for the widget, which
// lets composites, the key text and the date parts be read from that map. While settingValues is
// up, setting a link does not recalculate what depends on it.
const char *const Where = "(form/formModal)";

// Falls back to a fixed format while no usefulFunctions instance exists, so dates can still be
// written and parsed.
QString dateFormat()
{
    return usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
}

// The first widget inside a frame whose object name begins with the prefix.
template <typename T>
T *firstNamed(const QWidget *frame, const QString &prefix)
{
    // findChildren searches every depth, so the editor may sit in a nested layout or frame. The
    // pointer still belongs to the frame.
    for (T *child : frame->findChildren<T *>()) {
        if (child->objectName().startsWith(prefix))
            return child;
    }
    return nullptr;
}

// A number read with "." first, then in the system locale.
bool readLocaleNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    // With a comma locale "1,5" fails the first reading and gives 1.5 in the second, while "1.234"
    // is taken at once as 1.234 even where the dot groups thousands. When both fail the value is 0
    // and the result false.
    if (!ok)
        *value = QLocale::system().toDouble(text, &ok);
    return ok;
}

// The field whose settings an editor shows: a Link-to-field editor shows its target.
const omField *shownField(const WindowHost &host, const omObject *object, const omField *field)
{
    if (field->kind != FFT_LinkToField)
        return field;
    // An unresolved link falls back to the link field itself, so callers get no null; its decimals
    // then count as 0.
    const omField *target = host.structure->resolveLinkedField(object, field);
    return target ? target : field;
}

// A Calculation field that shows its calculation in place of its suffix.
bool showsCalculation(const omField *field)
{
    // The kind is tested before the cast, because only a Calculation field may be read as
    // omCalcField.
    return field->kind == FFT_Calculation && static_cast<const omCalcField *>(field)->showCalculation;
}

int decimalsOf(const omField *field)
{
    if (field->kind == FFT_Number)
        return static_cast<const omNumberField *>(field)->decimals;
    if (field->kind == FFT_Calculation)
        return static_cast<const omCalcField *>(field)->decimals;
    return 0;
}

// A date value: a day number, or (as the designer's initial records hold it) a date in the
// configured format; 0 for none.
qint64 dayOf(const QString &value)
{
    // The number is tried first. With the fallback format "2451545" returns as it is, and
    // "01.01.2000" fails toLongLong and is parsed to the same 2451545. Empty or unreadable text
    // ends as 0.
    bool ok = false;
    const qint64 day = value.toLongLong(&ok);
    if (ok)
        return day;
    const QDate date = QDate::fromString(value, dateFormat());
    return date.isValid() ? date.toJulianDay() : 0;
}

} // namespace

// Day 0 is a valid Julian day to QDate and would print as an ancient date, so a caller that uses 0
// for "no date" has to test for it first.
QString formModal::dateText(qint64 julianDay)
{
    return QDate::fromJulianDay(julianDay).toString(dateFormat());
}

// Takes the digits after the first underscore: "edit_12" gives 12, while "edit" or "edit_12_a"
// gives -1. A name prefix must therefore hold no underscore of its own.
int formModal::ctrlNoOfSender(const QObject *sender)
{
    if (!sender)
        return -1;
    const QString name = sender->objectName();
    const int underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return -1;
    bool ok = false;
    const int number = name.mid(underscore + 1).toInt(&ok, 10);
    return ok ? number : -1;
}

// Looks two levels deep, at the rows of the tab's grid and the widgets directly in each row, and
// returns the first whose name ends in the number. Editors built from several widgets are found as
// their outer frame, and the callers then search inside it. Numbers are compared as text, so "07"
// does not match "7".
QWidget *formModal::findControl(int tab, const QString &ctrlNo) const
{
    if (!editableTabs.contains(tab)) {
        qDebug().noquote() << "trying to findControl on forbidden tab" << tab << Where;
        return nullptr;
    }
    // Tabs count from 1 here and from 0 in tabGridLayout.
    QGridLayout *grid = tabGridLayout(tab - 1);
    if (!grid)
        return nullptr;
    for (int i = 0; i < grid->count(); ++i) {
        QLayout *row = grid->itemAt(i)->layout();
        if (!row)
            continue;
        for (int j = 0; j < row->count(); ++j) {
            QWidget *widget = row->itemAt(j)->widget();
            if (!widget)
                continue;
            const QString name = widget->objectName();
            const int underscore = name.indexOf(QLatin1Char('_'));
            if (underscore >= 0 && name.mid(underscore + 1) == ctrlNo)
                return widget;
        }
    }
    return nullptr;
}

// Reads the spin box's value and not its text, so the locale plays no part. A frame without a spin
// box gives an empty string, which keeps it apart from an entered 0.
QString formModal::readNumber(const QWidget *frame, int decimals) const
{
    const auto spin = firstNamed<QDoubleSpinBox>(frame, QStringLiteral("dspin_"));
    if (!spin)
        return QString();
    return Req::fixedNumber(spin->value(), decimals);
}

// Accepts either the date line itself, as readCalc passes it, or a frame around it. The name test
// is needed because findChildren does not include the widget it starts from.
QString formModal::readTextDate(const QWidget *frame, bool dateDayNumber) const
{
    const auto line = frame->objectName().startsWith(QLatin1String("date_"))
                          ? qobject_cast<const QLineEdit *>(frame)
                          : firstNamed<QLineEdit>(frame, QStringLiteral("date_"));
    if (!line || line->text().isEmpty())
        return QString();
    const QString normal = usefulFunctions::instance ? usefulFunctions::instance->normalizeDate(line->text())
                                                     : line->text();
    // A "?" from the normalizing step counts as no date.
    if (normal == QLatin1String("?"))
        return QString();
    if (!dateDayNumber)
        return normal;
    // The text has to be in the configured format by now, since it is parsed back with it; under
    // dd.MM.yyyy "01.01.2000" gives "2451545".
    return QString::number(QDate::fromString(normal, dateFormat()).toJulianDay());
}

// The first child with either name decides whether the calculation is read as a number or as a
// date, so one reader serves both kinds of calculation frame.
QString formModal::readCalc(const QWidget *frame, int decimals, bool dateDayNumber) const
{
    for (QWidget *child : frame->findChildren<QWidget *>()) {
        if (child->objectName().startsWith(QLatin1String("lineCalcNum_"))) {
            const QString text = static_cast<QLineEdit *>(child)->text();
            if (text.isEmpty())
                return QString();
            bool ok = false;
            // The line was filled through the system locale, so it is read back the same way:
            // "1,5" is 1.5 under a comma locale. Text that is not a number is returned unchanged.
            const double value = QLocale::system().toDouble(text, &ok);
            return ok ? Req::fixedNumber(value, decimals) : text;
        }
        if (child->objectName().startsWith(QLatin1String("date_")))
            return readTextDate(child, dateDayNumber);
    }
    return QString();
}

QString formModal::getControlValue(int ctrlNo, int fieldId, bool linkRecordId, bool dateDayNumber, bool timeDisplay,
                                   bool combinationText) const
{
    return getControlValue(QString::number(ctrlNo), fieldId, linkRecordId, dateDayNumber, timeDisplay, combinationText);
}

// The flags choose between stored and display form, and each matters only to its own kind of
// field: record id or text for links, day number or formatted date, time, and text or value for
// combinations. An unknown field, a field on no tab and a missing editor all return an empty
// string, so the caller can't tell these from a blank editor.
QString formModal::getControlValue(const QString &ctrlNoText, int fieldId, bool linkRecordId, bool dateDayNumber,
                                   bool timeDisplay, bool combinationText) const
{
    const omField *field = object ? object->fieldById(fieldId) : nullptr;
    if (!field)
        return QString();
    const int tab = fieldTab(fieldId);
    if (tab == -1)
        return QString();
    const int ctrlNo = ctrlNoText.toInt();
    if (field->kind == FFT_Object) {
        // Link editors are looked up in their own map by number, not searched for in the layout.
        ctrlObjSet *link = objSetCtrls.value(ctrlNo);
        if (!link) {
            qDebug().noquote() << "getControlValue: ctrl not found" << ctrlNoText << fieldTypeName(field->kind) << Where;
            return QString();
        }
        return linkRecordId ? QString::number(link->recordId) : link->text();
    }
    QWidget *editor = findControl(tab, ctrlNoText);
    if (!editor) {
        qDebug().noquote() << "getControlValue: ctrl not found" << ctrlNoText << fieldTypeName(field->kind) << Where;
        return QString();
    }
    const QString name = editor->objectName();
    switch (field->kind) {
    case FFT_String:
    case FFT_LinkToField:
    case FFT_Number:
    case FFT_Calculation: {
        // For a link to a field the decimals come from the target field, not from the link.
        const omField *shown = shownField(host, object, field);
        if (name.startsWith(QLatin1String("text_"))) {
            const QString text = static_cast<QPlainTextEdit *>(editor)->toPlainText();
            return Req::cleanTyped(text).trimmed();
        }
        // Path editors are recognised by type, as their names begin with neither "text_" nor
        // "edit_".
        if (auto path = qobject_cast<ctrlPathSet *>(editor))
            return Req::cleanTyped(path->path().trimmed()).trimmed();
        // A single line also has its inner runs of blanks reduced, so "a  b" becomes "a b"; the
        // multi-line text above loses only those at its ends in this step.
        if (name.startsWith(QLatin1String("edit_")))
            return Req::cleanTyped(static_cast<QLineEdit *>(editor)->text()).simplified();
        if (name.startsWith(QLatin1String("frameNumber_")))
            return readNumber(editor, decimalsOf(shown));
        // The prefix has no underscore on purpose: it has to match both "frameCalc_" and
        // "frameCalcDate_".
        if (name.startsWith(QLatin1String("frameCalc")))
            return readCalc(editor, decimalsOf(shown), dateDayNumber);
        break;
    }
    case FFT_Date:
        // A date field has either a calendar editor or a frame with a text line; the second goes
        // through readTextDate.
        if (auto calendar = qobject_cast<ctrlDateEdit *>(editor)) {
            const QDate date = calendar->value();
            if (!date.isValid())
                return QString();
            return dateDayNumber ? QString::number(date.toJulianDay()) : date.toString(dateFormat());
        }
        return readTextDate(editor, dateDayNumber);
    case FFT_Time: {
        auto time = qobject_cast<ctrlTime *>(editor);
        if (!time)
            break;
        // The argument is inverted, as GetTimeStr is asked for the opposite of display form. An
        // empty time shows as "?" but stays empty in stored form.
        const QString text = time->GetTimeStr(!timeDisplay);
        return timeDisplay && text.isEmpty() ? QStringLiteral("?") : text;
    }
    case FFT_Switch:
        if (name.startsWith(QLatin1String("frameRadio_"))) {
            // The value of a switch is the caption of its checked button; with none checked it is
            // empty.
            for (QToolButton *button : editor->findChildren<QToolButton *>()) {
                if (button->isChecked())
                    return button->text();
            }
            return QString();
        }
        if (auto box = qobject_cast<QComboBox *>(editor))
            return box->currentText();
        return QString();
    case FFT_Composite:
        // A line holds at most 32767 characters: the value is the whole text last computed.
        if (fieldValues.contains(fieldId))
            return fieldValues.value(fieldId);
        // Reached only while fieldValues holds no entry for this field.
        if (auto line = qobject_cast<QLineEdit *>(editor))
            return line->text();
        break;
    case FFT_Period:
        if (auto line = qobject_cast<QLineEdit *>(editor))
            return line->text();
        break;
    case FFT_Combination:
        if (auto combi = qobject_cast<ctrlCombi *>(editor))
            return combinationText ? combi->text() : combi->value();
        break;
    case FFT_File:
        if (auto file = qobject_cast<ctrlFile *>(editor))
            return file->currentName();
        break;
    default:
        qDebug().noquote() << "unhandled fieldType:" << field->kind << Where;
        return QString();
    }
    return QString();
}

// Stores the value for its field, then shows it in the editor that the name prefix points to.
// storedForm matters only to link fields, where it tells a record id from the text to display.
void formModal::findControlSetValue(int ctrlNo, const QString &value, bool storedForm)
{
    if (ctrlNo == -1) {
        qDebug().noquote() << "control not found:" << -1 << Where;
        return;
    }
    // The three maps are asked in a fixed order: link-to-field, plain, then object. If a number
    // stood in more than one, the first would win.
    int fieldId = ctrlFLinkFields.value(ctrlNo, -1);
    if (fieldId == -1)
        fieldId = ctrlFields.value(ctrlNo, -1);
    if (fieldId == -1)
        fieldId = ctrlObjFields.value(ctrlNo, -1);
    if (fieldId == -1) {
        qDebug().noquote() << "findControlSetValue: field not found, sn=" << ctrlNo << Where;
        return;
    }
    omField *field = object->fieldById(fieldId);
    if (!field)
        return;
    // For a link only the record id is kept; its display text must not overwrite the id. The other
    // kinds are kept if they have a column. This comes before the tab check, so a field shown on
    // no tab still has its value.
    if (field->kind == FFT_Object) {
        if (storedForm)
            fieldValues.insert(fieldId, value);
    } else if (omField::hasColumn(field->kind)) {
        fieldValues.insert(fieldId, value);
    }
    const int tab = fieldTab(fieldId);
    if (tab == -1)
        return;
    QWidget *editor = field->kind == FFT_Object ? objSetCtrls.value(ctrlNo) : findControl(tab, QString::number(ctrlNo));
    if (!editor) {
        qDebug().noquote() << "control not found:" << ctrlNo << Where;
        return;
    }
    const QString name = editor->objectName();
    const omField *shown = shownField(host, object, field);
    bool error = false;
    QStringList errors;
    if (name.startsWith(QLatin1String("frameNumber_"))) {
        if (auto spin = firstNamed<DoubleSpinBox>(editor, QStringLiteral("dspin_"))) {
            double number = 0;
            // Empty or unreadable text sets the spin box to 0.
            if (!readLocaleNumber(value, &number))
                number = 0;
            spin->setRoundedValue(number);
        }
    } else if (name.startsWith(QLatin1String("frameCalc_"))) {
        // Joins doubled signs before calculating: "5+-3" becomes "5-3" and "5--3" becomes "5+3".
        // The order counts, since "5+--3" first turns into "5--3" and then into "5+3".
        const QString expression =
            QString(value).replace(QLatin1String("+-"), QLatin1String("-")).replace(QLatin1String("--"), QLatin1String("+"));
        auto line = firstNamed<QLineEdit>(editor, QStringLiteral("lineCalcNum_"));
        if (line) {
            const QString result = usefulFunctions::instance->calculate(expression, &error, &errors, QString());
            double number = 0;
            // A failed calculation leaves the line empty on a yellow background, and the next good
            // result removes the colour again.
            if (error || !readLocaleNumber(result, &number)) {
                line->clear();
                line->setStyleSheet(QStringLiteral("QWidget { background: rgb(255, 248, 153);}"));
            } else {
                line->setText(DecimalRound::localized(QLocale::system(), number, decimalsOf(shown)));
                line->setStyleSheet(QString());
                // A long number is shown whole.
                fitToText(line, line->text());
            }
        }
        // Only the field's own calculation is shown in place of its suffix: a linked record's
        // value comes computed, and keeps the suffix of the field that computed it.
        if (showsCalculation(field)) {
            if (auto suffix = firstNamed<QLabel>(editor, QStringLiteral("labelSuffix_")))
                suffix->setText(expression);
        }
    } else if (name.startsWith(QLatin1String("frameCalcDate_"))) {
        auto line = firstNamed<QLineEdit>(editor, QStringLiteral("date_"));
        if (line) {
            if (value.isEmpty()) {
                line->clear();
                line->setStyleSheet(QString());
            } else {
                const QString result = usefulFunctions::instance->calculate(value, &error, &errors, QString());
                const bool before = settingValues;
                // The flag is up only if the same text is put back. For a new result it is lowered
                // even if it was up before, so handlers that test it treat the text as a real
                // change; afterwards the earlier state returns.
                settingValues = line->text() == result;
                line->setText(result);
                settingValues = before;
                line->setStyleSheet(error ? Str::styleInvalid() : QString());
            }
        }
        if (showsCalculation(field)) {
            if (auto hint = firstNamed<QLabel>(editor, QStringLiteral("hintDate_")))
                hint->setText(value);
        }
    } else if (name.startsWith(QLatin1String("calcPeriod_"))) {
        auto line = static_cast<QLineEdit *>(editor);
        // The cast to omPeriodField is valid only for a Period field, so any other kind that
        // reaches this editor has its line cleared.
        if (value.isEmpty() || field->kind != FFT_Period) {
            line->clear();
            line->setStyleSheet(QString());
        } else {
            const auto period = static_cast<const omPeriodField *>(field);
            const QString language = Translator::instance ? Translator::instance->currentLanguage() : QString();
            const QString text = usefulFunctions::instance->calculatePeriod(language, value, period->format,
                                                                            period->negativeText, &error, &errors,
                                                                            QString());
            line->setText(text);
            line->setStyleSheet(error ? Str::styleInvalid() : QString());
        }
    } else if (name.startsWith(QLatin1String("date_"))) {
        // No date (0 or empty) leaves the editor holding none.
        const qint64 day = dayOf(value);
        // An invalid QDate stands for "no date", because day 0 would show as a real one.
        static_cast<ctrlDateEdit *>(editor)->setValue(day != 0 ? QDate::fromJulianDay(day) : QDate());
    } else if (name.startsWith(QLatin1String("frameDate_"))) {
        if (auto line = firstNamed<QLineEdit>(editor, QStringLiteral("date_"))) {
            const qint64 day = dayOf(value);
            line->setText(day != 0 ? dateText(day) : QString());
        }
    } else if (name.startsWith(QLatin1String("edit_")) || name.startsWith(QLatin1String("composite_"))) {
        auto line = static_cast<QLineEdit *>(editor);
        line->setText(value);
        // Long text is shown from its beginning instead of its end.
        line->setCursorPosition(0);
        // In a copy the filled line counts as changed although the user has typed nothing.
        if (mode == FM_Copy)
            markChanged(ctrlNo);
    } else if (name.startsWith(QLatin1String("text_"))) {
        static_cast<QPlainTextEdit *>(editor)->setPlainText(value);
    } else if (name.startsWith(QLatin1String("frameRadio_"))) {
        for (QToolButton *button : editor->findChildren<QToolButton *>()) {
            // Without a matching caption the checked button stays as it was, unlike the combo box
            // below, which falls back to its first entry.
            if (button->text() == value) {
                button->setChecked(true);
                break;
            }
        }
    } else if (name.startsWith(QLatin1String("comboRadio_"))) {
        auto box = static_cast<QComboBox *>(editor);
        const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(index < 0 ? 0 : index);
    } else if (name.startsWith(QLatin1String("ctrlObjSet_"))) {
        auto link = static_cast<ctrlObjSet *>(editor);
        if (storedForm) {
            bool ok = false;
            // Empty or non-numeric text becomes -1, meaning no linked record.
            int id = value.toInt(&ok);
            if (!ok)
                id = -1;
            // The id goes into both the map and the editor before the updates below run, so they
            // work with the new record. The displayed text is not touched; that takes a second
            // call with storedForm false.
            linkRecordIds.insert(ctrlNo, id);
            link->recordId = id;
            markChanged(ctrlNo);
            // During a bulk fill the dependent calculations and composites are not refreshed for
            // each link.
            if (!settingValues) {
                updateCalcsOf(ctrlNo);
                updateCompositesOf(ctrlNo, -1);
            }
        } else {
            const auto linkField = static_cast<const omObjField *>(field);
            // The linked object may be null, in which case the text is formatted without a key
            // field.
            const omObject *linked = host.structure->getObject(linkField->linkedObjectId);
            link->setText(host.structure->formatFieldValue(value, linked, linked ? linked->keyField() : nullptr, true,
                                                       false));
        }
    } else if (name.startsWith(QLatin1String("ctrlDirSet_")) || name.startsWith(QLatin1String("ctrlFileSet_"))) {
        static_cast<ctrlPathSet *>(editor)->setPath(value);
    } else if (name.startsWith(QLatin1String("ctrlCombi_"))) {
        static_cast<ctrlCombi *>(editor)->setValue(value);
    } else if (name.startsWith(QLatin1String("ctrlFile_"))) {
        auto file = static_cast<ctrlFile *>(editor);
        // A copy shows only a file it keeps, a copy of its own.
        if (mode == FM_Copy)
            copyOriginalsFile(ctrlNo, file, value);
        else
            file->setFileName(value, true);
    } else if (name.startsWith(QLatin1String("ctrlTime"))) {
        static_cast<ctrlTime *>(editor)->SetTime(value);
    } else {
        qDebug().noquote() << "CTRL NOT FOUND" << name << Where;
    }
}

// If the key field has both a plain and a link control, the lower number wins: plain 7 and link 4
// give 4. With no control the kept value is returned unformatted; otherwise a link gives its text
// and a date its formatted form.
QString formModal::keyFieldText() const
{
    const int keyId = omObject::keyFieldId(object);
    if (keyId == -1)
        return QString();
    const int plain = ctrlFields.key(keyId, -1);
    const int link = ctrlObjFields.key(keyId, -1);
    int ctrlNo = plain;
    if (link != -1 && (ctrlNo == -1 || link < ctrlNo))
        ctrlNo = link;
    if (ctrlNo == -1)
        return fieldValues.value(keyId);
    return Req::cleanTyped(getControlValue(ctrlNo, keyId, false, false, false, false));
}

// Gives the day and month of each date field kept in fieldValues, under keys made from the field
// id: field 12 with 2451545 (1 January 2000) gives "12_d" = 1 and "12_m" = 1.
QMap<QString, int> formModal::dateParts() const
{
    QMap<QString, int> parts;
    for (auto it = fieldValues.cbegin(); it != fieldValues.cend(); ++it) {
        const omField *field = object->fieldById(it.key());
        if (!field || field->kind != FFT_Date)
            continue;
        // Only a day number counts here. Empty text reads as 0, and both parts are then 0, so the
        // keys exist even for a field without a date.
        const qint64 day = it.value().toLongLong();
        const QDate date = day != 0 ? QDate::fromJulianDay(day) : QDate();
        parts.insert(QStringLiteral("%1_d").arg(it.key()), date.isValid() ? date.day() : 0);
        parts.insert(QStringLiteral("%1_m").arg(it.key()), date.isValid() ? date.month() : 0);
    }
    return parts;
}
