// The record dialog's editors: one per field, built by kind, numbered in creation order and named
// by a kind prefix and that number, so that every later step finds them again.
#include "formModal.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "OM/omObject.h"
#include "classes/usefulFunctions.h"
#include "control/DoubleSpinBox.h"
#include "control/ctrlCombi.h"
#include "control/ctrlDateEdit.h"
#include "control/ctrlDirSet.h"
#include "control/ctrlFile.h"
#include "control/ctrlFileSet.h"
#include "control/ctrlObjSet.h"
#include "control/scrollPlainTextEdit.h"
#include "control/time/ctrlTimeInterval.h"
#include "control/time/ctrlTimeList.h"
#include "control/time/ctrlTimeString.h"
#include "control/time/ctrlTimeValue.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QTimer>
#include <QToolButton>

#include <limits>

using namespace Enums;

// Base width shared by the editors here: a ten-character date plus four dashes of slack in the
// application font, and 61 pixels on top. It follows the font size, so a larger font widens
// number, date, period and calculated editors together.
int formModal::dateWidth() const
{
    return QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("09.09.2009----")) + 61;
}

// Widens an editor to its text but never narrows it below dateWidth(). With a base of 150 pixels,
// a text of 100 gives 112 and stays at 150, while a text of 200 gives 212. Because the width is
// fixed, it has to be called again on each text change, which createNumberControl arranges.
void formModal::fitToText(QWidget *editor, const QString &text) const
{
    // The frame and the text margins of a line edit.
    const int room = 12;
    // Polishing applies the style and any style sheet font first; otherwise the metrics below
    // could measure a font that is not the one drawn.
    editor->ensurePolished();
    editor->setFixedWidth(qMax(dateWidth(), editor->fontMetrics().horizontalAdvance(text) + room));
}

// Focus is requested 100 ms later, through the event loop, because the editors call this while
// they are still being built and are not yet placed in their row. With selectAll the content is
// selected too, so that typing replaces it.
void formModal::takeFocusLater(QWidget *widget, bool selectAll)
{
    // The widget may be deleted within the delay, so the lambda holds a guarded pointer that turns
    // null. The dialog is the timer's context object, which drops the call if the dialog itself
    // goes first.
    const QPointer<QWidget> guard(widget);
    QTimer::singleShot(100, this, [guard, selectAll] {
        if (!guard)
            return;
        guard->setFocus(Qt::OtherFocusReason);
        if (!selectAll)
            return;
        // Line edits and spin boxes have no common selectAll(), hence the two casts. Other widgets
        // just receive the focus.
        if (auto line = qobject_cast<QLineEdit *>(guard.data()))
            line->selectAll();
        else if (auto spin = qobject_cast<QAbstractSpinBox *>(guard.data()))
            spin->selectAll();
    });
}

// Registers the field under a new number, builds its editor and puts it in the row. Returns the
// number, or -1 if the field gets no editor, in which case nothing is added to the row.
int formModal::addFieldControl(QHBoxLayout *row, omField *field, bool readOnly)
{
    // The three maps share one sequence, so the next number is the sum of their sizes: three plain
    // fields and one object link hold 0 to 3, and the next field gets 4. This works only while
    // entries are not removed; dropping number 1 from those four would hand out 3 a second time.
    const int ctrlNo = ctrlFields.size() + ctrlObjFields.size() + ctrlFLinkFields.size();
    if (field->kind == FFT_Object) {
        // Checked before anything is inserted, so a link whose object is unknown uses up no number
        // and the next field takes it.
        if (!host.structure->getObject(static_cast<omObjField *>(field)->linkedObjectId))
            return -1;
        ctrlObjFields.insert(ctrlNo, field->id);
    } else if (field->kind == FFT_LinkToField) {
        ctrlFLinkFields.insert(ctrlNo, field->id);
    } else {
        ctrlFields.insert(ctrlNo, field->id);
        if (field->kind == FFT_Period)
            periodCtrls.append(ctrlNo);
    }
    // From here on the number is taken. If createControl returns null, the map entry and the
    // caption remain, and the following field gets the next number.
    ctrlCaptions.insert(ctrlNo, field->fullName());

    QWidget *editor = createControl(field, ctrlNo, readOnly);
    if (!editor)
        return -1;
    editor->setToolTip(field->tooltip);
    row->addWidget(editor, 1);
    // One editor receives the initial focus: the first that is neither read-only nor composite.
    // The creators called above only read focusPending, and it is cleared here, after they have
    // had the chance to ask for selected text.
    if (!readOnly && field->kind != FFT_Composite && focusPending) {
        focusPending = false;
        QWidget *target = editor;
        // A number editor is a frame around its spin box, and it is the spin box that must get the
        // keyboard. The search works because adding the spin box to the frame's layout made it a
        // child of the frame.
        if (auto spin = editor->findChild<DoubleSpinBox *>())
            target = spin;
        takeFocusLater(target, false);
    }
    return ctrlNo;
}

