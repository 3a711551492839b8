#pragma once

#include <QString>

// Fixed texts shown by many subsystems, each in the current interface language, and the
// resource paths of the field-kind icons. The class only has static members.
class Str
{
public:
    static QString msgObjectNotFound();
    static QString msgWrongRequestFormat();
    static QString msgWrongConditions();
    static QString msgDatabaseOperationFailed();
    static QString msgErrorSaveStructure();
    static QString msgDataReadError();
    static QString msgRecordGone();
    static QString msgCannotOpenDatabase();
    // The base of the project is no intact SQLite file (not a database, cut short, damaged).
    static QString msgBaseDamaged(const QString &project);
    // The leading "~" belongs to the text in every language.
    static QString msgObjectsAndForms();

    // A size in bytes as people read it: bytes (B) below a KB, else KB, MB or GB (of 1024) with
    // one decimal in the default locale.
    static QString dataSize(qint64 bytes);

    // The style of a control whose value is refused.
    static QString styleInvalid();
    // The same for widgets of one type only (a class name), so that a popup or a child of
    // another type keeps its own colours.
    static QString styleInvalidOf(const QString &type);
    // The style of a control whose value asks for attention (changed by a dependency, or a file
    // that would be replaced).
    static QString styleChanged();

    // ":/field/img/field/<name>.png" of a field kind (Enums::FormFieldType); empty for any other code.
    static QString fieldTypeIcon(int kind);

    // The template of the application style sheet: one line, rules in their fixed order, with
    // the placeholders FONT_NAME, FONT_SIZE, FONT_P1 (size - 1) and FONT_P4 (size / 4) that
    // Settings::styleSheet fills from the interface font. Rules pick the program's own widgets by
    // the beginning of their object name ([objectName^="btn_"] also matches btn_Prev).
    static QString styleSheet();

private:
    Str() = delete;
};
