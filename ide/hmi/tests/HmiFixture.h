#pragma once

#include "app/tests/ShellFixture.h"

#include "hmi/DisplayGraphicsObject.h"
#include "hmi/DisplayGraphicsScene.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplayManager.h"
#include "hmi/DisplayPageComponent.h"
#include "core/tests/ScriptedPrompts.h"

// An item of the kind placed on a page at pos, as the editor adds it.
template <class T> T *placeItem(DisplayGraphicsScene *page, const QPointF &pos, int id)
{
    auto *item = new T;
    item->setItemId(id);
    item->setItemName(page->generateItemName(item->itemType(), QString()));
    page->addItemToPage(item);
    page->registerItem(id, item);
    item->setPos(pos);
    return item;
}

// A project of a model with an LCD, its display bound to the editor window.
// The display's own prompts are as strict as the IDE's: what a test did not script
// fails it, a warning included (a test expecting one sets scripted.onWarning and
// reads scripted.asked).
class HmiTest : public ShellTest
{
protected:
    HmiTest()
    {
        scripted.onUnscripted = [](const QString &asked) { ADD_FAILURE() << "Nothing answers " << asked.toStdString(); };
    }
    void TearDown() override { restorePrompts(); }

    // The display's prompts answer by script until restored; the project's prompts answer
    // otherwise. A display reopened since must be scripted again.
    void scriptPrompts()
    {
        if (DisplayManager *d = display())
            d->setPrompts(&scripted);
    }
    void restorePrompts()
    {
        if (DisplayManager *d = display())
            d->setPrompts(&control->getAppManager()->prompts());
    }

    DisplayManager *newLcdProject(const QString &name = QStringLiteral("Lcd"))
    {
        projectPath = newProject(name, QStringLiteral("NOXA-2DE-16124"));
        folder = QFileInfo(projectPath).absolutePath();
        AppManager *app = control->getAppManager();
        return app ? app->displayManager() : nullptr;
    }

    DisplayManager *display() const
    {
        AppManager *app = control->getAppManager();
        return app ? app->displayManager() : nullptr;
    }

    QString projectPath;
    QString folder;
    ScriptedPrompts scripted;
};
