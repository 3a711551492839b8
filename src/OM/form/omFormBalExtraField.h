#pragma once

#include <QObject>
#include <QString>

class omXmlElement;

// An extra column of a balance card, filled from a field of each source object.
class omFormBalExtraField : public QObject
{
public:
    omFormBalExtraField(int kind = -1, int id = -1, const QString &title = QString());
    omFormBalExtraField(const omFormBalExtraField &other);

    int id;
    // 1 String, 2 Number, 3 Date, 8 Switch or 10 Object: the kind of the values it shows.
    int kind;
    // Kept untrimmed.
    QString title;

    QString serialize() const;
};
