// Values of the record dialog that follow other fields while the user types: composite texts,
// calculations, periods and copied values, the requests that fetch the values of linked records
// they read, and the requests of Link-to-field editors. Formulas and link trees are prepared
// once, when the editors exist; a change only substitutes values and evaluates.
#include "formModal.h"

#include "OM/CompositeEvaluator.h"
#include "OM/field/omCalcField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omStringField.h"
#include "OM/formulaScanners.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "data/requestText.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QDate>
#include <QDebug>
#include <QTime>

using namespace Enums;

namespace {

// Tag appended to debug output so a message can be traced back to the dialog's set-up.
const char *const Where = "(form/formModal)";

QString todayText()
{
    return formModal::dateText(QDate::currentDate().toJulianDay());
}

// A key path without its first step: the steps after the link field, in the linked object.
QString shortenedKeyPath(const QString &keyPath, bool *ok)
{
    // A path of one step sets ok to false and is returned as it is, because there is nothing after
    // the link to ask for. A path of three steps gives the last two, joined with the same
    // separator.
    QStringList pieces = Req::splitDrop(keyPath, Req::Element);
    *ok = pieces.size() > 1;
    if (*ok)
        pieces.removeFirst();
    return pieces.join(Req::Element);
}

// Number and date fields are the two kinds read here. Other kinds give an empty string, which
// initCopyFields takes as "copies nothing".
QString copySourceOf(const omField *field)
{
    if (field->kind == FFT_Number)
        return static_cast<const omNumberField *>(field)->copySource;
    if (field->kind == FFT_Date)
        return static_cast<const omDateField *>(field)->copySource;
    return QString();
}

// Guards one field against a formula that reaches itself again (A = B + 1, B = A + 1).
class Recomputing
{
public:
    // Membership is tested in the initialiser list, before the body inserts the id. Testing after
    // the insert would make a guard see its own mark and refuse the first entry as well.
    Recomputing(QSet<int> *set, int fieldId) : m_set(set), m_fieldId(fieldId), m_entered(!set->contains(fieldId))
    {
        if (m_entered)
            set->insert(fieldId);
    }
    // A guard that was refused must leave the set alone, because the mark belongs to an outer call
    // that is still running. Removing it here would let the next step of the same loop in again.
    // Once the outer guard ends, the field can be recomputed normally.
    ~Recomputing()
    {
        if (m_entered)
            m_set->remove(m_fieldId);
    }
    bool entered() const { return m_entered; }

private:
    // The set is borrowed from the dialog and shared by nested guards, so it has to outlive them.
    QSet<int> *m_set;
    int m_fieldId;
    bool m_entered;
};

} // namespace

// Reverse lookup: the tables map a dependent field to what it reads, and this finds the dependents
// of one source. A formula that names a source twice stores the pair twice, so repeats are
// dropped. Sorting makes the order of recomputation independent of the hash order. The result is a
// separate list, so callers can walk it while values change.
QList<int> formModal::keysHolding(const QMultiHash<int, int> &table, int value)
{
    QList<int> keys;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == value && !keys.contains(it.key()))
            keys << it.key();
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Composites and periods share one table, so a value stored for one is seen by the other. A family
// other than Comp and Calc falls through to the copy table. The reference is to the live table, so
// writing to it changes what the next evaluation reads.
QHash<QString, QString> &formModal::valueTable(int family)
{
    return family == Comp ? depValuesCompPeriod : family == Calc ? depValuesCalc : depValuesCopy;
}

// Ordinary editors are searched first and object-link editors second; -1 means the field has
// neither.
int formModal::ctrlOfObjField(int fieldId) const
{
    int ctrlNo = ctrlFields.key(fieldId, -1);
    return ctrlNo != -1 ? ctrlNo : ctrlObjFields.key(fieldId, -1);
}

// Several controls can show the same field, and a plain hash lookup by value would pick one of
// them arbitrarily. Taking the lowest number keeps registration and later updates on the same
// control: with controls 7 and 4 both showing field 3, the result is 4. Without an editor the
// result is -1, which callers read as "keep the value in fieldValues".
int formModal::firstCtrlOf(const QHash<int, int> &table, int fieldId) const
{
    int first = -1;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == fieldId && (first == -1 || it.key() < first))
            first = it.key();
    }
    return first;
}

// A date field whose view is 0 starts at today, other fields at their own default. Formulas
// substitute text, so they ask for the date as text; copied values start from the day number
// instead. A dot in the reference means it goes through a link, and that is passed on to
// defaultValue. A null field gives an empty string.
QString formModal::startingValue(const QString &reference, omField *field, bool todayAsText) const
{
    if (!field)
        return QString();
    if (field->kind == FFT_Date && static_cast<omDateField *>(field)->view == 0)
        return todayAsText ? todayText() : QString::number(QDate::currentDate().toJulianDay());
    return field->defaultValue(false, reference.contains(QLatin1Char('.')));
}

