// One category of the commissioning tree: its own parameters, its sub-categories and the
// flattened list of every parameter below it (the rows of its table). The mirror of the
// system parameters shares the configuration's records; the IO nodes own theirs.
#pragma once

#include <QList>
#include <QString>

class ConfigParam;

struct CommissioningCategoryNode
{
    CommissioningCategoryNode() = default;
    CommissioningCategoryNode(const CommissioningCategoryNode &) = delete;
    CommissioningCategoryNode &operator=(const CommissioningCategoryNode &) = delete;
    ~CommissioningCategoryNode();

    ConfigParam *parameterAt(int row) const { return allParameters.value(row); }
    int rowCount() const { return allParameters.size(); }

    QString name;
    QList<ConfigParam *> parameters;
    QList<CommissioningCategoryNode *> children;
    QList<ConfigParam *> allParameters;
    bool ownsParameters = true;
};
