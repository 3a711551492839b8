#pragma once

#include "ProjectFixture.h"
#include "structureText.h"

#include <QDate>
#include <QFile>

// A project for the work a window waits for: Items whose Sum, Double and Late are computed (Late
// from "~today", so the daily step recalculates them), with enough records that a recalculation
// takes many steps. Unless the daily step is due, the project ini says it ran today. The
// fixture's connection is closed at the end.
inline bool createItemsProject(ProjectFixture *fixture, int records, bool dailyStepDue)
{
    using namespace structureText;
    const QString text = structure({object(1, "Items",
                                           {field(1, 2, "Price"), field(2, 2, "Qty"),
                                            field(3, 3, "Due", omXml::attr("v", 0)), calc(4, "Sum", "[Price]*[Qty]"),
                                            calc(5, "Double", "[Sum]*2"), calc(6, "Late", "[~today]-[Due]")})},
                                   "1");
    if (!fixture->createProject(text)
        || !fixture->runScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < %1) INSERT INTO t1 (f1, f2, f3) "
                                              "SELECT i, 2, 2460000 + i % 100 FROM n;")
                                   .arg(records)))
        return false;
    fixture->closeBase();
    QFile ini(fixture->folder() + QStringLiteral("/Vexa4_5.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[Properties]\nType=1\n");
    if (!dailyStepDue)
        ini.write("td=" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\n");
    return true;
}
