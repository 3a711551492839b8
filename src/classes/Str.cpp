#include "Str.h"

#include "Enums.h"
#include "Translator.h"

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

QString Str::msgObjectsAndForms()
{
    return trc(QStringLiteral("~Objects and forms"));
}

QString Str::fieldTypeIcon(int kind)
{
    const char *name = nullptr;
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
    case Enums::FFT_Paint: name = "color"; break;
    case Enums::FFT_Calculation: name = "calc"; break;
    case Enums::FFT_Period: name = "period"; break;
    case Enums::FFT_LinkToField: name = "field_link"; break;
    case Enums::FFT_Reminder: name = "reminder"; break;
    default: return QString();
    }
    return QStringLiteral(":/field/img/field/%1.png").arg(QLatin1String(name));
}
