// Register trees under test: a configuration double that knows field variables
// by name and type and offers a chooser whose choice the test sets, and the
// prompts recorded instead of shown.
#pragma once

#include "modbus/FieldTable.h"
#include "modbus/ModbusConfigServices.h"
#include "modbus/ModbusDefineTreeModel.h"
#include "modbus/ModbusDeviceUserDefinedTreeModel.h"
#include "modbus/ModbusGenericDeviceTreeModel.h"
#include "modbus/ModbusItems.h"
#include "core/tests/ScriptedPrompts.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <gtest/gtest.h>

#include <memory>

// The lists and the chooser are driven by the plain fields below, which a test sets directly. The
// remaining overrides give fixed empty answers.
struct RegisterServices : ModbusConfigServices
{
    // Feeds the variable list, the name and type lookup and the key set alike, so the three
    // answers agree with each other.
    QList<FieldVariableRecord> variables;
    // What the next chooser hands back when accepted.
    FieldVariableRecord choice;
    // One (isInput, dataType) pair per chooser created, in call order.
    QList<QPair<bool, int>> chooserRequests;
    // Null until the fixture's SetUp points it at the scripted prompts.
    UserPrompts *asker = nullptr;
    UserPrompts *prompts() const override { return asker; }

    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *) const override { return variables; }
    bool isVariableBound(const QString &, const QString &) const override { return false; }
    void renameBoundVariable(const QString &, const QString &) override { }
    QStringList globalVariableNames() const override { return {}; }
    QStringList blockNames() const override { return {}; }
    // Name and type must both match, so a variable of the same name but another type counts as
    // absent. Address and direction are not compared.
    bool containsFieldVariable(const QString &name, int dataType) const override
    {
        for (const FieldVariableRecord &r : variables)
            if (r.name == name && r.dataType == dataType)
                return true;
        return false;
    }
    QSet<QString> fieldVariableKeys() const override
    {
        QSet<QString> keys;
        // The key also takes in the address, which containsFieldVariable leaves out.
        for (const FieldVariableRecord &r : variables)
            keys << bindingKey(r.name, r.address, r.dataType);
        return keys;
    }
    QDialog *createFieldVariableChooser(bool isInput, int dataType) override
    {
        chooserRequests << qMakePair(isInput, dataType);
        // The dialog has no parent and no pointer to it is kept here, so the caller has to delete
        // it. The fixed object name lets a test look it up.
        auto *d = new QDialog;
        d->setObjectName(QStringLiteral("testChooser"));
        return d;
    }
    bool chosenFieldVariable(QDialog *chooser, FieldVariableRecord *record) const override
    {
        // A dialog that was never accepted reports Rejected, and the caller's record is then left
        // untouched.
        if (chooser->result() != QDialog::Accepted)
            return false;
        *record = choice;
        return true;
    }
};

inline FieldVariableRecord fieldVariable(const QString &name, int type, bool input, const QString &address)
{
    FieldVariableRecord r;
    r.name = name;
    r.dataType = type;
    r.isInput = input;
    r.address = address;
    return r;
}

class RegisterTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services.asker = &scripted;
        scripted.onWarning = [this](const QString &title, const QString &text) { warnings << title + ": " + text; };
        scripted.onQuestion = [this](const QString &title, const QString &text, QMessageBox::StandardButtons) {
            questions << title + ": " + text;
            // Queued answers are used up in order; once they run out, a question is answered No.
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        };
    }
    void TearDown() override
    {
        // The recording handlers write into warnings and questions, which are destroyed before
        // scripted and services. Replacing them makes a late prompt a test failure instead of a
        // write into a dead list.
        scripted.onWarning = [](const QString &, const QString &text) {
            ADD_FAILURE() << "unexpected warning " << text.toStdString();
        };
        scripted.onQuestion = [](const QString &, const QString &text, QMessageBox::StandardButtons) {
            ADD_FAILURE() << "unexpected question " << text.toStdString();
            return QMessageBox::No;
        };
    }

    // Watched by the model tester, so that every announcement must fit the change.
    template <typename Model>
    Model *watch(Model *model)
    {
        // The tester gets no parent, so the vector owns it, while the model stays with the caller.
        // In Fatal mode an inconsistent model aborts the whole test program.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        return model;
    }

    // Blocks of the given codes, each with its default register; the first gets two more.
    void fill(const QList<int> &codes)
    {
        for (int code : codes)
            root.addFunctionCode(code);
        // The extra registers go in just when the first block may hold several: fill({3, 16})
        // gives three registers and one, fill({6}) a single one. The root is not cleared first, so
        // a second fill would append.
        if (!codes.isEmpty() && !root.child(0)->isSingleWriteCode()) {
            root.child(0)->addRegister(nullptr);
            root.child(0)->addRegister(nullptr);
        }
    }

    static QList<int> addresses(const ModbusFunctionCodeItem *block)
    {
        QList<int> list;
        for (const ModbusRegsiterItem *r : block->childItems())
            list << r->modbusAddress();
        return list;
    }

    // Declared first and so destroyed last. Tests build their models on it and also read and
    // change it directly, past the model.
    ModbusRootItem root;
    // Before the services, which hand it out.
    ScriptedPrompts scripted;
    RegisterServices services;
    QStringList warnings, questions;
    QList<QMessageBox::StandardButton> answers;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};
