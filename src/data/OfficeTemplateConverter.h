#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Turns an office document of an outside product into a template of this program: the document
// is opened hidden and read-only, every pair (text, replacement) is replaced throughout it in
// list order, and it is stored at the target in the template format the target's suffix names
// (.dot, .dotx, .xlt, .xltx). True only when a non-empty template is there; otherwise nothing is
// left at the target. The office layer installs the converter; without one nothing converts.
class OfficeTemplateConverter
{
public:
    using Pairs = QList<QPair<QString, QString>>;

    virtual ~OfficeTemplateConverter();
    virtual bool convertWord(const QString &source, const QString &target, const Pairs &pairs) = 0;
    virtual bool convertExcel(const QString &source, const QString &target, const Pairs &pairs) = 0;

    // Whether a non-empty template was saved at the path; after a failed save nothing is left
    // there (the path named no file before).
    static bool keepSavedTemplate(bool saved, const QString &path);

    // Null when none is installed. The caller keeps ownership.
    static OfficeTemplateConverter *current();
    static void setCurrent(OfficeTemplateConverter *converter);
};
