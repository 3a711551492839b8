/*
 * Builds one fixed structure text from the element helpers of structureText: text() makes a list
 * of objects and a list of forms, has structure() wrap them, then puts the constants into the
 * finished string. Links, forms and child lists refer to objects by id alone, so the numbers in
 * Ids hold the parts together. Some of those numbers are repeated as literals, so adding or
 * renumbering an entry means changing the enum, the lists in text() and the list in ids()
 * together.
 */
#pragma once

#include "structureText.h"

#include <QString>
#include <QStringList>

// The structure the starter-template tests share: orders of customers with items and tags, a
// result form of sales, a balance form of stock moves, payments for the help block, and objects
// whose links loop.
namespace starterStructures {

using namespace structureText;

// Objects and forms share one number space, because the sequence in text() names both kinds in a
// single list.
enum Ids {
    Customers = 1,
    Products = 2,
    Orders = 3,
    Items = 4,
    Tags = 5,
    OrderTags = 6,
    Sales = 7,
    Moves = 8,
    Payments = 9,
    SelfBoss = 20,
    LoopA = 21,
    LoopB = 22,
    TwoLinks = 23,
    // Forms
    OrdersList = 40,
    OrdersCard = 41,
    OrdersOtherTab = 42,
    SalesResult = 43,
    StockBalance = 44,
    BareBalance = 45,
    BrokenChildren = 46,
};

// Swaps the display value that field() writes: withDisplay(field(4, 1, "Remark"), 2) turns d="1"
// into d="2". The blank that starts the pattern keeps id="1" from matching too. An element without
// the pattern comes back unchanged.
inline QString withDisplay(QString field, int display)
{
    return field.replace(QStringLiteral(" d=\"1\""), QStringLiteral(" d=\"%1\"").arg(display));
}

// Only the name is escaped; tabs, fields and children go in as given, so they must already be
// valid XML. Empty children leave out the CC element instead of writing an empty one.
inline QString linkForm(int id, const QString &name, int objectId, const QString &tabs, const QString &fields,
                        const QString &children)
{
    return QStringLiteral("<FR t=\"1\" id=\"%1\" n=\"%2\" oid=\"%3\" btn=\"\" etabs=\"\" tabs=\"%4\" ><FF>%5</FF>%6</FR>")
        .arg(QString::number(id), omXml::esc(name), QString::number(objectId), tabs, fields,
             children.isEmpty() ? QString() : QStringLiteral("<CC>") + children + QStringLiteral("</CC>"));
}

// Ids and kinds repeat the fields of Orders in text(): 1 is the customer link (kind 10), 2 the
// sum, 3 the day, 4 the note. Only the sum has tot, and only the note lacks f.
inline QString ordersFields()
{
    return QStringLiteral("<F id=\"1\" t=\"10\" l=\"1\" f=\"1\" /><F id=\"2\" t=\"2\" l=\"1\" f=\"1\" tot=\"1\" />"
                          "<F id=\"3\" t=\"3\" l=\"1\" f=\"1\" /><F id=\"4\" t=\"1\" l=\"1\" />");
}

// Items has a link field to Orders itself, while Tags is joined to Orders only through OrderTags;
// the two children differ in rel accordingly.
inline QString ordersChildren()
{
    return QStringLiteral("<C n=\"Items\" c_oid=\"4\" rel=\"1\" /><C n=\"Tags\" c_oid=\"5\" rel=\"2\" />");
}

// The whole structure text, with the constants given (name, value pairs).
inline QString text(const QStringList &constants = {QStringLiteral("Company"), QStringLiteral("Acme")})
{
    // A link holds just an id, so an object may point to a later one, as LoopA does to LoopB, or
    // to itself, as SelfBoss does.
    const QStringList objects{
        object(Customers, "Customers", {field(1, 1, "Title")}),
        object(Products, "Products", {field(1, 1, "Title")}),
        object(Orders, "Order",
               {link(1, "Customer", Customers), field(2, 2, "Sum", QStringLiteral(" pr=\"Order\"")),
                field(3, 3, "Day"), field(4, 1, "Note")}),
        object(Items, "Item",
               {link(1, "Order", Orders, true), link(2, "Product", Products), field(3, 2, "Qty"),
                withDisplay(field(4, 1, "Remark"), 2)}),
        object(Tags, "Tag", {field(1, 1, "Name")}),
        object(OrderTags, "Order tag", {link(1, "Order", Orders, true), link(2, "Tag", Tags, true), field(3, 1, "Note")},
               2),
        object(Sales, "Sale", {link(1, "Customer", Customers), field(2, 2, "Amount"), field(3, 3, "Day")}),
        object(Moves, "Move", {link(1, "Product", Products), field(2, 8, "Kind")}),
        object(Payments, "Payment", {field(1, 1, "Name"), field(2, 2, "Amount"), field(3, 3, "Paid")}),
        object(SelfBoss, "Staff", {field(1, 1, "Name"), link(2, "Boss", SelfBoss), field(3, 1, "After")}),
        object(LoopA, "A", {field(1, 1, "Title"), link(2, "L", LoopB), field(3, 1, "Tail")}),
        object(LoopB, "B", {field(1, 1, "Code"), link(2, "M", LoopA), field(3, 1, "Rest")}),
        object(TwoLinks, "Two", {link(1, "X", Customers), field(2, 20, "Label"), link(3, "Y", Customers),
                                 field(4, 23, "Paint")}),
    };
    // The first three forms differ only in id, name and tabs: none, 1 and 5. field() puts its
    // fields on tab 1, so tab 5 holds none of them. The last form mixes one ordinary Items child
    // with a rel of 0, an object id 99 that is not in the list, and a rel of 3.
    const QStringList forms{
        linkForm(OrdersList, "Orders", Orders, QString(), ordersFields(), ordersChildren()),
        linkForm(OrdersCard, "Orders card", Orders, QStringLiteral("1"), ordersFields(), ordersChildren()),
        linkForm(OrdersOtherTab, "Orders other tab", Orders, QStringLiteral("5"), ordersFields(), ordersChildren()),
        QStringLiteral("<FR t=\"2\" id=\"43\" n=\"Orders\" oid=\"7\" btn=\"\" etabs=\"\" rt=\"3\" ><FF>"
                       "<F id=\"1\" t=\"10\" l=\"1\" f=\"1\" /><F id=\"2\" t=\"2\" l=\"1\" tot=\"1\" />"
                       "<F id=\"3\" t=\"3\" l=\"1\" f=\"1\" /></FF><RF><C id=\"1\" n=\"Count\" tot=\"1\" cd=\"1\" cp=\"1\" >"
                       "</C></RF></FR>"),
        QStringLiteral("<FR t=\"3\" id=\"44\" n=\"Stock\" oid=\"8\" oh=\"Operation\" ov=\"1\" dh=\"Date\" ih=\"Income\" "
                       "eh=\"Expense\" bh=\"Balance\" bv=\"1\" ><FF nid=\"2\"><F id=\"1\" t=\"1\" h=\"Warehouse\" /></FF>"
                       "<FIF><F id=\"1\" t=\"10\" f=\"1\" /><F id=\"2\" t=\"8\" f=\"1\" /></FIF></FR>"),
        QStringLiteral("<FR t=\"3\" id=\"45\" n=\"Bare\" oid=\"8\" oh=\"Operation\" dh=\"Date\" ih=\"Receipts\" "
                       "eh=\"Expense\" bh=\"Balance\" ><FF nid=\"1\"></FF></FR>"),
        linkForm(BrokenChildren, "Broken", Orders, QStringLiteral("1"), QString(),
                 QStringLiteral("<C n=\"None\" c_oid=\"4\" rel=\"0\" /><C n=\"Gone\" c_oid=\"99\" rel=\"1\" />"
                                "<C n=\"Three\" c_oid=\"4\" rel=\"3\" /><C n=\"Items\" c_oid=\"4\" rel=\"1\" />")),
    };
    QStringList seq;
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 40, 41, 42, 43, 44, 45, 46})
        seq << QString::number(id);
    QString result = structure(objects, seq.join(QLatin1Char(',')), forms);
    QString constantElements;
    // Reads the list in pairs and stops at a name without a value: three entries give one
    // constant.
    for (int i = 0; i + 1 < constants.size(); i += 2)
        constantElements += QStringLiteral("<C n=\"%1\" v=\"%2\" />").arg(omXml::esc(constants.at(i)), omXml::esc(constants.at(i + 1)));
    // The place is found by the default version 4.5 that structure() writes into the DB tag; with
    // another version there the constants would be left out without notice.
    if (!constantElements.isEmpty())
        result.replace(QStringLiteral("ver=\"4.5\">"), QStringLiteral("ver=\"4.5\"><CC>") + constantElements + QStringLiteral("</CC>"));
    return result;
}

// Has to stay equal, number for number, to the sequence built in text().
inline QString ids()
{
    return QStringLiteral("1,2,3,4,5,6,7,8,9,20,21,22,23,40,41,42,43,44,45,46");
}

} // namespace starterStructures
