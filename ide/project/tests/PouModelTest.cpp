#include <gtest/gtest.h>

#include "Project.h"

TEST(ProjectDocument, Builds)
{
    Project *p = Project::createNew();
    EXPECT_EQ(p->pouList().size(), 1);
    delete p;
}
