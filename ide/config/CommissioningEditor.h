// The widget of the commissioning sub-window: the parameter table alone.
#pragma once

#include <QWidget>

class CommissioningTableView;
class ConfigParamModel;

class CommissioningEditor : public QWidget
{
    Q_OBJECT
public:
    explicit CommissioningEditor(QWidget *parent = nullptr);

    void setModel(ConfigParamModel *model);
    ConfigParamModel *model() const { return m_model; }
    CommissioningTableView *tableView() const { return m_view; }

private:
    CommissioningTableView *m_view;
    ConfigParamModel *m_model = nullptr;
};
