// The "Set Param" dialog: the parameter frame of one block type and the
// block's name.
#pragma once

#include <QDialog>

class ILogoSettings;
class iLogoFb;
class QLineEdit;
class QScrollArea;
class UserPrompts;

namespace Ui {
class LogoParamSettingDialog;
}

class LogoParamSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LogoParamSettingDialog(QWidget *parent = nullptr);
    ~LogoParamSettingDialog() override;

    void setSettingFrame(QWidget *frame);
    ILogoSettings *settings() const { return m_settings; }
    QWidget *settingFrame() const { return m_frame; }
    QLineEdit *nameEdit() const;
    // Where a refused name is told; the editor that runs the dialog hands its own.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

    void loadFrom(iLogoFb *block);
    // the frame's values into the names the block holds; the name too unless keepName
    void saveTo(iLogoFb *block, bool keepName);

    // The size it opens with: all of the frame where the screen has room for it,
    // else as much as the room allows with the frame scrolled.
    void fitToScreen();

public slots:
    // refuses a changed name that is no identifier or that another variable bears
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::LogoParamSettingDialog *ui;
    QScrollArea *m_scroll = nullptr;
    ILogoSettings *m_settings = nullptr;
    QWidget *m_frame = nullptr;
    iLogoFb *m_block = nullptr; // the block of the last loadFrom
    UserPrompts *m_prompts = nullptr;
    QString m_loadedName;
};
