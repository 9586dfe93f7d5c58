#include "RoadDialogs.h"

#include "shell/SavsAsDialog.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>

namespace road {

bool waitForAnswers(int ms)
{
    const bool done = QTest::qWaitFor([] { return Answers::isEmpty(); }, ms);
    EXPECT_TRUE(done) << Answers::pending().join(", ").toStdString();
    if (!done)
        Answers::clear();
    return done;
}

void chooseInMenu(const std::function<void()> &open, const QString &entry, const std::function<void()> &then)
{
    Answers::push(entry, chooseMenuEntry(entry));
    if (then)
        then();
    open();
    ASSERT_TRUE(waitForAnswers());
}

Answers::Step chooseFile(const QString &path)
{
    return answer<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setFocus();
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

Answers::Step nameProject(const QString &name, const QString &baseDir, QString *proposedName)
{
    return answer<SavsAsDialog>([=](SavsAsDialog *dialog) {
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_Name"));
        auto *pathEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_Path"));
        ASSERT_TRUE(nameEdit && pathEdit);
        if (proposedName)
            *proposedName = nameEdit->text();
        retype(nameEdit, name);
        retype(pathEdit, baseDir);
        clickOk(dialog);
    });
}

Answers::Step linkDialogTo(quint16 port)
{
    return [port](QWidget *w) {
        if (w->objectName() != QLatin1String("ModbusSettingDialog"))
            return false;
        auto *address = w->findChild<QComboBox *>(QStringLiteral("comboBox"));
        auto *portSpin = w->findChild<QSpinBox *>(QStringLiteral("IpPortSpinBox"));
        if (!address || !portSpin || !address->lineEdit())
            return false;
        retype(address->lineEdit(), QStringLiteral("127.0.0.1"));
        portSpin->setFocus();
        QTest::keyClick(portSpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(portSpin, QString::number(port));
        clickOk(w);
        return true;
    };
}

QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest = QByteArray::number(int(f.permissions()));
        if (f.open(QIODevice::ReadOnly))
            digest += QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        state.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return state;
}

std::string changedEntries(const QMap<QString, QByteArray> &now, const QMap<QString, QByteArray> &before)
{
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changed << (before.contains(it.key()) ? QStringLiteral("changed ") : QStringLiteral("added ")) + it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key()))
            changed << QStringLiteral("removed ") + it.key();
    return changed.join(QStringLiteral(", ")).toStdString();
}

} // namespace road