void formModal::initDependentFields()
{
    // The tree has to be complete before the three init calls below, because they turn formula
    // references into sequence numbers by looking up its paths. String fields of subtype 2 and 6
    // are not built into it here.
    linkTree->clear();
    for (omField *field : object->fields) {
        if (field->kind == FFT_String) {
            const int subtype = static_cast<omStringField *>(field)->subtype;
            if (subtype == 2 || subtype == 6)
                continue;
        }
        linkTree->build(m_objectId, field, QString(), QString(), -1, true);
    }
    initCalcFields();
    initCompositeFields();
    initPeriodFields();
}

// Files one reference under exactly one of four tables: own field with an editor, own field
// without one, link with an editor, link without one. The update methods later search these tables
// backwards with keysHolding, so a reference put in the wrong table would not react to its source.
void formModal::registerDependency(int fieldId, const QString &reference, int seq, QMultiHash<int, int> *depCtrls,
                                   QMultiHash<int, int> *depHidden, QMultiHash<int, int> *depObjCtrls,
                                   QMultiHash<int, int> *depHiddenLinks)
{
    // The pair holds the id of the object that owns the referenced field, then the id of the field
    // itself.
    const QPair<int, int> owner = linkTree->fieldIds.value(seq);
    if (owner.first == m_objectId) {
        const int ctrlNo = firstCtrlOf(ctrlFields, owner.second);
        if (ctrlNo != -1)
            depCtrls->insert(fieldId, ctrlNo);
        else
            depHidden->insert(fieldId, owner.second);
        return;
    }
    for (auto it = objSetCtrls.cbegin(); it != objSetCtrls.cend(); ++it) {
        // The dot is part of the comparison so that a link captioned "City" matches "City.Name"
        // but not "CityCode.Name".
        if (reference.startsWith(ctrlCaptions.value(it.key()) + QLatin1Char('.'))) {
            depObjCtrls->insert(fieldId, it.key());
            return;
        }
    }
    // Sorted ids make the lowest matching field win whatever the hash order is.
    QList<int> hidden = hiddenFields.keys();
    std::sort(hidden.begin(), hidden.end());
    for (int id : hidden) {
        if (reference.startsWith(hiddenFields.value(id) + QLatin1Char('.'))) {
            depHiddenLinks->insert(fieldId, id);
            return;
        }
    }
    // Neither an editor nor a hidden field matches the start of the reference. The id -1 still
    // records the dependency, but buildLinkRequests goes through the ids in hiddenFields and so
    // prepares no request for it.
    depHiddenLinks->insert(fieldId, -1);
}

// Builds a request whose record id is still a placeholder. For linked object 12, editor control 5
// and sequence number 3 the parts are 12, t12, the request code and the items 1, 5, #objLinkRecId#
// and 3 paired with its key path. The leading 1 or 0 tells whether the key is a control number or
// a field id, since the two number ranges can overlap.
QString formModal::linkRequestTemplate(int linkedObjectId, bool editor, int key, const QList<int> &seqs) const
{
    QStringList items{editor ? QStringLiteral("1") : QStringLiteral("0"), QString::number(key),
                      QStringLiteral("#objLinkRecId#")};
    for (int seq : seqs) {
        bool ok = false;
        const QString path = shortenedKeyPath(linkTree->keyPaths.value(seq), &ok);
        if (ok)
            items << QString::number(seq) + Req::Pair + path;
    }
    return QStringList{QString::number(linkedObjectId), QStringLiteral("t%1").arg(linkedObjectId),
                       QString::number(RSC_LinkedValues), items.join(Req::Item)}
        .join(Req::Part);
}

