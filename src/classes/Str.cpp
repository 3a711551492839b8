/*
 * Builds strings for the interface: byte counts in readable units, translated messages, small
 * style sheets that mark a widget, icon paths and the application-wide style sheet. Nothing is
 * stored here. Each call makes its string anew, so a message has the wording trc returns at that
 * moment, and a copy kept by a caller does not follow a later change of language. The marking
 * sheets and the large sheet work together through Qt's cascade: a sheet set on a widget itself
 * wins over the application's, so a plain marking rule can recolour a field that the large sheet
 * styles in detail.
 */
#include "Str.h"

#include "Enums.h"
#include "Translator.h"

#include <QLocale>

// Chooses the unit by dividing by 1024 for as long as the value is large enough, with GB as the
// largest unit. 1023 gives 1023 B, 1536 gives 1.5 KB, 1048576 gives 1.0 MB, and 3298534883328,
// three times 1024 to the fourth power, gives 3072.0 GB, apart from the locale's separators and
// the translation of the unit.
QString Str::dataSize(qint64 bytes)
{
    // Whole bytes are shown without a decimal and through plain arg, which adds no group
    // separators. Zero and negative counts end here too: 0 gives 0 B and -5 gives -5 B, so the
    // code below meets only values of at least 1024.
    if (bytes < 1024)
        return trc(QStringLiteral("%1 B")).arg(bytes);
    // The first division is done here, so unit 0 already means KB. The conversion to double has to
    // come before it: in whole numbers 1536 / 1024 would be 1, and the half would be lost.
    double size = double(bytes) / 1024;
    int unit = 0;
    // Two more divisions at most, so unit ends as 0, 1 or 2, in step with the switch below. For
    // 5242880 bytes size starts at 5120; one step brings it to 5 with unit 1, and the loop stops.
    // The test looks at the unrounded value: 1048575 bytes stay just under 1024 KB and are shown
    // as 1024.0 KB, while one byte more gives 1.0 MB.
    for (; unit < 2 && size >= 1024; ++unit)
        size /= 1024;
    // A default-constructed QLocale is the application's default locale, so the decimal sign
    // follows it: 1.5 in English, 1,5 in German. The format 'f' with one decimal keeps a trailing
    // zero and avoids exponents, and a value of a thousand or more, such as 1023.5 KB, may receive
    // a group separator.
    const QString number = QLocale().toString(size, 'f', 1);
    // Each unit has a whole text of its own with the place for the number inside it, so a
    // translation can change the unit as well as its position. trc gets this fixed text before arg
    // fills it in; with the number already inserted, each size would be a different text to
    // translate. A translation has to keep the %1, or the number is not shown.
    switch (unit) {
    case 0:
        return trc(QStringLiteral("%1 KB")).arg(number);
    case 1:
        return trc(QStringLiteral("%1 MB")).arg(number);
    // Reached with unit 2 alone, since the loop cannot go higher. Writing it as the default also
    // gives each path through the function a return value.
    default:
        return trc(QStringLiteral("%1 GB")).arg(number);
    }
}

// The English literal is the argument of trc, here and in the other msg functions. Rewording it
// therefore changes what trc is asked for and not just the English wording, so the translations
// have to be changed along with it.
QString Str::msgObjectNotFound()
{
    return trc(QStringLiteral("Object not found"));
}

QString Str::msgWrongRequestFormat()
{
    return trc(QStringLiteral("Wrong request format"));
}

QString Str::msgWrongConditions()
{
    return trc(QStringLiteral("Wrong conditions"));
}

// Names neither the operation nor the reason the database gave. A caller that holds the error text
// has to show or log it separately, or it is lost to the user.
QString Str::msgDatabaseOperationFailed()
{
    return trc(QStringLiteral("Database operation failed"));
}

QString Str::msgErrorSaveStructure()
{
    return trc(QStringLiteral("Error save structure"));
}

QString Str::msgDataReadError()
{
    return trc(QStringLiteral("Data read error"));
}

