#pragma once

#include "data/DataHost.h"

#include <QString>

// The projects root of a benchmark, as the data layer asks for it; shows nothing.
class BenchDataHost : public DataHost
{
public:
    explicit BenchDataHost(const QString &root)
        : m_root(root)
    {
    }
    QString projectFolder(const QString &project) const override { return m_root + QLatin1Char('/') + project; }
    QList<omObject *> readStructureObjects(const QString &) override { return {}; }
    void showProgress(bool, bool) override {}
    void setProgressText(const QString &) override {}
    void hideProgress() override {}
    void showMessage(const QString &, int) override {}

private:
    QString m_root;
};
