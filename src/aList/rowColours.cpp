/*
 * Compiles the conditions of an object's Paint fields into rules and tests them against the values
 * of list rows. The constructor resolves each condition's operand through a link tree and records
 * the column path and formatter of its value, so that a list can request these as extra cells.
 * From there a row goes one of two ways: addRow stores its formatted values until paint colours
 * the filled table, or colourOfRow gives the colour at once. Both ways end in firstHolding and
 * termHolds, so they judge a row alike.
 */
#include "rowColours.h"

#include "OM/field/omColorField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "data/requestText.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QTableWidget>
#include <QVarLengthArray>

using namespace Enums;

namespace {

bool isNumberKind(const omField *field)
{
    return field && (field->kind == FFT_Number || field->kind == FFT_Calculation);
}

// A key path ("o||+f" steps joined by "||.") as a column path ("o||.f" steps joined by "||,").
QString columnPathOfKeyPath(const QString &keyPath)
{
    // The order matters: "1||+2||.3||+4" first becomes "1||+2||,3||+4" and then "1||.2||,3||.4".
    // The other way round, the new "||." inside a step would be turned into "||," too.
    return QString(keyPath).replace(Req::Element, Req::Pair).replace(Req::SubValue, Req::Element);
}

// Numbers written with "." and without group separators, whatever the user's locale.
const QLocale &plainNumbers()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        // With this option "1,234" fails to parse instead of being read as 1234, which lets
        // termHolds go on to the user's locale, where the comma may be the decimal sign.
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

} // namespace

rowColours::rowColours(const WindowHost &host, omObject *object)
    : m_host(host)
{
    // Without an object there are no rules and no operands, and the link tree stays null, which
    // the destructor's delete accepts.
    if (!object)
        return;
    m_linkTree = new omLinkTree(host.structure);
    for (omField *field : qAsConst(object->fields)) {
        if (omField::isColorConditionOperand(field))
            m_linkTree->build(object->id, field, QString(), QString(), -1, true);
    }
    for (omField *field : object->fieldsOfType(FFT_Paint)) {
        const auto paint = static_cast<omColorField *>(field);
        if (paint->condition.isEmpty())
            continue;
        const QStringList terms = paint->conditionTerms();
        if (terms.isEmpty())
            continue;
        Rule rule;
        rule.colour = paint->colour;
        // One bad term drops the whole rule: a term that does not split into three parts, an
        // unknown operand, or a number that cannot be read. Leaving out just that term would
        // loosen the condition and colour more rows.
        bool usable = true;
        for (const QString &text : terms) {
            const QStringList parts = paint->splitCondition(text);
            const int index = parts.size() == 3 ? m_linkTree->indexOfPath(parts.at(0)) : -1;
            if (index < 0) {
                usable = false;
                break;
            }
            Term term;
            term.operand = m_linkTree->fieldIds.value(index);
            term.op = parts.at(1);
            term.text = parts.at(2);
            term.numeric = isNumberKind(m_linkTree->fields.value(index));
            if (term.numeric) {
                bool ok = false;
                term.number = plainNumbers().toDouble(term.text.trimmed(), &ok);
                if (!ok) {
                    usable = false;
                    break;
                }
            }
            rule.terms << term;
            // An operand used by several terms is requested once. The term is already in the rule,
            // so if the operand cannot be resolved below, the term stays without a value and keeps
            // its rule from holding.
            if (m_operands.contains(term.operand))
                continue;
            const omObject *owner = m_host.structure->getObject(term.operand.first);
            const omField *operand = m_linkTree->fields.value(index);
            if (!owner || !operand)
                continue;
            QString path;
            if (term.operand.first == object->id && m_linkTree->keyPaths.value(index).count(Req::Element) == 0) {
                path = m_host.structure->fieldColumnPath(object, operand, QString());
            } else {
                // Through the object links on the way: every step but the last as the link field's
                // record, then the operand as its own object shows it.
                QStringList steps = Req::splitDrop(m_linkTree->keyPaths.value(index), Req::Element);
                // The last step is the operand itself, which own already describes. Steps "1||+5"
                // and "2||+7" with own "2||.7" give "1||.5||,2||.7".
                steps.removeLast();
                const QString own = m_host.structure->fieldColumnPath(owner, operand, QString());
                if (steps.isEmpty() || own.isEmpty())
                    continue;
                path = columnPathOfKeyPath(steps.join(Req::Element)) + Req::Pair + own;
            }
            if (path.isEmpty())
                continue;
            // These five lists grow together: one index means the same operand in each of them and
            // is also its place among the extra cells.
            m_operands << term.operand;
            m_operandPaths << path;
            m_operandObjects << owner;
            m_operandFields << operand;
            m_operandFormats.emplace_back(m_host.structure, owner, operand, false, false);
        }
        if (usable)
            m_rules << rule;
    }
    // The terms were copied into their rules before their operands had a place, so the places are
    // filled in here; indexOf gives -1 for an operand that was not taken.
    for (Rule &rule : m_rules) {
        for (Term &term : rule.terms)
            term.operandIndex = m_operands.indexOf(term.operand);
    }
}