// Says for certain that nothing was saved, but gives the deletion by another user only as a
// possibility. That fits a save which finds its record missing without knowing who removed it.
QString Str::msgRecordGone()
{
    return trc(QStringLiteral("The record was not saved: it no longer exists, another user may have deleted it."));
}

QString Str::msgCannotOpenDatabase()
{
    return trc(QStringLiteral("Cannot open database"));
}

// The name is inserted after the translation, so trc sees one fixed text for all projects. arg
// does not scan the inserted name again: a project called A%1 appears exactly so. An empty name
// leaves a sentence with a gap where the name would be.
QString Str::msgBaseDamaged(const QString &project)
{
    return trc(QStringLiteral("The base of project %1 is damaged")).arg(project);
}

// The leading ~ is part of the text handed to trc. Dropping it here would ask for a different
// text, so it has to stay the same on both sides.
QString Str::msgObjectsAndForms()
{
    return trc(QStringLiteral("~Objects and forms"));
}

// QWidget as a type selector matches subclasses as well, so one sheet suits a line edit, a list or
// a spin box. For the same reason it also colours the child widgets of the one it is set on;
// styleInvalidOf narrows the mark to one class where that is unwanted.
QString Str::styleInvalid()
{
    return styleInvalidOf(QStringLiteral("QWidget"));
}

// The type is put in front of the rule unchanged: QLineEdit gives "QLineEdit { background:
// rgb(255, 170, 170);}", a light red. Any selector that Qt style sheets accept will do, such as a
// class with an object name after #. The text is not checked here, so a malformed selector comes
// back as a malformed sheet.
QString Str::styleInvalidOf(const QString &type)
{
    return type + QStringLiteral(" { background: rgb(255, 170, 170);}");
}

// A pale yellow, with the same reach over subclasses and children as styleInvalid. setStyleSheet
// replaces the widget's earlier sheet, so a widget given this one after the invalid mark loses the
// red; the two marks do not add up. Setting an empty sheet takes the mark away and lets the
// application sheet show again.
QString Str::styleChanged()
{
    return QStringLiteral("QWidget { background: rgb(255, 248, 153);}");
}

// Maps a field type to its picture in the program's resources: FFT_Date gives
// ":/field/img/field/date.png". The result is a path and not an image, and whether the resource
// exists is not tested here. A new field type needs both a case in the switch and a picture of
// that name; without the case its icon path is empty.
QString Str::fieldTypeIcon(int kind)
{
    const char *name = nullptr;
    // The file names do not follow from the constants, so they cannot be derived from them:
    // FFT_Switch uses radio, FFT_Paint uses color and FFT_LinkToField uses field_link. Each break
    // matters, because falling through would silently give a type the next one's picture.
    switch (kind) {
    case Enums::FFT_String: name = "string"; break;
    case Enums::FFT_Number: name = "number"; break;
    case Enums::FFT_Date: name = "date"; break;
    case Enums::FFT_Time: name = "time"; break;
    case Enums::FFT_Switch: name = "radio"; break;
    case Enums::FFT_Composite: name = "composite"; break;
    case Enums::FFT_Object: name = "object"; break;
    case Enums::FFT_Label: name = "label"; break;
    case Enums::FFT_Combination: name = "combi"; break;
    case Enums::FFT_File: name = "file"; break;
    // The large style sheet names this same picture, color.png, for buttons whose object name
    // begins with obj_Color. Renaming or moving the file means changing both places.
    case Enums::FFT_Paint: name = "color"; break;
    case Enums::FFT_Calculation: name = "calc"; break;
    case Enums::FFT_Period: name = "period"; break;
    case Enums::FFT_LinkToField: name = "field_link"; break;
    case Enums::FFT_Reminder: name = "reminder"; break;
    // kind is a plain int, so values outside the listed types can arrive. They leave here with a
    // null string, which a caller can test with isEmpty; past this point name is set.
    default: return QString();
    }
    return QStringLiteral(":/field/img/field/%1.png").arg(QLatin1String(name));
}

