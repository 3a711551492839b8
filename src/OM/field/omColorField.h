#pragma once

#include "omField.h"

#include <QStringList>

// A Paint field (kind 23): colours the list rows of the records its condition holds for.
class omColorField : public omField
{
public:
    omColorField(int id, const QString &name);
    omColorField(const omColorField &other) = default;

    QString colour;
    // The single comparison of older structures: read and copied, never written.
    int legacyFieldId = -1;
    int legacyComparison = 5;
    QString legacyValue;
    // Terms "[display path]operator value" separated by ","; all must hold.
    QString condition;
    QStringList operators;

    void Load(const omXmlElement &element) override;
    void LoadMavo(const omXmlElement &element) override;
    QString serialize() override;

    // The terms of the condition, each trimmed and once; empty when the condition is not well
    // formed.
    QStringList conditionTerms() const;
    // Name, operator and value of one term; empty texts where there is none.
    QStringList splitCondition(const QString &term) const;

private:
    omField *copy() const override;
};
