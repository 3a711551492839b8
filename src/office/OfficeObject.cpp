#include "OfficeObject.h"

#include "ExcelStandIn.h"
#include "OfficeSession.h"
#include "OfficeStandIn.h"
#include "WordStandIn.h"

#include <QDebug>

namespace {

OfficeObject::CallObserver &callObserver()
{
    static OfficeObject::CallObserver observer;
    return observer;
}

} // namespace

OfficeObject::CallObserver OfficeObject::setCallObserver(CallObserver observer)
{
    // After the swap the parameter holds the previous observer, which the caller can put back
    // later.
    std::swap(callObserver(), observer);
    return observer;
}

struct OfficeObject::Result
{
    QVariant value;
    std::shared_ptr<OfficeStandIn> object;
};

OfficeObject::OfficeObject(const QString &control, QObject *parent)
    : QObject(parent)
    , m_control(control)
{
    const bool word = control == QLatin1String("Word.Application");
    const bool excel = control == QLatin1String("Excel.Application");
    if (!word && !excel) {
        qWarning() << "OfficeObject: no automation object" << control;
        return;
    }
    // When the session does not start, m_node stays empty and isNull() tells the caller.
    if (!OfficeSession::instance().start())
        return;
    if (word)
        m_node = std::make_shared<WordStandIn>();
    else
        m_node = std::make_shared<ExcelStandIn>();
}

OfficeObject::OfficeObject(const QString &control, const std::shared_ptr<OfficeStandIn> &node, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_node(node)
{
}

OfficeObject::~OfficeObject() = default;

bool OfficeObject::isNull() const
{
    return !m_node;
}

// Splits a signature into name and parameter count: "Open(QString,bool)" gives "Open" and 2,
// "Quit()" gives 0, and a bare "Text" gives -1, which marks a property. Without a closing
// parenthesis the parameters run to the end of the string.
QString OfficeObject::memberName(const QString &member, int *parameterCount)
{
    const int open = member.indexOf(QLatin1Char('('));
    if (open < 0) {
        *parameterCount = -1;
        return member.trimmed();
    }
    const int close = member.lastIndexOf(QLatin1Char(')'));
    const QString parameters = member.mid(open + 1, (close < open ? member.size() : close) - open - 1).trimmed();
    *parameterCount = parameters.isEmpty() ? 0 : parameters.count(QLatin1Char(',')) + 1;
    return member.left(open).trimmed();
}

OfficeObject::Result OfficeObject::invoke(const char *member, const QList<QVariant> &arguments) const
{
    Result result;
    if (!m_node)
        return result;
    int count = 0;
    const QString name = memberName(QString::fromLatin1(member), &count);
    if (callObserver())
        callObserver()(m_control, QString::fromLatin1(member), arguments.mid(0, qMax(count, 0)));
    OfficeSession::CallScope scope;
    // A bare name with a valid first argument is a property write. Validity has to be tested
    // because the overload with eight defaults always passes eight values, so the list is not
    // empty even for a read.
    if (count < 0 && !arguments.isEmpty() && arguments.first().isValid()) {
        if (!m_node->write(name, arguments.first()))
            qWarning() << "OfficeObject:" << m_control << "has no property" << name;
        return result;
    }
    // Cuts off the padding: "Open(QString)" called with eight values passes on just the first.
    const OfficeStandIn::Answer answer = m_node->call(name, arguments.mid(0, qMax(count, 0)));
    if (!answer.known) {
        qWarning() << "OfficeObject:" << m_control << "has no member" << member;
        return result;
    }
    result.value = answer.value;
    result.object = answer.object;
    return result;
}

QVariant OfficeObject::dynamicCall(const char *function, const QVariant &v1, const QVariant &v2, const QVariant &v3,
                                   const QVariant &v4, const QVariant &v5, const QVariant &v6, const QVariant &v7,
                                   const QVariant &v8)
{
    return invoke(function, {v1, v2, v3, v4, v5, v6, v7, v8}).value;
}

QVariant OfficeObject::dynamicCall(const char *function, QList<QVariant> &vars)
{
    return invoke(function, vars).value;
}

OfficeObject *OfficeObject::querySubObject(const char *name, const QVariant &v1, const QVariant &v2,
                                           const QVariant &v3, const QVariant &v4, const QVariant &v5,
                                           const QVariant &v6, const QVariant &v7, const QVariant &v8)
{
    QList<QVariant> vars{v1, v2, v3, v4, v5, v6, v7, v8};
    return querySubObject(name, vars);
}

OfficeObject *OfficeObject::querySubObject(const char *name, QList<QVariant> &vars)
{
    int count = 0;
    // Parsed here as well because invoke would take a bare name with a valid argument for a write;
    // dropping the arguments forces a read.
    memberName(QString::fromLatin1(name), &count);
    // A property that is an object is read, never written.
    const Result result = invoke(name, count < 0 ? QList<QVariant>() : vars);
    if (!result.object)
        return nullptr;
    // The new object is a child of this one, so it is deleted with its parent at the latest.
    return new OfficeObject(m_control, result.object, this);
}

// Unlike invoke, this takes the name as it stands, does not tell the observer, and passes on an
// invalid value too.
bool OfficeObject::setProperty(const char *name, const QVariant &value)
{
    if (!m_node)
        return false;
    OfficeSession::CallScope scope;
    if (m_node->write(QString::fromLatin1(name), value))
        return true;
    qWarning() << "OfficeObject:" << m_control << "has no property" << name;
    return false;
}

QVariant OfficeObject::property(const char *name) const
{
    return invoke(name, {}).value;
}

QVariant OfficeObject::asVariant() const
{
    return QVariant::fromValue(const_cast<QObject *>(static_cast<const QObject *>(this)));
}

// Null when the argument holds no QObject, or one that is not an OfficeObject.
std::shared_ptr<OfficeStandIn> OfficeObject::standInOf(const QVariant &argument)
{
    const auto *object = qobject_cast<const OfficeObject *>(argument.value<QObject *>());
    return object ? object->m_node : nullptr;
}