// Runs after the references of a whole family are registered, so that one request per link can
// fetch what several formulas need. The sequence numbers found are stored besides the request
// text, because refreshLinks uses them to blank the values when the link is emptied.
void formModal::buildLinkRequests(const QStringList &references, const QMultiHash<int, int> &depObjCtrls,
                                  const QMultiHash<int, int> &depHiddenLinks, QMultiHash<int, int> *linkSeqs,
                                  QMultiHash<int, int> *hiddenLinkSeqs, QHash<int, QString> *linkRequests,
                                  QHash<int, QString> *hiddenLinkRequests)
{
    QList<int> seqs = linkTree->displayPaths.keys();
    std::sort(seqs.begin(), seqs.end());
    // One template per link the references go through: an object-link editor (keyed by its
    // control number) or a link field without editor (keyed by its field id). False when the
    // link's field is gone, which ends the set-up.
    const auto prepare = [&](int key, int fieldId, const QString &caption, bool editor, QMultiHash<int, int> *seqTable,
                             QHash<int, QString> *requests) {
        QList<int> own;
        for (int seq : seqs) {
            const QString path = linkTree->displayPaths.value(seq);
            if (path.startsWith(caption + QLatin1Char('.')) && references.contains(path)) {
                seqTable->insert(key, seq);
                own << seq;
            }
        }
        // A link that no reference goes through is no failure: true lets the caller carry on with
        // the next one.
        if (own.isEmpty())
            return true;
        const omField *link = object->fieldById(fieldId);
        if (!link)
            return false;
        // For a link field of another kind the sequence numbers are kept but no request is stored.
        if (link->kind == FFT_Object)
            requests->insert(key, linkRequestTemplate(static_cast<const omObjField *>(link)->linkedObjectId, editor,
                                                      key, own));
        return true;
    };
    // A link is prepared only if the dependency tables name it, so links that the formulas do not
    // use cost no request.
    const QList<int> dependedCtrls = depObjCtrls.values();
    QList<int> linkCtrls = ctrlObjFields.keys();
    std::sort(linkCtrls.begin(), linkCtrls.end());
    for (int ctrlNo : linkCtrls) {
        if (dependedCtrls.contains(ctrlNo)
            && !prepare(ctrlNo, ctrlObjFields.value(ctrlNo), ctrlCaptions.value(ctrlNo), true, linkSeqs, linkRequests))
            return;
    }
    const QList<int> dependedHidden = depHiddenLinks.values();
    QList<int> hidden = hiddenFields.keys();
    std::sort(hidden.begin(), hidden.end());
    for (int fieldId : hidden) {
        if (dependedHidden.contains(fieldId)
            && !prepare(fieldId, fieldId, hiddenFields.value(fieldId), false, hiddenLinkSeqs, hiddenLinkRequests))
            return;
    }
}

void formModal::initCalcFields()
{
    // Lets a formula use [~today] like any other reference; updateCalc substitutes it from this
    // table.
    depValuesCalc.insert(QStringLiteral("~today"), todayText());
    QStringList all;
    Dependencies &d = deps[Calc];
    // qAsConst keeps the range loop from detaching the shared container.
    for (const QList<omField *> &fields : qAsConst(fieldsByTab)) {
        for (omField *field : fields) {
            if (field->kind != FFT_Calculation)
                continue;
            auto calc = static_cast<omCalcField *>(field);
            if (calc->formula.isEmpty())
                continue;
            QStringList refs;
            for (const QString &ref : calc->formulaOperands()) {
                const int seq = linkTree->indexOfPath(ref);
                // A reference that is unknown or not usable as an operand is left out of the
                // tables, so updateCalc has no value for it from here and its brackets stay in the
                // expression.
                if (seq < 0 || !omField::isCalcOperand(linkTree->fields.value(seq)))
                    continue;
                refs << ref;
                omField *source = linkTree->fields.value(seq);
                // A time starts as "?" because updateCalc substitutes non-empty values only. An
                // empty start would leave the bracketed reference standing in the expression.
                depValuesCalc.insert(ref, source->kind == FFT_Time ? QStringLiteral("?")
                                                                   : startingValue(ref, source, true));
                // The kind is kept beside the value because updateCalc treats empty numbers and
                // raw times specially and sees nothing but the reference text by then.
                depKindsCalc.insert(ref, source->kind);
                registerDependency(field->id, ref, seq, &d.depCtrls, &d.depHidden, &d.depObjCtrls, &d.depHiddenLinks);
            }
            calcRefs.insert(field->id, refs);
            all << refs;
        }
    }
    buildLinkRequests(all, d.depObjCtrls, d.depHiddenLinks, &d.linkSeqs, &d.hiddenLinkSeqs, &d.linkRequests,
                      &d.hiddenLinkRequests);
}

void formModal::initCompositeFields()
{
    // Constants go into the table first, since the composites below are evaluated within the loop
    // and may read them. A field reference with the same name as a constant replaces it.
    if (const QHash<QString, QString> *constants = host.structure->getConstants()) {
        for (auto it = constants->cbegin(); it != constants->cend(); ++it)
            depValuesCompPeriod.insert(it.key(), it.value());
    }
    // The fallbacks apply when the shared helper object does not exist yet.
    const QString format = usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
    const QString separator = usefulFunctions::instance ? usefulFunctions::instance->dateSeparator() : QStringLiteral(".");
    QStringList all;
    Dependencies &d = deps[Comp];
    for (const QList<omField *> &fields : qAsConst(fieldsByTab)) {
        for (omField *field : fields) {
            if (field->kind != FFT_Composite)
                continue;
            auto composite = static_cast<omCompositeField *>(field);
            if (composite->formula.isEmpty())
                continue;
            QStringList refs;
            for (const QString &ref : compositeFormulaRefs(composite)) {
                const int seq = linkTree->indexOfPath(ref);
                if (seq < 0) {
                    qDebug().noquote() << "seq == -1" << ref << Where;
                    continue;
                }
                omField *source = linkTree->fields.value(seq);
                // Composites are not accepted as sources of other composites, which rules out
                // chains between them in this table.
                if (source->kind == FFT_Composite)
                    continue;
                refs << ref;
                depValuesCompPeriod.insert(ref, startingValue(ref, source, true));
                registerDependency(field->id, ref, seq, &d.depCtrls, &d.depHidden, &d.depObjCtrls, &d.depHiddenLinks);
            }
            compRefs.insert(field->id, refs);
            // The formula is handed over once here; later changes only call evaluate with the
            // current values.
            compEvaluators.insert(field->id,
                                  QSharedPointer<CompositeEvaluator>::create(composite->formula, linkTree, format, separator));
            all << refs;
            // Comes last because updateComposite needs both the evaluator and the starting values
            // inserted above.
            updateComposite(field->id);
        }
    }
    buildLinkRequests(all, d.depObjCtrls, d.depHiddenLinks, &d.linkSeqs, &d.hiddenLinkSeqs, &d.linkRequests,
                      &d.hiddenLinkRequests);
}