// Chooses the creator by field kind and connects each editor to the slot that handles its edits.
// Null means that the kind, or this particular field, has no editor; addFieldControl turns that
// into -1.
QWidget *formModal::createControl(omField *field, int ctrlNo, bool readOnly)
{
    switch (field->kind) {
    case FFT_String: {
        auto text = static_cast<omStringField *>(field);
        // Subtype 2 is the multi-line text. It leaves here, as do the path subtypes 5 and 9 below,
        // so the completer request and the uniqueness list are reached by single-line strings
        // alone.
        if (text->subtype == 2)
            return createTextControl(ctrlNo, false, text->defaultText);
        if (text->subtype == 5 || text->subtype == 9) {
            QWidget *path;
            if (text->subtype == 5) {
                auto dir = new ctrlDirSet(this, ctrlNo, text->defaultText);
                dir->setObjectName(QStringLiteral("ctrlDirSet_%1").arg(ctrlNo));
                connect(dir, &ctrlDirSet::DirEdited, this, &formModal::stringDirFileEdited);
                path = dir;
            } else {
                auto file = new ctrlFileSet(this, ctrlNo, text->defaultText);
                file->setObjectName(QStringLiteral("ctrlFileSet_%1").arg(ctrlNo));
                connect(file, &ctrlFileSet::FileEdited, this, &formModal::stringDirFileEdited);
                path = file;
            }
            return path;
        }
        if (text->autofit) {
            // The request is only stored under the editor's number here. With object 7 and field
            // 12 its last part is 12, the item separator and 7. setCompleterValues later attaches
            // a list of values to the line.
            completerRequests.insert(ctrlNo, QStringList{QString::number(m_objectId), tableName,
                                                         QString::number(RSC_DistinctValues),
                                                         QString::number(field->id) + Req::Item + QString::number(m_objectId)}
                                                 .join(Req::Part));
        }
        if (text->unique)
            uniqueCtrls.append(ctrlNo);
        // Subtype 6 is the password line, and the field's tooltip doubles as the placeholder text.
        return createStringControl(ctrlNo, false, text->defaultText, text->regex, text->subtype == 6, text->autofit,
                                   text->tooltip);
    }
    case FFT_Number: {
        auto number = static_cast<omNumberField *>(field);
        return createNumberControl(ctrlNo, number->decimals, 0.0, number->suffix, readOnly);
    }
    case FFT_Date:
        return createDateControl(ctrlNo, static_cast<omDateField *>(field)->view == 0, false);
    case FFT_Time:
        return createTimeControl(field, ctrlNo);
    case FFT_Switch:
        return createSwitchControl(field, ctrlNo);
    case FFT_Composite: {
        markChanged(ctrlNo);
        auto line = new QLineEdit(this);
        line->setObjectName(QStringLiteral("composite_%1").arg(ctrlNo));
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        line->setReadOnly(true);
        // The line is read-only, so its text is set by code. textEdited reports user typing alone,
        // so textChanged is needed for such a change to be noticed; the period line below relies
        // on the same.
        connect(line, &QLineEdit::textChanged, this, &formModal::ctrlValueChanged);
        return line;
    }
    case FFT_Object: {
        auto link = new ctrlObjSet(this, ctrlNo);
        link->setObjectName(QStringLiteral("ctrlObjSet_%1").arg(ctrlNo));
        connect(link, &ctrlObjSet::Click, this, &formModal::linkObjClicked);
        connect(link, qOverload<int>(&ctrlObjSet::Clear), this, &formModal::linkObjCleared);
        // The widget is also kept by number, so that it can be reached directly without a search
        // by object name.
        objSetCtrls.insert(ctrlNo, link);
        if (readOnly)
            link->setEnabled(false);
        return link;
    }
    case FFT_Combination: {
        markChanged(ctrlNo);
        auto combi = new ctrlCombi(this, ctrlNo, static_cast<omCombiField *>(field)->variants);
        combi->setObjectName(QStringLiteral("ctrlCombi_%1").arg(ctrlNo));
        connect(combi, &ctrlCombi::CombiChanged, this, &formModal::combiChanged);
        return combi;
    }
    case FFT_File:
        return createFileControl(ctrlNo);
    case FFT_Calculation:
        return createCalcControl(field, ctrlNo);
    case FFT_Period: {
        auto line = new QLineEdit(this);
        line->setObjectName(QStringLiteral("calcPeriod_%1").arg(ctrlNo));
        line->setReadOnly(true);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        line->setMinimumWidth(dateWidth());
        connect(line, &QLineEdit::textChanged, this, &formModal::ctrlValueChanged);
        if (focusPending)
            takeFocusLater(line, true);
        return line;
    }
    case FFT_LinkToField:
        return createLinkTargetControl(field, ctrlNo);
    default:
        return nullptr;
    }
}

