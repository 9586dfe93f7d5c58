/*
 * Decides by model name whether a built image may go to the connected controller: an empty string
 * permits it, any other text says why not. Names are compared trimmed and without regard to case.
 */
#include "DownloadTarget.h"

namespace {

bool sameModel(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

QString builtFor(const BuiltImage &image)
{
    return image.deviceModel.trimmed().isEmpty()
               ? QStringLiteral("The program was built for a controller")
               : QStringLiteral("The program was built for a %1 controller").arg(image.deviceModel.trimmed());
}

} // namespace

QString simulatorModel() { return QStringLiteral("simulation"); }

QString downloadRefusal(const BuiltImage &image, const QString &controllerModel)
{
    const QString model = controllerModel.trimmed();
    if (model.isEmpty())
        return QString();
    // The simulator is handled first because forSimulator alone decides there, whatever the device
    // model.
    if (sameModel(model, simulatorModel())) {
        if (image.forSimulator)
            return QString();
        return builtFor(image)
               + QStringLiteral(", but the connected controller is the simulator. "
                                "\"Simulation mode\" builds the program for the simulator and runs it there.");
    }
    // An image with no recorded model is let through. A build for " ab1 " matches a controller
    // that reports AB1.
    if (image.deviceModel.trimmed().isEmpty() || sameModel(model, image.deviceModel))
        return QString();
    return builtFor(image) + QStringLiteral(", but the connected controller is a %1. "
                                            "\"Switch device type\" sets the project to that model.")
                                 .arg(model);
}