void formModal::initPeriodFields()
{
    for (const QList<omField *> &fields : qAsConst(fieldsByTab)) {
        for (omField *field : fields) {
            if (field->kind != FFT_Period)
                continue;
            auto period = static_cast<omPeriodField *>(field);
            // An end of a period is either "~today" or the decimal id of a field of this object.
            // With an unusable end the period is skipped altogether.
            const auto usable = [this](const QString &operand) {
                bool ok = false;
                const int id = operand.toInt(&ok);
                return operand == QLatin1String("~today") || (ok && object->fieldById(id));
            };
            if (!usable(period->date1) || !usable(period->date2))
                continue;
            QString first;
            QString second;
            if (period->date1 == QLatin1String("~today"))
                first = QStringLiteral("~today");
            else if (period->date2 == QLatin1String("~today"))
                second = QStringLiteral("~today");
            if (!first.isEmpty() || !second.isEmpty())
                depValuesCompPeriod.insert(QStringLiteral("~today"), todayText());
            // Field ids have to be turned into display paths, since the value table is keyed by
            // path. With date1 "4", date2 "~today" and field 4 shown as "Start", first becomes
            // "Start" and the expression "[Start]-[~today]".
            QList<int> seqs = linkTree->displayPaths.keys();
            std::sort(seqs.begin(), seqs.end());
            for (int seq : seqs) {
                const QPair<int, int> owner = linkTree->fieldIds.value(seq);
                if (owner.first != m_objectId)
                    continue;
                const QString id = QString::number(owner.second);
                const QString path = linkTree->displayPaths.value(seq);
                if (first.isEmpty() && id == period->date1)
                    first = path;
                else if (id == period->date2)
                    second = path;
                else
                    continue;
                omField *source = linkTree->fields.value(seq);
                // A date whose view is not 0 starts empty, and one empty end makes updatePeriod
                // clear the period until the user enters a date.
                if (source && source->kind == FFT_Date)
                    depValuesCompPeriod.insert(path, static_cast<omDateField *>(source)->view != 0 ? QString() : todayText());
                const int ctrlNo = firstCtrlOf(ctrlFields, owner.second);
                if (ctrlNo != -1)
                    periodDepCtrls.insert(field->id, ctrlNo);
                else
                    periodDepHidden.insert(field->id, owner.second);
            }
            // The expression is stored only when both ends are known. Without it updatePeriod
            // works with an empty text and clears the value.
            if (!first.isEmpty() && !second.isEmpty())
                periodExprs.insert(field->id, QStringLiteral("[%1]-[%2]").arg(first, second));
            // Periods are evaluated at set-up only in FM_New mode.
            if (mode == FM_New)
                updatePeriod(field->id);
        }
    }
}

