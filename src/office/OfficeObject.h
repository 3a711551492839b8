#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class OfficeStandIn;

// The automation object of an office application ("Word.Application", "Excel.Application") and
// of everything it hands out, with the surface of a late-bound automation client: a member text
// such as "Open(QVariant,QVariant)" names the member and, by its parameter list, how many of the
// given arguments it takes; a text without a parameter list is a property. The program's own
// LibreOffice stands in for both applications (WordStandIn, ExcelStandIn).
//
// An application that cannot be had (no LibreOffice, or none with Writer or Calc) is null and
// every call on it does nothing. An unknown member writes a diagnostic line and gives a null
// value or no object. Sub-objects belong to the object they were asked of.
class OfficeObject : public QObject
{
    Q_OBJECT
public:
    explicit OfficeObject(const QString &control, QObject *parent = nullptr);
    ~OfficeObject() override;

    bool isNull() const;
    QString control() const { return m_control; }

    QVariant dynamicCall(const char *function, const QVariant &v1 = QVariant(), const QVariant &v2 = QVariant(),
                         const QVariant &v3 = QVariant(), const QVariant &v4 = QVariant(),
                         const QVariant &v5 = QVariant(), const QVariant &v6 = QVariant(),
                         const QVariant &v7 = QVariant(), const QVariant &v8 = QVariant());
    QVariant dynamicCall(const char *function, QList<QVariant> &vars);
    OfficeObject *querySubObject(const char *name, const QVariant &v1 = QVariant(), const QVariant &v2 = QVariant(),
                                 const QVariant &v3 = QVariant(), const QVariant &v4 = QVariant(),
                                 const QVariant &v5 = QVariant(), const QVariant &v6 = QVariant(),
                                 const QVariant &v7 = QVariant(), const QVariant &v8 = QVariant());
    OfficeObject *querySubObject(const char *name, QList<QVariant> &vars);
    bool setProperty(const char *name, const QVariant &value);
    QVariant property(const char *name) const;
    // The object as an argument of another call (a range passed to a search).
    QVariant asVariant() const;
    // The stand-in behind an argument made by asVariant(); null for any other value.
    static std::shared_ptr<OfficeStandIn> standInOf(const QVariant &argument);

    // Tests watch the members called: the application's control, the member text and the
    // arguments the member takes. Returns the observer installed before.
    using CallObserver = std::function<void(const QString &control, const QString &member, const QVariantList &arguments)>;
    static CallObserver setCallObserver(CallObserver observer);

    // A member text split into its name and the number of parameters it lists; -1 for a
    // property (no parameter list).
    static QString memberName(const QString &member, int *parameterCount);

private:
    OfficeObject(const QString &control, const std::shared_ptr<OfficeStandIn> &node, QObject *parent);
    // The member's answer to as many of the arguments as the member text lists (a property
    // given a value is written).
    struct Result;
    Result invoke(const char *member, const QList<QVariant> &arguments) const;

    QString m_control;
    std::shared_ptr<OfficeStandIn> m_node;
};

// A sub-object released at the end of a scope, unless the object it belongs to was released
// first and took it along (an export that ends inside the scope releases its application).
class OfficeObjectScope
{
public:
    explicit OfficeObjectScope(OfficeObject *object = nullptr) : m_object(object) {}
    ~OfficeObjectScope() { delete m_object.data(); }
    OfficeObject *get() const { return m_object.data(); }
    OfficeObject *operator->() const { return m_object.data(); }
    explicit operator bool() const { return !m_object.isNull(); }

private:
    QPointer<OfficeObject> m_object;
    Q_DISABLE_COPY(OfficeObjectScope)
};
