// The undo commands of the entry tables of enumerations and image lists: the
// model they act on, and the first redo that the push runs on a change the model
// has already made. A plain template, since the models are QObjects.
#pragma once

#include <QUndoCommand>
#include <QVariant>

template <typename Model>
class ResourceUndoCommand : public QUndoCommand
{
public:
    explicit ResourceUndoCommand(Model *model) : m_model(model) { }
    virtual int commandType() const = 0;

protected:
    bool takeFirstRedo()
    {
        const bool first = m_firstRedo;
        m_firstRedo = false;
        return first;
    }
    Model *m_model;
    bool m_firstRedo = true;
};

// One cell's edit, replayed through the model's setExact (the value as it was, no checks).
template <typename Model>
class ResourceEditCellCommand : public ResourceUndoCommand<Model>
{
public:
    ResourceEditCellCommand(Model *model, int row, int column, const QVariant &newValue, const QVariant &oldValue)
        : ResourceUndoCommand<Model>(model), m_newValue(newValue), m_oldValue(oldValue), m_row(row), m_column(column)
    {
    }
    void undo() override { this->m_model->setExact(m_row, m_column, m_oldValue); }
    void redo() override
    {
        if (!this->takeFirstRedo())
            this->m_model->setExact(m_row, m_column, m_newValue);
    }
    int commandType() const override { return 0; }

private:
    QVariant m_newValue;
    QVariant m_oldValue;
    int m_row;
    int m_column;
};