void formModal::initCopyFields()
{
    Dependencies &d = deps[Copy];
    for (const QList<omField *> &fields : qAsConst(fieldsByTab)) {
        for (omField *field : fields) {
            const QString setting = copySourceOf(field);
            // Only a setting enclosed in square brackets is taken as a reference; other text is
            // ignored.
            if (setting.isEmpty() || !setting.startsWith(QLatin1Char('[')) || !setting.endsWith(QLatin1Char(']')))
                continue;
            const QString ref = QString(setting).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            const int seq = linkTree->indexOfPath(ref);
            if (seq < 0) {
                qDebug().noquote() << "copy field not found" << QStringLiteral("\"%1\"").arg(ref) << Where;
                continue;
            }
            copyPaths.insert(field->id, ref);
            const QString start = startingValue(ref, linkTree->fields.value(seq), false);
            const QPair<int, int> owner = linkTree->fieldIds.value(seq);
            if (owner.first == m_objectId) {
                depValuesCopy.insert(ref, start);
                const int ctrlNo = firstCtrlOf(ctrlFields, owner.second);
                if (ctrlNo != -1)
                    d.depCtrls.insert(field->id, ctrlNo);
                else
                    d.depHidden.insert(field->id, owner.second);
            } else {
                // The copy reads a linked record. An object-link editor whose caption starts the
                // reference is looked for first, because its value can change while the dialog is
                // open.
                int through = -1;
                for (auto it = objSetCtrls.cbegin(); it != objSetCtrls.cend(); ++it) {
                    if (ref.startsWith(ctrlCaptions.value(it.key()) + QLatin1Char('.'))) {
                        through = it.key();
                        break;
                    }
                }
                if (through != -1) {
                    d.depObjCtrls.insert(field->id, through);
                } else {
                    // A starting value is stored for a link without editor, but not for one with
                    // an editor.
                    depValuesCopy.insert(ref, start);
                    // The owner is another object and no editor matched, so registerDependency can
                    // reach only its hidden-link branch. The first three tables are therefore
                    // throwaways that stay empty.
                    QMultiHash<int, int> unused;
                    registerDependency(field->id, ref, seq, &unused, &unused, &unused, &d.depHiddenLinks);
                }
            }
            // Runs as soon as the table holds something, not necessarily the value of this field;
            // a missing value copies as an empty string.
            if (!depValuesCopy.isEmpty())
                updateCopy(field->id);
        }
    }
    buildLinkRequests(copyPaths.values(), d.depObjCtrls, d.depHiddenLinks, &d.linkSeqs, &d.hiddenLinkSeqs,
                      &d.linkRequests, &d.hiddenLinkRequests);
}

// Follows Link-to-field fields until one of another kind is reached. The field passed in must
// itself be of kind FFT_LinkToField, because it is cast without a check. The object id is
// overwritten at each hop, so on success it names the object holding the returned field. It may
// also have changed when the result is null, so callers must test the result first.
omField *formModal::resolveFLinkTarget(const omObject *start, int *objectId, const omField *field) const
{
    const omObject *holder = start;
    const omField *current = field;
    // A chain of Link-to-field fields that comes back to itself ends after as many steps as
    // could be distinct.
    for (int step = 0; step < 64 && holder && current; ++step) {
        auto flink = static_cast<const omFLinkField *>(current);
        const omField *link = holder->fieldById(flink->linkFieldId);
        // The chain breaks when the link field is gone or is not an object link, and the caller
        // then prepares no request.
        if (!link || link->kind != FFT_Object)
            return nullptr;
        *objectId = static_cast<const omObjField *>(link)->linkedObjectId;
        holder = host.structure->getObject(*objectId);
        omField *next = holder ? holder->fieldById(flink->linkedFieldId) : nullptr;
        if (!next || next->kind != FFT_LinkToField)
            return next;
        current = next;
    }
    return nullptr;
}

void formModal::initFLinkRequests()
{
    for (const QList<omField *> &fields : qAsConst(fieldsByTab)) {
        for (omField *field : fields) {
            if (field->kind != FFT_LinkToField)
                continue;
            auto flink = static_cast<omFLinkField *>(field);
            if (flink->linkFieldId == -1 || flink->linkedFieldId == -1)
                continue;
            const omField *link = object->fieldById(flink->linkFieldId);
            if (!link || link->kind != FFT_Object)
                continue;
            const int linkedId = static_cast<const omObjField *>(link)->linkedObjectId;
            const omObject *linked = host.structure->getObject(linkedId);
            omField *target = linked ? linked->fieldById(flink->linkedFieldId) : nullptr;
            if (!target)
                continue;
            // Object and field id of the value to show. A target that is itself an object link
            // holds just a reference to a record, so the key field of the object it points to is
            // wanted instead.
            QPair<int, int> wanted;
            if (target->kind == FFT_Object) {
                const int other = static_cast<omObjField *>(target)->linkedObjectId;
                wanted = {other, omObject::keyFieldId(host.structure->getObject(other))};
            } else if (target->kind == FFT_LinkToField) {
                int holder = linkedId;
                omField *final = resolveFLinkTarget(linked, &holder, target);
                if (!final)
                    continue;
                if (final->kind == FFT_Object) {
                    const int other = static_cast<omObjField *>(final)->linkedObjectId;
                    wanted = {other, omObject::keyFieldId(host.structure->getObject(other))};
                } else {
                    wanted = {holder, final->id};
                }
            } else {
                wanted = {linkedId, target->id};
            }
            // The same field can be reached along several paths: with two links to one object,
            // "Buyer.City" and "Seller.City" have the same pair. A single candidate is taken
            // directly; among several the display path must start with the caption of this link,
            // and the lowest sequence number wins.
            QList<int> candidates;
            for (auto it = linkTree->fieldIds.cbegin(); it != linkTree->fieldIds.cend(); ++it) {
                if (it.value() == wanted)
                    candidates << it.key();
            }
            std::sort(candidates.begin(), candidates.end());
            int chosen = -1;
            if (candidates.size() == 1) {
                chosen = candidates.first();
            } else if (candidates.size() > 1) {
                const QString caption = target->kind == FFT_LinkToField
                                            ? host.structure->linkedFieldCaption(object, field, QString())
                                            : link->fullName() + QLatin1Char('.') + target->fullName();
                for (int seq : candidates) {
                    if (linkTree->displayPaths.value(seq).startsWith(caption)) {
                        chosen = seq;
                        break;
                    }
                }
            }
            if (chosen == -1)
                continue;
            // Control number or field id of the link decides which pair of tables is filled, so
            // that a change of the link can find its request in either case.
            const int editor = ctrlObjFields.key(link->id, -1);
            if (editor != -1)
                fLinkCtrlOfField.insert(field->id, editor);
            else
                fLinkFieldOfField.insert(field->id, link->id);
            bool ok = false;
            const QString path = shortenedKeyPath(linkTree->keyPaths.value(chosen), &ok);
            // Same layout as in linkRequestTemplate, except that the key path is paired with the
            // id of the Link-to-field field instead of a sequence number, since the value belongs
            // to that field directly.
            const QStringList items{editor != -1 ? QStringLiteral("1") : QStringLiteral("0"),
                                    QString::number(editor != -1 ? editor : link->id), QStringLiteral("#objLinkRecId#"),
                                    QString::number(field->id) + Req::Pair + path};
            const QString request = QStringList{QString::number(linkedId), QStringLiteral("t%1").arg(linkedId),
                                                QString::number(RSC_LinkFieldValues), items.join(Req::Item)}
                                        .join(Req::Part);
            if (editor != -1)
                fLinkRequestsByCtrl.insert(editor, request);
            else
                fLinkRequestsByField.insert(link->id, request);
        }
    }
}

