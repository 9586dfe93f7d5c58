// The names the variable lists check against while a project is open: every
// global variable of the project and every block of the catalogue.
#pragma once

#include "variables/VariableNameEnvironment.h"

class Project;

class ProjectNameEnvironment : public VariableNameEnvironment
{
public:
    explicit ProjectNameEnvironment(const Project *project) : m_project(project) { }
    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;
    QStringList functionBlockNames() const override;
    QString csvSeparator() const override;

private:
    const Project *m_project;
};