rowColours::~rowColours()
{
    delete m_linkTree;
}

void rowColours::addRow(int row, const QStringList &cells, int first)
{
    // A row with too few cells is not stored and so stays unpainted: with first 6 and 3 operands
    // it needs 9 cells.
    if (m_operands.isEmpty() || first < 0 || first + m_operands.size() > cells.size())
        return;
    QHash<QPair<int, int>, QString> &values = m_rowValues[row];
    for (int i = 0; i < m_operands.size(); ++i)
        values.insert(m_operands.at(i), m_operandFormats[size_t(i)].text(cells.at(first + i)));
}

QString rowColours::colourOfRow(const QVector<QStringRef> &cells, int first) const
{
    if (m_rules.isEmpty() || first < 0 || first + m_operands.size() > cells.size())
        return QString();
    // Filled in operand order, so a term's operandIndex leads straight to its value without the
    // hash that addRow builds. The array is complete before the lookup takes pointers into it.
    QVarLengthArray<QString, 8> values;
    for (int i = 0; i < m_operands.size(); ++i)
        values.append(m_operandFormats[size_t(i)].text(cells.at(first + i).toString()));
    return firstHolding([&values](const Term &term) {
        return term.operandIndex < 0 ? nullptr : &values[term.operandIndex];
    });
}

template <typename Lookup>
QString rowColours::firstHolding(const Lookup &valueOf) const
{
    // Rules stand in the order of the Paint fields, so an earlier field takes precedence. A rule
    // without terms would hold for any row, but the constructor skips empty conditions.
    for (const Rule &rule : m_rules) {
        bool holds = true;
        for (const Term &term : rule.terms) {
            if (!termHolds(term, valueOf(term))) {
                holds = false;
                break;
            }
        }
        if (holds)
            return rule.colour;
    }
    return QString();
}

QString rowColours::colourFor(const QHash<QPair<int, int>, QString> &values) const
{
    return firstHolding([&values](const Term &term) -> const QString * {
        const auto found = values.constFind(term.operand);
        return found == values.constEnd() ? nullptr : &found.value();
    });
}

void rowColours::paint(QTableWidget *table) const
{
    // The keys are the row numbers given to addRow, so the table must not be sorted or lose rows
    // between those calls and this one.
    for (auto it = m_rowValues.constBegin(); it != m_rowValues.constEnd(); ++it) {
        const QString colour = colourFor(it.value());
        if (colour.isEmpty())
            continue;
        const QBrush brush{QColor(colour)};
        for (int column = 0; column < table->columnCount(); ++column) {
            if (QTableWidgetItem *item = table->item(it.key(), column))
                item->setBackground(brush);
        }
    }
}

bool rowColours::termHolds(const Term &term, const QString *found) const
{
    // A missing value fails the term whatever its operator, "!=" included.
    if (!found)
        return false;
    const QString &value = *found;
    if (!term.numeric) {
        const bool equal = value.compare(term.text, Qt::CaseInsensitive) == 0;
        if (term.op == QLatin1String("="))
            return equal;
        if (term.op == QLatin1String("!="))
            return !equal;
        return false;
    }
    bool ok = false;
    // "2.5" is read at this first attempt; "2,5" is refused here and read as 2.5 by a user locale
    // with a decimal comma. A value that neither can read, such as an empty one, fails even "!=".
    double number = plainNumbers().toDouble(value, &ok);
    if (!ok)
        number = QLocale().toDouble(value, &ok);
    if (!ok)
        return false;
    if (term.op == QLatin1String(">"))
        return number > term.number;
    if (term.op == QLatin1String(">="))
        return number >= term.number;
    if (term.op == QLatin1String("<"))
        return number < term.number;
    if (term.op == QLatin1String("<="))
        return number <= term.number;
    if (term.op == QLatin1String("="))
        return number == term.number;
    if (term.op == QLatin1String("!="))
        return number != term.number;
    return false;
}