// Builds the editor for a field shown through a link. The path is: the link field of this object,
// the object it points to, and the target field there. A break at any step returns null. The
// editor's look follows the target's kind, while its number belongs to the field of this dialog.
QWidget *formModal::createLinkTargetControl(omField *field, int ctrlNo)
{
    auto flink = static_cast<omFLinkField *>(field);
    auto link = object->fieldById(flink->linkFieldId);
    if (!link || link->kind != FFT_Object)
        return nullptr;
    const omObject *linked = host.structure->getObject(static_cast<omObjField *>(link)->linkedObjectId);
    omField *target = linked ? linked->fieldById(flink->linkedFieldId) : nullptr;
    if (!target)
        return nullptr;
    // The target may itself be a link to a field of a further object, so the chain is followed to
    // the field that supplies the value. If it cannot be resolved, the link field itself stays the
    // target and gets the plain line at the end.
    if (target->kind == FFT_LinkToField) {
        int holder = linked->id;
        if (omField *final = resolveFLinkTarget(linked, &holder, target))
            target = final;
    }
    if (target->kind == FFT_Number) {
        auto number = static_cast<omNumberField *>(target);
        return createNumberControl(ctrlNo, number->decimals, 0.0, number->suffix, true);
    }
    // The result depends on the calculation's kind: createCalcControl returns null for a result
    // that is neither number nor date, and that null is passed on.
    if (target->kind == FFT_Calculation)
        return createCalcControl(target, ctrlNo);
    if (target->kind == FFT_String && static_cast<omStringField *>(target)->subtype == 2)
        return createTextControl(ctrlNo, true, static_cast<omStringField *>(target)->defaultText);
    // Every other kind is shown as read-only text without default, pattern or placeholder. The
    // cast holds because createStringControl always returns a bare QLineEdit, not a frame.
    auto line = qobject_cast<QLineEdit *>(createStringControl(ctrlNo, true, QString(), QString(), false, false, QString()));
    if (target->kind == FFT_Date) {
        line->setAlignment(Qt::AlignCenter);
        line->setFixedWidth(dateWidth());
    }
    return line;
}

// Builds a single-line editor. The default text is set before the signal is connected, so it does
// not reach ctrlValueChanged, and the number is marked as changed by hand instead.
QWidget *formModal::createStringControl(int ctrlNo, bool readOnly, const QString &def, const QString &regex,
                                        bool password, bool autoFill, const QString &placeholder)
{
    auto line = new QLineEdit(this);
    line->setObjectName(QStringLiteral("edit_%1").arg(ctrlNo));
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->setPlaceholderText(placeholder);
    line->setReadOnly(readOnly);
    if (password) {
        line->setEchoMode(QLineEdit::Password);
        // The filter switches the echo mode with the focus; see eventFilter, which recognises the
        // line by its edit_ name.
        line->installEventFilter(this);
    }
    // A pattern that is no valid expression would refuse every value, and the record could
    // never be saved: it counts as no pattern.
    const QRegExp pattern(regex, Qt::CaseSensitive, QRegExp::RegExp);
    if (!regex.isEmpty() && pattern.isValid())
        line->setValidator(new QRegExpValidator(pattern, this));
    if (!def.isEmpty()) {
        line->setText(def);
        markChanged(ctrlNo);
    }
    // Choosing a completion sets the text by code, which emits textChanged but not textEdited.
    // Lines with completion therefore listen to textChanged; the others listen to typing alone, so
    // text filled in by code does not count as an edit.
    if (autoFill)
        connect(line, &QLineEdit::textChanged, this, &formModal::ctrlValueChanged);
    else
        connect(line, &QLineEdit::textEdited, this, &formModal::ctrlValueChanged);
    if (focusPending && !readOnly)
        takeFocusLater(line, true);
    return line;
}