// Prepares, for object links that have an editor, the fixed part of the request that fetches the
// text of a chosen record. fLinkValueRequest adds the record id later.
void formModal::initObjLinkFields()
{
    for (const QList<omField *> &fields : qAsConst(fieldsByTab)) {
        for (omField *field : fields) {
            if (field->kind != FFT_Object || static_cast<omObjField *>(field)->linkedObjectId == -1)
                continue;
            const int ctrlNo = ctrlObjFields.key(field->id, -1);
            if (ctrlNo == -1)
                continue;
            const QString path = host.structure->linkFieldCaption(field, QString());
            const int seq = linkTree->indexOfPath(path);
            if (seq < 0) {
                qDebug().noquote() << "sn==-1" << QStringLiteral("\"%1\"").arg(path) << Where;
                continue;
            }
            bool ok = false;
            const QString keyPath = shortenedKeyPath(linkTree->keyPaths.value(seq), &ok);
            // A path with nothing after the link gives no entry, because there would be no field
            // to fetch.
            if (ok)
                fLinkValueKeys.insert(ctrlNo, QString::number(ctrlNo) + Req::Item + keyPath);
        }
    }
}

// The request goes to the dialog's own object and table, not to the linked one. For control 5 and
// record 42 the items are 5, the key path and 42.
QString formModal::fLinkValueRequest(int ctrlNo, int recId) const
{
    QStringList parts = Req::splitDrop(fLinkValueKeys.value(ctrlNo), Req::Item);
    parts << QString::number(recId);
    return QStringList{QString::number(m_objectId), tableName, QString::number(RSC_LinkText), parts.join(Req::Item)}
        .join(Req::Part);
}

// Takes the current values from the table, so callers must store a changed value there first. The
// guard stays active while the editor is being set, which stops a change that leads back to this
// field.
void formModal::updateComposite(int fieldId)
{
    Recomputing guard(&recomputing, fieldId);
    if (!guard.entered())
        return;
    // A field that has no editor and is not among the hidden ones has nowhere to put the text.
    const int ctrlNo = firstCtrlOf(ctrlFields, fieldId);
    if (ctrlNo == -1 && !hiddenFields.contains(fieldId))
        return;
    const auto evaluator = compEvaluators.value(fieldId);
    if (!evaluator)
        return;
    const QString text = evaluator->evaluate(depValuesCompPeriod);
    if (ctrlNo != -1)
        findControlSetValue(ctrlNo, text, false);
    else
        fieldValues.insert(fieldId, text);
}