// FONT_SIZE, FONT_NAME, FONT_P1 and FONT_P4 are placeholders returned as they stand; the sheet is
// usable only after they are replaced. None contains another, so the order of replacement is free.
// Most widget looks hang on object name prefixes, so renaming a widget can change its look, and
// the name should be set before the sheet is applied. A button named btn_Prev matches both btn_
// and btn_Prev with equal weight: the first sets a side padding of 6px, the later one 18px, and
// 18px wins. Moving the general rule below would undo that.
QString Str::styleSheet()
{
    // Later rules win over earlier ones of equal weight: the order is part of the look.
    return QStringLiteral(
        R"qss(QWidget { font: FONT_SIZEpt "FONT_NAME";})qss"
        R"qss(QWidget[objectName^="modalTop"] { background: #d6d6d6;})qss"
        R"qss(QWidget[objectName^="modalCenter"] { background: #d6d6d6;})qss"
        R"qss(QWidget[objectName^="modalBottom"] { background: #d6d6d6;})qss"
        R"qss(QLineEdit { padding: 0px 1px 0px 2px;})qss"
        R"qss(QDoubleSpinBox, QSpinBox, QTimeEdit { border-radius: 1px; padding: 0px;})qss"
        R"qss(QFrame[frameShape="0"][objectName^="textBrowser"] { border: none;})qss"
        R"qss(QScrollArea[objectName^="scroll_"] { border-radius: 1px; border: 1px solid #858379; background: #f4f0df;})qss"
        R"qss(QComboBox { combobox-popup: 0; border-radius: 1px; padding: -1px 0px 1px 4px; color: #000; border-top: 1px solid #ffffff; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.5 #ccc, stop:1 #ddd); border-bottom: 1px solid #ccc; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.5 #f9f9f9, stop:1 #ddd); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);})qss"
        R"qss(QComboBox:on { padding: 0px 0px 0px 4px; border-top-color: #888888; border-right-color: transparent; border-bottom-color: #bbbbbb; border-left-color: transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);})qss"
        R"qss(QComboBox:disabled { color: #bbbbbb;})qss"
        R"qss(QComboBox::drop-down { width: 0px; border: none;})qss"
        R"qss(QComboBox QAbstractItemView { min-width: 12em; border-radius: 1px; border: 1px solid #858379; color: #000; background: #f4f0df; selection-color: #f6f6f6; selection-background-color: #2b70c4;})qss"
        R"qss(QLineEdit, QPlainTextEdit, QListWidget, QTreeWidget, QSpinBox, QDoubleSpinBox, QTimeEdit, QDateEdit, QTableWidget, QTextBrowser, QSlider::groove { border-radius: 1px; border: 1px solid #c0c0c0; border-right: 1px solid #fff; border-bottom: 1px solid #fff; background: #f6f6f6;})qss"
        R"qss(QLineEdit:read-only, QLineEdit:disabled, QDateEdit:disabled { color: black; background: #f0f0f0;})qss"
        R"qss(QPlainTextEdit[readOnly="true"] { color: black; background: #f0f0f0;})qss"
        R"qss(QListWidget:disabled, QTreeWidget:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QTableWidget:disabled { color: black; background: #f0f0f0;})qss"
        R"qss(QTextBrowser[objectName^="htmlDetail"] { border: none; background: transparent;})qss"
        R"qss(QSpinBox:read-only { color: #aaa; background: #f0f0f0;})qss"
        R"qss(QDoubleSpinBox[readOnly="true"] { color: black; background: #f0f0f0;})qss"
        R"qss(QLabel { padding: 0px 1px 0px 1px; color: #666;})qss"
        R"qss(QLabel:disabled { color: #aaa;})qss"
        R"qss(QLabel[objectName^="ll_"] { font-size: FONT_P1pt; color: #3366CC; font-style: italic;})qss"
        R"qss(QLabel[objectName^="ll_"]:disabled { color: #aaa;})qss"
        R"qss(QDateEdit::drop-down { min-width: 51px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9); border: none; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.5 #cccccc, stop:1 #dddddd);})qss"
        R"qss(QDateEdit::drop-down:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #666666, stop:0.1 #aaaaaa, stop:0.2 #bbbbbb, stop:0.5 #aaaaaa, stop:1 #999999);})qss"
        R"qss(QDateEdit::down-arrow { image: url(:/btn/img/btn/btn_down.png);})qss"
        R"qss(QDateEdit::down-arrow:disabled { image: url(:/btn/img/btn/btn_down_dis.png);})qss"
        R"qss(QDateEdit QAbstractItemView { selection-background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #418dec, stop:1 #2b70c4);})qss"
        R"qss(QComboBox::selected:item, QDateEdit::selected:item, QToolButton::selected:item, QPushButton::selected:item, QListWidget::selected:item, QTableWidget::selected:item, QTabWidget::selected:item, QTabBar::selected:item, QTableView::selected:item { outline: none;})qss"
        R"qss(QToolButton[objectName^="tool_"] { border-radius: 1px; color: #444444; padding: 2px 0px 2px 0px; border-top: 1px solid #f6f6f6; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eeeeee, stop:0.5 #d6d6d6, stop:1 #e0e0e0); border-bottom: 1px solid transparent; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.5 #fefefe, stop:1 #e3e3e3); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.4 #eeeeee, stop:1 #dddddd);})qss"
        R"qss(QToolButton[objectName^="tool_"]:checked, QToolButton[objectName^="tool_"]:pressed { color: #000000; padding: 3px 0px 1px 0px; border-top-color: #777777; border-right-color: transparent; border-bottom-color: #bbbbbb; border-left-color: transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);})qss"
        R"qss(QToolButton[objectName^="btn_"] { padding: 2px 6px 2px 6px; color: #444444; border-top-left-radius: 1px; border-top-right-radius: 1px; border-top: 1px solid #f6f6f6; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e6e6e6, stop:0.5 #c6c6c6, stop:1 #c3c3c3); border-bottom: 1px solid #c6c6c6; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #d6d6d6); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f0f0f0, stop:0.3 #e6e6e6, stop:1 #c9c9c9);})qss"
        R"qss(QToolButton[objectName^="btn_"]:checked, QToolButton[objectName^="btn_"]:pressed { padding: 3px 6px 1px 6px; color: #000000; border-top-color: #888888; border-right-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #999999, stop:0.2 #cccccc, stop:1 #bbbbbb); border-bottom-color: #bbbbbb; border-left-color: transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);})qss"
        R"qss(QToolButton[objectName^="btn_"]:disabled { color: #bbbbbb;})qss"
        R"qss(QFrame[objectName^="btn_Up"] { border-top-left-radius: 1px; border-top-right-radius: 1px; border-top: 1px solid #f6f6f6; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e6e6e6, stop:0.5 #c6c6c6, stop:1 #c3c3c3); border-bottom: 1px solid #c6c6c6; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #d6d6d6); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f0f0f0, stop:0.3 #e6e6e6, stop:1 #c9c9c9);})qss"
        R"qss(QPushButton[objectName^="ctrl_"] { padding: 3px 12px 4px 12px; min-height: 19px; color: #444444; border-radius: 1px; border-top: 1px solid #f3f3f3; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d3d3d3, stop:0.6 #a9a9a9, stop:1 #bbbbbb); border-bottom: 1px solid #b9b9b9; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f3f3, stop:1 #d0d0d0); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f3f3, stop:0.5 #c9c9c9, stop:1 #b9b9b9);})qss"
        R"qss(QPushButton[objectName^="ctrl_"]:pressed { padding: 4px 12px 3px 12px; color: #000000; border-top-color: #666666; border-right: 1px solid transparent; border-bottom-color: #999999; border-left: 1px solid transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #666666, stop:0.1 #aaaaaa, stop:0.2 #bbbbbb, stop:0.5 #aaaaaa, stop:1 #999999);})qss"
        R"qss(QPushButton[objectName^="ctrl_"]:disabled { color: #aaaaaa;})qss"
        R"qss(QToolButton[objectName^="radio_"] { padding: -1px -2px 0px -2px; color: #666; border-top-left-radius: 1px; border-top-right-radius: 1px; border-top: 1px solid #ffffff; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.5 #ccc, stop:1 #ddd); border-bottom: 1px solid #ccc; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.5 #f9f9f9, stop:1 #ddd); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);})qss"
        R"qss(QToolButton[objectName^="radio_"]:checked, QToolButton[objectName^="radio_"]:pressed { padding: 0px -2px -1px -2px; color: #000; border-top-color: #c0c0c0; border-right-color: #ffffff; border-bottom-color: #ffffff; border-left-color: #c0c0c0; background: #f6f6f6;})qss"
        R"qss(QToolButton[objectName^="radio_"]:disabled { color: #bbbbbb;})qss"
        R"qss(QToolButton[objectName^="radio_ccc"] { border-right: none; border-left: none; padding-left: 20px; background-image: url(:/btn/img/btn/check_off.png); background-repeat: no-repeat; background-position: left center;})qss"
        R"qss(QToolButton[objectName^="radio_ccc"]:checked, QToolButton[objectName^="radio_ccc"]:pressed { padding-left: 20px; background: #f4f0df; background-image: url(:/btn/img/btn/check_on.png); background-repeat: no-repeat; background-position: left center;})qss"
        R"qss(QPushButton[objectName^="obj_"] { padding: 1px 4px 1px 4px; color: #000; text-align: left; border-radius: 1px; border-top: 1px solid #ffffff; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.5 #ccc, stop:1 #ddd); border-bottom: 1px solid #ccc; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.5 #f9f9f9, stop:1 #ddd); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);})qss"
        R"qss(QPushButton[objectName^="obj_"]:pressed { padding: 2px 4px 0px 4px; border-top-color: #888888; border-right-color: transparent; border-bottom-color: #bbbbbb; border-left-color: transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);})qss"
        R"qss(QPushButton[objectName^="obj_"]:disabled { color: #bbbbbb;})qss"
        R"qss(QPushButton[objectName^="obj_Clean"] { image: url(:/btn/img/btn/btn_objclean.png);})qss"
        R"qss(QPushButton[objectName^="obj_Clean"]:disabled { image: url(:/btn/img/btn/btn_objclean_dis.png);})qss"
        R"qss(QPushButton[objectName^="obj_Add"] { image: url(:/btn/img/btn/add.png);})qss"
        R"qss(QPushButton[objectName^="obj_Color"] { image: url(:/field/img/field/color.png);})qss"
        R"qss(QPushButton[objectName^="obj_Combi"] { image: url(:/btn/img/btn/btn_down.png);})qss"
        R"qss(QPushButton[objectName^="obj_Combi"]:disabled { image: url(:/btn/img/btn/btn_down_dis.png);})qss"
        R"qss(QPushButton[objectName^="obj_Time"] { image: url(:/img/img/clock.png);})qss"
        R"qss(QPushButton[objectName^="obj_Tags"] { image: url(:/btn/img/btn/list.png);})qss"
        R"qss(QPushButton[objectName^="btn_"] { padding: 0px 6px 1px 6px; border-radius: 1px; border-top: 1px solid #ffffff; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.5 #ccc, stop:1 #ddd); border-bottom: 1px solid #ccc; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.5 #f9f9f9, stop:1 #ddd); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);})qss"
        R"qss(QPushButton[objectName^="btn_"]:pressed { padding: 1px 6px 0px 6px; border-top-color: #888888; border-right-color: transparent; border-bottom-color: #bbbbbb; border-left-color: transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);})qss"
        R"qss(QPushButton[objectName^="btn_Prev"], QPushButton[objectName^="btn_Next"] { padding: 3px 18px 3px 18px;})qss"
        R"qss(QPushButton[objectName^="btn_Prev"]:pressed, QPushButton[objectName^="btn_Next"]:pressed { padding: 4px 18px 2px 18px;})qss"
        R"qss(QPushButton[objectName^="btn_Prev"] { image: url(:/btn/img/btn/prev.png);})qss"
        R"qss(QPushButton[objectName^="btn_Prev"]:disabled { image: url(:/btn/img/btn/prev_dis.png);})qss"
        R"qss(QPushButton[objectName^="btn_Next"] { image: url(:/btn/img/btn/next.png);})qss"
        R"qss(QPushButton[objectName^="btn_Next"]:disabled { image: url(:/btn/img/btn/next_dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_"] { padding: 1px 4px 1px 4px; border-radius: 1px; border-top: 1px solid #ffffff; border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.5 #ccc, stop:1 #ddd); border-bottom: 1px solid #ccc; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.5 #f9f9f9, stop:1 #ddd); background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);})qss"
        R"qss(QPushButton[objectName^="goto_"]:pressed { padding: 2px 4px 0px 4px; border-top-color: #888888; border-right-color: transparent; border-bottom-color: #bbbbbb; border-left-color: transparent; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);})qss"
        R"qss(QPushButton[objectName^="goto_Obj"] { image: url(:/btn/img/btn/btn_right.png);})qss"
        R"qss(QPushButton[objectName^="goto_Obj"]:disabled { image: url(:/btn/img/btn/btn_right_dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_Map"] { image: url(:/btn/img/btn/marker.png);})qss"
        R"qss(QPushButton[objectName^="goto_Map"]:disabled { image: url(:/btn/img/btn/marker_dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_Email"] { image: url(:/btn/img/btn/email.png);})qss"
        R"qss(QPushButton[objectName^="goto_Email"]:disabled { image: url(:/btn/img/btn/email_dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_Web"] { image: url(:/btn/img/btn/world.png);})qss"
        R"qss(QPushButton[objectName^="goto_Web"]:disabled { image: url(:/btn/img/btn/world_dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_Tree"] { image: url(:/dir/img/dir/tree.png);})qss"
        R"qss(QPushButton[objectName^="goto_Tree"]:disabled { image: url(:/dir/img/dir/tree_dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_Dir"] { image: url(:/btn/img/btn/link-folder.png);})qss"
        R"qss(QPushButton[objectName^="goto_Dir"]:disabled { image: url(:/btn/img/btn/link-folder-dis.png);})qss"
        R"qss(QPushButton[objectName^="goto_File"] { image: url(:/btn/img/btn/link-file.png);})qss"
        R"qss(QPushButton[objectName^="goto_File"]:disabled { image: url(:/btn/img/btn/link-file-dis.png);})qss"
        R"qss(QTabWidget::pane { border-radius: 1px; border-top: 1px solid #f6f6f6; top: -1px;})qss"
        R"qss(QTabBar::tab { border-top-left-radius: 1px; border-top-right-radius: 1px; padding: 1px 6px 1px 6px; color: #000; min-width: 32px; margin-left: 0px; border-top: 1px solid #f6f6f6; border-right: 1px solid #c0c0c0; border-bottom: 1px solid #f6f6f6; border-left: 1px solid #f6f6f6;})qss"
        R"qss(QTabBar::tab:selected, QTabBar::tab:hover { background: #d6d6d6;})qss"
        R"qss(QTabBar::tab:selected { border-bottom: 0px; margin-left: -1px; margin-right: -1px;})qss"
        R"qss(QTabBar::tab:!selected { color: #666666; margin-top: 2px;})qss"
        R"qss(QTabBar::tab:first:selected { margin-left: 0px;})qss"
        R"qss(QTabBar::tab:last:selected { margin-right: 0px;})qss"
        R"qss(QTabBar::tab:only-one { margin-top: 0px; margin-left: 0px; margin-right: 0px;})qss"
        R"qss(QWidget [objectName^="qt_tabwidget_stackedwidget"] { border-radius: 1px; border-left: 1px solid #f6f6f6; border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; background: #d6d6d6;})qss"
        R"qss(QDoubleSpinBox::up-button, QSpinBox::up-button, QTimeEdit::up-button { width: 0px; border: none;})qss"
        R"qss(QDoubleSpinBox::down-button, QSpinBox::down-button, QTimeEdit::down-button { width: 0px; border: none;})qss"
        R"qss(QListView::item { border-radius: 1px; padding: 2px 0px 2px 0px;})qss"
        R"qss(QListView::item:selected:active, QListView::item:selected:!active { color: #f6f6f6; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #418dec, stop:1 #2b70c4);})qss"
        R"qss(QListView::selected:item { outline: none;})qss"
        R"qss(QTreeView { border-radius: 1px; alternate-background-color: #efefef;})qss"
        R"qss(QTreeView::item { padding: 2px; border: none; border-right: 1px solid #efefef;})qss"
        R"qss(QTreeView::item:selected { color: #000000;})qss"
        R"qss(QTreeView::item:selected:active { color: #f6f6f6; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #418dec, stop:1 #2b70c4);})qss"
        R"qss(QTreeView::selected:item { outline: none;})qss"
        R"qss(QScrollBar { border-radius: 1px; margin: 2px; background: transparent;})qss"
        R"qss(QScrollBar::add-page, QScrollBar::sub-page { background: transparent;})qss"
        R"qss(QScrollBar::add-line, QScrollBar::sub-line { height: 0px;})qss"
        R"qss(QScrollBar::handle:vertical { border-radius: 1px; min-height: 40px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e9e9e9, stop:0.4 #dddddd, stop:1 #b9b9b9);})qss"
        R"qss(QScrollBar::handle:horizontal { border-radius: 1px; min-width: 40px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e9e9e9, stop:0.4 #dddddd, stop:1 #b9b9b9);})qss"
        R"qss(QHeaderView::section { color: #666666; padding: 1px; border: none; background: #e3e3e3;})qss"
        R"qss(QTableView { border-radius: 1px; alternate-background-color: #eee; gridline-color: #e3e3e3;})qss"
        R"qss(QTableView::item:selected { border-radius: 1px; color: #f6f6f6; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #418dec, stop:1 #2b70c4);})qss"
        R"qss(QTableView::item[objectName^="listColor"] { margin: 1px;})qss"
        R"qss(QWidget [objectName^="horLine"] { margin: 5px 0px 4px 0px; min-height: 0px; max-height: 0px; border-top: 1px solid qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 transparent, stop:0.5 #c0c0c0, stop:1 transparent); border-bottom: 1px solid qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 transparent, stop:0.5 #ffffff, stop:1 transparent);})qss"
        R"qss(QSplitter::handle:vertical { height: 4px;})qss"
        R"qss(QSplitter::handle { background: transparent;})qss"
        R"qss(QGroupBox { font-size: FONT_P1pt; font-style: italic; margin: FONT_P1 0 0 2px; padding: FONT_P1 1 1 0px; background: transparent; border-radius: 1px; border: 1px solid #c0c0c0; border-right: 1px solid #fff; border-bottom: 1px solid #fff;})qss"
        R"qss(QGroupBox::title { top: -FONT_P1px; margin-top: FONT_P4px; left: 6px; color: #3366CC;})qss"
        R"qss(QGroupBox::title:disabled { color: #3366CC;})qss"
        R"qss(QMenuBar { margin: 0px;})qss"
        R"qss(QWidget[objectName^="mm_"] { padding: 3px; border: 1px solid #aaa; border-top: 0px; border-left: 0px; border-right: 0px;})qss");
}
