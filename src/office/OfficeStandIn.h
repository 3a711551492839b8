#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// One object of an automation model that the program's own LibreOffice stands in for (the Word
// and Excel applications and what they hand out). Members are known by name and by how many
// arguments they take; a property is read with no arguments and written with one value. Every
// answer tells whether the member is known, so that OfficeObject can report an unknown one.
class OfficeStandIn
{
public:
    virtual ~OfficeStandIn();

    struct Answer
    {
        bool known = false;
        QVariant value;
        std::shared_ptr<OfficeStandIn> object;
    };

    // A method or a property read; the answer holds a value or an object (null when the member
    // gives none, for example a search that finds nothing).
    virtual Answer call(const QString &name, const QVariantList &arguments) = 0;
    // A property write; false for an unknown property.
    virtual bool write(const QString &name, const QVariant &value);

protected:
    static Answer value(const QVariant &value);
    static Answer object(const std::shared_ptr<OfficeStandIn> &object);
    static Answer unknown();
    // The next occurrence of what in text at or after from, or -1: literal, case-sensitive
    // when asked, and with wholeWord not inside a longer word (letters, digits and "_") at an end
    // of the text sought that is a word character itself.
    static int findLiteral(const QString &text, const QString &what, int from, bool matchCase, bool wholeWord);
};
