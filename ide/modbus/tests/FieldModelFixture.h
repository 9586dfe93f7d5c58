// A configuration of field tables for the model tests: registers bound to listed
// name@address keys, global and block names, and the questions and warnings
// answered and recorded instead of shown.
#pragma once

#include "modbus/FieldTable.h"
#include "modbus/FieldTableModel.h"
#include "modbus/ModbusConfigServices.h"
#include "core/tests/ScriptedPrompts.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <memory>

// Stands in for the project: tests fill its lists to decide what the tables find, and read flagged
// to see which bindings were reported.
struct FieldServices : ModbusConfigServices
{
    // Borrowed pointers; the fixture's owned vector keeps the tables alive.
    QList<FieldTable *> tables;
    QStringList bound, flagged, globals;
    ScriptedPrompts scripted;
    // The interface is const but returns a mutable object, hence the cast.
    UserPrompts *prompts() const override { return const_cast<ScriptedPrompts *>(&scripted); }
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const override
    {
        QList<FieldVariableRecord> all;
        for (const FieldTable *t : tables)
            if (t != except)
                all << t->variables();
        return all;
    }
    bool isVariableBound(const QString &name, const QString &address) const override
    {
        // With "A@%IW11.0" in bound, only that exact pair of name and address counts as bound.
        return bound.contains(name + '@' + address);
    }
    void renameBoundVariable(const QString &name, const QString &address) override { flagged << name + '@' + address; }
    QStringList globalVariableNames() const override { return globals; }
    QStringList blockNames() const override { return {"TON"}; }
};

class FieldModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // answer is read when the question comes, so a test may change it between two actions.
        services.scripted.onQuestion = [this](const QString &title, const QString &text, QMessageBox::StandardButtons) {
            questions << title + ": " + text;
            return answer;
        };
        services.scripted.onWarning = [this](const QString &title, const QString &text) { warnings << title + ": " + text; };
    }
    // Runs before the members are destroyed, so a table that asks or warns during its destruction
    // fails the test.
    void TearDown() override
    {
        // Outside a test nothing may ask.
        services.scripted.onQuestion = [](const QString &, const QString &text, QMessageBox::StandardButtons) {
            ADD_FAILURE() << "unexpected question " << text.toStdString();
            return QMessageBox::No;
        };
        services.scripted.onWarning = [](const QString &, const QString &text) {
            ADD_FAILURE() << "unexpected warning " << text.toStdString();
        };
    }

    // A table with its model, watched by the model tester for consistent row announcements.
    FieldTable *newTable()
    {
        auto table = std::make_unique<FieldTable>(&services);
        table->createModel();
        // Fatal mode ends the program at the first inconsistent signal, so the faulty operation is
        // still on the stack.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        // From here on the table's variables are visible to the other tables of the test.
        services.tables << table.get();
        owned.push_back(std::move(table));
        return services.tables.last();
    }

    // Leaves the address and the remaining fields at their defaults.
    static FieldVariableRecord record(const QString &name, int type, bool input)
    {
        FieldVariableRecord r;
        r.name = name;
        r.dataType = type;
        r.isInput = input;
        return r;
    }

    // Members are destroyed in reverse order: the testers go before the models they watch, and the
    // tables before the services they were given.
    FieldServices services;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList questions, warnings;
    std::vector<std::unique_ptr<FieldTable>> owned;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};