// Handles two sources in one call: the control that changed and a field without editor. The
// control is treated as a link only when no composite reads it directly.
void formModal::updateCompositesOf(int ctrlNo, int hiddenFieldId)
{
    const Dependencies &d = deps[Comp];
    const QList<int> direct = keysHolding(d.depCtrls, ctrlNo);
    if (direct.isEmpty()) {
        const QList<int> throughLink = keysHolding(d.depObjCtrls, ctrlNo);
        if (!throughLink.isEmpty())
            refreshLinks(Comp, throughLink, ctrlNo);
    } else {
        const int fieldId = ctrlFields.value(ctrlNo, -1);
        if (fieldId == -1)
            return;
        // The new value has to be in the table before the loop, because updateComposite reads
        // nothing else. The caption serves as the key and so has to match the reference in the
        // formula.
        depValuesCompPeriod.insert(ctrlCaptions.value(ctrlNo), getControlValue(ctrlNo, fieldId, false, false, false, true));
        for (int composite : direct)
            updateComposite(composite);
    }
    const QList<int> hidden = keysHolding(d.depHidden, hiddenFieldId);
    if (hidden.isEmpty())
        return;
    const omField *field = object->fieldById(hiddenFieldId);
    // The caption stored for the hidden field is preferred, and its full name is used when there
    // is none.
    const QString caption = hiddenFields.contains(hiddenFieldId) ? hiddenFields.value(hiddenFieldId)
                                                                 : field ? field->fullName() : QString();
    depValuesCompPeriod.insert(caption, fieldValues.value(hiddenFieldId));
    for (int composite : hidden)
        updateComposite(composite);
}

// Substitutes values for the bracketed references, then either passes the expression to the editor
// or calculates it here. For [Price]*[Count] with Price 12 and an empty number Count the
// expression becomes 12*0.
void formModal::updateCalc(int fieldId)
{
    Recomputing guard(&recomputing, fieldId);
    if (!guard.entered())
        return;
    const int ctrlNo = firstCtrlOf(ctrlFields, fieldId);
    if (ctrlNo == -1 && !hiddenFields.contains(fieldId))
        return;
    const auto calc = static_cast<const omCalcField *>(object->fieldById(fieldId));
    if (!calc || calc->kind != FFT_Calculation)
        return;
    QString expression = calc->formula;
    // The iterator is not const because times are rewritten in the table: "0930" becomes "09:30".
    // On a later pass that text no longer parses as HHmm and stays as it is.
    for (auto it = depValuesCalc.begin(); it != depValuesCalc.end(); ++it) {
        const int kind = depKindsCalc.value(it.key(), -1);
        if (kind == FFT_Time && !it.value().isEmpty()) {
            const QTime time = QTime::fromString(it.value(), QStringLiteral("HHmm"));
            if (time.isValid())
                it.value() = time.toString(QStringLiteral("HH:mm"));
        }
        // The brackets are part of the search text, so replacing [Price] leaves [PriceNet]
        // untouched.
        const QString item = QLatin1Char('[') + it.key() + QLatin1Char(']');
        if (!it.value().isEmpty())
            expression.replace(item, it.value());
        else if (kind == FFT_Number)
            expression.replace(item, QStringLiteral("0"));
    }
    // The editor is given the substituted expression, not a result.
    if (ctrlNo != -1) {
        findControlSetValue(ctrlNo, expression, false);
        return;
    }
    bool error = false;
    QStringList errors;
    const QString result = usefulFunctions::instance->calculate(expression, &error, &errors, QString());
    fieldValues.insert(fieldId, result);
    if (!hiddenFields.contains(fieldId))
        return;
    // With no editor to report the change, the result is published here for the calculations and
    // copies that read this field. Both tables must be filled before the loops, which may recurse;
    // the guard ends a chain that returns to a field still being computed.
    depValuesCalc.insert(hiddenFields.value(fieldId), result);
    depValuesCopy.insert(hiddenFields.value(fieldId), result);
    for (int other : keysHolding(deps[Calc].depHidden, fieldId))
        updateCalc(other);
    for (int other : keysHolding(deps[Copy].depHidden, fieldId))
        updateCopy(other);
}

void formModal::updateCalcsOf(int ctrlNo)
{
    updateFamilyOf(Calc, ctrlNo);
}

// Common path of calculations and copies. A control with direct dependents has its value stored
// under its caption and they are recomputed; otherwise it is tried as a link whose record may have
// changed.
void formModal::updateFamilyOf(int family, int ctrlNo)
{
    const Dependencies &d = deps[family];
    const QList<int> direct = keysHolding(d.depCtrls, ctrlNo);
    if (direct.isEmpty()) {
        const QList<int> throughLink = keysHolding(d.depObjCtrls, ctrlNo);
        if (!throughLink.isEmpty())
            refreshLinks(family, throughLink, ctrlNo);
        return;
    }
    const int fieldId = ctrlFields.value(ctrlNo, -1);
    if (fieldId == -1)
        return;
    // Calculations read times as shown, copied values dates as day numbers.
    valueTable(family).insert(ctrlCaptions.value(ctrlNo),
                              getControlValue(ctrlNo, fieldId, false, family == Copy, family == Calc, false));
    for (int dependant : direct)
        recompute(family, dependant);
}

