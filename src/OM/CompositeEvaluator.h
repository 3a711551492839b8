#pragma once

#include "classes/TextFunc.h"

#include <QHash>
#include <QString>
#include <QStringList>

class omLinkTree;

// Computes the text of a Composite field for one record from its formula: free text in which
// "[path]" stands for the value of the field with that display path and "[Name(arguments)]" for
// a text function of such a value (numbers and money in words, Fill, Lower, Upper, dates, times
// and months in words, single characters, the conditional String). Calls do not nest.
//
// The formula is read once, left to right: each bracket item becomes the value of its field, or
// the result of its call, or stays as written when it is neither; values put into the text are
// never read again, so a value that itself holds "[x]" comes out as it is. Picture and barcode
// calls stay in the text for the document that shows them.
//
// The link tree tells which field a path names, to know its kind (dates are read in the
// configured date format). One evaluator serves one formula in one thread.
class CompositeEvaluator
{
public:
    CompositeEvaluator(const QString &formula, const omLinkTree *tree, const QString &dateFormat,
                       const QString &dateSeparator);

    // The composite text for the values of one record: display path -> value text, dates in
    // the configured date format.
    QString evaluate(const QHash<QString, QString> &values) const;

private:
    // The text a call gives; false when the call stays in the text as written.
    bool callText(const QString &call, const QHash<QString, QString> &values, QString *text) const;
    bool conditionalText(const QString &name, const QString &arguments, const QHash<QString, QString> &values,
                         QString *text) const;
    bool positionalText(const QString &name, const QString &path, const QString &value, QString *text) const;
    bool isDateField(const QString &path) const;

    QString m_formula;
    QStringList m_calls;
    const omLinkTree *m_tree;
    QString m_dateFormat;
    QString m_dateSeparator;
    TextFunc m_textFunc;
    QHash<QString, TextFunc::FuncInfo> m_functions;
};
