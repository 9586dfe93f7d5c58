// Chooses when a display element is visible: always, or under a variable of
// the project picked from a grid filtered by group and data type.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

namespace Ui {
class VisiablePropertyDialog;
}

class VisiableTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit VisiableTableModel(const QStringList &texts);
    void setVariables(const QStringList &texts);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_rowsPerColumn = 8;
    QStringList m_texts;
};

class DisplayManager;

class VisiablePropertyDialog : public QDialog
{
    Q_OBJECT
public:
    // display: the display whose project's variables the table offers; none offers none.
    VisiablePropertyDialog(const QList<int> &dataTypes, const QStringList &values,
                           const DisplayManager *display = nullptr, QWidget *parent = nullptr);
    ~VisiablePropertyDialog() override;

    QString visibleValue() const { return m_visibleValue; }
    QString selectedVariable() const { return m_selectedVariable; }
    Ui::VisiablePropertyDialog *form() const { return ui; }
    VisiableTableModel *variableModel() const { return m_model; }

public slots:
    void accept() override;
    void on_comboBox_activated(int index);
    void on_comboBox_VarSource_currentIndexChanged(const QString &text);
    void on_comboBox_DataType_currentIndexChanged(const QString &text);

private:
    QStringList collect() const;
    void refill();

    Ui::VisiablePropertyDialog *ui;
    const DisplayManager *m_display;
    VisiableTableModel *m_model = nullptr;
    QString m_selectedVariable;
    QString m_visibleValue;
    QList<int> m_dataTypes;
    QList<int> m_sources;
    bool m_skipSourceChange = true;
    bool m_skipTypeChange = true;
};