// Builds the multi-line editor. As with the single line, the default goes in before the connection
// and is marked by hand. Afterwards textChanged also fires when code sets the text.
QWidget *formModal::createTextControl(int ctrlNo, bool readOnly, const QString &def)
{
    auto text = new scrollPlainTextEdit(this, false);
    text->setObjectName(QStringLiteral("text_%1").arg(ctrlNo));
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    text->setReadOnly(readOnly);
    if (!def.isEmpty()) {
        text->setPlainText(def);
        markChanged(ctrlNo);
    }
    connect(text, &QPlainTextEdit::textChanged, this, &formModal::ctrlValueChanged);
    return text;
}

// Returns a frame holding the spin box and its suffix label, so callers that need the input itself
// must look for the child named dspin_ and the number.
QWidget *formModal::createNumberControl(int ctrlNo, int decimals, double value, const QString &suffix, bool readOnly)
{
    markChanged(ctrlNo);
    auto frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameNumber_%1").arg(ctrlNo));
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto spin = new DoubleSpinBox(this);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A QDoubleSpinBox is limited to 0 to 99.99 by default and would clamp negative or larger
    // values, so the range is opened to all finite doubles.
    spin->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    // Decimals precede the value because the spin box rounds to the precision in force, two places
    // by default: 1.2345 set too early would lose its last digits even in a field with four
    // decimals.
    spin->setDecimals(decimals);
    spin->setRoundedValue(value);
    spin->setReadOnly(readOnly);
    spin->setObjectName(QStringLiteral("dspin_%1").arg(ctrlNo));
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The resize connection is made further down, after the value is set, so the starting text has
    // to be fitted here once.
    fitToText(spin, spin->text());
    connect(spin, &QDoubleSpinBox::textChanged, this, &formModal::ctrlValueChanged);
    // A long number is shown whole.
    connect(spin, &QDoubleSpinBox::textChanged, this, [this, spin](const QString &text) { fitToText(spin, text); });
    if (focusPending && !readOnly)
        takeFocusLater(spin, true);
    layout->addWidget(spin, 0);
    layout->addWidget(new QLabel(suffix, frame), 0);
    layout->addStretch(1);
    return frame;
}

// Offers two forms: a date edit with a calendar popup, returned bare, or a typed line with a hint
// label in a frame. In both, the input is named date_ and the number, so a search by that name
// need not know which form was built.
QWidget *formModal::createDateControl(int ctrlNo, bool calendar, bool readOnly)
{
    markChanged(ctrlNo);
    if (calendar) {
        auto edit = new ctrlDateEdit(this);
        edit->setObjectName(QStringLiteral("date_%1").arg(ctrlNo));
        // The popup has to be enabled first, since calendarWidget() returns null without it and
        // the next two lines would dereference that.
        edit->setCalendarPopup(true);
        edit->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
        edit->calendarWidget()->setGridVisible(true);
        edit->setDisplayFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                         : QStringLiteral("dd.MM.yyyy"));
        // Today's date is set before valueChanged is connected, so this starting value does not
        // arrive in dateCalendarChanged as an edit.
        edit->setDate(QDate::currentDate());
        // A record's date may be none: a stored empty date stays empty until one is chosen.
        edit->setEmptyAllowed(true);
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        edit->setFixedWidth(dateWidth());
        connect(edit, &ctrlDateEdit::valueChanged, this, &formModal::dateCalendarChanged);
        return edit;
    }
    auto frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameDate_%1").arg(ctrlNo));
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto line = new QLineEdit(this);
    line->setAlignment(Qt::AlignCenter);
    line->setObjectName(QStringLiteral("date_%1").arg(ctrlNo));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->setFixedWidth(dateWidth());
    line->setReadOnly(readOnly);
    // Checks the form, not the calendar: three groups parted by a space, slash, dot, comma or
    // hyphen. "9.9.2009", "2009-09-09" and "9 sep 2009" pass, while "9 september 2009" fails
    // because the middle group takes at most three characters. A date such as 99.99.2009 passes as
    // well.
    line->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("\\d{1,4}[ /.,-]{1}([\\da-zA-Z]{1,3})[ /.,-]{1}\\d{1,4}$")), this));
    connect(line, &QLineEdit::textChanged, this, &formModal::dateTextChanged);
    if (focusPending && !readOnly)
        takeFocusLater(line, true);
    // The label starts empty and is renamed from the common label name to one with the number, so
    // that the hint of this particular date can be found.
    QWidget *hint = createLabelControl(QString(), QString());
    hint->setObjectName(QStringLiteral("hintDate_%1").arg(ctrlNo));
    layout->addWidget(line, 1);
    layout->addWidget(hint, 0);
    layout->addStretch(1);
    return frame;
}

