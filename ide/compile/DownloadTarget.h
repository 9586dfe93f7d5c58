// What a built program runs on, and whether the connected controller can run
// it. The download image holds the device build, which runs on a controller of
// the model the project was built for; the simulator runs the simulator build
// that only the simulate sequence makes beside it, from the same program.
#pragma once

#include <QString>

struct BuiltImage
{
    // The controller model the project was built for.
    QString deviceModel;
    // The same build made the simulator's program too.
    bool forSimulator = false;
};

// The model a simulator reports as its identity.
QString simulatorModel();

// Why the image must not go to the controller that reported this model, naming
// both; empty when it may go there, and while the controller has told no model.
QString downloadRefusal(const BuiltImage &image, const QString &controllerModel);