void formModal::updatePeriod(int fieldId)
{
    Recomputing guard(&recomputing, fieldId);
    if (!guard.entered())
        return;
    const int ctrlNo = firstCtrlOf(ctrlFields, fieldId);
    if (ctrlNo == -1 && !hiddenFields.contains(fieldId))
        return;
    QString expression = periodExprs.value(fieldId);
    // One empty end empties the whole period: "[Start]-[End]" with End empty gives an empty text
    // instead of a half-filled expression. The loop stops at the first empty value that the
    // expression really uses.
    bool empty = false;
    for (auto it = depValuesCompPeriod.cbegin(); it != depValuesCompPeriod.cend() && !empty; ++it) {
        const QString item = QLatin1Char('[') + it.key() + QLatin1Char(']');
        if (!expression.contains(item))
            continue;
        if (it.value().isEmpty())
            empty = true;
        else
            expression.replace(item, it.value());
    }
    if (empty)
        expression.clear();
    if (ctrlNo != -1) {
        findControlSetValue(ctrlNo, expression, false);
        return;
    }
    // An empty expression is stored directly as an empty value, without going through the
    // calculation.
    if (expression.isEmpty()) {
        fieldValues.insert(fieldId, QString());
        return;
    }
    const auto period = static_cast<const omPeriodField *>(object->fieldById(fieldId));
    bool error = false;
    QStringList errors;
    const QString language = Translator::instance ? Translator::instance->currentLanguage() : QString();
    fieldValues.insert(fieldId, usefulFunctions::instance->calculatePeriod(language, expression, period->format,
                                                                           period->negativeText, &error, &errors,
                                                                           QString()));
}

// Reads the source value from the copy table and writes it to the editor or to fieldValues.
// Brackets are stripped from the setting so that the key matches the one stored by initCopyFields.
void formModal::updateCopy(int fieldId)
{
    Recomputing guard(&recomputing, fieldId);
    if (!guard.entered())
        return;
    const int ctrlNo = firstCtrlOf(ctrlFields, fieldId);
    if (ctrlNo == -1 && !hiddenFields.contains(fieldId))
        return;
    const omField *field = object->fieldById(fieldId);
    if (!field || (field->kind != FFT_Number && field->kind != FFT_Date))
        return;
    const QString ref = copySourceOf(field).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QString value = depValuesCopy.value(ref);
    if (ctrlNo != -1) {
        // Before a date goes to its editor, text in the display format is turned into a day
        // number. A value that does not parse in that format is passed on unchanged.
        if (field->kind == FFT_Date && !value.isEmpty()) {
            const QDate date = QDate::fromString(value, usefulFunctions::instance->dateFormat());
            if (date.isValid())
                value = QString::number(date.toJulianDay());
        }
        findControlSetValue(ctrlNo, value, false);
        return;
    }
    fieldValues.insert(fieldId, value);
    if (!hiddenFields.contains(fieldId))
        return;
    // Calculations that read this field without an editor are brought up to date from here, after
    // the new value is in their table.
    depValuesCalc.insert(hiddenFields.value(fieldId), value);
    for (int calc : keysHolding(deps[Calc].depHidden, fieldId))
        updateCalc(calc);
}

void formModal::updateCopiesOf(int ctrlNo)
{
    updateFamilyOf(Copy, ctrlNo);
}

// Lets the shared code address a family by number; what is neither Comp nor Calc is treated as a
// copy.
void formModal::recompute(int family, int fieldId)
{
    if (family == Comp)
        updateComposite(fieldId);
    else if (family == Calc)
        updateCalc(fieldId);
    else
        updateCopy(fieldId);
}

// Two outcomes: with a record chosen, its values are requested and nothing is recomputed here;
// with none, the old linked values are blanked and the dependents recomputed at once.
void formModal::refreshLinks(int family, const QList<int> &fieldIds, int ctrlNo)
{
    const int linkField = ctrlObjFields.value(ctrlNo, -1);
    if (linkField == -1)
        return;
    const int record = getControlValue(ctrlNo, linkField, true, true, false, false).toInt();
    const Dependencies &d = deps[family];
    if (record != -1) {
        if (d.linkRequests.contains(ctrlNo)) {
            // The template is copied before the replacement, so its placeholder is still there for
            // the next record chosen. For record 42, #objLinkRecId# becomes 42.
            sendRequest(RC_ReadModal, QString(d.linkRequests.value(ctrlNo))
                                          .replace(QLatin1String("#objLinkRecId#"), QString::number(record)));
        }
        return;
    }
    // Blanking comes before the recomputation, otherwise the dependents would still show values of
    // the record that was just removed. The keys stay in the table with empty strings, so
    // updateCalc can still turn empty numbers into 0.
    QHash<QString, QString> &values = valueTable(family);
    for (int seq : d.linkSeqs.values(ctrlNo)) {
        if (linkTree->displayPaths.contains(seq))
            values.insert(linkTree->displayPaths.value(seq), QString());
    }
    for (int fieldId : fieldIds)
        recompute(family, fieldId);
}