// The view selects one of four time editors, and any value other than 1, 2 or 3 gives the plain
// value editor. All derive from ctrlTime, so naming and the TimeChanged connection are done once
// after the switch.
QWidget *formModal::createTimeControl(omField *field, int ctrlNo)
{
    markChanged(ctrlNo);
    auto time = static_cast<omTimeField *>(field);
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("00:00")) + 12;
    ctrlTime *control;
    QString prefix;
    switch (time->view) {
    case 1:
        control = new ctrlTimeString(this, ctrlNo, time->minTime, time->maxTime, width);
        prefix = QStringLiteral("ctrlTimeString_%1");
        break;
    case 2:
        control = new ctrlTimeInterval(this, ctrlNo, time->minTime, time->maxTime, time->interval, QApplication::font());
        prefix = QStringLiteral("ctrlTimeInterval_%1");
        break;
    case 3:
        control = new ctrlTimeList(this, ctrlNo, time->timeList, QApplication::font());
        prefix = QStringLiteral("ctrlTimeList_%1");
        break;
    default:
        control = new ctrlTimeValue(this, ctrlNo, time->minTime, time->maxTime, width);
        prefix = QStringLiteral("ctrlTimeValue_%1");
        break;
    }
    control->setObjectName(prefix.arg(ctrlNo));
    connect(control, &ctrlTime::TimeChanged, this, &formModal::timeChanged);
    return control;
}

// Builds a choice among variants, as a combo box when view is not 0 and otherwise as a row of
// buttons. Style 1 adds pictures in both forms. The first variant is selected from the start.
QWidget *formModal::createSwitchControl(omField *field, int ctrlNo)
{
    markChanged(ctrlNo);
    auto radio = static_cast<omRadioField *>(field);
    QHash<QString, QString> images;
    if (radio->style == 1) {
        // Pictures are matched to variants by file name without regard to case: variant "Red"
        // takes red.png. The first match wins, and as the list is unsorted, red.jpg beside red.png
        // leaves the choice to the directory order. A missing folder gives an empty list and so no
        // pictures.
        const QDir resource(host.project->projectSubDir(host.project->projectName, false).filePath(QStringLiteral("_resource")));
        const QFileInfoList files = resource.entryInfoList(
            {QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::NoSort);
        for (const QString &variant : radio->variants) {
            for (const QFileInfo &file : files) {
                if (file.completeBaseName().toLower() == variant.toLower()) {
                    images.insert(variant, file.filePath());
                    break;
                }
            }
        }
    }
    if (radio->view != 0) {
        auto box = new QComboBox(this);
        box->setObjectName(QStringLiteral("comboRadio_%1").arg(ctrlNo));
        box->setMaxVisibleItems(50);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        for (const QString &variant : radio->variants) {
            if (radio->style == 1)
                box->addItem(QIcon(images.value(variant, QStringLiteral(":/img/img/empty16.png"))), variant);
            else
                box->addItem(variant);
        }
        // Connected after filling, because adding the first item to an empty combo box selects it
        // and would otherwise report a change nobody made.
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &formModal::switchValueChanged);
        return box;
    }
    auto frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameRadio_%1").arg(ctrlNo));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bool first = true;
    for (const QString &variant : radio->variants) {
        auto button = new QToolButton(frame);
        // All buttons of the field share one name, so a search by name has to gather them all and
        // look for the checked one.
        button->setObjectName(QStringLiteral("radio_%1").arg(ctrlNo));
        button->setText(variant);
        button->setCheckable(true);
        // Auto-exclusion works among buttons with the same parent. Each field has its own frame,
        // so checking a button here does not release one in another field.
        button->setAutoExclusive(true);
        if (radio->style == 1) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setIconSize(QSize(16, 16));
            if (images.contains(variant))
                button->setIcon(usefulFunctions::pictureIcon(images.value(variant), 16));
        }
        button->setChecked(first);
        first = false;
        // clicked comes from the user, or from click(), but not from setChecked, so the
        // preselection above and later selection by code stay silent.
        connect(button, &QToolButton::clicked, this, &formModal::switchValueChanged);
        layout->addWidget(button, 1);
    }
    layout->addStretch(1);
    return frame;
}

