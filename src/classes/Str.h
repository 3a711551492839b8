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
    // The leading "~" belongs to the text in every language.
    static QString msgObjectsAndForms();

    // ":/field/img/field/<name>.png" of a field kind (Enums::FormFieldType); empty for any other code.
    static QString fieldTypeIcon(int kind);

private:
    Str() = delete;
};
