// The table view of a parameter section; Z undoes and Y redoes on the section's stack.
#pragma once

#include <QTableView>

class ConfigSection;

class ConfigSectionTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    // A new view over the section's model (made on first use), for its sub-window.
    static ConfigSectionTableView *create(ConfigSection *section);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