// Builds a read-only display for a calculated value: result kind 2 is a date, kind 1 a number with
// its suffix, and any other kind has no editor. Also used for calculations reached through a link,
// with the linking field's number.
QWidget *formModal::createCalcControl(omField *field, int ctrlNo)
{
    auto calc = static_cast<omCalcField *>(field);
    if (calc->resultKind == 2) {
        markChanged(ctrlNo);
        // The typed date form is reused as read-only. Only the frame is renamed; the inner line
        // and the hint keep their date_ and hintDate_ names, and dateTextChanged still runs when
        // code sets the text.
        QWidget *frame = createDateControl(ctrlNo, false, true);
        frame->setObjectName(QStringLiteral("frameCalcDate_%1").arg(ctrlNo));
        return frame;
    }
    if (calc->resultKind != 1)
        return nullptr;
    markChanged(ctrlNo);
    auto frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameCalc_%1").arg(ctrlNo));
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto line = new QLineEdit(frame);
    line->setObjectName(QStringLiteral("lineCalcNum_%1").arg(ctrlNo));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->setReadOnly(true);
    line->setFixedWidth(dateWidth());
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(line, &QLineEdit::textChanged, this, &formModal::ctrlValueChanged);
    auto suffix = new QLabel(calc->suffix, frame);
    suffix->setObjectName(QStringLiteral("labelSuffix_%1").arg(ctrlNo));
    layout->addWidget(line);
    layout->addWidget(suffix);
    layout->addStretch(1);
    return frame;
}

// Makes a caption, or a horizontal rule when the text is exactly three dashes. The names carry no
// number and so are shared; a caller that must find its label again renames it, as
// createDateControl does.
QWidget *formModal::createLabelControl(const QString &text, const QString &colour)
{
    if (text == QLatin1String("---")) {
        auto line = new QFrame(this);
        line->setObjectName(QStringLiteral("horLine_"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    auto label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("ll_"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    const QColor color(colour);
    // An empty or unknown colour leaves the label in its normal colour. The sheet receives the
    // parsed colour rather than the given text, so "red" is written as #ff0000.
    if (!colour.isEmpty() && color.isValid())
        label->setStyleSheet(QStringLiteral("QLabel{color: %1; }").arg(color.name()));
    return label;
}

// Attaches suggestions to the editor of a field. The field id is turned back into a tab and an
// editor number; if the field, tab, number or line edit is not found, the values are dropped
// silently.
void formModal::setCompleterValues(int fieldId, const QStringList &values)
{
    if (!object->fieldById(fieldId))
        return;
    const int tab = fieldTab(fieldId);
    // A reverse lookup, since the map runs from number to field. Object links and links to fields
    // are kept in other maps and so give -1 here.
    const int ctrlNo = ctrlFields.key(fieldId, -1);
    if (tab == -1 || ctrlNo == -1)
        return;
    auto line = qobject_cast<QLineEdit *>(findControl(tab, QString::number(ctrlNo)));
    if (!line)
        return;
    auto completer = new QCompleter(values, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    line->setCompleter(completer);
}

// Common slot of the directory and file editors. They report their own number, so no sender lookup
// is needed.
void formModal::stringDirFileEdited(int ctrlNo)
{
    markChanged(ctrlNo);
}

// Shows a password in clear while its line has the focus and masks it again on leaving.
// createStringControl installs the filter on password lines alone; on another edit_ line, losing
// the focus would turn ordinary text into dots.
bool formModal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName().startsWith(QLatin1String("edit_"))) {
        if (auto line = qobject_cast<QLineEdit *>(watched)) {
            if (event->type() == QEvent::FocusIn)
                line->setEchoMode(QLineEdit::Normal);
            else if (event->type() == QEvent::FocusOut)
                line->setEchoMode(QLineEdit::Password);
        }
    }
    // The event is passed on in every case, because the line still needs its focus events for the
    // cursor and selection, and the base dialog may filter too.
    return sizeSavingDialog::eventFilter(watched, event);
}
